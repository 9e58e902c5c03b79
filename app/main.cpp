#include "appcontext.h"
#include "frmlogin.h"
#include "mdifrm.h"
#include "qtfacade.h"
#include "registerscreens.h"
#include "startup.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("松石智能排课软件"));
    QApplication::setQuitOnLastWindowClosed(false);
    installQtFacades();

    const auto lock = startup::run();
    if (!lock) return 1;

    registerSetupScreens();
    registerSchedulingScreens();
    registerOutputScreens();

    QPointer<MDIfrm> mainWindow;
    auto* login = new FrmLogin;
    login->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(login, &QDialog::accepted, [&mainWindow, login] {
        login->deleteLater();
        mainWindow = new MDIfrm;
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->showMaximized();
    });
    QObject::connect(login, &QDialog::rejected, [] { QCoreApplication::exit(0); });
    login->show();
    const int code = QApplication::exec();
    delete mainWindow;
    return code;
}
