/*
 * Generates a sample school in the database open as the shared connection, from a random generator
 * seeded by Size. build clears the base and rule tables, then writes grades, subjects, a roster
 * sized by each subject's share of lessons, class teachers, quotas, head teachers, blocked slots,
 * optional rules and a partly filled timetable, all in one transaction. alternate and changes work
 * on a school already built: alternate halves some quotas and assigns lessons to odd or even
 * weeks, while changes writes a term, holidays and absences. openTemporary creates a throw-away
 * database (or empties a server one), builds a school there and caches its periods per day.
 */
#include "sampleschool.h"

#include "appcontext.h"
#include "db.h"
#include "pinyin.h"
#include "schema.h"
#include "settings.h"
#include "slotcode.h"
#include "twoweek.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace sample {

namespace {

// One row of the subject table: a name and its weekly lessons for the two kinds of class. quotaOf
// picks between the two counts and adjusts them for small subject counts.
struct SubjectDef {
    const char* name;
    int quota;         // lessons a week in a class without streams or a science class
    int liberalQuota;  // the same in a liberal-arts class
};

// The usual subjects of a Chinese secondary school, in display order. With a
// class meeting fixed in the week the quotas of all fifteen fill 36 of 40 slots.
const SubjectDef kSubjects[] = {
    {"语文", 5, 5}, {"数学", 5, 5}, {"英语", 5, 5}, {"物理", 3, 2}, {"化学", 3, 2},
    {"生物", 2, 2}, {"政治", 2, 3}, {"历史", 2, 3}, {"地理", 2, 3}, {"体育", 2, 2},
    {"音乐", 1, 1}, {"美术", 1, 1}, {"信息技术", 1, 1}, {"通用技术", 1, 1}, {"心理健康", 1, 1},
};

// With nine subjects the lessons are a little larger, as schools do when the
// arts are taught elsewhere.
int quotaOf(int subject, bool liberal, int subjectCount) {
    // subject indexes kSubjects, so callers keep it below the clamped subject count.
    const SubjectDef& s = kSubjects[subject];
    int q = liberal ? s.liberalQuota : s.quota;
    // The first three subjects (语文, 数学, 英语) gain a lesson when there are nine subjects or fewer. A
    // science class then totals 6+6+6+4+4+3+2+2+2 = 35 lessons, and a liberal-arts class
    // 6+6+6+2+2+2+3+3+3 = 33.
    if (subjectCount <= 9 && subject < 3) q += 1;
    // 物理, 化学 and 生物 gain one only outside liberal-arts classes. With nine subjects, 物理 is 3 + 1 =
    // 4 in a science class and stays 2 in a liberal-arts class.
    if (subjectCount <= 9 && subject >= 3 && subject < 6 && !liberal) q += 1;
    return q;
}

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱",
                                 "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯",
                                 "邓", "曹", "彭", "曾", "肖", "田", "董", "袁", "潘", "于", "蒋", "蔡", "余", "杜",
                                 "叶", "程", "苏", "魏", "吕", "丁", "任", "沈", "姚", "卢", "姜", "崔", "钟", "谭",
                                 "陆", "汪", "范", "金", "石", "廖", "贾", "夏", "韦", "方", "白", "邹", "孟", "熊",
                                 "秦", "邱", "江", "尹", "薛", "闫", "段", "雷", "侯", "龙", "史", "黎", "贺", "顾",
                                 "毛", "郝", "龚", "邵", "万", "钱", "严", "欧阳", "司马", "诸葛"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟",
                              "涛", "明", "超", "秀英", "霞", "平", "刚", "桂英", "华", "建国", "文", "红", "玲",
                              "志强", "晓东", "海燕", "春梅", "国庆", "立新", "丹", "萍", "鹏", "辉", "宇", "婷",
                              "雪", "琳", "晨", "欣", "佳", "俊", "浩", "凯", "亮", "斌", "波", "飞", "健", "峰",
                              "玉兰", "淑珍", "德华", "振华", "晓燕", "秋菊", "冬梅", "子涵", "雨轩", "思远", "嘉怡"};

// Draws a surname plus a given name until n distinct names exist, redrawing duplicates. n must
// therefore stay within the number of different names the tables can form.
QStringList makeNames(int n, std::mt19937& rng) {
    QStringList names;
    QSet<QString> seen;
    std::uniform_int_distribution<int> s(0, int(std::size(kSurnames)) - 1);
    std::uniform_int_distribution<int> g(0, int(std::size(kGiven)) - 1);
    std::uniform_int_distribution<int> two(0, 2);
    while (names.size() < n) {
        QString name = QString::fromUtf8(kSurnames[s(rng)]) + QString::fromUtf8(kGiven[g(rng)]);
        // two(rng) is drawn on every pass, so the sequence stays fixed. In about one draw in
        // three, a two-character name gets the first character of another given name. Names that
        // already have three characters are left as they are.
        if (two(rng) == 0 && name.size() < 3) name += QString::fromUtf8(kGiven[g(rng)]).left(1);
        if (seen.contains(name)) continue;
        seen.insert(name);
        names << name;
    }
    return names;
}

const char* const kJuniorGrades[] = {"初一", "初二", "初三"};
const char* const kSeniorGrades[] = {"高一", "高二", "高三"};

// With three grades or fewer, all names come from the senior list. With more grades, the first
// three are junior and the rest cycle through the senior names, so six grades give 初一–初三 and then
// 高一–高三.
QString gradeName(int index, int grades) {
    if (grades <= 3) return QString::fromUtf8(kSeniorGrades[index]);
    return index < 3 ? QString::fromUtf8(kJuniorGrades[index]) : QString::fromUtf8(kSeniorGrades[(index - 3) % 3]);
}

}  // namespace

// Every value comes from the member initialisers of Size.
Size small() { return {}; }
void alternate() {
    db::Transaction t;
    twoweek::saveCycle({true, {}, false});
    QList<int> grades;
    // Grade numbers arrive in ascending order, and only the first two are kept; these are the
    // grades whose 生物 and 地理 are halved below.
    QSqlQuery q = db::exec(QStringLiteral("select distinct nj from tbnianji order by nj"));
    while (q.next() && grades.size() < 2) grades << q.value(0).toInt();
    // Lowers by one every quota row of xk that currently equals from and marks it through
    // twoweek::setHalf. A non-empty only restricts this to those grades; an empty one means all
    // grades.
    auto halve = [](const QString& xk, int from, const QList<int>& only) {
        QSqlQuery r = db::exec(QStringLiteral("select ID, nj from tbbjxkkeshi where xk=? and ks=?"), {xk, from});
        while (r.next()) {
            if (!only.isEmpty() && !only.contains(r.value(1).toInt())) continue;
            db::exec(QStringLiteral("update tbbjxkkeshi set ks=? where ID=?"), {from - 1, r.value(0)});
            twoweek::setHalf(r.value(0).toLongLong(), true);
        }
    };
    // 音乐 and 美术 rows of 1 are halved in every grade. 生物 and 地理 rows of 2 are halved only in the
    // grades collected above.
    for (const QString xk : {QStringLiteral("音乐"), QStringLiteral("美术")}) halve(xk, 1, {});
    for (const QString xk : {QStringLiteral("生物"), QStringLiteral("地理")}) halve(xk, 2, grades);
    // The timetable: who teaches when, and each class's lessons of those subjects.
    QSet<QString> busy;  // "teacher/jc"
    // Keyed per class and subject, so the loop below can find a class's 美术 lessons from its 音乐
    // key.
    QHash<QString, QList<std::pair<qint64, int>>> of;  // "nj/bj/xk" -> (ID, jc)
    q = db::exec(QStringLiteral("select ID, nj, bj, xm, xk, jc from tbkebiao order by ID"));
    while (q.next()) {
        busy.insert(q.value(3).toString() + u'/' + q.value(5).toString());
        of[QStringLiteral("%1/%2/").arg(q.value(1).toInt()).arg(q.value(2).toInt()) + q.value(4).toString()]
            << std::pair{q.value(0).toLongLong(), q.value(5).toInt()};
    }
    for (auto it = of.cbegin(); it != of.cend(); ++it) {
        // The key is split back into its subject and its "nj/bj/" prefix to look up sibling
        // subjects of the same class.
        const QString xk = it.key().section(u'/', 2);
        const QString cls = it.key().section(u'/', 0, 1) + u'/';
        if (xk == QStringLiteral("音乐")) {
            // Only the class's first 音乐 lesson, in ID order, is used.
            const auto [id, jc] = it->first();
            twoweek::setLessonWeek(id, twoweek::Odd);
            const QList<std::pair<qint64, int>> art = of.value(cls + QStringLiteral("美术"));
            if (art.isEmpty()) continue;
            const qint64 artId = art.first().first;
            const QString xm = db::value(QStringLiteral("select xm from tbkebiao where ID=?"), {artId}).toString();
            // The 美术 lesson moves into the 音乐 slot only if its teacher has no lesson there. Adding
            // the slot to busy keeps a later class from moving the same teacher into it too. The
            // lesson goes to even weeks whether or not it was moved.
            if (!busy.contains(xm + u'/' + QString::number(jc))) {
                db::exec(QStringLiteral("update tbkebiao set jc=? where ID=?"), {jc, artId});
                busy.insert(xm + u'/' + QString::number(jc));
            }
            twoweek::setLessonWeek(artId, twoweek::Even);
        } else if ((xk == QStringLiteral("生物") || xk == QStringLiteral("地理")) &&
                   grades.contains(it.key().section(u'/', 0, 0).toInt()) && it->size() == 2) {
            twoweek::setLessonWeek(it->first().first, twoweek::Odd);
        }
    }
    t.commit();
}

// Six grades of 25 classes, 15 subjects, 400 teachers, and a timetable filled to the whole quota.
// rules keeps its default of false.
Size large() { return {6, 25, 15, 400, 1.0, 20261213}; }

void build(const Size& size) {
    std::mt19937 rng(size.seed);
    // Clamping to 1–15 keeps every kSubjects index below valid.
    const int subjects = std::clamp(size.subjects, 1, int(std::size(kSubjects)));
    // Falls back to 8 periods when the stored value is missing or reads as zero.
    const int jnall = db::value(QStringLiteral("select jnall from tb_set_sys_jieshu")).toInt() ?: 8;
    const int meeting = slot::code(5, jnall);  // class meeting: last period on Friday

    db::Transaction t;
    // Every base, timetable and rule table is emptied before rebuilding. Tables the database lacks
    // are skipped.
    for (const char* table : {"tbnianji", "tbxueke", "tbjsmd", "tbbjjs", "tbbjxkkeshi", "tb_banzhuren", "tbkebiao",
                              "tb_set_xk_hd", "tb_set_js_hd", "tb_gudingPk", "tb_set_liantang", "tb_set_heban",
                              "tb_set_changdi", "tb_set_changdi_xk", "tb_set_js_zd", "tb_set_jyhd"})
        if (db::hasTable(QString::fromUtf8(table)))
            db::exec(QStringLiteral("delete from %1").arg(QString::fromUtf8(table)));

    // Grades: the first without streams, the others with liberal-arts classes
    // at the front and science classes after them.
    struct Class {
        int nj;
        QString njmc;
        int bj;
        bool liberal;
    };
    std::vector<Class> classes;
    for (int gi = 0; gi < size.grades; ++gi) {
        const int nj = gi + 1;
        const QString njmc = gradeName(gi, size.grades);
        const int n = size.classesPerGrade;
        QVariant wk1, wk2, lk1, lk2;
        // Streams start at the second grade and need two classes. A third of the classes (at least
        // one) are liberal arts: 12 classes give classes 1–4 liberal and 5–12 science. Without
        // streams, the four range values stay null.
        const bool streams = gi > 0 && n >= 2;
        const int liberalCount = streams ? std::max(1, n / 3) : 0;
        if (streams) {
            wk1 = 1;
            wk2 = liberalCount;
            lk1 = liberalCount + 1;
            lk2 = n;
        }
        db::insert(QStringLiteral("tbnianji"), {{"nj", nj}, {"njmc", njmc}, {"bjn", n}, {"wkbj1", wk1},
                                                {"wkbj2", wk2}, {"lkbj1", lk1}, {"lkbj2", lk2}});
        for (int bj = 1; bj <= n; ++bj) classes.push_back({nj, njmc, bj, bj <= liberalCount});
    }
    for (int s = 0; s < subjects; ++s)
        db::insert(QStringLiteral("tbxueke"), {{"xk", QString::fromUtf8(kSubjects[s].name)}, {"px", s + 1}});

    // Teachers per subject in proportion to the lessons of the subject; a few
    // of the roster (school leaders, staff) teach no class.
    std::vector<int> lessonsOf(subjects, 0);
    int total = 0;
    for (const Class& c : classes)
        for (int s = 0; s < subjects; ++s) {
            lessonsOf[s] += quotaOf(s, c.liberal, subjects);
            total += quotaOf(s, c.liberal, subjects);
        }
    // 92% of the roster teach, but never fewer than one per subject: 80 teachers give lround(73.6)
    // = 74.
    const int teaching = std::max(subjects, int(std::lround(size.teachers * 0.92)));
    std::vector<int> teachersOf(subjects);
    int assigned = 0;
    for (int s = 0; s < subjects; ++s) {
        // Each subject's teachers follow its share of all lessons, at least one. In the small
        // school, 语文 has 36 × 6 = 216 of 28 × 35 + 8 × 33 = 1244 lessons, so lround(216 / 1244 ×
        // 74) = 13. Rounding can make assigned differ from teaching.
        teachersOf[s] = std::max(1, int(std::lround(double(lessonsOf[s]) / total * teaching)));
        assigned += teachersOf[s];
    }
    // When rounding assigns more teachers than the roster holds, extra names are drawn so every
    // pool can be filled.
    const QStringList names = makeNames(std::max(size.teachers, assigned), rng);
    std::vector<QStringList> pool(subjects);
    int next = 0;
    for (int s = 0; s < subjects; ++s)
        for (int k = 0; k < teachersOf[s]; ++k) pool[s] << names[next++];
    for (int s = 0; s < subjects; ++s)
        for (const QString& xm : pool[s])
            db::insert(QStringLiteral("tbjsmd"),
                       {{"xm", xm}, {"xk", QString::fromUtf8(kSubjects[s].name)}, {"py", get_pinyin_initials(xm)}});
    // Non-teaching staff are still registered under a subject, cycling by index. With 9 subjects,
    // name 74 gets subject 74 % 9 = 2, 英语.
    for (; next < names.size(); ++next) {
        const int s = next % subjects;
        db::insert(QStringLiteral("tbjsmd"), {{"xm", names[next]}, {"xk", QString::fromUtf8(kSubjects[s].name)},
                                              {"py", get_pinyin_initials(names[next])}});
    }

    // Class teachers, quotas and head teachers. Consecutive classes share a
    // teacher, so a teacher mostly stays within one grade.
    const int classCount = int(classes.size());
    std::vector<std::vector<QString>> teacherOf(classCount, std::vector<QString>(subjects));
    for (int ci = 0; ci < classCount; ++ci) {
        const Class& c = classes[ci];
        for (int s = 0; s < subjects; ++s) {
            const QString xk = QString::fromUtf8(kSubjects[s].name);
            // Consecutive classes map to the same teacher: with 13 teachers and 36 classes,
            // classes 0–2 get teacher 0 and class 3 gets teacher 39 / 36 = 1. qint64 keeps the
            // product from overflowing.
            const QString xm = pool[s][int(qint64(ci) * pool[s].size() / classCount)];
            teacherOf[ci][s] = xm;
            db::insert(QStringLiteral("tbbjjs"), {{"nj", c.nj}, {"njmc", c.njmc}, {"bj", c.bj}, {"xk", xk},
                                                  {"xkpx", s + 1}, {"xm", xm}, {"py", get_pinyin_initials(xm)}});
            db::insert(QStringLiteral("tbbjxkkeshi"), {{"nj", c.nj}, {"njmc", c.njmc}, {"bj", c.bj}, {"xk", xk},
                                                       {"ks", quotaOf(s, c.liberal, subjects)}, {"xkpx", s + 1}});
        }
        // Odd-numbered classes take their first subject's teacher as head teacher, even-numbered
        // ones their second subject's. With only one subject, both take the first.
        db::insert(QStringLiteral("tb_banzhuren"),
                   {{"nj", c.nj}, {"njmc", c.njmc}, {"bj", c.bj}, {"xm", teacherOf[ci][c.bj % 2 ? 0 : std::min(1, subjects - 1)]}});
    }

    // The fixed class meeting and some blocked slots.
    db::insert(QStringLiteral("tb_gudingPk"), {{"jc", meeting}, {"mc", QStringLiteral("班会")}});
    QSet<QString> subjectBlocked;  // "xk/jc"
    // On day 2, 语文 is blocked in every period after the morning ones. subjectBlocked mirrors these
    // rows so the timetable fill below avoids them.
    const int morning = slot::morningPeriods(jnall);
    for (int p = morning + 1; p <= jnall; ++p) {
        db::insert(QStringLiteral("tb_set_xk_hd"), {{"xk", QStringLiteral("语文")}, {"jc", slot::code(2, p)}});
        subjectBlocked.insert(QStringLiteral("语文/%1").arg(slot::code(2, p)));
    }
    QHash<QString, QSet<int>> teacherBlocked;
    // The two leaders are the first teacher of the second pool and of the fourth (or last) pool.
    // With one subject, both indices are 0.
    const QStringList leaders = {pool[1 % subjects].value(0), pool[std::min(3, subjects - 1)].value(0)};
    for (const QString& xm : leaders) {
        if (xm.isEmpty()) continue;
        // The leader's subject is read back from the roster so the blocked rows carry it.
        const QString xk = db::value(QStringLiteral("select xk from tbjsmd where xm=?"), {xm}).toString();
        QList<int> times;
        for (int p = 1; p <= morning; ++p) times << slot::code(2, p);           // observing lessons
        // p < jnall stops before the last period, so the meeting never covers the class meeting
        // slot.
        for (int p = morning + 1; p < jnall; ++p) times << slot::code(5, p);   // a meeting
        for (int jc : times) {
            db::insert(QStringLiteral("tb_set_js_hd"),
                       {{"xm", xm}, {"xk", xk}, {"py", get_pinyin_initials(xm)}, {"jc", jc}});
            // teacherBlocked keeps the fill from using slots that were written as blocked for the
            // teacher.
            teacherBlocked[xm].insert(jc);
        }
    }

    int together = -1;  // the subject the first two classes take together (with the rules)
    if (size.rules) {
        const Class& first = classes.front();
        // 语文 in one double period a week in the first grade.
        db::insert(QStringLiteral("tb_set_liantang"),
                   {{"nj", first.nj}, {"njmc", first.njmc}, {"bj", 0}, {"xk", QStringLiteral("语文")}, {"ts", 1}});
        // The first two classes together in a subject they share a teacher in, 体育 where there is one.
        for (int s = 0; s < subjects && classCount >= 2; ++s)
            if (teacherOf[0][s] == teacherOf[1][s] && (together < 0 || QString::fromUtf8(kSubjects[s].name) == QStringLiteral("体育")))
                together = s;
        if (together >= 0)
            for (int ci : {0, 1})
                db::insert(QStringLiteral("tb_set_heban"), {{"hb", 1}, {"nj", first.nj}, {"njmc", first.njmc}, {"bj", classes[ci].bj},
                                                            {"xk", QString::fromUtf8(kSubjects[together].name)}});
        // A room of one class: the first grade's 信息技术 (物理 in a school without it, two classes).
        const bool computers = subjects > 12;
        const qint64 room = db::insert(QStringLiteral("tb_set_changdi"),
                                       {{"mc", computers ? QStringLiteral("微机室") : QStringLiteral("物理实验室")},
                                        {"rl", computers ? 1 : 2}});
        db::insert(QStringLiteral("tb_set_changdi_xk"),
                   {{"cd", room}, {"xk", computers ? QStringLiteral("信息技术") : QStringLiteral("物理")}, {"nj", first.nj},
                    {"njmc", first.njmc}});
        // 数学's teachers meet on Thursday afternoon: none of their lessons then.
        db::insert(QStringLiteral("tb_set_jyhd"), {{"xk", QStringLiteral("数学")}, {"sj", 42}});
        // Every 数学 teacher on the roster, teaching or not, is blocked from day 4's afternoon
        // periods, so the fill respects the meeting row.
        QSqlQuery maths = db::exec(QStringLiteral("select xm from tbjsmd where xk=?"), {QStringLiteral("数学")});
        while (maths.next())
            for (int p = morning + 1; p <= jnall; ++p) teacherBlocked[maths.value(0).toString()].insert(slot::code(4, p));
    }

    // The timetable: each class gets its share of every quota in free slots
    // where neither the class nor the teacher is busy nor the slot blocked.
    std::vector<int> usable;
    // Slots beyond the day's periods and the class meeting slot never receive lessons.
    for (int jc : slot::all())
        if (slot::period(jc) <= jnall && jc != meeting) usable.push_back(jc);
    QHash<QString, QSet<int>> teacherBusy;
    QList<int> togetherAt;  // the combined lesson's slots, the same in both classes
    QSqlQuery insert(db::connection());
    // Prepared once and rebound for every lesson. On a failure, put throws db::Error, and t.commit
    // below is never reached.
    insert.prepare(QStringLiteral("insert into tbkebiao (nj, njmc, bj, xm, xk, jc) values (?,?,?,?,?,?)"));
    auto put = [&](const Class& c, const QString& xm, const QString& xk, int jc) {
        for (const QVariant& v : QVariantList{c.nj, c.njmc, c.bj, xm, xk, jc}) insert.addBindValue(v);
        if (!insert.exec()) throw db::Error(insert.lastError().text(), insert.lastQuery());
    };
    for (int ci = 0; ci < classCount; ++ci) {
        const Class& c = classes[ci];
        QSet<int> classBusy;
        for (int s = 0; s < subjects; ++s) {
            const QString xk = QString::fromUtf8(kSubjects[s].name);
            const QString& xm = teacherOf[ci][s];
            // Rounds the filled share of the quota: a quota of 5 at 0.5 gives lround(2.5) = 3, and
            // a quota of 1 gives lround(0.5) = 1.
            int want = int(std::lround(quotaOf(s, c.liberal, subjects) * size.timetableFill));
            // Reshuffled for every class and subject, so lessons land in different slots each
            // time.
            std::shuffle(usable.begin(), usable.end(), rng);
            // The second class of the combined group has its lessons with the
            // first one's, where it is free then: one lesson of one teacher.
            if (s == together && ci == 1) {
                // Class 1 copies class 0's slots for the combined subject, ignoring want. Since
                // class 0 is filled completely first, togetherAt is final here. teacherBusy
                // already holds these slots from class 0.
                for (int jc : togetherAt) {
                    if (classBusy.contains(jc)) continue;
                    put(c, xm, xk, jc);
                    classBusy.insert(jc);
                }
                continue;
            }
            QSet<int> daysUsed;
            // Spread over the week first, then fill where room is left.
            for (int pass = 0; pass < 2 && want > 0; ++pass)
                for (int jc : usable) {
                    if (want == 0) break;
                    if (classBusy.contains(jc) || teacherBusy[xm].contains(jc)) continue;
                    if (teacherBlocked.value(xm).contains(jc)) continue;
                    if (subjectBlocked.contains(QStringLiteral("%1/%2").arg(xk).arg(jc))) continue;
                    if (pass == 0 && daysUsed.contains(slot::day(jc))) continue;
                    put(c, xm, xk, jc);
                    classBusy.insert(jc);
                    teacherBusy[xm].insert(jc);
                    daysUsed.insert(slot::day(jc));
                    // Records class 0's slots for the combined subject, for class 1 to reuse.
                    if (s == together && ci == 0) togetherAt << jc;
                    --want;
                }
        }
    }
    t.commit();
}

void changes(const QDate& today, int absent) {
    db::Transaction t;
    for (const char* table : {"tb_tdk_xq", "tb_tdk_rq", "tb_tdk_qj", "tb_tdk_jl"})
        db::exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
    // August to January is the autumn term; a January today belongs to the term that began the
    // previous year. February to July is the spring term.
    const bool autumn = today.month() >= 8 || today.month() == 1;
    const int year = today.month() == 1 ? today.year() - 1 : today.year();
    const QDate first = autumn ? QDate(year, 9, 1) : QDate(today.year(), 2, 20);
    const QDate last = autumn ? QDate(year + 1, 1, 20) : QDate(today.year(), 7, 10);
    db::insert(QStringLiteral("tb_tdk_xq"), {{"ksrq", first.toString(Qt::ISODate)}, {"jsrq", last.toString(Qt::ISODate)}});
    if (autumn)
        for (int d = 1; d <= 7; ++d)
            db::insert(QStringLiteral("tb_tdk_rq"),
                       {{"rq", QDate(year, 10, d).toString(Qt::ISODate)}, {"lx", 1}, {"bz", QStringLiteral("国庆节")}});
    // A weekend today moves to Monday. to is the next weekday after from, so a Friday start ends
    // on the following Monday.
    QDate from = today;
    while (from.dayOfWeek() > 5) from = from.addDays(1);
    QDate to = from.addDays(1);
    while (to.dayOfWeek() > 5) to = to.addDays(1);
    // Takes the first absent teachers by their earliest lesson ID, each with the smallest subject
    // name they teach. Teachers without timetable lessons are never chosen.
    QSqlQuery q = db::exec(QStringLiteral("select xm, min(xk) from tbkebiao group by xm order by min(ID) limit ?"), {absent});
    for (int i = 0; q.next(); ++i)
        db::insert(QStringLiteral("tb_tdk_qj"),
                   {{"xm", q.value(0)}, {"xk", q.value(1)}, {"rq1", from.toString(Qt::ISODate)}, {"jie1", 1},
                    {"rq2", to.toString(Qt::ISODate)}, {"jie2", app::g().jnall() > 0 ? app::g().jnall() : 8},
                    {"lb", i == 0 ? QStringLiteral("病假") : QStringLiteral("公假/培训")}, {"bz", QString()}});
    t.commit();
}

QString openTemporary(const Size& size) {
    // Static, so the folder lives until the process ends and repeated calls reuse it.
    static QTemporaryDir dir;
    app::setProgramDir(dir.path());
    const QString path = app::databasePath();
    QString why;
    // PAIKE_BENCH_SERVER names a server database the school is made in
    // instead (emptied first), to time the same work there.
    if (const QString url = qEnvironmentVariable("PAIKE_BENCH_SERVER"); !url.isEmpty()) {
        const std::optional<db::Server> server = db::parseServer(url, &why);
        if (!server || !db::openServer(*server, &why)) qFatal("PAIKE_BENCH_SERVER: %s", qPrintable(why));
        // Dropping the public schema with cascade removes every object in it before the schema is
        // recreated.
        db::exec(QStringLiteral("drop schema if exists public cascade"));
        db::exec(QStringLiteral("create schema public"));
        if (!schema::createOnServer(&why) || !settings::setDatabaseServer(server, &why)) qFatal("%s", qPrintable(why));
        build(size);
        // Caches the periods per day as text on app::g(), which the benchmarks read.
        app::g().gJnall = db::value(QStringLiteral("select jnall from tb_set_sys_jieshu")).toString();
        return server->url();
    }
    if (!schema::createDatabase(path, &why) || !db::open(path, &why)) qFatal("%s", qPrintable(why));
    build(size);
    app::g().gJnall = db::value(QStringLiteral("select jnall from tb_set_sys_jieshu")).toString();
    return path;
}

namespace {
// Copies files and subfolders recursively. QFile::copy does not overwrite a file already at the
// target.
void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(f.fileName());
        if (f.isDir()) copyTree(f.filePath(), target);
        else QFile::copy(f.filePath(), target);
    }
}
}  // namespace

void shipFiles() {
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const QString& folder : {QStringLiteral("xlt"), QStringLiteral("录入模板")})
        if (bin.exists(folder)) copyTree(bin.filePath(folder), QDir(app::programDir()).filePath(folder));
    // Finished files are sent to an "out" folder inside the program folder.
    settings::write(QStringLiteral("output/folder"), QDir(app::programDir()).filePath(QStringLiteral("out")));
}

}  // namespace sample
