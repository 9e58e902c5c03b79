// The lesson-count records viewer: finding, listing, exporting, deleting.
#include "db.h"
#include "frmpksetks_count_view.h"
#include "testkit.h"
#include "uikit.h"
#include "xlsx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using ui::Answer;

namespace {

// Two computations of 高二 (weeks 1-4 of two terms) and one of 高三 by
// dates only.
void storedCounts(TempSchool& s) {
    s.grade(2, "高二", 8);
    s.grade(3, "高三", 8);
    s.subject("语文", 1);
    s.teacher("张三", "语文");
    s.teacher("李四", "数学");
    auto header = [](const QString& xnd, const QString& xueqi, QVariant zc1, QVariant zc2, QVariant rq1, QVariant rq2,
                     int nj, const QString& njmc) {
        return db::insert("admin_keshi_count",
                          {{"xnd", xnd}, {"xueqi", xueqi}, {"zc1", zc1}, {"zc2", zc2}, {"rq1", rq1}, {"rq2", rq2},
                           {"nj", nj}, {"njmc", njmc}, {"xq11", 4}, {"xq12", 3}, {"xq21", 4}, {"xq22", 4},
                           {"xq31", 4}, {"xq32", 4}, {"xq41", 4}, {"xq42", 4}, {"xq51", 4}, {"xq52", 4}});
    };
    auto row = [](qint64 id, const QString& xnd, const QString& xueqi, QVariant zc1, QVariant zc2, int nj,
                  const QString& njmc, const QString& xm, const QString& xk, int total) {
        db::insert("admin_keshi_list", {{"admin_keshi_count_ID", id}, {"xnd", xnd}, {"xueqi", xueqi}, {"zc1", zc1},
                                        {"zc2", zc2}, {"nj", nj}, {"njmc", njmc}, {"xm", xm}, {"xk", xk},
                                        {"jnall", total}, {"jnwk", 0}, {"jnlk", 0}});
    };
    const QVariant none(QMetaType(QMetaType::Int));
    const qint64 a = header("2025-2026 学年度", "上学期", 1, 4, none, none, 2, "高二");
    row(a, "2025-2026 学年度", "上学期", 1, 4, 2, "高二", "张三", "语文", 24);
    row(a, "2025-2026 学年度", "上学期", 1, 4, 2, "高二", "李四", "数学", 20);
    const qint64 b = header("2025-2026 学年度", "下学期", 1, 4, none, none, 2, "高二");
    row(b, "2025-2026 学年度", "下学期", 1, 4, 2, "高二", "张三", "语文", 22);
    const qint64 c = header("2026-2027 学年度", "上学期", none, none, "2026-09-01", "2026-09-30", 3, "高三");
    row(c, "2026-2027 学年度", "上学期", none, none, 3, "高三", "李四", "数学", 18);
}

struct Screen {
    FrmPkSetks_count_view w;
    Screen() { w.show(); }
    QTreeWidget* list(const char* name) { return child<QTreeWidget>(&w, name); }
    QString caption() { return child<QGroupBox>(&w, "frm_kslist")->title(); }
    void press(int button) { QTest::mouseClick(child<QToolButton>(&w, QStringLiteral("Toolbar1_%1").arg(button)), Qt::LeftButton); }
    // Chooses an entry of a picker with the keyboard.
    void choose(const char* combo, int index) {
        auto* c = child<QComboBox>(&w, combo);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(c, Qt::Key_Down);
    }
    QStringList names() {
        QStringList n;
        for (int i = 0; i < list("lvwkeshi")->topLevelItemCount(); ++i) n << list("lvwkeshi")->topLevelItem(i)->text(7);
        return n;
    }
};

}  // namespace

class CountRecords : public QObject {
    Q_OBJECT
private slots:
    void listsEveryComputation();
    void filtersByYearTermAndGrade();
    void computationAndTeacherRows();
    void exportsWhatIsShown();
    void deletesCheckedComputationsAfterTwoQuestions_data();
    void deletesCheckedComputationsAfterTwoQuestions();
};

void CountRecords::listsEveryComputation() {
    TempSchool school;
    storedCounts(school);
    FakeUi fake;
    Screen s;
    QTreeWidget* comps = s.list("lvwxueqi");
    QCOMPARE(comps->topLevelItemCount(), 3);
    // Newest first; dates only show "~" for weeks.
    QStringList first;
    for (int c : {0, 3, 4, 5, 6, 7}) first << comps->topLevelItem(0)->text(c);
    QCOMPARE(first, (QStringList{"1", "2026-2027 学年度上学期", "~", "2026-09-01~2026-09-30", "高三", "4 / 3"}));
    QVERIFY(comps->isColumnHidden(1));
    QVERIFY(!comps->isColumnHidden(0));
    QCOMPARE(s.list("lvwkeshi")->topLevelItemCount(), 4);
    QCOMPARE(child<QComboBox>(&s.w, "com_xnd")->count(), 3);
    QCOMPARE(child<QComboBox>(&s.w, "com_xueqi")->itemText(1), QString("上学期"));
}

void CountRecords::filtersByYearTermAndGrade() {
    TempSchool school;
    storedCounts(school);
    FakeUi fake;
    Screen s;
    s.choose("com_xueqi", 1);  // 上学期 of every year and grade
    QCOMPARE(s.list("lvwxueqi")->topLevelItemCount(), 2);
    QCOMPARE(s.names(), (QStringList{"张三", "李四", "李四"}));
    QCOMPARE(s.caption(), QString(" 上学期   【3 位教师】课时统计表"));
    s.choose("com_nj", 1);  // and 高二
    QCOMPARE(s.names(), (QStringList{"张三", "李四"}));
    QCOMPARE(s.caption(), QString(" 上学期 高二  【2 位教师】课时统计表"));
    // Show all, then a filter unchecks it.
    QTest::mouseClick(child<QCheckBox>(&s.w, "chk_showall"), Qt::LeftButton);
    QCOMPARE(s.caption(), QString("当前存在的 【4 】条课时统计"));
    s.choose("com_xnd", 2);
    QVERIFY(!child<QCheckBox>(&s.w, "chk_showall")->isChecked());
}

void CountRecords::computationAndTeacherRows() {
    TempSchool school;
    storedCounts(school);
    FakeUi fake;
    Screen s;
    clickRow(s.list("lvwxueqi"), 2);  // the oldest: 高二 上学期
    QCOMPARE(s.names(), (QStringList{"张三", "李四"}));
    QCOMPARE(s.caption(), QString("2025-2026 学年度上学期 1~4周次 高二  【2 位教师】课时统计表"));
    QCOMPARE(s.list("lvwkeshi")->topLevelItem(0)->text(9), QString("24"));
    // A teacher across every computation, found by initials.
    QTest::mouseClick(child<QLineEdit>(&s.w, "txt_findjs"), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(&s.w, "txt_findjs"), "zs");
    auto* teachers = s.list("lvw_alljs");
    QCOMPARE(teachers->topLevelItemCount(), 1);
    clickRow(teachers, 0);
    QCOMPARE(s.names(), (QStringList{"张三", "张三"}));
    QCOMPARE(s.caption(), QString("【张三】教师【2 】课时统计表 (全部学期)"));
    // A filter puts the teacher search back to its prompt.
    s.choose("com_nj", 2);
    QCOMPARE(child<QLineEdit>(&s.w, "txt_findjs")->text(), QString("拼音首字母、姓名"));
    QCOMPARE(teachers->topLevelItemCount(), 2);
}

void CountRecords::exportsWhatIsShown() {
    TempSchool school;
    storedCounts(school);
    school.shipTemplates();
    FakeUi fake;
    Screen s;
    clickRow(s.list("lvwxueqi"), 2);
    s.press(2);
    QCOMPARE(fake.opened.size(), 1);
    const auto book = xlsx::read(fake.opened[0]);
    QVERIFY(book);
    const xlsx::Sheet& sheet = book->sheets.first();
    QCOMPARE(sheet.cell(1, 1).text(), s.caption());
    QStringList heads, row;
    for (int c = 1; c <= 9; ++c) {
        heads << sheet.cell(2, c).text();
        row << sheet.cell(3, c).text();
    }
    QCOMPARE(heads, (QStringList{"统计日期", "学期", "周次段", "年级", "姓名", "学科", "总节数", "文科节数", "理科节数"}));
    QCOMPARE(row.mid(1), (QStringList{"2025-2026 学年度上学期", "1~4", "高二", "张三", "语文", "24", "0", "0"}));
    // Counts are numbers the workbook can sum; the title spans every column.
    for (int c = 7; c <= 9; ++c) QCOMPARE(sheet.cell(3, c).type(), xlsx::Value::Type::Number);
    QCOMPARE(sheet.cell(3, 5).type(), xlsx::Value::Type::Text);
    QVERIFY(sheet.merged.contains(xlsx::Range{1, 1, 1, 9}));
    // Nothing shown: nothing exported.
    s.choose("com_xnd", 1);
    s.choose("com_nj", 1);
    QCOMPARE(s.list("lvwkeshi")->topLevelItemCount(), 0);
    fake.clear();
    s.press(2);
    QCOMPARE(fake.texts(), QStringList{"当前无课时记录，不必导出！"});
    QCOMPARE(fake.last().icon, ui::Icon::Information);
    QVERIFY(fake.opened.isEmpty());
}

void CountRecords::deletesCheckedComputationsAfterTwoQuestions_data() {
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("no") << QList<Answer>{Answer::No} << false;
    QTest::newRow("yes then no") << QList<Answer>{Answer::Yes, Answer::No} << false;
    QTest::newRow("yes twice") << QList<Answer>{Answer::Yes, Answer::Yes} << true;
}

void CountRecords::deletesCheckedComputationsAfterTwoQuestions() {
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, deleted);
    TempSchool school;
    storedCounts(school);
    FakeUi fake;
    Screen s;
    s.press(4);
    QCOMPARE(fake.last().text, QString("您没执行任何操作\r\n如要删除记录\r\n"
                                       "请先选定要删除的行,选择方法,在每行前面的复选框中打勾 √\r\n(可多选,多选则批量删除)！"));
    QCOMPARE(fake.last().title, QString("警告"));
    QTreeWidget* comps = s.list("lvwxueqi");
    comps->topLevelItem(1)->setCheckState(0, Qt::Checked);
    comps->topLevelItem(2)->setCheckState(0, Qt::Checked);
    fake.clear();
    for (Answer a : answers) fake.answer({a});
    s.press(4);
    QCOMPARE(fake.shown[0].text,
             QString("是否要删除选中的 2 条记录吗？\r\n\r\n注意：删除后，相关的课时统计记录也将被同步删除，请慎重！"));
    QCOMPARE(countRows("select count(*) from admin_keshi_count"), deleted ? 1 : 3);
    QCOMPARE(countRows("select count(*) from admin_keshi_list"), deleted ? 1 : 4);
    if (deleted) {
        QCOMPARE(fake.last().text, QString("记录删除成功！"));
        QCOMPARE(comps->topLevelItemCount(), 1);
        QCOMPARE(s.list("lvwkeshi")->topLevelItemCount(), 0);
    }
}

QTEST_MAIN(CountRecords)
#include "tst_countrecords.moc"
