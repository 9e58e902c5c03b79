#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// 输出文件夹设置: where finished spreadsheets, printed timetables and copies
// of the templates go. Shows the folder, changes it with the folder dialog,
// puts back the default and opens the folder.
class FrmPkSet_output : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSet_output(QWidget* parent = nullptr);

private:
    void showFolder();
    void change();
    void restoreDefault();
    void openFolder();

    QLineEdit* txt_folder;
    QPushButton *cmd_change, *cmd_default, *cmd_open, *cmd_close;
};
