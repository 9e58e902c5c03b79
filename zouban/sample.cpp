/*
 * Builds random trial grades and plants one into the open database. sampleGrade gives each student
 * a subject combination drawn from weights over the model's combinations, plus a name from fixed
 * character lists, all from one seeded generator, so a seed and a student count give the same
 * students each time. plantGrade stores the grade's settings and students through store, reads the
 * settings back so they carry the grade's teacher counts, forms the groups, suggests teachers and
 * rooms, saves the groups, and returns the forming notes under a one-line summary.
 */
#include "sample.h"

#include "assign.h"
#include "db.h"
#include "store.h"

#include <QSqlQuery>

#include <random>
#include <string_view>

namespace zouban {

QList<Student> sampleGrade(int students, int classes, unsigned seed, Model m) {
    // Every random draw below comes from this generator in a fixed order, which is what makes the
    // grade repeatable for a seed.
    std::mt19937 rng(seed);
    const QList<QStringList> combos = combinations(m);
    // Weights as such grades have them: the physics combinations with
    // chemistry most, the history ones with politics and geography next,
    // a few of a handful of students.
    QList<double> weights;
    for (const QStringList& c : combos) {
        double w = 1;
        if (c.contains(QStringLiteral("物理"))) w *= 2.2;
        if (c.contains(QStringLiteral("化学"))) w *= 2.0;
        if (c.contains(QStringLiteral("生物")) && c.contains(QStringLiteral("物理"))) w *= 1.8;
        if (c.contains(QStringLiteral("地理"))) w *= 1.4;
        if (c.contains(QStringLiteral("历史")) && c.contains(QStringLiteral("政治"))) w *= 2.0;
        if (c.contains(QStringLiteral("历史")) && c.contains(QStringLiteral("化学"))) w *= 0.15;
        weights << w;
    }
    // Index i is picked with probability weights[i] over the sum: a physics and chemistry
    // combination starts at 2.2 × 2.0 = 4.4 before any other factor applies.
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    static const std::u16string_view family = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何林高罗";
    static const std::u16string_view given = u"子涵欣怡梓轩浩然雨桐思远一诺语嫣俊杰佳琪明轩诗雨宇航梦瑶";
    QList<Student> out;
    for (int i = 0; i < students; ++i) {
        Student s;
        // Students fill the classes in index order: with 100 students and 2 classes, i = 49 gives
        // 1 + 98/100 = 1 and i = 50 gives 1 + 100/100 = 2.
        s.classNo = 1 + i * classes / students;
        // The number is the literal prefix followed by the 1-based index padded with zeros to four
        // digits, so the seventh student ends in 0007.
        s.number = QStringLiteral("2025%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        s.name = QString(QChar(family[rng() % family.size()])) + QChar(given[rng() % given.size()]);
        // Two of the three remainders are non-zero, so about two names in three get a second
        // given-name character.
        if (rng() % 3) s.name += QChar(given[rng() % given.size()]);
        s.chosen = combos[pick(rng)];
        out.append(s);
    }
    return out;
}

QStringList plantGrade(int nj, unsigned seed) {
    // A grade number with no row in tbnianji returns an empty list and writes nothing.
    QSqlQuery g = db::exec(QStringLiteral("select njmc, bjn from tbnianji where nj=?"), {nj});
    if (!g.next()) return {};
    const QString grade = g.value(0).toString();
    const int classes = g.value(1).toInt();
    Settings o;
    o.rooms = classes + 3;
    o.otherWalks = false;  // the 学考 subjects stay in the classes
    o.maxBlocks = 6;       // as many as the grade's teachers need
    o.seed = seed;
    store::saveGradeSettings(nj, o);
    // Fifty students a class, in class order as sampleGrade assigns them.
    QList<Student> students = sampleGrade(50 * classes, classes, seed);
    // The grade number goes in front of each student number, so two planted grades do not share
    // numbers.
    for (Student& s : students) s.number = QStringLiteral("%1%2").arg(nj).arg(s.number);
    store::replaceStudents(nj, students);
    // The row was just written, so the optional holds a value; reading it back fills o.teachers
    // from the grade's teachers, which form uses.
    o = *store::gradeSettings(nj);  // with the grade's teachers
    Formed f = form(students, o);
    QHash<int, QString> classRooms;
    for (int c = 1; c <= classes; ++c) classRooms.insert(c, QStringLiteral("%1(%2)班").arg(grade).arg(c));
    QHash<QString, int> klass;
    for (const Student& s : students) klass.insert(s.number, s.classNo);
    QList<Room> rooms;
    QSqlQuery r = db::exec(QStringLiteral("select mc, rl from tb_set_changdi order by ID"));
    while (r.next()) rooms.append({r.value(0).toString(), r.value(1).toInt()});
    QStringList lines = f.notes;
    lines += suggestTeachersAndRooms(f.groups, store::teachersOf(nj), classRooms, rooms, klass);
    store::saveGroups(nj, f.groups);
    // The summary goes first, above the forming notes and the suggestions.
    lines.prepend(QStringLiteral("%1: %2 students, %3 groups, %4 left out").arg(grade).arg(students.size()).arg(f.groups.size()).arg(f.unplaced.size()));
    return lines;
}

}  // namespace zouban
