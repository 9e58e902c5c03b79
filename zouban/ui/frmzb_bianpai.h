#pragma once
#include "assign.h"
#include "forming.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// 教学班编排: the students of a 走班 grade formed into teaching groups and
// the groups into blocks, explained; the clerk moves students between
// groups of a course in a block, splits, merges and pins groups, forms again
// around the pinned ones, and gives each group a teacher and a room. Every
// change is checked before it is taken; nothing is stored before 保存.
class FrmZb_bianpai : public QDialog {
    Q_OBJECT
public:
    explicit FrmZb_bianpai(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    int grade() const;
    void gradeChosen();
    void formGroups();
    void suggest();
    bool save();
    void showGroups(int current = -1);
    void groupChosen();
    int currentGroup() const;
    void edited(const QString& why, int current);
    void pinToggled(QTreeWidgetItem* item, int column);

    QComboBox* com_nj;
    QPushButton* cmd_form;
    QPushButton* cmd_assign;
    QPushButton* cmd_save;
    QPushButton* cmd_roster;
    QPushButton* cmd_rosterpdf;
    QPushButton* cmd_close;
    QGroupBox* frm_lvw_jxb;
    QTreeWidget* lvw_jxb;
    QGroupBox* frm_lvw_xs;
    QTreeWidget* lvw_xs;
    QComboBox* com_to;
    QPushButton* cmd_move;
    QPushButton* cmd_merge;
    QPushButton* cmd_split;
    QComboBox* com_js;
    QComboBox* com_cd;
    QPushButton* cmd_setjs;
    QPlainTextEdit* txt_report;

    int nj_ = 0;
    zouban::Settings settings_;
    QList<zouban::Student> students_;
    QList<zouban::Group> groups_;
    QHash<QString, QStringList> teachers_;
    QHash<int, QString> classRooms_;
    QList<zouban::Room> rooms_;
    QStringList notes_;
    bool dirty_ = false;
};
