// 一键安排 without screens: planted cases on the small school (study
// periods where no teacher of the subject is free, swaps only when allowed,
// nobody twice at one slot, the day's cover spread), and a flu morning of the
// large sample school whose every proposed row is checked against the
// tables directly, written in one step and undone in one.
#include "dates.h"
#include "dayplan.h"
#include "db.h"
#include "lessonchanges.h"
#include "sampleschool.h"
#include "suggest.h"
#include "tdkkit.h"
#include "tdkoptions.h"
#include "termcalendar.h"

#include <QtTest>

using namespace tdk;
using namespace tdkkit;

namespace {

const QDateTime kSundayEvening(kMonday.addDays(-1), QTime(20, 0));

// "第1节 高一(1)班 张三 → 代课：钱七" for each row.
QStringList texts(const Plan& p) {
    QStringList out;
    for (const PlanRow& r : p.rows)
        out << QStringLiteral("第%1节 %2 %3 → %4").arg(r.row.lesson.period()).arg(r.row.lesson.classText(), r.row.lesson.xm,
                                                                                r.choiceText());
    return out;
}

// Every column of every record, by ID.
QStringList records() {
    return query("select ID, rq, jc, nj, njmc, bj, xk, xm, lx, dkxm, dkxk, rq2, jc2, qjid, qjlb, bz, djsj from tb_tdk_jl order by ID");
}

}  // namespace

class TdkDayPlan : public QObject {
    Q_OBJECT
private slots:
    void plantedDays_data();
    void plantedDays();
    void alternativesKeepTheOtherRows();
    void fluMorningOfTheLargeSchool();
};

void TdkDayPlan::plantedDays_data() {
    QTest::addColumn<QStringList>("plant");
    QTest::addColumn<QStringList>("proposed");
    const QString absentMonday = "insert into tb_tdk_qj (xm, rq1, jie1, rq2, jie2, lb) values ('%1', '2026-12-14', %2, '2026-12-14', %3, '病假')";
    // 张三 away all Monday: periods 1 and 3. 钱七 takes the first; having
    // covered once that day, he ranks after 李四 for the second.
    QTest::newRow("the day's cover spread") << QStringList{absentMonday.arg("张三").arg(1).arg(8)}
                                            << QStringList{"第1节 高一(1)班 张三 → 代课：钱七", "第3节 高一(1)班 张三 → 代课：李四"};
    // 张三 and 李四 both away at period 1: 钱七 once, then nobody of 数学 is
    // free: a study period with the best of the others.
    QTest::newRow("nobody twice at one slot; a study period where no teacher of the subject is free")
        << QStringList{absentMonday.arg("张三").arg(1).arg(1), absentMonday.arg("李四").arg(1).arg(1)}
        << QStringList{"第1节 高一(1)班 张三 → 代课：钱七", "第1节 高一(2)班 李四 → 自习：王五看管"};
    QTest::newRow("never asked, at the cap: not proposed")
        << QStringList{absentMonday.arg("张三").arg(3).arg(3),
                       "insert into tb_tdk_sz (mc, z) values ('不安排代课的教师', '钱七')",
                       "insert into tb_tdk_sz (mc, z) values ('教师代课上限', '李四:1:0')",
                       "insert into tb_tdk_jl (rq, jc, nj, njmc, bj, xk, xm, lx, dkxm, qjlb) values "
                       "('2026-12-16', 31, 1, '高一', 1, '语文', '王五', '代课', '李四', '事假')"}
        << QStringList{"第3节 高一(1)班 张三 → 自习：王五看管"};
    QTest::newRow("swaps when the clerk allows them")
        << QStringList{absentMonday.arg("张三").arg(3).arg(3), "insert into tb_tdk_sz (mc, z) values ('一键安排允许调课', '1')"}
        << QStringList{"第3节 高一(1)班 张三 → 调课：与 周一第2节 语文（王五）对调"};
    QTest::newRow("a cover whose teacher fell ill is arranged again")
        << QStringList{absentMonday.arg("张三").arg(3).arg(3), absentMonday.arg("钱七").arg(1).arg(8),
                       "insert into tb_tdk_jl (rq, jc, nj, njmc, bj, xk, xm, lx, dkxm, qjlb) values "
                       "('2026-12-14', 13, 1, '高一', 1, '数学', '张三', '代课', '钱七', '病假')"}
        << QStringList{"第3节 高一(1)班 张三 → 代课：李四"};
}

void TdkDayPlan::plantedDays() {
    QFETCH(QStringList, plant);
    QFETCH(QStringList, proposed);
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    for (const QString& sql : plant) db::exec(sql);
    const Plan p = propose(c, kMonday, kMonday, Options::load(), kSundayEvening);
    QCOMPARE(texts(p), proposed);
    // Written, every lesson is arranged; undone, the records are as they were.
    const QStringList before = records();
    QString why;
    const Written w = write(c, p, &why);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    for (const BoardRow& r : board(c, kMonday, kMonday)) QVERIFY2(!r.open(), qPrintable(r.lesson.text()));
    undo(w);
    QCOMPARE(records(), before);
}

void TdkDayPlan::alternativesKeepTheOtherRows() {
    TempSchool s(8);
    school(s);
    const Calendar c = calendar();
    absent("张三", kMonday, 1, kMonday, 1);
    absent("李四", kMonday, 1, kMonday, 1);
    Plan p = propose(c, kMonday, kMonday, Options{}, kSundayEvening);
    // 钱七 covers 张三's lesson: 李四's row cannot have him too.
    auto choices = [&](int row) {
        QStringList out;
        for (const Alternative& a : alternatives(c, p, row, Options{}, kSundayEvening)) out << a.text.section(u'（', 0, 0);
        return out;
    };
    QVERIFY(!choices(1).contains("代课：钱七"));
    QVERIFY(choices(1).contains("自习：王五看管"));
    // Once 张三's row is left out, 钱七 is free for 李四's.
    p.rows[0].kept = false;
    QCOMPARE(choices(1).first(), QString("代课：钱七"));
    p.rows[1].choice = alternatives(c, p, 1, Options{}, kSundayEvening).first().choice;
    // Only the row kept is written; a row another change took meanwhile is refused with its lesson named, and
    // nothing is written.
    const QStringList before = records();
    change(lesson(kMonday, 11, 1, 2, "李四", "数学"), Kind::Study, "吴十");
    db::exec("insert into tb_tdk_qj (xm, rq1, jie1, rq2, jie2, lb) values ('钱七', '2026-12-14', 1, '2026-12-14', 1, '病假')");
    QString why;
    const Written w = write(c, p, &why);
    QVERIFY(w.added.isEmpty());
    QVERIFY2(why.startsWith("12月14日（周一）第1节 高一(2)班 数学（李四）：钱七 周一第1节 请假"), qPrintable(why));
    QCOMPARE(records().size(), before.size() + 1);
}

void TdkDayPlan::fluMorningOfTheLargeSchool() {
    TempSchool s(8);
    sample::build(sample::large());
    const Calendar c = calendar();
    // 30 teachers with lessons on Monday away all day: every 2nd, the most
    // lessons that day first.
    QStringList teachers;
    QSqlQuery q = db::exec("select xm from tbkebiao where jc between 11 and 19 group by xm order by count(*) desc, xm");
    while (q.next()) teachers << q.value(0).toString();
    QStringList away;
    for (int i = 0; i < teachers.size() && away.size() < 30; i += 2) {
        away << teachers[i];
        absent(teachers[i], kMonday, 1, kMonday, 8);
    }
    // Cover earlier in the term and later in the week, for the caps: 2 a
    // week, 6 a term; one teacher may cover 3 a week.
    for (int i = 1; i < 60; i += 2) {
        const QString xm = teachers[i];
        for (int n = 0; n < (i % 2 ? 2 : 5); ++n)
            db::insert("tb_tdk_jl", {{"rq", dates::iso(n < 2 && i % 2 ? kMonday.addDays(2) : QDate(2026, 11, 2 + n))},
                                     {"jc", 31}, {"nj", 1}, {"njmc", "高一"}, {"bj", 1}, {"xk", "语文"}, {"xm", "某某"},
                                     {"lx", "代课"}, {"dkxm", xm}, {"qjlb", "病假"}});
    }
    Options o = Options::update([&](Options& o) {
        o.cap = {2, 6};
        o.teacherCaps.insert(teachers[4], {3, 0});
        o.neverAsk = {teachers[2], teachers[5], teachers[8]};
        o.preferred = {teachers[10]};
    });
    const int lessons = countRows("select count(*) from tbkebiao where jc between 11 and 19 and xm in (" +
                                  QStringList(away.size(), "?").join(',') + ")",
                                  [&] {
                                      QVariantList v;
                                      for (const QString& a : away) v << a;
                                      return v;
                                  }());
    QVERIFY2(lessons >= 120 && lessons <= 180, qPrintable(QString::number(lessons)));

    // The clerk arranged a few lessons one by one before.
    const QDateTime morning(kMonday, QTime(7, 0));
    const QList<BoardRow> rows = board(c, kMonday, kMonday);
    for (int i = 0; i < 20; i += 2) {
        const Suggestions got = suggest(c, rows[i].lesson, o, {}, morning);
        QVERIFY(!got.teachers.isEmpty());
        QCOMPARE(recordChange(c, rows[i].lesson, {Kind::Substitute, got.teachers.first().xm}, rows[i].absenceId, false).status,
                 Outcome::Saved);
    }
    const Plan p = propose(c, kMonday, kMonday, o, morning);
    QCOMPARE(p.rows.size(), lessons - 10);
    // The same again unless something changed.
    QCOMPARE(texts(propose(c, kMonday, kMonday, o, morning)), texts(p));

    // Each row checked against the tables, apart from the program's rules.
    QHash<QString, int> weekCover, termCover;
    QSqlQuery cover = db::exec("select dkxm, rq from tb_tdk_jl where lx in ('代课', '自习')");
    while (cover.next()) {
        const QDate d = QDate::fromString(cover.value(1).toString(), Qt::ISODate);
        ++termCover[cover.value(0).toString()];
        if (d >= kMonday && d < kMonday.addDays(7)) ++weekCover[cover.value(0).toString()];
    }
    QSet<QString> busy;
    int arranged = 0;
    for (const PlanRow& r : p.rows) {
        const Lesson& l = r.row.lesson;
        const QString t = r.choice.teacher;
        const QString what = l.text() + " → " + r.choiceText();
        QVERIFY2(r.choice.kind != Kind::Swap, qPrintable(what));  // not allowed by the settings
        if (t.isEmpty()) continue;
        ++arranged;
        QVERIFY2(t != l.xm && countRows("select count(*) from tbjsmd where xm=?", {t}) > 0, qPrintable(what));
        QVERIFY2(!away.contains(t), qPrintable(what));
        QVERIFY2(countRows("select count(*) from tbkebiao where xm=? and jc=?", {t, l.jc}) == 0, qPrintable(what));
        QVERIFY2(countRows("select count(*) from tb_set_js_hd where xm=? and jc=?", {t, l.jc}) == 0, qPrintable(what));
        QVERIFY2(countRows("select count(*) from tb_tdk_jl where dkxm=? and rq=? and jc=?", {t, dates::iso(l.date), l.jc}) == 0,
                 qPrintable(what));
        QVERIFY2(!busy.contains(t + QString::number(l.jc)), qPrintable("twice at one slot: " + what));
        busy.insert(t + QString::number(l.jc));
        QVERIFY2(!o.neverAsk.contains(t), qPrintable(what));
        const Options::Cap cap = o.capOf(t);
        const int week = ++weekCover[t], term = ++termCover[t];
        QVERIFY2((cap.week == 0 || week <= cap.week) && (cap.term == 0 || term <= cap.term), qPrintable("above the cap: " + what));
        if (r.choice.kind == Kind::Substitute)
            QVERIFY2(countRows("select count(*) from tbjsmd where xm=? and xk=?", {t, l.xk}) +
                             countRows("select count(*) from tbbjjs where xm=? and xk=? and nj=?", {t, l.xk, l.nj}) >
                         0,
                     qPrintable("substitute of another subject: " + what));
    }
    qInfo("%d lessons of 30 teachers away, %d open, %d arranged", lessons, int(p.rows.size()), arranged);
    QVERIFY2(arranged >= p.rows.size() * 9 / 10, qPrintable(QString("%1 of %2").arg(arranged).arg(lessons)));

    // Written in one step; every lesson proposed arranged; undone in one.
    const QStringList before = records();
    QString why;
    const Written w = write(c, p, &why);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(w.added.size(), arranged);
    int open = 0;
    for (const BoardRow& r : board(c, kMonday, kMonday)) open += r.open();
    QCOMPARE(open, lessons - 10 - arranged);
    undo(w);
    QCOMPARE(records(), before);
}

QTEST_MAIN(TdkDayPlan)
#include "tst_tdk_dayplan.moc"
