#pragma once
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QThread;
class QTimer;

// The login window. Accepted after a successful login.
class FrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit FrmLogin(QWidget* parent = nullptr);
    ~FrmLogin() override;
    void login();  // what a click on Image1 or Enter does
    void loginToServer();  // the same when each user logs in to the server with a role of their own
    int opacityStep() const { return opacity_; }
    // True once the default-account hint has been decided (it is decided
    // after the window shows, as it needs a password check).
    bool hintDecided() const { return hintDecided_; }

signals:
    void hintReady();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void tick();
    void offerDefaultAccount();
    void dropHint();
    // Shows how long the typed login name must still wait after wrong
    // passwords, and keeps the login button off meanwhile.
    void showWait();
    // Runs work on a worker thread while this window's events go on.
    static void runAside(const std::function<void()>& work);

    QLineEdit* Text1;
    QLineEdit* txtPass;
    QPushButton* Image1;
    QTimer* Timer1;
    QLabel* lbl_wait;
    QTimer* waitTimer_;  // counts the wait down
    QThread* hintCheck_ = nullptr;
    bool defaultActive_ = false;  // written by hintCheck_ before it finishes
    bool hintDecided_ = false;
    int opacity_ = 0;
    bool hint_ = false;
    bool busy_ = false;
};
