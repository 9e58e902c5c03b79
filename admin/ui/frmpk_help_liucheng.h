#pragma once
#include <QDialog>

// 排课简易流程: the steps of preparing a timetable (helpdocs::steps()), each
// button (cmd_liucheng_<step>) opening its step's screen.
class FrmPk_Help_liucheng : public QDialog {
    Q_OBJECT
public:
    explicit FrmPk_Help_liucheng(QWidget* parent = nullptr);

private:
    void openStep(int index);
};
