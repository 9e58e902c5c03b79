// The grade screen: its list, checks, adding, editing with the copies of a
// grade's number and name, and deleting.
#include "db.h"
#include "frmpkset_nianji.h"
#include "grades.h"
#include "setupkit.h"
#include "testkit.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using ui::Answer;

namespace {

const char* const kBoxes[] = {"txt_nj", "txt_njmc", "txt_bjn", "txt_wkbj1", "txt_wkbj2", "txt_lkbj1", "txt_lkbj2"};

struct Screen {
    FrmPkSet_nianji w;
    Screen() {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(&w, name); }
    QPushButton* button(const char* name) { return child<QPushButton>(&w, name); }
    QTreeWidget* list() { return child<QTreeWidget>(&w, "lvw_all"); }
    void type(const QStringList& values) {
        for (int i = 0; i < 7; ++i) box(kBoxes[i])->setText(values.value(i));
    }
    QStringList typed() {
        QStringList v;
        for (const char* b : kBoxes) v << box(b)->text();
        return v;
    }
    void pick(const QString& name) { clickRow(list(), rowOf(list(), name, 2)); }
    void save() { button("cmd_save")->click(); }
};

// One row per table that follows a grade, for grade 1 (高一), grade 2 (高二),
// a row of grade 1 under an older name and a row of another number that
// carries the name 高一.
void fillCopies() {
    for (const QString& table : grades::copyTables())
        for (const auto& [nj, njmc] : QList<std::pair<int, QString>>{{1, "高一"}, {2, "高二"}, {1, "旧名"}, {9, "高一"}})
            db::exec(QStringLiteral("insert into %1 (nj, njmc) values (?, ?)").arg(table), {nj, njmc});
}

void twoGrades(TempSchool& s) {
    s.grade(1, "高一", 30);
    s.grade(2, "高二", 20);
    fillCopies();
}

QStringList copies() {
    QStringList all;
    for (const QString& table : grades::copyTables())
        all << table + ": " + query(QStringLiteral("select nj, njmc from %1 order by ID").arg(table)).join(", ");
    return all;
}

QStringList expectedCopies(const QString& rows) {
    QStringList all;
    for (const QString& table : grades::copyTables()) all << table + ": " + rows;
    return all;
}

}  // namespace

class SetupGrades : public QObject {
    Q_OBJECT
private slots:
    void listShowsGrades();
    void checks_data();
    void checks();
    void addStoresAndRefusesDuplicates();
    void editCarriesChanges_data();
    void editCarriesChanges();
    void editRefusesAnotherGradesNumber();
    void editIsAllOrNothing();
    void cancelKeepsRanges();
    void deleteAsksAndKeepsCopies();
    void editingAVanishedGradeIsRefused();
    void gradeNameTrimmedAndChecked();
};

void SetupGrades::listShowsGrades() {
    TempSchool school;
    school.grade(2, "高二", 20);
    school.grade(1, "高一", 30, 1, 12, 13, 30);
    FakeUi fake;
    Screen s;
    QCOMPARE(s.w.windowTitle(), QString("年级管理"));
    QCOMPARE(child<QGroupBox>(&s.w, "frm_lvw_all")->title(), QString("全校 2 个年级"));
    QCOMPARE(child<QGroupBox>(&s.w, "Frame1")->title(), QString("年级新增、修改、删除"));
    QTreeWidgetItem* header = s.list()->headerItem();
    QStringList headers;
    for (int c = 0; c < header->columnCount(); ++c) headers << header->text(c);
    QCOMPARE(headers, (QStringList{"xm_ID", "年级序号", "年级名称", "班级个数", "文科从", "到", "理科从", "到"}));
    QVERIFY(s.list()->isColumnHidden(0));
    QCOMPARE(rows(s.list()), (QStringList{"1|高一|30|1|12|13|30", "2|高二|20||||"}));
    QCOMPARE(s.button("cmd_save")->text(), QString("保存新增"));
    QVERIFY(!s.button("cmd_del")->isEnabled());
    QVERIFY(!s.button("cmd_quxiao")->isEnabled());
    QVERIFY(child<QLabel>(&s.w, "Label1_7")->text().contains("非高中"));

    // Clicking a row, or moving to one with the keys, enters editing.
    s.pick("高二");
    QCOMPARE(s.typed(), (QStringList{"2", "高二", "20", "", "", "", ""}));
    QCOMPARE(s.button("cmd_save")->text(), QString("保存修改"));
    QVERIFY(s.button("cmd_del")->isEnabled() && s.button("cmd_quxiao")->isEnabled());
    s.list()->setFocus();
    QTest::keyClick(s.list(), Qt::Key_Up);
    QCOMPARE(s.typed(), (QStringList{"1", "高一", "30", "1", "12", "13", "30"}));

    // Number boxes take digits only, typed or pasted.
    fake.clear();
    s.box("txt_bjn")->clear();
    QTest::keyClicks(s.box("txt_bjn"), "3a");
    s.box("txt_bjn")->insert("x");
    QCOMPARE(s.box("txt_bjn")->text(), QString("3"));
    QCOMPARE(fake.texts(), QStringList{"只能录入数字"});
}

void SetupGrades::checks_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString arts = "文科起止班级不合法！", science = "理科起止班级不合法！",
                  both = "设置了文科就须设置理科，设置了理科就要设置文科。不能只设置文科或只设置理科！";
    QTest::newRow("no number") << QStringList{"", "高一", "30"} << "请录入年级序号！" << "txt_nj";
    QTest::newRow("no name") << QStringList{"1", "", "30"} << "请录入年级名称！" << "txt_njmc";
    QTest::newRow("no class count") << QStringList{"1", "高一", ""} << "请录入班级个数！" << "txt_bjn";
    QTest::newRow("arts start without end") << QStringList{"1", "高一", "30", "1", "", "13", "30"} << arts << "txt_wkbj1";
    QTest::newRow("arts end without start") << QStringList{"1", "高一", "30", "", "12", "13", "30"} << arts << "txt_wkbj1";
    QTest::newRow("arts 5 to 3") << QStringList{"1", "高一", "30", "5", "3", "13", "30"} << arts << "txt_wkbj1";
    QTest::newRow("science 5 to 3") << QStringList{"1", "高一", "30", "1", "12", "5", "3"} << science << "txt_lkbj1";
    QTest::newRow("science start without end") << QStringList{"1", "高一", "30", "1", "12", "13", ""} << science
                                               << "txt_lkbj1";
    QTest::newRow("arts without science") << QStringList{"1", "高一", "30", "1", "12", "", ""} << both << "txt_lkbj1";
    QTest::newRow("science without arts") << QStringList{"1", "高一", "30", "", "", "13", "30"} << both << "txt_lkbj1";
}

void SetupGrades::checks() {
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TempSchool school;
    FakeUi fake;
    Screen s;
    s.type(typed);
    s.save();
    QCOMPARE(fake.texts(), QStringList{message});
    QCOMPARE(fake.last().title, QString("提示"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(s.w.focusWidget(), s.box(focus.toUtf8().constData()));
    QCOMPARE(countRows("select count(*) from tbnianji"), 0);
    for (int i = 0; i < 7; ++i) QCOMPARE(s.box(kBoxes[i])->text(), typed.value(i));
}

void SetupGrades::addStoresAndRefusesDuplicates() {
    TempSchool school;
    FakeUi fake;
    Screen s;
    s.type({"1", "高一", "30"});
    s.save();
    QCOMPARE(fake.texts(), QStringList{"新增成功！"});
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(fake.last().title, QString("提示"));
    QCOMPARE(s.typed(), QStringList(7, QString()));
    // Empty ranges are stored as Null.
    QCOMPARE(query("select nj, njmc, bjn, wkbj1, wkbj2, lkbj1, lkbj2 from tbnianji"),
             QStringList{"1|高一|30|NULL|NULL|NULL|NULL"});
    s.type({"2", "张'三级", "12", "1", "4", "5", "12"});
    s.save();
    QCOMPARE(query("select nj, njmc, bjn, wkbj1, wkbj2, lkbj1, lkbj2 from tbnianji where nj=2"),
             QStringList{"2|张'三级|12|1|4|5|12"});
    QCOMPARE(child<QGroupBox>(&s.w, "frm_lvw_all")->title(), QString("全校 2 个年级"));
    QCOMPARE(rows(s.list()), (QStringList{"1|高一|30||||", "2|张'三级|12|1|4|5|12"}));

    fake.clear();
    s.type({"1", "高三", "10"});
    s.save();
    s.type({"3", "高一", "10"});
    s.save();
    QCOMPARE(fake.texts(), (QStringList{"操作失败，年级序号重复！", "操作失败，年级名称重复！"}));
    QCOMPARE(fake.last().title, QString("警告"));
    QCOMPARE(countRows("select count(*) from tbnianji"), 2);
    QCOMPARE(s.typed(), (QStringList{"3", "高一", "10", "", "", "", ""}));
}

void SetupGrades::editCarriesChanges_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("copied");
    QTest::newRow("rename runs only the name updates")
        << QStringList{"1", "高一年级", "30"} << "1|高一年级|30" << "1|高一年级, 2|高二, 1|旧名, 9|高一年级";
    QTest::newRow("renumber runs only the number updates")
        << QStringList{"7", "高一", "30"} << "7|高一|30" << "7|高一, 2|高二, 7|旧名, 9|高一";
    QTest::newRow("both") << QStringList{"7", "高一年级", "30"} << "7|高一年级|30"
                          << "7|高一年级, 2|高二, 7|旧名, 9|高一年级";
    QTest::newRow("own number, new class count")
        << QStringList{"1", "高一", "32"} << "1|高一|32" << "1|高一, 2|高二, 1|旧名, 9|高一";
}

void SetupGrades::editCarriesChanges() {
    QFETCH(QStringList, typed);
    QFETCH(QString, stored);
    QFETCH(QString, copied);
    TempSchool school;
    twoGrades(school);
    FakeUi fake;
    Screen s;
    s.pick("高一");
    s.type(typed);
    s.save();
    QCOMPARE(fake.texts(), QStringList{"修改成功！（同时同步更新了用到年级编号及年级名称的数据）"});
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(query("select nj, njmc, bjn from tbnianji order by ID"), (QStringList{stored, "2|高二|20"}));
    QCOMPARE(copies(), expectedCopies(copied));
    QCOMPARE(s.typed(), QStringList(7, QString()));
    QCOMPARE(s.button("cmd_save")->text(), QString("保存新增"));
    QVERIFY(!s.button("cmd_del")->isEnabled());
    QVERIFY(!s.button("cmd_quxiao")->isEnabled());
    QVERIFY(rows(s.list()).contains(stored + "||||"));
}

void SetupGrades::editRefusesAnotherGradesNumber() {
    TempSchool school;
    twoGrades(school);
    const QStringList before = copies();
    FakeUi fake;
    Screen s;
    s.pick("高二");
    s.box("txt_nj")->setText("1");
    s.save();
    s.box("txt_nj")->setText("2");
    s.box("txt_njmc")->setText("高一");
    s.save();
    QCOMPARE(fake.texts(), (QStringList{"操作失败，年级序号重复！", "操作失败，年级名称重复！"}));
    QCOMPARE(fake.last().title, QString("警告"));
    QCOMPARE(query("select nj, njmc from tbnianji order by ID"), (QStringList{"1|高一", "2|高二"}));
    QCOMPARE(copies(), before);
    QCOMPARE(s.button("cmd_save")->text(), QString("保存修改"));
}

void SetupGrades::editIsAllOrNothing() {
    TempSchool school;
    school.grade(1, "高一", 30);
    fillCopies();
    const QStringList before = copies();
    failOn("admin_keshi_list", "update");
    FakeUi fake;
    Screen s;
    s.pick("高一");
    s.type({"7", "高一年级", "31"});
    s.save();
    QCOMPARE(fake.shown.size(), 1);
    QCOMPARE(fake.last().icon, ui::Icon::Critical);
    QVERIFY(fake.last().text.contains("disk full"));
    QCOMPARE(query("select nj, njmc, bjn from tbnianji"), QStringList{"1|高一|30"});
    QCOMPARE(copies(), before);
    QCOMPARE(s.typed(), (QStringList{"7", "高一年级", "31", "", "", "", ""}));
}

void SetupGrades::cancelKeepsRanges() {
    TempSchool school;
    school.grade(1, "高一", 30, 1, 12, 13, 30);
    FakeUi fake;
    Screen s;
    s.pick("高一");
    s.button("cmd_quxiao")->click();
    QCOMPARE(s.typed(), (QStringList{"", "", "", "1", "12", "13", "30"}));
    QCOMPARE(s.button("cmd_save")->text(), QString("保存新增"));
    QVERIFY(!s.button("cmd_del")->isEnabled());
    QVERIFY(!s.button("cmd_quxiao")->isEnabled());
    s.box("txt_nj")->setText("3");
    s.box("txt_njmc")->setText("高三");
    s.box("txt_bjn")->setText("30");
    s.save();
    QCOMPARE(fake.texts(), QStringList{"新增成功！"});
    QCOMPARE(query("select nj, wkbj1, wkbj2, lkbj1, lkbj2 from tbnianji order by nj"),
             (QStringList{"1|1|12|13|30", "3|1|12|13|30"}));
}

void SetupGrades::deleteAsksAndKeepsCopies() {
    TempSchool school;
    twoGrades(school);
    const QStringList before = copies();
    FakeUi fake;
    Screen s;
    s.pick("高一");
    s.button("cmd_del")->click();
    QCOMPARE(fake.last().text, QString("确认要删除 高一 吗 ？\r\n "));
    QCOMPARE(fake.last().title, QString("提示"));
    QCOMPARE(fake.last().icon, ui::Icon::Information);
    QCOMPARE(fake.last().buttons, ui::Buttons::YesNo);
    QCOMPARE(countRows("select count(*) from tbnianji"), 2);

    fake.answer({Answer::Yes});
    s.button("cmd_del")->click();
    QCOMPARE(query("select nj, njmc from tbnianji"), QStringList{"2|高二"});
    QCOMPARE(copies(), before);
    QCOMPARE(rows(s.list()), QStringList{"2|高二|20||||"});
    QCOMPARE(child<QGroupBox>(&s.w, "frm_lvw_all")->title(), QString("全校 1 个年级"));
    QCOMPARE(s.typed().mid(0, 3), QStringList(3, QString()));
    QCOMPARE(s.button("cmd_save")->text(), QString("保存新增"));
    QVERIFY(!s.button("cmd_del")->isEnabled());
}

void SetupGrades::editingAVanishedGradeIsRefused() {
    TempSchool school;
    twoGrades(school);
    FakeUi fake;
    Screen s;
    s.pick("高二");
    db::exec("delete from tbnianji where njmc=?", {"高二"});  // deleted meanwhile
    s.box("txt_bjn")->setText("21");
    s.save();
    QCOMPARE(fake.texts(), QStringList{"操作失败，该年级已不存在（可能已被删除），请重新选择！"});
    QCOMPARE(fake.last().title, QString("提示"));
    QCOMPARE(fake.last().icon, ui::Icon::Warning);
    QCOMPARE(s.list()->topLevelItemCount(), 1);
    QCOMPARE(s.button("cmd_save")->text(), QString("保存新增"));
    QVERIFY(!s.button("cmd_del")->isEnabled());
    // The next save adds: the retry no longer fails on the dead row.
    fake.clear();
    s.save();
    QCOMPARE(fake.texts(), QStringList{"新增成功！"});
    QCOMPARE(query("select nj, njmc, bjn from tbnianji order by nj"), (QStringList{"1|高一|30", "2|高二|21"}));
}

// The grade name typed with blanks around is stored without them, blanks
// alone are no name, and a control character is refused in its box.
void SetupGrades::gradeNameTrimmedAndChecked() {
    TempSchool school;
    twoGrades(school);
    FakeUi fake;
    Screen s;
    auto enter = [&](const QString& nj, const QString& njmc, const QString& bjn) {
        for (const char* b : {"txt_nj", "txt_njmc", "txt_bjn"}) s.box(b)->clear();
        typeInto(s.box("txt_nj"), nj);
        typeInto(s.box("txt_njmc"), njmc);
        typeInto(s.box("txt_bjn"), bjn);
        QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    };
    enter("3", QStringLiteral(" \u3000"), "10");
    QCOMPARE(fake.texts(), QStringList{"请录入年级名称！"});
    QCOMPARE(s.w.focusWidget(), s.box("txt_njmc"));
    enter("3", QStringLiteral("高一\u00a0"), "10");
    QCOMPARE(fake.last().text, QStringLiteral("操作失败，年级名称重复！"));
    s.box("txt_njmc")->clear();
    pasteInto(s.box("txt_njmc"), QStringLiteral("高\n三"));
    QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    QCOMPARE(fake.last().text, QStringLiteral("年级名称含有看不见的控制字符（如制表符、换行或文字方向符），请删去后再录入！"));
    QCOMPARE(s.w.focusWidget(), s.box("txt_njmc"));
    QCOMPARE(countRows("select count(*) from tbnianji"), 2);

    fake.clear();
    enter("3", QStringLiteral("\u3000高 三 "), "10");
    QCOMPARE(fake.texts(), QStringList{"新增成功！"});
    QCOMPARE(query("select njmc from tbnianji where nj=3"), QStringList{"高 三"});
    // Renamed with blanks around: the copies follow the name without them.
    s.pick("高一");
    s.box("txt_njmc")->clear();
    typeInto(s.box("txt_njmc"), QStringLiteral(" 高一年级\t"));
    QTest::mouseClick(s.button("cmd_save"), Qt::LeftButton);
    QCOMPARE(fake.last().text, QStringLiteral("修改成功！（同时同步更新了用到年级编号及年级名称的数据）"));
    QCOMPARE(query("select njmc from tbnianji where nj=1"), QStringList{"高一年级"});
    QCOMPARE(query("select nj, njmc from tbbjjs order by ID"), (QStringList{"1|高一年级", "2|高二", "1|旧名", "9|高一年级"}));
}

QTEST_MAIN(SetupGrades)
#include "tst_setup_grades.moc"
