#pragma once
#include "dayplan.h"
#include "tdkoptions.h"
#include "termcalendar.h"

#include <QDateTime>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// 一键安排: an arrangement proposed for every open lesson of the days at
// once. The clerk changes a row to another choice, or leaves it out, and
// 确定 writes the rows kept in one step; nothing is proposed anew unless
// 重新建议 is pressed.
class FrmTdk_yijian : public QDialog {
    Q_OBJECT
public:
    FrmTdk_yijian(QWidget* parent, const tdk::Calendar& calendar, const QDate& from, const QDate& to, const QDateTime& now);
    QSize sizeHint() const override { return {1180, 640}; }

    const tdk::Plan& plan() const { return plan_; }
    // What 确定 wrote (to undo it in one step).
    const tdk::Written& written() const { return written_; }

private:
    void proposeAll();
    void listRows(int keep);
    void showRow(int i);
    void rowChosen();
    void rowChecked(QTreeWidgetItem* item, int column);
    void changeRow();
    void write();
    void tell();

    tdk::Calendar calendar_;
    QDate from_, to_;
    QDateTime now_;
    tdk::Options options_;
    tdk::Plan plan_;
    tdk::Written written_;
    QList<tdk::Alternative> alternatives_;

    QLabel* lbl_fa;
    QTreeWidget* lvw_fa;
    QComboBox* com_fa;
    QPushButton* cmd_gai;
    QPushButton* cmd_chongxin;
    QPushButton* cmd_ok;
    QPushButton* cmd_cancel;
};
