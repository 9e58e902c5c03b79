#include "appcontext.h"
#include "appsetup.h"
#include "commandline.h"
#include "db.h"
#include "frmlogin.h"
#include "mdifrm.h"
#include "platform.h"
#include "prompt.h"
#include "registerscreens.h"
#include "settings.h"
#include "startup.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <functional>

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

// Whether the arguments start the window once --server and its address
// are taken out.
bool windowWithBadServer(QStringList arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--server"));
    if (at < 0) return false;
    arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
    const cli::Arguments rest = cli::parse(arguments);
    return rest.command.isEmpty() && rest.error.isEmpty();
}

}  // namespace

int main(int argc, char* argv[]) {
    // A command (backup, check, export, auto, --help …) runs without windows.
    const QStringList arguments = platform::arguments(argc, argv);
    const cli::Arguments command = cli::parse(arguments);
    if (!command.command.isEmpty() || !command.error.isEmpty()) {
        platform::prepareConsole();
        const int code = cli::runConsole(argc, argv, command);
        // The window started from a menu or a shortcut: nobody reads
        // standard error there.
        if (command.command.isEmpty() && windowWithBadServer(arguments)) {
            QApplication app(argc, argv);
            prepareApplication();
            ui::show(QStringLiteral("命令行中 --server 所写的数据库服务器不可用，程序无法运行：\r\n\r\n%1").arg(command.error),
                     QStringLiteral("错误！"), ui::Icon::Critical);
        }
        return code;
    }

    QApplication app(argc, argv);
    prepareApplication();
    if (command.options.contains(QStringLiteral("--data"))) app::useDataDir(command.options.value(QStringLiteral("--data")));
    if (command.options.contains(QStringLiteral("--server")))
        settings::useServer(db::parseServer(command.options.value(QStringLiteral("--server")), nullptr));

    const auto instance = startup::run();
    if (!instance) return 1;

    registerSetupScreens();
    registerSchedulingScreens();
    registerOutputScreens();
    registerStatsScreens();
    registerImportScreens();
    registerAdminScreens();
    registerViewScreens();
    registerSubstitutionScreens();
    registerZoubanScreens();

    QPointer<MDIfrm> mainWindow;
    QPointer<FrmLogin> login;
    // The login window; after a restore it comes again, above the main window
    // when the user kept that open, and a new main window replaces the old.
    std::function<void()> showLogin = [&] {
        // With a server role per user the next user connects anew: what the
        // last one had open goes first.
        if (const auto live = db::server(); mainWindow && live && !live->roles.isEmpty()) {
            mainWindow->deleteLater();
            mainWindow = nullptr;
            startup::logOutOfServer();
        }
        login = new FrmLogin;
        login->setAttribute(Qt::WA_DeleteOnClose);
        if (mainWindow) login->setWindowModality(Qt::ApplicationModal);
        QObject::connect(login, &QDialog::accepted, [&] {
            login->deleteLater();
            delete mainWindow;
            mainWindow = new MDIfrm;
            mainWindow->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(mainWindow, &MDIfrm::loginAgain, showLogin);
            mainWindow->showMaximized();
        });
        QObject::connect(login, &QDialog::rejected, [] { QCoreApplication::exit(0); });
        login->show();
    };
    showLogin();
    QuitOnFirstPaint quitter;
    if (qEnvironmentVariableIsSet("PAIKE_QUIT_ON_LOGIN_SHOWN")) login->installEventFilter(&quitter);
    const int code = QApplication::exec();
    delete login;
    delete mainWindow;
    return code;
}
