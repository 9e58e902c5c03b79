#pragma once
#include <QDialog>
#include <QList>

class QPushButton;
class QTimeEdit;

// 作息时间设置: when each period of the day starts and ends. The printed
// timetables show the times beside the periods; the web page and the
// calendars use them.
class FrmPkSet_zuoxi : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSet_zuoxi(QWidget* parent = nullptr);

private:
    void fill(bool defaults);
    void save();

    QList<QTimeEdit*> kssj, jssj;  // per period
    QPushButton *cmd_save, *cmd_default, *cmd_close;
};
