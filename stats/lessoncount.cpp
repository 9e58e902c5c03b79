#include "lessoncount.h"

#include "appcontext.h"
#include "combined.h"
#include "dates.h"
#include "gbk.h"
#include "db.h"
#include "term.h"
#include "grade.h"
#include "schoolrules.h"
#include "substitutecounts.h"
#include "tdkoptions.h"
#include "termcalendar.h"

#include <QHash>
#include <QSet>

#include <tuple>

namespace stats {

namespace {

const QString kNoYear = QStringLiteral("选择学年度");
const QString kNoTerm = QStringLiteral("选择学期");
const QString kNoGrade = QStringLiteral("选择年级");

bool filled(const QString& s) { return !s.trimmed().isEmpty(); }

int weekNumber(const QString& s) { return s.trimmed().toInt(); }

}  // namespace

QDate parseDate(const QString& text) { return dates::parse(text); }

std::optional<Refusal> check(const Input& in) {
    if (in.xnd.trimmed().isEmpty() || in.xnd.trimmed() == kNoYear)
        return Refusal{QStringLiteral("请录入 学年度！"), QStringLiteral("xnd")};
    if (in.xueqi.trimmed().isEmpty() || in.xueqi.trimmed() == kNoTerm)
        return Refusal{QStringLiteral("请录入 学期！"), QStringLiteral("xueqi")};
    if (filled(in.zc1) != filled(in.zc2)) return Refusal{QStringLiteral("请录入 周次范围！"), QStringLiteral("zc1")};
    if (filled(in.zc1) && weekNumber(in.zc2) < weekNumber(in.zc1))
        return Refusal{QStringLiteral("周次范围前者不能大于后者！"), QStringLiteral("zc1")};
    const QDate d1 = parseDate(in.rq1), d2 = parseDate(in.rq2);
    if (d1.isValid() != d2.isValid())
        return Refusal{QStringLiteral("日期为可选，起止日期不合法！"), QStringLiteral("rq1")};
    if (d1.isValid() && d1 > d2) return Refusal{QStringLiteral("起止日期前者不能大于后者！"), QStringLiteral("rq1")};
    if (!filled(in.zc1) && !filled(in.rq1))
        return Refusal{QStringLiteral("周次与日期不能同时为空！"), QStringLiteral("zc1")};
    if (in.grade.trimmed().isEmpty() || in.grade == kNoGrade || !grade::parse(in.grade, nullptr, nullptr))
        return Refusal{QStringLiteral("请选择年级！"), QStringLiteral("com_find_nj")};
    for (const QString& w : in.weeks)
        if (!filled(w)) return Refusal{QStringLiteral("请录入 星期一到星期五上下午的周数！"), QStringLiteral("xq11")};
    return std::nullopt;
}

Presets presets(const QDate& today) {
    Presets p;
    const int y = today.year();
    for (int start = y; start > y - 6; --start) p.years << term::schoolYear(start);
    p.year = y - term::schoolYearStart(today);
    p.term = term::half(today);
    return p;
}

Request request(const Input& in) {
    Request r;
    r.xnd = in.xnd.trimmed();
    r.xueqi = in.xueqi.trimmed();
    bool ok1 = false, ok2 = false;
    const int z1 = in.zc1.trimmed().toInt(&ok1), z2 = in.zc2.trimmed().toInt(&ok2);
    r.zc1 = ok1 ? QVariant(z1) : QVariant(QMetaType(QMetaType::Int));
    r.zc2 = ok2 ? QVariant(z2) : QVariant(QMetaType(QMetaType::Int));
    const QDate d1 = parseDate(in.rq1), d2 = parseDate(in.rq2);
    r.rq1 = d1.isValid() ? QVariant(d1.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
    r.rq2 = d2.isValid() ? QVariant(d2.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
    QString nj;
    const int dot = int(in.grade.indexOf(u'.'));
    grade::parse(in.grade, &nj, nullptr);
    r.nj = nj.toInt();
    r.njmc = dot >= 0 ? in.grade.mid(dot + 1) : QString();
    for (int i = 0; i < 10; ++i) r.weeks[size_t(i)] = in.weeks[size_t(i)].trimmed().toInt();
    r.byName = in.byName;
    return r;
}

std::optional<qint64> earlier(const Request& r) {
    QVariant id;
    if (r.byWeeks())
        id = db::value(QStringLiteral("select ID from admin_keshi_count where xnd=? and xueqi=? and zc1=? and zc2=? "
                                      "and nj=? order by ID limit 1"),
                       {r.xnd, r.xueqi, r.zc1, r.zc2, r.nj});
    else
        id = db::value(QStringLiteral("select ID from admin_keshi_count where xnd=? and xueqi=? and date(rq1)=date(?) "
                                      "and date(rq2)=date(?) and nj=? order by ID limit 1"),
                       {r.xnd, r.xueqi, r.rq1, r.rq2, r.nj});
    if (!id.isValid() || id.isNull()) return std::nullopt;
    return id.toLongLong();
}

namespace {

// "1至4周，" or "2026-09-01至2026-09-30日，": the weeks, or the dates when
// the period was given by dates.
QString periodText(const Request& r) {
    const QString first = r.byWeeks() ? r.zc1.toString() : r.rq1.toString();
    const QString last = r.byWeeks() ? r.zc2.toString() : r.rq2.toString();
    const QString unit = r.byWeeks() ? QStringLiteral("周，") : QStringLiteral("日，");
    return first + QStringLiteral("至") + last + unit;
}

}  // namespace

QString replaceQuestion(const Request& r) {
    return QStringLiteral("警告： ") + r.xnd + r.xueqi + periodText(r) + r.njmc +
           QStringLiteral("年级的课时此前已经计算过\r\n\r\n"
                          "您可以从“月课时计算 / 月课时查看”菜单中直接查看之前计算的结果，也可以重新计算\r\n\r\n"
                          " （ 注意：如重新计算将会自动删除此年级此时间段原来的计算结果，请慎重！）\r\n\r\n"
                          "*** 如要 重新计算 课时请按【是】按钮，否则请按“否” ***");
}

QString replaceAgainQuestion() {
    return QStringLiteral(" /// 重新计算 课时请按【是】按钮，否则请按“否” \\\\\\\r\n\r\n"
                          " （ 注意：如重新计算将会自动删除此年级此时间段原来的计算结果，请慎重！）");
}

int halfDay(int jc, int periodsPerDay) {
    const int day = jc / 10, period = jc % 10;
    if (day < 1 || day > 5 || period < 1 || period > periodsPerDay) return 0;
    const int morning = periodsPerDay >= 8 ? 5 : 4;
    return day * 10 + (period <= morning ? 1 : 2);
}

std::optional<std::pair<QDate, QDate>> span(const Request& r, const tdk::Calendar& calendar) {
    QDate from, to;
    if (r.byWeeks() && calendar.hasTerm()) {
        from = calendar.monday(r.zc1.toInt());
        to = calendar.monday(r.zc2.toInt()).addDays(6);
    } else if (!r.rq1.isNull()) {
        from = QDate::fromString(r.rq1.toString(), Qt::ISODate);
        to = QDate::fromString(r.rq2.toString(), Qt::ISODate);
    }
    if (!from.isValid() || !to.isValid() || to < from) return std::nullopt;
    return std::pair{from, to};
}

int WeekCounts::lessons(int halfDayIndex, int weeks) const {
    const size_t i = size_t(halfDayIndex);
    return (weeks != twoweek::Even ? odd[i] : 0) + (weeks != twoweek::Odd ? even[i] : 0);
}

std::optional<WeekCounts> calendarWeekCounts(const Request& r, const tdk::Calendar& calendar) {
    const auto dates = span(r, calendar);
    if (!calendar.hasTerm() || !dates || dates->second < calendar.first() || dates->first > calendar.last())
        return std::nullopt;
    WeekCounts c;
    for (QDate d = std::max(dates->first, calendar.first()); d <= std::min(dates->second, calendar.last()); d = d.addDays(1))
        if (const int w = calendar.timetableDay(d)) {
            std::array<int, 10>& counts = calendar.timetableParity(d) == twoweek::Even ? c.even : c.odd;
            ++counts[size_t(2 * (w - 1))];
            ++counts[size_t(2 * (w - 1) + 1)];
        }
    return c;
}

std::optional<std::array<int, 10>> calendarWeeks(const Request& r, const tdk::Calendar& calendar) {
    const auto c = calendarWeekCounts(r, calendar);
    if (!c) return std::nullopt;
    std::array<int, 10> weeks{};
    for (int i = 0; i < 10; ++i) weeks[size_t(i)] = c->lessons(i, twoweek::Every);
    return weeks;
}

WeekCounts typedWeekCounts(const std::array<int, 10>& weeks) {
    WeekCounts c;
    for (size_t i = 0; i < weeks.size(); ++i) {
        c.odd[i] = (weeks[i] + 1) / 2;
        c.even[i] = weeks[i] / 2;
    }
    return c;
}

namespace {

// The marks every run refreshes in the whole timetable: the half-day of each
// lesson by the periods per day, the stream of its class, its subject order.
void markTimetable() {
    const int n = app::g().jnall();
    for (int h : kHalfDays) {
        QVariantList codes;
        for (int p = 1; p <= n; ++p)
            if (halfDay(h / 10 * 10 + p, n) == h) codes << h / 10 * 10 + p;
        QStringList marks(codes.size(), QStringLiteral("?"));
        codes.prepend(h);
        db::exec(QStringLiteral("update tbkebiao set ampm=? where jc in(%1)").arg(marks.join(u',')), codes);
    }
    QSqlQuery g = db::exec(QStringLiteral("select nj, wkbj1, wkbj2, lkbj1, lkbj2 from tbnianji"));
    while (g.next()) {
        if (g.value(1).toInt() > 0)
            db::exec(QStringLiteral("update tbkebiao set wl=1 where nj=? and (bj between ? and ?)"),
                     {g.value(0), g.value(1), g.value(2)});
        if (g.value(3).toInt() > 0)
            db::exec(QStringLiteral("update tbkebiao set wl=2 where nj=? and (bj between ? and ?)"),
                     {g.value(0), g.value(3), g.value(4)});
    }
    db::exec(QStringLiteral("update tbkebiao set xkpx=(select px from tbxueke where tbxueke.xk=tbkebiao.xk "
                            "order by tbxueke.ID desc limit 1) where xk in (select xk from tbxueke)"));
}

}  // namespace

Result compute(const Request& typed, std::optional<qint64> replace) {
    Result out;
    Request r = typed;
    WeekCounts counts = typedWeekCounts(r.weeks);
    if (const auto c = calendarWeekCounts(r, tdk::Calendar::load())) {
        counts = *c;
        for (int i = 0; i < 10; ++i) r.weeks[size_t(i)] = counts.lessons(i, twoweek::Every);
    }
    db::Transaction t;
    if (replace) {
        db::exec(QStringLiteral("delete from admin_keshi_list where admin_keshi_count_ID=?"), {*replace});
        db::exec(QStringLiteral("delete from admin_keshi_count where ID=?"), {*replace});
    }
    markTimetable();

    // The grade's teacher and subject pairs, in the chosen order.
    QList<std::pair<QString, QString>> pairs;
    QSet<std::pair<QString, QString>> seen;
    QSqlQuery p = db::exec(
        r.byName ? QStringLiteral("select xm, xk from (select distinct xm, xk from tbkebiao where nj=?) d "
                                  "order by gbk(xm), gbk(xk)")
                 : QStringLiteral("select xk, xkpx, xm from (select distinct xk, xkpx, xm from tbkebiao where nj=?) d "
                                  "order by xkpx, gbk(xm), gbk(xk)"),
        {r.nj});
    while (p.next()) {
        const auto pair = r.byName ? std::pair{p.value(0).toString(), p.value(1).toString()}
                                   : std::pair{p.value(2).toString(), p.value(0).toString()};
        if (!seen.contains(pair)) pairs.append(pair);
        seen.insert(pair);
    }
    if (pairs.isEmpty()) return out;  // nothing stored: the transaction rolls back

    // Lessons per teacher, subject, half-day and stream, in one query.
    const QVariant g = db::value(QStringLiteral("select wkbj1 > 0 and lkbj1 > 0 from tbnianji where nj=? limit 1"),
                                 {r.nj});
    const bool streams = g.toInt() == 1;
    QHash<int, int> indexOf;  // half-day code -> its index
    for (int i = 0; i < 10; ++i) indexOf.insert(kHalfDays[size_t(i)], i);
    const QHash<qint64, int> lessonWeeks = twoweek::lessonWeeks();
    QHash<std::pair<QString, QString>, Row> sums;
    // A combined class's lesson counts once for its teacher, unless the
    // school pays it in each class.
    QSet<qint64> repeated;
    if (!scheduling::rules::options().countEachClass)
        for (qint64 id : scheduling::combined::repeatedRows(r.nj)) repeated.insert(id);
    QSqlQuery c = db::exec(QStringLiteral("select xm, xk, ampm, wl, ID from tbkebiao where nj=?"), {r.nj});
    while (c.next()) {
        if (repeated.contains(c.value(4).toLongLong())) continue;
        Row& row = sums[{c.value(0).toString(), c.value(1).toString()}];
        const int half = indexOf.value(c.value(2).toInt(), -1);
        const qint64 lessons = half < 0 ? 0 : qint64(counts.lessons(half, lessonWeeks.value(c.value(4).toLongLong())));
        row.total += lessons;
        if (streams && c.value(3).toInt() == 1) row.wk += lessons;
        if (streams && c.value(3).toInt() == 2) row.lk += lessons;
    }

    out.headerId = db::insert(
        QStringLiteral("admin_keshi_count"),
        {{"xnd", r.xnd}, {"xueqi", r.xueqi}, {"zc1", r.zc1}, {"zc2", r.zc2}, {"rq1", r.rq1}, {"rq2", r.rq2},
         {"nj", r.nj}, {"njmc", r.njmc.trimmed()}, {"xq11", r.weeks[0]}, {"xq12", r.weeks[1]}, {"xq21", r.weeks[2]},
         {"xq22", r.weeks[3]}, {"xq31", r.weeks[4]}, {"xq32", r.weeks[5]}, {"xq41", r.weeks[6]},
         {"xq42", r.weeks[7]}, {"xq51", r.weeks[8]}, {"xq52", r.weeks[9]}});
    for (const auto& [xm, xk] : pairs) {
        Row row = sums.value({xm, xk});
        row.xm = xm;
        row.xk = xk;
        db::insert(QStringLiteral("admin_keshi_list"),
                   {{"admin_keshi_count_ID", out.headerId}, {"xnd", r.xnd}, {"xueqi", r.xueqi}, {"zc1", r.zc1},
                    {"zc2", r.zc2}, {"rq1", r.rq1}, {"rq2", r.rq2}, {"nj", r.nj}, {"njmc", r.njmc.trimmed()},
                    {"xm", xm}, {"xk", xk}, {"jnall", row.total}, {"jnwk", row.wk}, {"jnlk", row.lk}});
        out.rows << row;
    }
    t.commit();
    return out;
}

Substitutions substitutions(const Request& r, const QList<Row>& rows) {
    Substitutions out;
    out.rows = rows;
    const auto dates = span(r, tdk::Calendar::load());
    out.figures.resize(rows.size());
    if (!dates) return out;
    const auto [from, to] = *dates;
    out.known = true;
    const tdk::GradeFigures g = tdk::gradeFigures(r.nj, from, to, tdk::Options::load().counted);
    QHash<QString, QString> subjectOf;
    QSqlQuery q = db::exec(QStringLiteral("select xm, xk from tbjsmd order by ID desc"));
    while (q.next()) subjectOf.insert(q.value(0).toString(), q.value(1).toString());
    QHash<QString, int> rowOf;  // teacher -> the row that takes what they taught
    for (int i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const bool roster = row.xk == subjectOf.value(row.xm);
        if (!rowOf.contains(row.xm) || (roster && rows[rowOf.value(row.xm)].xk != row.xk)) rowOf[row.xm] = i;
        out.figures[i].second = g.counted.value(row.xm + u'|' + row.xk);
    }
    QStringList others;
    for (auto it = g.taught.begin(); it != g.taught.end(); ++it)
        if (!rowOf.contains(it.key())) others << it.key();
    std::sort(others.begin(), others.end(), [](const QString& a, const QString& b) { return gbk::compare(a, b) < 0; });
    for (const QString& xm : others) {
        rowOf.insert(xm, int(out.rows.size()));
        Row extra;
        extra.xm = xm;
        extra.xk = subjectOf.value(xm);
        out.rows << extra;
        out.figures.append({0, 0});
    }
    for (auto it = g.taught.begin(); it != g.taught.end(); ++it) out.figures[rowOf.value(it.key())].first = it.value();
    return out;
}

QString title(const Request& r, int rows, const QDate& today) {
    return r.xnd + r.xueqi + periodText(r) + r.njmc + QStringLiteral("年级的课时记录（") + QString::number(rows) + QStringLiteral("）条 --") +
           today.toString(QStringLiteral("yyyy-M-d"));
}

QString doneText(int rows) {
    return QStringLiteral("成功计算出") + QString::number(rows) +
           QStringLiteral("位教师的课时\r\n\r\n且结果已保存在数据库中，便于下次不必统计，而是直接查看即可！ ");
}

}  // namespace stats
