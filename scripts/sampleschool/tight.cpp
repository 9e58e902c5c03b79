// Tight schools for the automatic completion: every class, teacher and room
// busy in every slot of a six-period week, made around a timetable planted
// first, so that one exists (as the public class-teacher-room instances are
// made). See sampleschool.h.
#include "sampleschool.h"

#include "db.h"
#include "slotcode.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace sample {

namespace {

constexpr int kPeriods = 6;  // 30 slots a week; the morning has four periods

// The pairs of periods a double period may take in a day of six: 1-2, 3-4
// (the morning's four) and 5-6.
constexpr int kPairStarts[] = {1, 3, 5};

}  // namespace

Planted tight(const Tight& t) {
    const int n = std::max(2, t.size);
    std::mt19937 rng(t.seed);
    // The planted week: in every slot each class meets one teacher in one
    // room, and no teacher or room twice (two random matchings a slot). A
    // pair of periods keeps its matchings with the share of doubles asked:
    // the classes have double periods there.
    struct Meeting {
        int teacher, room;
    };
    std::vector<std::vector<Meeting>> week(size_t(5 * kPeriods), std::vector<Meeting>(size_t(n)));
    std::vector<std::vector<bool>> pairedAt(size_t(5 * kPeriods), std::vector<bool>(size_t(n), false));
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<int> teachers(static_cast<size_t>(n)), rooms(static_cast<size_t>(n));
    auto shuffled = [&](std::vector<int>& v) {
        std::iota(v.begin(), v.end(), 0);
        std::shuffle(v.begin(), v.end(), rng);
    };
    for (int d = 0; d < 5; ++d)
        for (int p = 1; p <= kPeriods; ++p) {
            const int s = d * kPeriods + p - 1;
            const bool second = p % 2 == 0;  // of a pair 1-2, 3-4, 5-6
            shuffled(teachers);
            shuffled(rooms);
            for (int c = 0; c < n; ++c) {
                week[size_t(s)][size_t(c)] = {teachers[size_t(c)], rooms[size_t(c)]};
                // The second period repeats the first where a double is planted.
                if (second && pairedAt[size_t(s - 1)][size_t(c)]) week[size_t(s)][size_t(c)] = week[size_t(s - 1)][size_t(c)];
            }
            if (second) {
                // Whoever is repeated must not meet twice: the rest of the
                // slot is matched among what the repeated ones leave free.
                std::vector<bool> tTaken(size_t(n), false), rTaken(size_t(n), false);
                std::vector<int> free;
                for (int c = 0; c < n; ++c)
                    if (pairedAt[size_t(s - 1)][size_t(c)]) {
                        tTaken[size_t(week[size_t(s)][size_t(c)].teacher)] = true;
                        rTaken[size_t(week[size_t(s)][size_t(c)].room)] = true;
                    } else {
                        free.push_back(c);
                    }
                std::vector<int> ft, fr;
                for (int x = 0; x < n; ++x) {
                    if (!tTaken[size_t(x)]) ft.push_back(x);
                    if (!rTaken[size_t(x)]) fr.push_back(x);
                }
                std::shuffle(ft.begin(), ft.end(), rng);
                std::shuffle(fr.begin(), fr.end(), rng);
                for (size_t i = 0; i < free.size(); ++i) week[size_t(s)][size_t(free[i])] = {ft[i], fr[i]};
            } else {
                for (int c = 0; c < n; ++c) pairedAt[size_t(s)][size_t(c)] = percent(rng) < t.doublesPercent;
            }
        }

    // The school: one grade of n classes; a subject for each teacher and
    // room that meet (its lessons need that room), taught in each class by
    // that teacher; the quotas and double periods the planted week has.
    db::Transaction tr;
    for (const char* table : {"tbnianji", "tbxueke", "tbjsmd", "tbbjjs", "tbbjxkkeshi", "tb_banzhuren", "tbkebiao",
                              "tb_set_xk_hd", "tb_set_js_hd", "tb_gudingPk", "tb_set_liantang", "tb_set_heban",
                              "tb_set_changdi", "tb_set_changdi_xk", "tb_set_js_zd", "tb_set_jyhd"})
        if (db::hasTable(QString::fromUtf8(table))) db::exec(QStringLiteral("delete from %1").arg(QString::fromUtf8(table)));
    db::exec(QStringLiteral("update tb_set_sys_jieshu set jnall=?"), {kPeriods});
    const QString njmc = QStringLiteral("高一");
    db::insert(QStringLiteral("tbnianji"), {{"nj", 1}, {"njmc", njmc}, {"bjn", n}});
    auto teacher = [](int x) { return QStringLiteral("教师%1").arg(x + 1, 2, 10, QLatin1Char('0')); };
    auto subject = [&](int tx, int r) { return QStringLiteral("科%1-%2").arg(tx + 1).arg(r + 1); };
    QHash<QString, int> quota, doubles;  // "class/subject"
    QStringList order;                   // subjects in the order they first meet
    for (int s = 0; s < 5 * kPeriods; ++s)
        for (int c = 0; c < n; ++c) {
            const Meeting m = week[size_t(s)][size_t(c)];
            const QString xk = subject(m.teacher, m.room);
            if (!order.contains(xk)) order << xk;
            ++quota[QStringLiteral("%1/%2").arg(c + 1).arg(xk)];
            if (s % kPeriods % 2 == 0 && pairedAt[size_t(s)][size_t(c)]) ++doubles[QStringLiteral("%1/%2").arg(c + 1).arg(xk)];
        }
    std::vector<qint64> roomIds;
    for (int r = 0; r < n; ++r)
        roomIds.push_back(db::insert(QStringLiteral("tb_set_changdi"), {{"mc", QStringLiteral("教室%1").arg(r + 1)}, {"rl", 1}}));
    for (int x = 0; x < n; ++x) db::insert(QStringLiteral("tbjsmd"), {{"xm", teacher(x)}, {"xk", subject(x, 0)}, {"py", QString()}});
    Planted out;
    for (int i = 0; i < order.size(); ++i) {
        const QString& xk = order[i];
        const QStringList tr2 = xk.mid(1).split(QLatin1Char('-'));
        const int tx = tr2[0].toInt() - 1, r = tr2[1].toInt() - 1;
        db::insert(QStringLiteral("tbxueke"), {{"xk", xk}, {"px", i + 1}});
        db::insert(QStringLiteral("tb_set_changdi_xk"), {{"cd", roomIds[size_t(r)]}, {"xk", xk}, {"nj", 1}, {"njmc", njmc}});
        for (int c = 0; c < n; ++c) {
            const QString key = QStringLiteral("%1/%2").arg(c + 1).arg(xk);
            if (!quota.contains(key)) continue;
            db::insert(QStringLiteral("tbbjjs"), {{"nj", 1}, {"njmc", njmc}, {"bj", c + 1}, {"xk", xk}, {"xkpx", i + 1},
                                                  {"xm", teacher(tx)}, {"py", QString()}});
            db::insert(QStringLiteral("tbbjxkkeshi"), {{"nj", 1}, {"njmc", njmc}, {"bj", c + 1}, {"xk", xk},
                                                       {"ks", quota[key]}, {"xkpx", i + 1}});
            if (const int ts = doubles.value(key)) {
                db::insert(QStringLiteral("tb_set_liantang"), {{"nj", 1}, {"njmc", njmc}, {"bj", c + 1}, {"xk", xk}, {"ts", ts}});
                out.doubles += ts;
            }
        }
    }
    if (t.placed)
        for (int s = 0; s < 5 * kPeriods; ++s)
            for (int c = 0; c < n; ++c) {
                const Meeting m = week[size_t(s)][size_t(c)];
                db::insert(QStringLiteral("tbkebiao"), {{"nj", 1}, {"njmc", njmc}, {"bj", c + 1}, {"xm", teacher(m.teacher)},
                                                        {"xk", subject(m.teacher, m.room)},
                                                        {"jc", (s / kPeriods + 1) * 10 + s % kPeriods + 1}});
            }
    tr.commit();
    out.lessons = 5 * kPeriods * n;
    out.subjects = int(order.size());
    return out;
}

}  // namespace sample
