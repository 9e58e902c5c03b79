// paike-screenshots [--large] [--periods N] [--twoweek] <folder> [screen...]
// Opens every registered screen (or the ones named) on a sample school on a
// 1366 x 768 offscreen screen, in a main window of that size, and writes
// <folder>/<screen>.png. With --twoweek the school keeps 单双周: 音乐 and 美术
// half a lesson a week each in 高一, the two in one slot of each class, and
// the screens that find a class show 高一(1). Messages a screen shows while loading are printed
// instead of shown. The names MDIfrm and frmLogin picture the main window and
// the login window.
#include "appcontext.h"
#include "appsetup.h"
#include "db.h"
#include "frmlogin.h"
#include "frmtdk_yijian.h"
#include "mdifrm.h"
#include "prompt.h"
#include "registerscreens.h"
#include "sampleschool.h"
#include "screens.h"
#include "sample.h"
#include "twoweek.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextStream>
#include <QScreen>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QTimer>

#include <tuple>

namespace {

class Printer : public ui::Prompter, public ui::FileDialogs, public ui::Launcher, public ui::Terminator {
public:
    ui::Answer show(const ui::Message& m) override {
        QTextStream(stderr) << "  message [" << m.title << "] " << m.text << "\n";
        for (const QString& line : m.details) QTextStream(stderr) << "    " << line << "\n";
        return m.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::No;
    }
    // A command that asks for a file or folder (数据恢复 …) is cancelled: it has no screen to picture.
    QString openFile(const QString& caption, const QString&, const QString&) override { return cancelled(caption); }
    QString saveFile(const QString& caption, const QString&, const QString&) override { return cancelled(caption); }
    QString existingDirectory(const QString& caption, const QString&) override { return cancelled(caption); }
    QString cancelled(const QString& caption) {
        QTextStream(stderr) << "  file dialog [" << caption << "] cancelled\n";
        return {};
    }
    bool openFile(const QString& path) override {
        QTextStream(stderr) << "  open " << path << "\n";
        return true;
    }
    void endProgram(int) override { QTextStream(stderr) << "  (the screen would end the program)\n"; }
};

}  // namespace

int main(int argc, char* argv[]) {
    // An offscreen screen of 1366 x 768, the smallest the program is made for
    // (the offscreen platform's own is 800 x 600).
    // The platform's arguments are split at colons, so the file is named
    // without its folder (a drive letter, C:\..., would cut the path in two):
    // the platform reads it while the temporary folder is the working one.
    const QString working = QDir::currentPath();
    QDir::setCurrent(QDir::tempPath());
    QTemporaryFile screenConfig(QStringLiteral("paike-screen-XXXXXX.json"));
    if (screenConfig.open()) {
        screenConfig.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1366, "height": 768,
                               "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screenConfig.flush();
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" + QFile::encodeName(QFileInfo(screenConfig.fileName()).fileName()));
    }
    QApplication app(argc, argv);
    QDir::setCurrent(working);
    QTextStream(stderr) << "screen " << QApplication::primaryScreen()->availableGeometry().width() << " x "
                        << QApplication::primaryScreen()->availableGeometry().height() << "\n";
    prepareApplication();  // as the program starts; the facades below replace the real ones
    QStringList args = app.arguments().mid(1);
    const bool large = args.removeAll(QStringLiteral("--large")) > 0;
    const bool twoWeeks = args.removeAll(QStringLiteral("--twoweek")) > 0;
    int periods = 0;
    if (const int i = int(args.indexOf(QStringLiteral("--periods"))); i >= 0 && i + 1 < args.size()) {
        periods = args[i + 1].toInt();
        args.remove(i, 2);
    }
    if (args.isEmpty()) {
        QTextStream(stderr) << "usage: paike-screenshots [--large] [--periods N] [--twoweek] <folder> [screen...]\n";
        return 2;
    }
    const QDir out(args.takeFirst());
    QDir().mkpath(out.path());
    Printer printer;
    ui::setPrompter(&printer);
    ui::setFileDialogs(&printer);
    ui::setLauncher(&printer);
    ui::setTerminator(&printer);

    // With the scheduling rules, so that their screens show some.
    sample::Size size = large ? sample::large() : sample::small();
    size.rules = true;
    sample::openTemporary(size);
    // The pictures beside the program (the main window's background).
    const QDir shipped(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bg")));
    QDir(app::programDir()).mkpath(QStringLiteral("bg"));
    for (const QString& f : shipped.entryList(QDir::Files))
        QFile::copy(shipped.filePath(f), QDir(app::programDir()).filePath(QStringLiteral("bg/") + f));
    if (periods >= 6 && periods <= 9) app::g().gJnall = QString::number(periods);
    app::g().gLogin = QStringLiteral("admin");
    app::g().gXm = QStringLiteral("系统管理员");
    app::g().gQx = app::kRoleAdmin;
    app::g().gDwmc = QStringLiteral("示范市实验中学");
    sample::changes(QDate::currentDate());
    zouban::plantGrade(1);
    if (twoWeeks) {
        twoweek::saveCycle({true, {}, false});
        // Each class of 高一 has its 音乐 in 单周 and its 美术 in 双周 on 周一第4节.
        const QString music = QStringLiteral("音乐"), art = QStringLiteral("美术");
        QSqlQuery q = db::exec(QStringLiteral("select m.bj, m.njmc, m.xm, a.xm from tbbjjs m, tbbjjs a where m.nj=1 and a.nj=1 "
                                              "and a.bj=m.bj and m.xk=? and a.xk=? order by m.bj"),
                               {music, art});
        QList<std::tuple<int, QString, QString, QString>> classes;
        while (q.next())
            classes << std::tuple{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
        for (const auto& [bj, njmc, musicTeacher, artTeacher] : classes) {
            db::exec(QStringLiteral("delete from tbkebiao where nj=1 and bj=? and xk in (?, ?)"), {bj, music, art});
            for (const auto& [xk, xm, week] : {std::tuple{music, musicTeacher, int(twoweek::Odd)}, {art, artTeacher, int(twoweek::Even)}})
                twoweek::setLessonWeek(db::insert(QStringLiteral("tbkebiao"), {{"nj", 1}, {"njmc", njmc}, {"bj", bj}, {"xm", xm},
                                                                             {"xk", xk}, {"jc", 14}}),
                                       week);
        }
        QSqlQuery quotas = db::exec(QStringLiteral("select ID from tbbjxkkeshi where nj=1 and xk in (?, ?)"),
                                    {QStringLiteral("音乐"), QStringLiteral("美术")});
        QList<qint64> ids;
        while (quotas.next()) ids << quotas.value(0).toLongLong();
        for (qint64 id : ids) {
            db::exec(QStringLiteral("update tbbjxkkeshi set ks=0 where ID=?"), {id});
            twoweek::setHalf(id, true);
        }
    }

    registerSetupScreens();
    registerSchedulingScreens();
    registerOutputScreens();
    registerStatsScreens();
    registerImportScreens();
    registerAdminScreens();
    registerViewScreens();
    registerSubstitutionScreens();
    registerZoubanScreens();
    // 一键安排 opens from 代课安排 only: pictured on the day of the sample's changes.
    screens::add(QStringLiteral("frmTdk_yijian"), screens::Mode::Modal, [](QWidget* p) {
        const tdk::Calendar c = tdk::Calendar::load();
        const QDate d = c.nextLessonDay(QDate::currentDate());
        return new FrmTdk_yijian(p, c, d, d, {});
    });

    MDIfrm main;
    main.resize(1366, 768);
    main.show();
    const QStringList wanted = args.isEmpty() ? screens::names() : args;
    for (const QString& name : wanted) {
        QTextStream(stderr) << name << "\n";
        if (name == QLatin1String("MDIfrm")) {
            QApplication::processEvents();
            main.grab().save(out.filePath(name + QStringLiteral(".png")));
            continue;
        }
        if (name == QLatin1String("frmLogin")) {
            FrmLogin login;
            login.show();
            while (!login.hintDecided()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            QApplication::processEvents();
            login.grab().save(out.filePath(name + QStringLiteral(".png")));
            continue;
        }
        QWidget* w = screens::make(name, &main);
        if (!w) continue;
        QWidget* shown = w;
        QMdiSubWindow* sub = nullptr;
        if (!qobject_cast<QDialog*>(w) && screens::mdiArea()) {
            sub = screens::mdiArea()->addSubWindow(w);
            sub->showMaximized();
            shown = &main;
        } else {
            // A dialog as the user first sees it.
            w->show();
        }
        // In the two-week school a screen that finds classes shows 高一(1).
        if (auto* cls = w->findChild<QComboBox*>(QStringLiteral("com_find_bj")); cls && twoWeeks && cls->isEditable())
            cls->setEditText(QStringLiteral("1"));
        QApplication::processEvents();
        shown->grab().save(out.filePath(name + QStringLiteral(".png")));
        QTextStream(stderr) << "  " << w->width() << " x " << w->height() << "\n";
        if (sub) sub->close();
        delete w;
    }
    return 0;
}
