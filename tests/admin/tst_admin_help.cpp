// Help and about: the help pages shipped beside the program cover every
// menu item and show the real screens, the step screen opens the right
// screens, F1 opens the help in the browser, and the about box.
#include "appcontext.h"
#include "frmabout.h"
#include "frmpk_help_liucheng.h"
#include "helpdocs.h"
#include "mdifrm.h"
#include "registerscreens.h"
#include "screens.h"
#include "settings.h"
#include "testkit.h"
#include "uikit.h"
#include "version.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

using ui::Answer;

namespace {

const QString kSourceHelp = QStringLiteral(PAIKE_SOURCE_DIR "/help");

QString read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every menu of the main window with its items.
QList<std::pair<QString, QStringList>> menus(MDIfrm& w) {
    QList<std::pair<QString, QStringList>> out;
    for (QAction* m : w.menuBar()->actions()) {
        QStringList items;
        for (QAction* a : m->menu()->actions())
            if (!a->isSeparator()) items << a->objectName();
        out.append({m->menu()->objectName(), items});
    }
    return out;
}

void registerAll() {
    registerSetupScreens();
    registerSchedulingScreens();
    registerOutputScreens();
    registerStatsScreens();
    registerImportScreens();
    registerAdminScreens();
    registerViewScreens();
    registerSubstitutionScreens();
    registerZoubanScreens();
}

// Which screens the stand-ins were opened for, and how.
QStringList gOpened;

// A launcher with no browser behind it.
class NoBrowser : public ui::Launcher {
public:
    bool openFile(const QString&) override { return false; }
};

// Copies the help's front page into the test's program folder.
void shipFrontPage() {
    QDir().mkpath(helpdocs::folder());
    QFile::copy(kSourceHelp + "/index.html", helpdocs::frontPage());
}

}  // namespace

class AdminHelp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyMenuHasItsPage();
    void linksAndPicturesResolve();
    void stepsOpenTheRightScreens();
    void stepsFollowTheRole();
    void stepScreenOpensBesideTheMainWindow();
    void f1OpensTheHelp();
    void aboutBox();
    void aboutSiteSetting();

private:
    QStringList registered_;
};

void AdminHelp::initTestCase() {
    registerAll();
    registered_ = screens::names();
}

void AdminHelp::everyMenuHasItsPage() {
    TempSchool school;
    FakeUi fake;
    MDIfrm w;
    const auto all = menus(w);
    QCOMPARE(all.size(), helpdocs::menuPages().size());
    const QString index = read(kSourceHelp + "/index.html");
    QVERIFY(index.contains("href=\"liucheng.html\""));
    for (const auto& [menu, items] : all) {
        QVERIFY2(helpdocs::menuPages().contains(menu), qPrintable(menu));
        const QString page = read(kSourceHelp + "/" + menu + ".html");
        QVERIFY2(!page.isEmpty(), qPrintable(menu + ".html is missing"));
        QVERIFY2(index.contains("href=\"" + menu + ".html\""), qPrintable(menu));
        for (const QString& item : items) {
            QVERIFY2(page.contains("<section id=\"" + item + "\">"), qPrintable(menu + ": " + item));
            // Each section names its menu item as the menu shows it.
            QVERIFY2(page.contains(w.item(item)->text()), qPrintable(item));
        }
    }
    // The steps page has every step's caption and picture.
    const QString steps = read(kSourceHelp + "/liucheng.html");
    for (const helpdocs::Step& s : helpdocs::steps()) {
        QVERIFY2(steps.contains(s.caption), qPrintable(s.caption));
        QVERIFY(steps.contains("images/" + s.items.first() + ".png"));
    }
    fake.answer({Answer::Yes});
    w.close();
}

void AdminHelp::linksAndPicturesResolve() {
    const QDir help(kSourceHelp);
    QStringList missing;
    static const QRegularExpression ref(QStringLiteral("(?:href|src)=\"([^\"#:]+)(#[^\"]*)?\""));
    for (const QString& page : help.entryList({"*.html"})) {
        const QString text = read(help.filePath(page));
        QVERIFY2(text.contains("<meta charset=\"utf-8\">"), qPrintable(page));
        for (auto m = ref.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            const QString target = match.captured(1);
            if (QFile::exists(help.filePath(target))) {
                const QString anchor = match.captured(2).mid(1);
                if (!anchor.isEmpty() && target.endsWith(".html"))
                    QVERIFY2(read(help.filePath(target)).contains("id=\"" + anchor + "\""),
                             qPrintable(page + " -> " + target + "#" + anchor));
                continue;
            }
            // Pictures of screens not built into this program yet are made
            // when they are (scripts/helppictures.sh).
            const QString name = QFileInfo(target).completeBaseName();
            if (target.startsWith("images/") && name.startsWith("mun") && !registered_.contains(name)) continue;
            missing << page + " -> " + target;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
}

void AdminHelp::stepsOpenTheRightScreens() {
    TempSchool school;
    FakeUi fake;
    // Stand-ins that tell which screen a step opened and how.
    gOpened.clear();
    for (const helpdocs::Step& s : helpdocs::steps())
        for (const QString& item : s.items)
            screens::add(item, screens::Mode::Modal, [item](QWidget* parent) {
                auto* d = new QDialog(parent);
                d->setObjectName(item);
                QTimer::singleShot(0, d, [d, item] {
                    gOpened << item + (d->isModal() ? " modal" : " beside");
                    d->close();
                });
                return d;
            });
    FrmPk_Help_liucheng w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QString("排课简易流程"));
    QCOMPARE(child<QLabel>(&w, "Label3")->text(), QString("排课简易流程如下："));
    QCOMPARE(child<QLabel>(&w, "Label1")->text(), QString("注意：点击以下按钮可直接打开相应的窗口进行各步操作"));
    QCOMPARE(child<QLabel>(&w, "Label2")->text(),
             QString("以上只是简易操作流程，详细操作说明请另见菜单【帮助 / 排课软件使用详细帮助】"));
    fake.answer({Answer::Yes, Answer::No, Answer::No, Answer::Yes});
    for (int step : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14, 15, 15}) {
        auto* b = child<QPushButton>(&w, QStringLiteral("cmd_liucheng_%1").arg(step));
        QCOMPARE(b->toolTip(), QString("点击按钮可直接打开相应的窗口进行本步操作"));
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    QTRY_COMPARE(gOpened.size(), 17);
    // Making the timetable: by hand what must sit somewhere, 自动排课, then
    // adjusting by hand.
    QCOMPARE(gOpened, (QStringList{"munSet_initialize modal", "munSet_danweixx modal", "munSet_sys_jieshu modal",
                                  "munSet_nianji modal", "munSetXuke modal", "munxlsin_bjjs modal",
                                  "munSet_jsnopksj beside", "munSet_gudingPk beside", "munxlsin_xkkeshi modal",
                                  "munPaike modal", "munPkAuto modal", "munPaike modal", "munSetbjxkkeshiView modal",
                                  "munPrint_kebiaobj modal", "munPrint_kebiaojs modal", "munSetks_view modal",
                                  "munSetks_count modal"}));
    QCOMPARE(fake.texts(), (QStringList{"打印班级课表请按“是”，打印教师课表请按“否”", "打印班级课表请按“是”，打印教师课表请按“否”",
                                        "月课时统计请按“是”，月课时查看请按“否”", "月课时统计请按“是”，月课时查看请按“否”"}));
    QCOMPARE(fake.last().title, QString("提示"));
    QCOMPARE(fake.last().icon, ui::Icon::Information);
    // The real screens again for the tests that follow.
    registerAll();
}

void AdminHelp::stepsFollowTheRole() {
    TempSchool school;
    FakeUi fake;
    app::g().gQx = app::kRoleReadOnly;
    MDIfrm main;
    FrmPk_Help_liucheng w(&main);
    for (const helpdocs::Step& s : helpdocs::steps()) {
        bool offered = true;
        for (const QString& item : s.items) offered = offered && main.item(item)->isEnabled();
        QCOMPARE(child<QPushButton>(&w, QStringLiteral("cmd_liucheng_%1").arg(s.index))->isEnabled(), offered);
    }
    // A read-only user keeps the printing step, never a step that changes data.
    QVERIFY(child<QPushButton>(&w, "cmd_liucheng_14")->isEnabled());
    for (int step : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15})
        QVERIFY(!child<QPushButton>(&w, QStringLiteral("cmd_liucheng_%1").arg(step))->isEnabled());
    fake.answer({Answer::Yes});
    main.close();
}

void AdminHelp::stepScreenOpensBesideTheMainWindow() {
    TempSchool school;
    FakeUi fake;
    MDIfrm main;
    main.show();
    main.item("munHelp_liucheng")->trigger();
    FrmPk_Help_liucheng* steps = main.findChild<FrmPk_Help_liucheng*>();
    QVERIFY(steps);
    QVERIFY(steps->isVisible());
    QVERIFY(!steps->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // A step opens the real screen, modally, above the step screen.
    QCOMPARE(openedModally([&] { QTest::mouseClick(child<QPushButton>(steps, "cmd_liucheng_4"), Qt::LeftButton); }),
             QString("frmPkSet_nianji"));
    steps->close();
    fake.answer({Answer::Yes});
    main.close();
}

void AdminHelp::f1OpensTheHelp() {
    TempSchool school;
    FakeUi fake;
    MDIfrm main;
    QCOMPARE(main.item("munXTBZ")->shortcut(), QKeySequence("F1"));
    main.item("munXTBZ")->trigger();
    QCOMPARE(fake.opened, QStringList{});
    QCOMPARE(fake.texts().size(), 1);
    QVERIFY(fake.last().text.startsWith("找不到帮助文件："));
    QVERIFY(fake.last().text.contains(QDir::toNativeSeparators(helpdocs::frontPage())));

    shipFrontPage();
    fake.clear();
    main.item("munXTBZ")->trigger();
    QCOMPARE(fake.opened, QStringList{helpdocs::frontPage()});
    QVERIFY(fake.shown.isEmpty());

    NoBrowser none;
    ui::setLauncher(&none);
    main.item("munXTBZ")->trigger();
    ui::setLauncher(&fake);
    QVERIFY(fake.last().text.startsWith("无法打开浏览器："));
    fake.answer({Answer::Yes});
    main.close();
}

void AdminHelp::aboutBox() {
    TempSchool school;
    shipFrontPage();
    FakeUi fake;
    MDIfrm main;
    QCOMPARE(main.item("munGY")->shortcut(), QKeySequence("F3"));
    QStringList seen;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<FrmAbout*>(QApplication::activeModalWidget());
        QVERIFY(about);
        modal = about->isModal();
        seen << about->windowTitle() << child<QLabel>(about, "Label1")->text()
             << child<QLabel>(about, "Label3")->text();
        // The version and where the data lie.
        const QString data = child<QLabel>(about, "lbl_data")->text();
        QVERIFY2(data.contains(PAIKE_VERSION) && data.contains(QDir::toNativeSeparators(app::dataDir())), qPrintable(data));
        // The banner and the developer line open the site; the button too, and closes.
        QTest::mouseClick(child<QLabel>(about, "Image2"), Qt::LeftButton);
        QTest::mouseClick(child<QLabel>(about, "Label3"), Qt::LeftButton);
        QCOMPARE(fake.opened.size(), 2);
        QTest::mouseClick(child<QPushButton>(about, "Command1"), Qt::LeftButton);
    });
    main.item("munGY")->trigger();
    QVERIFY(modal);
    QCOMPARE(seen, (QStringList{"关于软件", " 松石智能排课软件V" PAIKE_VERSION " ", "开发：松石工作室    （点击此处打开软件使用帮助）"}));
    QCOMPARE(fake.texts(), QStringList{"欢迎前来定制各类软件及网站，松石工作室将竭诚为您服务！"});
    QCOMPARE(fake.last().title, QString("温馨提示"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(fake.opened, QStringList(3, helpdocs::frontPage()));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    fake.answer({Answer::Yes});
    main.close();
}

void AdminHelp::aboutSiteSetting() {
    TempSchool school;
    QCOMPARE(settings::aboutSite(), helpdocs::frontPage());
    {
        QSettings ini(settings::filePath(), QSettings::IniFormat);
        ini.setValue("about/site", "https://www.example.cn/排课");
    }
    QCOMPARE(settings::aboutSite(), QString("https://www.example.cn/排课"));
    QVERIFY(settings::problems().isEmpty());
    FakeUi fake;
    {
        FrmAbout about;
        QCOMPARE(child<QLabel>(&about, "Label3")->text(), QString("开发：松石工作室    网址：https://www.example.cn/排课"));
        QTest::mouseClick(child<QPushButton>(&about, "Command1"), Qt::LeftButton);
    }
    QCOMPARE(fake.opened, QStringList{"https://www.example.cn/排课"});
    {
        QSettings ini(settings::filePath(), QSettings::IniFormat);
        ini.setValue("about/site", "file:///etc/passwd");
    }
    QCOMPARE(settings::aboutSite(), helpdocs::frontPage());
    QCOMPARE(settings::problems().size(), 1);
    QVERIFY(settings::problems().first().contains("about/site"));
}

QTEST_MAIN(AdminHelp)
#include "tst_admin_help.moc"
