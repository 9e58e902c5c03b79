#pragma once
#include <QDialog>

class QPushButton;

// 排课简易流程: the twelve steps of preparing a timetable, each button
// opening its step's screen.
class FrmPk_Help_liucheng : public QDialog {
    Q_OBJECT
public:
    explicit FrmPk_Help_liucheng(QWidget* parent = nullptr);

private:
    void openStep(int index);

    QPushButton* cmd_liucheng[13] = {};  // 1..12
};
