// The clerk's desk: Qt's own texts in Chinese after start-up, finished files
// in the documents folder under names that say what they hold, the output
// folder screen, and Enter in the dialogs.
#include "appsetup.h"
#include "db.h"
#include "registerscreens.h"
#include "screens.h"
#include "settings.h"
#include "setupkit.h"
#include "toexcel.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <memory>
#include "testplatform.h"

namespace {

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// A home folder of its own for as long as the object lives, without the
// desktop's folder settings, so the documents folder is <home>/Documents.
struct TempHome {
    QTemporaryDir dir;
    QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    TempHome() {
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(".config")));
    }
    ~TempHome() {
        qputenv("HOME", home);
        if (config.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", config);
    }
    QString documents() const { return dir.filePath("Documents/排课导出"); }
};

// A folder nobody may write to: read-only permissions, or for the superuser
// (whom permissions do not stop) a read-only file system mounted over it.
struct ReadOnlyFolder {
    QString path;
    bool mounted = false, ready = false;
    explicit ReadOnlyFolder(const QString& p) : path(p) {
        QDir().mkpath(path);
        if (testplatform::superuser()) {
            mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "ro,size=16k", "tmpfs", path}) == 0;
            ready = mounted;
        } else if (testplatform::hasModes()) {  // Windows keeps no folder from being written
            ready = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    ~ReadOnlyFolder() {
        if (mounted) QProcess::execute("umount", {path});
        else QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// One small export, as every list's 导出Excel makes it.
QString exportNamed(const QString& name) {
    toExcel::Export x;
    if (!x.xlt_open(toExcel::kReport)) return {};
    x.cells(1, 1, {"姓名", "学科"});
    return x.xlt_show(name);
}

std::unique_ptr<QWidget> shown(const QString& menu) {
    std::unique_ptr<QWidget> w(screens::make(menu, nullptr));
    if (!w) return w;
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) return {};
    return w;
}

}  // namespace

class SetupDesk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void qtTextsAreChineseAfterStartUp();
    void filesGoToTheDocumentsFolder();
    void readOnlyOutputFolderIsTold();
    void outputFolderScreen();
    void enterPressesTheAction_data();
    void enterPressesTheAction();
};

void SetupDesk::initTestCase() {
    registerSetupScreens();
    registerAdminScreens();
}

// The start-up path loads Qt's translations before the first window.
void SetupDesk::qtTextsAreChineseAfterStartUp() {
    if (QCoreApplication::translate("QFileDialog", "Look in:") == "Look in:") prepareApplication();
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("查找范围："));
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QString("复制(&C)"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("取消"));
    QCOMPARE(QLocale().language(), QLocale::Chinese);
}

void SetupDesk::filesGoToTheDocumentsFolder() {
    if (!testplatform::hasModes()) QSKIP("Windows takes the documents folder from the user's profile, not from HOME");
    TempHome home;
    TempSchool school;
    school.shipTemplates();
    settings::write(QStringLiteral("output/folder"), {});  // the default folder
    FakeUi fake;
    QCOMPARE(settings::outputFolder(), home.documents());
    const QString first = exportNamed("各班课表汇总_高一");
    const QString second = exportNamed("各班课表汇总_高一");
    const QString odd = exportNamed("高一/二:班");
    QCOMPARE(first, QDir(home.documents()).filePath("各班课表汇总_高一_" + today() + ".xlsx"));
    QCOMPARE(second, QDir(home.documents()).filePath("各班课表汇总_高一_" + today() + "(2).xlsx"));
    QCOMPARE(odd, QDir(home.documents()).filePath("高一_二_班_" + today() + ".xlsx"));
    for (const QString& f : {first, second, odd}) QVERIFY(xlsx::read(f));
    // Each file is told, naming it and its folder; the clerk opened them.
    QCOMPARE(fake.saved.size(), 3);
    QVERIFY(fake.saved[1].text.contains(QFileInfo(second).fileName()));
    QVERIFY(fake.saved[1].text.contains(QDir::toNativeSeparators(home.documents())));
    QCOMPARE(fake.opened, (QStringList{first, second, odd}));
    QVERIFY(fake.shown.isEmpty());
    // "打开所在文件夹" opens the folder instead; "关闭" neither.
    fake.clear();
    fake.answerSaved({ui::Answer::OpenFolder, ui::Answer::Ok});
    exportNamed("教师基础名单");
    exportNamed("教师基础名单");
    QCOMPARE(fake.opened, QStringList{home.documents()});
}

void SetupDesk::readOnlyOutputFolderIsTold() {
    TempSchool school;
    school.shipTemplates();
    ReadOnlyFolder folder(school.outputDir());
    if (!folder.ready) QSKIP("no read-only folder can be made here");
    FakeUi fake;
    QVERIFY(exportNamed("教师基础名单").isEmpty());
    QCOMPARE(fake.shown.size(), 1);
    QVERIFY2(fake.last().text.contains("无法写入文件") &&
                 (fake.last().text.contains("只读") || fake.last().text.contains("没有写入权限")),
             qPrintable(fake.last().text));
    QVERIFY(fake.saved.isEmpty());
    QVERIFY(fake.opened.isEmpty());
    QCOMPARE(QDir(folder.path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void SetupDesk::outputFolderScreen() {
    if (!testplatform::hasModes()) QSKIP("Windows takes the documents folder from the user's profile, not from HOME");
    TempHome home;
    TempSchool school;
    settings::write(QStringLiteral("output/folder"), {});
    FakeUi fake;
    auto w = shown("munSet_output");
    QVERIFY(w);
    auto* box = child<QLineEdit>(w.get(), "txt_folder");
    QCOMPARE(box->text(), QDir::toNativeSeparators(home.documents()));
    QVERIFY(!child<QPushButton>(w.get(), "cmd_default")->isEnabled());
    // Opening the folder makes it first.
    QTest::mouseClick(child<QPushButton>(w.get(), "cmd_open"), Qt::LeftButton);
    QCOMPARE(fake.opened, QStringList{home.documents()});
    QVERIFY(QFileInfo(home.documents()).isDir());
    // Another folder, chosen in the folder dialog.
    const QString other = home.dir.filePath("课表");
    QDir().mkpath(other);
    fake.answerFiles({other});
    QTest::mouseClick(child<QPushButton>(w.get(), "cmd_change"), Qt::LeftButton);
    QCOMPARE(fake.dialogCaptions, QStringList{"选择输出文件夹"});
    QCOMPARE(settings::outputFolder(), other);
    QCOMPARE(box->text(), QDir::toNativeSeparators(other));
    QCOMPARE(fake.last().text, "输出文件夹已改为：\n" + QDir::toNativeSeparators(other));
    // A folder that cannot take files is refused; the setting stays.
    fake.clear();
    QFile blocker(home.dir.filePath("文件"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    fake.answerFiles({blocker.fileName()});
    QTest::mouseClick(child<QPushButton>(w.get(), "cmd_change"), Qt::LeftButton);
    QVERIFY2(fake.last().text.startsWith("不能在这个文件夹中保存文件"), qPrintable(fake.last().text));
    QCOMPARE(settings::outputFolder(), other);
    // Back to the default: the key goes from the settings file.
    QTest::mouseClick(child<QPushButton>(w.get(), "cmd_default"), Qt::LeftButton);
    QCOMPARE(settings::outputFolder(), home.documents());
    QVERIFY(!QSettings(settings::filePath(), QSettings::IniFormat).contains("output/folder"));
}

void SetupDesk::enterPressesTheAction_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("typed");  // "box=text", in order; a box named alone is clicked
    QTest::addColumn<QString>("focus");      // where Enter is pressed
    QTest::addColumn<QString>("sql");        // what the database holds afterwards
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("grade: save from the class count") << "munSet_nianji" << QStringList{"txt_nj=5", "txt_njmc=高五", "txt_bjn=3"}
                                                      << "txt_bjn" << "select njmc, bjn from tbnianji where nj=5"
                                                      << QStringList{"高五|3"};
    QTest::newRow("subject: save from the name") << "munSetXuke" << QStringList{"txtpx=9", "txtxk=美术"} << "txtxk"
                                                 << "select xk from tbxueke where px=9" << QStringList{"美术"};
    QTest::newRow("roster: add from the name") << "munSetjsmd" << QStringList{"txtxm=钱八", "com_xk=语文"} << "txtxm"
                                               << "select xk from tbjsmd where xm='钱八'" << QStringList{"语文"};
    QTest::newRow("roster: the search box only searches") << "munSetjsmd" << QStringList{"txtxm=钱八", "txt_findjs=q"}
                                                          << "txt_findjs" << "select count(*) from tbjsmd where xm='钱八'"
                                                          << QStringList{"0"};
    QTest::newRow("unit: save from a box") << "munSet_danweixx" << QStringList{"cmdBJ", "Text1_0=松石中学"} << "Text1_0"
                                           << "select 单位名称 from 单位信息" << QStringList{"松石中学"};
    QTest::newRow("users: save from the password") << "munDLYHGL"
                                                   << QStringList{"txt_login=clerk", "txt_pwd=abcdef", "txt_xm=王老师", "txt_sj=13800000000", "Opt_qx_1"}
                                                   << "txt_pwd" << "select xm from admin_User where login='clerk'"
                                                   << QStringList{"王老师"};
    QTest::newRow("a focused button is pressed") << "munSet_nianji"
                                                 << QStringList{"txt_nj=6", "txt_njmc=高六", "txt_bjn=2"} << "cmd_save"
                                                 << "select njmc from tbnianji where nj=6" << QStringList{"高六"};
}

void SetupDesk::enterPressesTheAction() {
    QFETCH(QString, menu);
    QFETCH(QStringList, typed);
    QFETCH(QString, focus);
    QFETCH(QString, sql);
    QFETCH(QStringList, rows);
    TempSchool school;
    school.subject("语文", 1);
    FakeUi fake;
    fake.answer({ui::Answer::Yes, ui::Answer::Yes});
    auto w = shown(menu);
    QVERIFY(w);
    for (const QString& t : typed) {
        const QString name = t.section(u'=', 0, 0), text = t.section(u'=', 1);
        if (!t.contains(u'=')) {
            QTest::mouseClick(child<QAbstractButton>(w.get(), name), Qt::LeftButton);
            continue;
        }
        QWidget* box = child<QWidget>(w.get(), name);
        if (auto* c = qobject_cast<QComboBox*>(box)) box = c->lineEdit();
        QTest::mouseClick(box, Qt::LeftButton);
        typeInto(box, text);
    }
    QWidget* target = child<QWidget>(w.get(), focus);
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY2(query(sql) == rows, qPrintable(fake.texts().join(u'|')));
    // Esc still leaves the screen open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(w->isVisible());
}

QTEST_MAIN(SetupDesk)
#include "tst_setup_desk.moc"
