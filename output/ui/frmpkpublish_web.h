#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// 发布网页课表: writes the timetable as a folder of web pages (index.html,
// a page per class and per teacher) into a folder the clerk picks, the
// output folder at first; the clerk then opens it or copies it to a memory
// stick or a web server.
class FrmPkPublish_web : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkPublish_web(QWidget* parent = nullptr);

private:
    void change();
    void publish();

    QString dir_;
    QLineEdit* txt_folder;
    QPushButton *cmd_change, *cmd_publish, *cmd_close;
};
