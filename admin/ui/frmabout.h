#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// 关于软件: the program's name, the developer and its web site.
class FrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit FrmAbout(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void openSite();

    QLabel *Image2, *Label1, *Label3, *lbl_data;
    QPushButton* Command1;
    QString site_;
};
