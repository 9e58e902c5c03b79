// The teacher roster screen: the list and its search, one teacher at a time
// with the cascades of a new name or subject, the bulk actions, the export.
#include "appcontext.h"
#include "db.h"
#include "frmpkset_jsmd.h"
#include "mdifrm.h"
#include "pinyin.h"
#include "registerscreens.h"
#include "screens.h"
#include "setupkit.h"
#include "testkit.h"
#include "roster.h"
#include "xlsx.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

using ui::Answer;

namespace {

const QString kHint = QStringLiteral("拼音首字母、姓名、学科");
const QString kDuplicate =
    QStringLiteral("操作失败，姓名重复\r\n\r\n如确实存有重名，请区别出来，如张三重名，则改为张三小！");

// Subjects 语文, 数学, 英语. On the roster: 张三 (语文; teaches 语文 and 英语),
// 李四 (数学), 王'五 (英语), 赵六 (数学, no class). In the assignments but
// not on the roster: 孙七 (数学 and 语文) and a subject without a teacher.
void fillSchool(TempSchool& s) {
    s.subject("语文", 1);
    s.subject("数学", 2);
    s.subject("英语", 3);
    s.grade(1, "高一", 2);
    for (const auto& [xm, xk] : {std::pair{"张三", "语文"}, {"李四", "数学"}, {"王'五", "英语"}, {"赵六", "数学"}})
        s.teacher(xm, xk);
    s.assign(1, 1, "语文", "张三");
    s.assign(1, 2, "英语", "张三");
    s.assign(1, 1, "数学", "李四");
    s.assign(1, 1, "英语", "王'五");
    s.assign(1, 2, "数学", "孙七");
    s.assign(1, 2, "语文", "孙七");
    s.assign(1, 2, "体育", "");
}

struct Screen {
    FrmPkSet_jsmd w;
    Screen() {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    QTreeWidget* list() { return child<QTreeWidget>(&w, "lvw_alljs"); }
    QLineEdit* box(const char* name) { return child<QLineEdit>(&w, name); }
    QComboBox* combo(const char* name) { return child<QComboBox>(&w, name); }
    QPushButton* button(const char* name) { return child<QPushButton>(&w, name); }
    QToolButton* tool(int index) { return child<QToolButton>(&w, QStringLiteral("Toolbar1_%1").arg(index)); }
    QCheckBox* selectAll() { return child<QCheckBox>(&w, "Check_listview_select"); }
    QString label(const char* name) { return child<QLabel>(&w, name)->text(); }
    QString title() { return child<QGroupBox>(&w, "frm_lvw_alljs")->title(); }
    // Names in the list, in its order.
    QStringList names() {
        QStringList n;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) n << list()->topLevelItem(i)->text(2);
        return n;
    }
    void pick(const QString& xm) { clickRow(list(), rowOf(list(), xm, 2)); }
    // Enters the search box as the user does and types.
    void search(const QString& text) {
        QTest::mouseClick(box("txt_findjs"), Qt::LeftButton);
        QTest::keyClick(box("txt_findjs"), Qt::Key_A, Qt::ControlModifier);  // typing replaces what is there
        typeInto(box("txt_findjs"), text);
    }
    void type(const char* name, const QString& text) {
        box(name)->clear();
        typeInto(box(name), text);
    }
    void typeSubject(const QString& xk) {
        combo("com_xk")->lineEdit()->clear();
        typeInto(combo("com_xk")->lineEdit(), xk);
    }
    // Clicks the check box at the start of a teacher's row.
    void check(const QString& xm) {
        QTreeWidgetItem* item = list()->topLevelItem(rowOf(list(), xm, 2));
        QVERIFY(item);
        const Qt::CheckState was = item->checkState(0);
        const QRect r = list()->visualItemRect(item);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          QPoint(list()->header()->sectionViewportPosition(0) + 10, r.center().y()));
        QVERIFY(item->checkState(0) != was);
    }
    int checked() {
        int n = 0;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) n += list()->topLevelItem(i)->checkState(0) == Qt::Checked;
        return n;
    }
};

QStringList rosterRows() { return query("select xm, py, xk from tbjsmd order by ID"); }

// Sends the exports into a folder of the program's and ships the template.
void prepareExport() {
    const QString templ = app::xltPath(roster::kExportTemplate);
    QDir().mkpath(QFileInfo(templ).absolutePath());
    QFile::copy(QStringLiteral(PAIKE_SOURCE_DIR "/xlt/") + roster::kExportTemplate, templ);
    QSettings s(QDir(app::dataDir()).filePath(QStringLiteral("paike.ini")), QSettings::IniFormat);
    s.setValue(QStringLiteral("output/folder"), QDir(app::programDir()).filePath(QStringLiteral("导出")));
}

// Makes statements of a kind on a table fail for one teacher only.
void failFor(const QString& table, const QString& event, const QString& xm) {
    const QString row = event == QLatin1String("delete") ? QStringLiteral("old") : QStringLiteral("new");
    if (db::onServer()) {
        db::exec(QStringLiteral("create or replace function fail_disk() returns trigger language plpgsql as "
                                "$f$ begin raise exception 'disk full' using errcode = '53100'; end $f$"));
        db::exec(QStringLiteral("create trigger fail_%1 before %2 on %1 for each row when (%3.xm='%4') "
                                "execute function fail_disk()")
                     .arg(table, event, row, xm));
        return;
    }
    db::exec(QStringLiteral("create trigger fail_%1 before %2 on %1 when %3.xm='%4' begin "
                            "select raise(abort, 'disk full'); end")
                 .arg(table, event, row, xm));
}

}  // namespace

class SetupRoster : public QObject {
    Q_OBJECT
private slots:
    void loadListsTheRoster();
    void searchAndFilter();
    void addAndDelete();
    void changesCarryEverywhere_data();
    void changesCarryEverywhere();
    void changeIsAllOrNothing();
    void namesTrimmedAndChecked();
    void checkedRowsGoAfterTwoQuestions();
    void bulkActionsAreAllOrNothing_data();
    void bulkActionsAreAllOrNothing();
    void takeAndPurge();
    void exportWritesTheList();
    void importRefillsTheList();
    void menuItemOpensTheRoster();
};

void SetupRoster::loadListsTheRoster() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    Screen s;
    QCOMPARE(s.w.windowTitle(), QStringLiteral("教师总名单（基础名单）管理"));
    QCOMPARE(s.title(), QStringLiteral("　全校 4 位教师"));
    QStringList shown;
    for (int i = 0; i < s.list()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = s.list()->topLevelItem(i);
        shown << QStringList{item->text(0), item->text(2), item->text(3), item->text(4)}.join(u'|');
    }
    QCOMPARE(shown, (QStringList{"1|李四|LS|数学", QStringLiteral("2|王'五|%1|英语").arg(get_pinyin_initials("王'五")),
                                 "3|张三|ZS|语文", "4|赵六|ZL|数学"}));
    QVERIFY(s.list()->isColumnHidden(1));
    QVERIFY(!s.list()->isColumnHidden(0));
    QCOMPARE(s.label("lbl_jsmd_weirenke"), QStringLiteral("当前有 1 位没任课的教师"));
    QCOMPARE(s.label("lbl_jsmd_frombjjs"), QStringLiteral("当前可从班级教师中获取 2 位教师"));
    QCOMPARE(s.box("txt_findjs")->text(), kHint);
    QCOMPARE(s.combo("com_find_xk")->currentText(), QStringLiteral("选择学科"));
    QCOMPARE(s.combo("com_find_xk")->count(), 4);
    QCOMPARE(s.combo("com_xk")->currentText(), QString());
    QCOMPARE(s.button("cmd_save")->text(), QStringLiteral("保存新增"));
    QVERIFY(!s.button("cmd_del")->isEnabled());
    QVERIFY(!s.button("cmd_quxiao")->isEnabled());
    QCOMPARE(s.tool(2)->text(), QStringLiteral("导出Excel"));
    QCOMPARE(s.tool(3)->text(), QStringLiteral("导入Excel"));
    QCOMPARE(s.tool(5)->text(), QStringLiteral("删除所选"));
    QVERIFY(!s.tool(3)->isEnabled());  // the roster import is not there yet
    QVERIFY(fake.shown.isEmpty());
    // The window fits the smallest screen the school uses.
    QVERIFY(s.w.width() <= 1366 && s.w.height() <= 768);
    if (qEnvironmentVariableIsSet("PAIKE_SHOTS")) {
        s.w.resize(1366, 738);
        s.w.grab().save(qEnvironmentVariable("PAIKE_SHOTS") + "/frmpkset_jsmd.png");
    }
}

void SetupRoster::searchAndFilter() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    Screen s;
    // Entering the box clears the hint; initials match from the start, name
    // and subject anywhere, letter case ignored.
    s.search("Z");
    QCOMPARE(s.names(), (QStringList{"张三", "赵六"}));
    QTest::keyClick(s.box("txt_findjs"), Qt::Key_S);
    QCOMPARE(s.names(), QStringList{"张三"});
    QVERIFY(s.list()->hasFocus());  // one teacher found: the list takes the keys
    QTest::keyClick(s.list(), Qt::Key_Down);
    QCOMPARE(s.box("txtxm")->text(), QStringLiteral("张三"));
    QCOMPARE(s.button("cmd_save")->text(), QStringLiteral("保存修改"));
    s.search("英");
    QCOMPARE(s.names(), QStringList{"王'五"});
    QCOMPARE(s.button("cmd_save")->text(), QStringLiteral("保存新增"));  // a search starts adding again
    s.search("'");
    QCOMPARE(s.names(), QStringList{"王'五"});
    s.search("无此人");
    QCOMPARE(s.title(), QStringLiteral("　全校 0 位教师"));

    // The subject filter: entering it on its first entry lists everyone,
    // a subject lists its teachers and empties the search box.
    s.combo("com_find_xk")->setFocus(Qt::TabFocusReason);
    QCOMPARE(s.names().size(), 4);
    QCOMPARE(s.box("txt_findjs")->text(), QString());
    QTest::keyClick(s.combo("com_find_xk"), Qt::Key_Down);
    QTest::keyClick(s.combo("com_find_xk"), Qt::Key_Down);
    QCOMPARE(s.combo("com_find_xk")->currentText(), QStringLiteral("数学"));
    QCOMPARE(s.names(), (QStringList{"李四", "赵六"}));
    QCOMPARE(s.label("lbl_jsmd_weirenke"), QStringLiteral("当前有 1 位没任课的教师"));
    s.search("ls");
    QCOMPARE(s.combo("com_find_xk")->currentText(), QStringLiteral("选择学科"));
    QCOMPARE(s.names(), QStringList{"李四"});
    QTest::mouseClick(s.button("cmd_findjs"), Qt::LeftButton);
    QCOMPARE(s.names().size(), 4);
    QCOMPARE(s.box("txt_findjs")->text(), QString());
    QVERIFY(fake.shown.isEmpty());
}

void SetupRoster::addAndDelete() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    Screen s;
    QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    QCOMPARE(fake.last().text, QStringLiteral("请录入姓名！"));
    QVERIFY(s.box("txtxm")->hasFocus());
    s.type("txtxm", "钱'八");
    QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    QCOMPARE(fake.last().text, QStringLiteral("请录入学科！"));
    QCOMPARE(fake.last().title, QStringLiteral("提示"));
    s.typeSubject("选择学科");  // the invitation is no subject
    QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    QCOMPARE(fake.last().text, QStringLiteral("请录入学科！"));
    QTest::keyClick(s.box("txtpy"), Qt::Key_Q);
    QCOMPARE(fake.last().text, QStringLiteral("拼音首字母不必手工录入，在新增或修改后自动生成"));
    QCOMPARE(fake.last().title, QStringLiteral("警告"));
    QCOMPARE(s.box("txtpy")->text(), QString());

    fake.clear();
    s.typeSubject("体育");  // any subject may be typed
    QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{"新增成功！"});
    QCOMPARE(rosterRows().last(), QStringLiteral("钱'八|%1|体育").arg(get_pinyin_initials("钱'八")));
    QCOMPARE(s.title(), QStringLiteral("　全校 5 位教师"));
    QCOMPARE(s.box("txtxm")->text(), QString());
    QCOMPARE(s.label("lbl_jsmd_weirenke"), QStringLiteral("当前有 2 位没任课的教师"));

    fake.clear();
    s.type("txtxm", "张三");
    s.typeSubject("数学");
    QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{kDuplicate});
    QCOMPARE(fake.last().title, QStringLiteral("警告"));
    QCOMPARE(rosterRows().size(), 5);
    // Editing another teacher into an existing name is refused the same way.
    s.pick("李四");
    s.type("txtxm", "张三");
    QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    QCOMPARE(fake.last().text, kDuplicate);
    QCOMPARE(query("select xm from tbjsmd where xk='数学' order by ID"), (QStringList{"李四", "赵六"}));

    fake.clear();
    QTest::mouseClick(s.button("cmd_quxiao"), Qt::LeftButton);
    QTest::mouseClick(s.button("cmd_del"), Qt::LeftButton);  // disabled: nothing happens
    QVERIFY(fake.shown.isEmpty());
    s.pick("王'五");
    s.type("txtxm", "改了名字");  // the question names the teacher picked
    fake.answer({Answer::No});
    QTest::mouseClick(s.button("cmd_del"), Qt::LeftButton);
    QCOMPARE(fake.last().text, QStringLiteral("确认要删除 王'五 吗 ？\r\n "));
    QCOMPARE(fake.last().buttons, ui::Buttons::YesNo);
    QCOMPARE(s.names().size(), 5);
    fake.answer({Answer::Yes});
    QTest::mouseClick(s.button("cmd_del"), Qt::LeftButton);
    QCOMPARE(s.names(), (QStringList{"李四", "钱'八", "张三", "赵六"}));
    QCOMPARE(s.button("cmd_save")->text(), QStringLiteral("保存新增"));
    QCOMPARE(s.box("txtxm")->text(), QString());
    // Only the roster row goes: the class assignment stays.
    QCOMPARE(countRows("select count(*) from tbbjjs where xm=?", {"王'五"}), 1);
}

void SetupRoster::changesCarryEverywhere_data() {
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<QString>("xm");
    QTest::addColumn<QString>("xk");
    QTest::addColumn<QStringList>("lessons");      // tbkebiao: xm|xk|xkpx
    QTest::addColumn<QStringList>("assignments");  // tbbjjs: xm|py|xk|xkpx
    QTest::newRow("renamed") << "张三" << "张三小" << "语文"
                             << QStringList{"张三小|语文|1", "张三小|英语|3", "李四|数学|2"}
                             << QStringList{"张三小|ZSX|语文|1", "张三小|ZSX|英语|3", "李四|LS|数学|2"};
    QTest::newRow("new subject") << "张三" << "张三" << "数学"
                                 << QStringList{"张三|数学|2", "张三|数学|2", "李四|数学|2"}
                                 << QStringList{"张三|ZS|数学|2", "张三|ZS|数学|2", "李四|LS|数学|2"};
    QTest::newRow("subject not in the list") << "张三" << "张三" << "书法"
                                             << QStringList{"张三|书法|NULL", "张三|书法|NULL", "李四|数学|2"}
                                             << QStringList{"张三|ZS|书法|NULL", "张三|ZS|书法|NULL", "李四|LS|数学|2"};
    QTest::newRow("both, with quotes")
        << "王'五" << "王'五五" << "语文" << QStringList{"张三|语文|1", "张三|英语|3", "王'五五|语文|1"}
        << QStringList{"张三|ZS|语文|1", "张三|ZS|英语|3", "王'五五|" + get_pinyin_initials("王'五五") + "|语文|1"};
}

void SetupRoster::changesCarryEverywhere() {
    QFETCH(QString, teacher);
    QFETCH(QString, xm);
    QFETCH(QString, xk);
    QFETCH(QStringList, lessons);
    QFETCH(QStringList, assignments);
    TempSchool school;
    school.subject("语文", 1);
    school.subject("数学", 2);
    school.subject("英语", 3);
    school.grade(1, "高一", 2);
    school.teacher("张三", "语文");
    school.teacher("李四", "数学");
    school.teacher(teacher == "王'五" ? "王'五" : "赵六", "英语");
    school.assign(1, 1, "语文", "张三");
    school.assign(1, 2, "英语", "张三");
    school.assign(1, 1, teacher == "王'五" ? "英语" : "数学", teacher == "王'五" ? "王'五" : "李四");
    school.lesson(1, 1, "张三", "语文", 11);
    school.lesson(1, 2, "张三", "英语", 12);
    school.lesson(1, 1, teacher == "王'五" ? "王'五" : "李四", teacher == "王'五" ? "英语" : "数学", 13);
    db::exec("update tbkebiao set xkpx=(select px from tbxueke where tbxueke.xk=tbkebiao.xk)");
    db::insert("tb_banzhuren", {{"nj", 1}, {"njmc", "高一"}, {"bj", 1}, {"xm", teacher}});
    db::insert("admin_keshi_list", {{"xm", teacher}, {"xk", "英语"}, {"jnall", 12}});
    school.teacherBlocked(teacher, 11);
    FakeUi fake;
    Screen s;
    s.pick(teacher);
    s.type("txtxm", xm);
    s.typeSubject(xk);
    QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{"修改成功！（并同步更新了与该教师的相关数据）"});
    QCOMPARE(query("select xm, xk, xkpx from tbkebiao order by ID"), lessons);
    QCOMPARE(query("select xm, py, xk, xkpx from tbbjjs order by ID"), assignments);
    QCOMPARE(query("select xm from tb_banzhuren"), QStringList{xm});
    // The lesson count keeps its subject unless the subject changed; the
    // blocked times follow both.
    const bool newSubject = xk != (teacher == "张三" ? "语文" : "英语");
    QCOMPARE(query("select xm, xk from admin_keshi_list"), QStringList{xm + u'|' + (newSubject ? xk : "英语")});
    QCOMPARE(query("select xm, py, xk from tb_set_js_hd"), QStringList{xm + u'|' + get_pinyin_initials(xm) + u'|' + xk});
    QCOMPARE(query("select py, xk from tbjsmd where xm=?", {xm}), QStringList{get_pinyin_initials(xm) + u'|' + xk});
    QCOMPARE(countRows("select count(*) from tbjsmd where xm=?", {teacher}), xm == teacher ? 1 : 0);
    QCOMPARE(s.button("cmd_save")->text(), QStringLiteral("保存新增"));
    QVERIFY(rowOf(s.list(), xm, 2) >= 0);
}

void SetupRoster::changeIsAllOrNothing() {
    TempSchool school;
    fillSchool(school);
    school.lesson(1, 1, "张三", "语文", 11);
    db::insert("tb_banzhuren", {{"nj", 1}, {"njmc", "高一"}, {"bj", 1}, {"xm", "张三"}});
    FakeUi fake;
    Screen s;
    // An unchanged teacher runs no cascade (a change of the timetable
    // would fail here).
    failOn("tbkebiao", "update");
    s.pick("张三");
    QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{"修改成功！（并同步更新了与该教师的相关数据）"});

    // A failure in the middle of a rename leaves no half-renamed teacher.
    failOff("tbkebiao");
    failOn("tb_banzhuren", "update");
    const QStringList before = query("select * from tbjsmd") + query("select * from tbkebiao") +
                               query("select * from tbbjjs") + query("select * from tb_banzhuren");
    fake.clear();
    s.pick("张三");
    s.type("txtxm", "张三小");
    s.typeSubject("数学");
    QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.last().title, QStringLiteral("数据库错误"));
    QCOMPARE(query("select * from tbjsmd") + query("select * from tbkebiao") + query("select * from tbbjjs") +
                 query("select * from tb_banzhuren"),
             before);
    QCOMPARE(s.box("txtxm")->text(), QStringLiteral("张三小"));  // the user may try again
}

// Blanks around a typed name or subject are dropped before the checks and
// the save (so "张三 " is 张三, and blanks alone are no name); control
// characters pasted into a box are refused there.
void SetupRoster::namesTrimmedAndChecked() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    Screen s;
    const QStringList before = rosterRows();
    auto save = [&] { QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton); };

    s.type("txtxm", QStringLiteral("  \u3000"));
    s.typeSubject("语文");
    save();
    QCOMPARE(fake.texts(), QStringList{"请录入姓名！"});
    QVERIFY(s.box("txtxm")->hasFocus());
    s.type("txtxm", QStringLiteral("张三 "));
    save();
    QCOMPARE(fake.last().text, kDuplicate);
    s.type("txtxm", QStringLiteral("\u00a0欧阳 明\u3000"));
    s.typeSubject(QStringLiteral(" 数学\t"));
    save();
    QCOMPARE(fake.last().text, QStringLiteral("新增成功！"));
    QCOMPARE(rosterRows().last(), QStringLiteral("欧阳 明|%1|数学").arg(get_pinyin_initials("欧阳 明")));

    // Control characters are refused in both boxes, naming the box.
    fake.clear();
    s.box("txtxm")->clear();
    pasteInto(s.box("txtxm"), QStringLiteral("钱\t八"));
    QCOMPARE(s.box("txtxm")->text(), QStringLiteral("钱\t八"));
    s.typeSubject("语文");
    save();
    QCOMPARE(fake.texts(), QStringList{"教师姓名含有看不见的控制字符（如制表符、换行或文字方向符），请删去后再录入！"});
    QVERIFY(s.box("txtxm")->hasFocus());
    s.type("txtxm", QStringLiteral("钱八"));
    s.combo("com_xk")->lineEdit()->clear();
    pasteInto(s.combo("com_xk")->lineEdit(), QStringLiteral("语\u202e文"));
    save();
    QCOMPARE(fake.last().text, QStringLiteral("学科名称含有看不见的控制字符（如制表符、换行或文字方向符），请删去后再录入！"));
    QVERIFY(s.combo("com_xk")->lineEdit()->hasFocus());
    QCOMPARE(rosterRows().size(), before.size() + 1);

    // Editing: a name with blanks around is the same name (no cascade), a new
    // one is carried everywhere without them.
    fake.clear();
    s.pick("李四");
    s.type("txtxm", QStringLiteral("李四 "));
    save();
    QCOMPARE(fake.last().text, QStringLiteral("修改成功！（并同步更新了与该教师的相关数据）"));
    QCOMPARE(query("select xm from tbjsmd where xk='数学' order by ID"), (QStringList{"李四", "赵六", "欧阳 明"}));
    s.pick("李四");
    s.type("txtxm", QStringLiteral("\u3000李四小 "));
    save();
    QCOMPARE(query("select xm, py from tbbjjs where xk='数学' order by ID"), (QStringList{"李四小|LSX", "孙七|SQ"}));
    QCOMPARE(countRows("select count(*) from tbjsmd where xm='李四小'"), 1);
}

void SetupRoster::checkedRowsGoAfterTwoQuestions() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    Screen s;
    QTest::mouseClick(s.tool(5), Qt::LeftButton);
    QCOMPARE(fake.last().text, QStringLiteral("您没执行任何操作\r\n如要删除记录\r\n请先选定要删除的行,选择方法,"
                                              "在每行前面的复选框中打勾 √\r\n(可多选,多选则批量删除)！"));
    QCOMPARE(fake.last().title, QStringLiteral("警告"));
    QCOMPARE(fake.last().icon, ui::Icon::Information);

    s.check("李四");
    s.check("赵六");
    QCOMPARE(s.checked(), 2);
    // 选择 inverts every mark; cancelling clears it, which inverts them back.
    QTest::mouseClick(s.selectAll(), Qt::LeftButton);
    QCOMPARE(s.checked(), 2);
    QCOMPARE(s.list()->topLevelItem(rowOf(s.list(), "张三", 2))->checkState(0), Qt::Checked);
    s.pick("张三");
    QTest::mouseClick(s.button("cmd_quxiao"), Qt::LeftButton);
    QVERIFY(!s.selectAll()->isChecked());
    QCOMPARE(s.list()->topLevelItem(rowOf(s.list(), "李四", 2))->checkState(0), Qt::Checked);

    fake.clear();
    fake.answer({Answer::No});
    QTest::mouseClick(s.tool(5), Qt::LeftButton);
    fake.answer({Answer::Yes, Answer::No});
    QTest::mouseClick(s.tool(5), Qt::LeftButton);
    QCOMPARE(fake.texts(), (QStringList{"是否要删除选中的 2 条记录吗？", "是否要删除选中的 2 条记录吗？",
                                        "请再次确认，是否要删除选中的 2 条记录吗？"}));
    QCOMPARE(fake.last().title, QStringLiteral("再次确认删除"));
    QCOMPARE(rosterRows().size(), 4);

    fake.clear();
    fake.answer({Answer::Yes, Answer::Yes});
    QTest::mouseClick(s.tool(5), Qt::LeftButton);
    QCOMPARE(fake.last().text, QStringLiteral("记录删除成功！"));
    QCOMPARE(fake.last().icon, ui::Icon::Information);
    QCOMPARE(s.names(), (QStringList{"王'五", "张三"}));
    QCOMPARE(s.checked(), 0);
    QCOMPARE(s.title(), QStringLiteral("　全校 2 位教师"));
}

void SetupRoster::bulkActionsAreAllOrNothing_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("failing");  // the teacher whose statement fails
    // Rows are deleted from the last to the first, so 赵六 goes before 李四.
    QTest::newRow("delete checked") << "checked" << "tbjsmd" << "delete" << "李四";
    QTest::newRow("take from assignments") << "take" << "tbjsmd" << "insert" << "周九";
    QTest::newRow("purge") << "purge" << "tbjsmd" << "delete" << "钱八";
}

void SetupRoster::bulkActionsAreAllOrNothing() {
    QFETCH(QString, action);
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(QString, failing);
    TempSchool school;
    fillSchool(school);
    school.teacher("钱八", "英语");   // a second teacher without classes
    school.assign(1, 1, "体育", "周九");  // a second teacher to take
    FakeUi fake;
    Screen s;
    failFor(table, event, failing);
    const QStringList before = rosterRows();
    if (action == "checked") {
        s.check("李四");
        s.check("赵六");
        fake.answer({Answer::Yes, Answer::Yes});
        QTest::mouseClick(s.tool(5), Qt::LeftButton);
    } else if (action == "take") {
        QTest::mouseClick(s.button("cmd_getmd_frombjjs"), Qt::LeftButton);
    } else {
        fake.answer({Answer::Yes});
        QTest::mouseClick(s.button("cmd_del_nobjjs"), Qt::LeftButton);
    }
    QCOMPARE(fake.last().title, QStringLiteral("数据库错误"));
    QCOMPARE(rosterRows(), before);
    QCOMPARE(s.names().size(), before.size());
}

void SetupRoster::takeAndPurge() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    Screen s;
    QTest::mouseClick(s.button("cmd_getmd_frombjjs"), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{"成功新增了 1 位教师！"});
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(query("select py, xk from tbjsmd where xm='孙七'"), QStringList{"SQ|数学"});  // the first pair's subject
    QCOMPARE(s.names(), (QStringList{"李四", "孙七", "王'五", "张三", "赵六"}));
    QCOMPARE(s.label("lbl_jsmd_frombjjs"), QStringLiteral("当前可从班级教师中获取 0 位教师"));
    QTest::mouseClick(s.button("cmd_getmd_frombjjs"), Qt::LeftButton);
    QCOMPARE(fake.last().text, QStringLiteral("成功新增了 0 位教师！"));

    fake.clear();
    fake.answer({Answer::No});
    QTest::mouseClick(s.button("cmd_del_nobjjs"), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{"确认要删除未任课的教师吗 ？\r\n "});
    QCOMPARE(rosterRows().size(), 5);
    fake.answer({Answer::Yes});
    QTest::mouseClick(s.button("cmd_del_nobjjs"), Qt::LeftButton);
    QCOMPARE(fake.last().text, QStringLiteral("成功删除了 1 位未任课的教师！"));
    QCOMPARE(s.names(), (QStringList{"李四", "孙七", "王'五", "张三"}));
    QCOMPARE(s.label("lbl_jsmd_weirenke"), QStringLiteral("当前有 0 位没任课的教师"));
}

void SetupRoster::exportWritesTheList() {
    TempSchool school;
    fillSchool(school);
    prepareExport();
    FakeUi fake;
    Screen s;
    s.search("无此人");
    QTest::mouseClick(s.tool(2), Qt::LeftButton);
    QCOMPARE(fake.texts(), QStringList{"当前无人员记录，不必导出！"});
    QCOMPARE(fake.last().icon, ui::Icon::Information);
    QVERIFY(fake.opened.isEmpty());

    // The list as it stands: filtered and in its order.
    fake.clear();
    s.search("z");
    QCOMPARE(s.names(), (QStringList{"张三", "赵六"}));
    QTest::mouseClick(s.tool(2), Qt::LeftButton);
    QVERIFY(fake.shown.isEmpty());
    QCOMPARE(fake.opened.size(), 1);
    QString why;
    const auto book = xlsx::read(fake.opened[0], &why);
    QVERIFY2(book, qPrintable(why));
    const xlsx::Sheet& sheet = book->sheets[0];
    QCOMPARE(sheet.rows(), 3);
    QCOMPARE(sheet.columns(), 2);
    QStringList cells;
    for (int r = 1; r <= 3; ++r) cells << sheet.cell(r, 1).text() + u'|' + sheet.cell(r, 2).text();
    QCOMPARE(cells, (QStringList{"姓名|学科", "张三|语文", "赵六|数学"}));
}

void SetupRoster::importRefillsTheList() {
    TempSchool school;
    fillSchool(school);
    FakeUi fake;
    // Until the import screen is built, one that adds a teacher stands in.
    screens::add(QStringLiteral("munxlsin_jsmd"), screens::Mode::Command, [](QWidget*) {
        db::insert("tbjsmd", {{"xm", "新来"}, {"py", "XL"}, {"xk", "语文"}});
        return nullptr;
    });
    Screen s;
    QVERIFY(s.tool(3)->isEnabled());
    QTest::mouseClick(s.tool(3), Qt::LeftButton);
    QVERIFY(rowOf(s.list(), "新来", 2) >= 0);
    QCOMPARE(s.title(), QStringLiteral("　全校 5 位教师"));
}

void SetupRoster::menuItemOpensTheRoster() {
    TempSchool school;
    FakeUi fake;
    registerSetupScreens();
    MDIfrm main;
    QAction* item = main.item("munSetjsmd");
    QVERIFY(item->isEnabled());
    QCOMPARE(item->shortcut(), QKeySequence("Ctrl+B"));
    QCOMPARE(openedModally([&] { item->trigger(); }), QStringLiteral("frmPkSet_jsmd"));
}

QTEST_MAIN(SetupRoster)
#include "tst_setup_roster.moc"
