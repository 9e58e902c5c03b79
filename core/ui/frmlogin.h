#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTimer;

// The login window. Accepted after a successful login.
class FrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit FrmLogin(QWidget* parent = nullptr);
    void login();  // what a click on Image1 or Enter does
    int opacityStep() const { return opacity_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void tick();
    void dropHint();

    QLineEdit* Text1;
    QLineEdit* txtPass;
    QPushButton* Image1;
    QTimer* Timer1;
    int opacity_ = 0;
    bool hint_ = false;
};
