#include "appcontext.h"
#include "frmlogin.h"
#include "mdifrm.h"
#include "qtfacade.h"
#include "registerscreens.h"
#include "startup.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>

#include <cstdio>

namespace {

// With PAIKE_QUIT_ON_LOGIN_SHOWN set, the program prints "login window shown"
// and ends right after the login window's first paint. The start-up
// benchmark measures the whole process up to that line.
class QuitOnFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            std::printf("login window shown\n");
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            watched->removeEventFilter(this);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("松石智能排课软件"));
    QApplication::setQuitOnLastWindowClosed(false);
    installQtFacades();

    const auto instance = startup::run();
    if (!instance) return 1;

    registerSetupScreens();
    registerSchedulingScreens();
    registerOutputScreens();
    registerViewScreens();

    QPointer<MDIfrm> mainWindow;
    QPointer<FrmLogin> login = new FrmLogin;
    login->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(login, &QDialog::accepted, [&mainWindow, &login] {
        login->deleteLater();
        mainWindow = new MDIfrm;
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->showMaximized();
    });
    QObject::connect(login, &QDialog::rejected, [] { QCoreApplication::exit(0); });
    QuitOnFirstPaint quitter;
    if (qEnvironmentVariableIsSet("PAIKE_QUIT_ON_LOGIN_SHOWN")) login->installEventFilter(&quitter);
    login->show();
    const int code = QApplication::exec();
    delete login;
    delete mainWindow;
    return code;
}
