#include "teacherprint.h"

#include "appcontext.h"
#include "db.h"
#include "twoweek.h"
#include "names.h"
#include "slotcode.h"

#include <QDir>
#include <QSet>

namespace teacherprint {

namespace {

// The filters shared by both lists, with their bound values.
QString where(const Filters& f, QVariantList& args, bool withSearch) {
    QString w = QStringLiteral(" where ID is not null");
    if (withSearch && !f.search.isEmpty()) {
        w += QStringLiteral(" and (py like ? or xm like ?)");
        args << f.search + QLatin1Char('%') << QLatin1Char('%') + f.search + QLatin1Char('%');
    }
    if (!f.subject.isEmpty()) {
        w += QStringLiteral(" and xk like ?");
        args << QLatin1Char('%') + f.subject + QLatin1Char('%');
    }
    if (!f.nj.isEmpty()) {
        w += QStringLiteral(" and nj = ?");
        args << f.nj.toInt();
    }
    bool number = false;
    const int bj = f.bj.trimmed().toInt(&number);
    if (number) {
        w += QStringLiteral(" and bj = ?");
        args << bj;
    }
    return w + QStringLiteral(" and xm<>''");
}

QList<Entry> entries(const QString& sql, const QVariantList& args, bool withPy) {
    QList<Entry> r;
    QSqlQuery q = db::exec(sql, args);
    while (q.next()) {
        Entry e;
        e.xm = q.value(0).toString();
        e.xk = q.value(1).toString();
        e.njmc = q.value(2).toString();
        e.nj = q.value(3).toInt();
        if (withPy) e.py = q.value(4).toString();
        r.append(e);
    }
    return r;
}

}  // namespace

QList<Entry> searchSchool(const Filters& f) {
    QVariantList args;
    const bool filtered = !f.search.isEmpty() || !f.subject.isEmpty() || !f.nj.isEmpty();
    const QString w = filtered ? where(f, args, true) : QStringLiteral(" where ID is not null and xm<>''");
    return entries(QStringLiteral("select * from (select distinct xm, xk, njmc, nj, py, xkpx from tbbjjs") + w +
                       QStringLiteral(") d order by nj, xkpx, gbk(xm)"),
                   args, true);
}

QList<Entry> gradeList(const Filters& f, Order order) {
    QVariantList args;
    Filters g = f;
    g.search.clear();
    const QString w = where(g, args, false);
    const QString by = order == Order::Subject ? QStringLiteral(" order by xkpx, nj, gbk(xm)")
                       : order == Order::Name  ? QStringLiteral(" order by gbk(xm), nj, xkpx")
                                               : QStringLiteral(" order by nj, xkpx, gbk(xm)");
    return entries(QStringLiteral("select * from (select distinct xm, xk, njmc, nj, xkpx from tbbjjs") + w + QStringLiteral(") d") + by,
                   args, false);
}

int pages(int teachers) { return teachers / kBlocksPerPage + (teachers % kBlocksPerPage > 0 ? 1 : 0); }

namespace {

// The template for a number of teachers and the tables it holds when surplus
// ones are deleted (0: none are).
struct Choice {
    QString file;
    int tables = 0;
};

Choice choice(int teachers) {
    if (teachers <= 3) return {QStringLiteral("教师课表js%1.docx").arg(teachers), 0};
    if (teachers <= 30) return {QStringLiteral("教师课表%1.docx").arg(pages(teachers)), 0};
    if (teachers <= 60) return {QStringLiteral("教师课表10.docx"), 10};
    if (teachers <= 120) return {QStringLiteral("教师课表20.docx"), 20};
    return {QStringLiteral("教师课表.docx"), 35};
}

}  // namespace

QString templatePath(int teachers, int jnall) {
    return QDir(app::programDir())
        .filePath(QStringLiteral("xlt/课表模板/教师课表模板/%1/").arg(jnall) + choice(teachers).file);
}

QMap<int, QString> slotTexts(const QString& xm, int nj, int week) {
    twoweek::Cells cells(week);
    QSqlQuery q = db::exec(QStringLiteral("select jc, nj, bj, ID from tbkebiao where xm=? order by jc, bj, nj, ID"), {xm});
    while (q.next()) {
        const int classNj = q.value(1).toInt();
        const QString bj = q.value(2).toString();
        cells.add(q.value(0).toInt(), classNj == nj ? bj : QString::number(classNj) + QLatin1Char('.') + bj,
                  q.value(3).toLongLong());
    }
    QMap<int, QString> m;
    for (qint64 jc : cells.keys()) m.insert(int(jc), cells.lines(jc).join(QLatin1Char('\r')));
    return m;
}

std::optional<docx::Document> build(const QList<Entry>& list, const QString& remark, int jnall,
                                    const Progress& progress, QString* error, int week) {
    const int total = int(list.size());
    if (total < 1 || total > kMaxTeachers) return std::nullopt;
    auto doc = docx::Document::fromTemplate(templatePath(total, jnall), error);
    if (!doc) return std::nullopt;
    const Choice c = choice(total);
    for (int k = c.tables; k > pages(total); --k)
        if (!doc->deleteTable(k, error)) return std::nullopt;
    const int n = jnall;
    for (int k = 1; k <= total; ++k) {
        if (progress) progress(k, total);
        const Entry& e = list[k - 1];
        const int table = (k - 1) / kBlocksPerPage + 1;
        const int pos = (k - 1) % kBlocksPerPage;
        const int b = pos % 3;
        const int r = pos < 3 ? 1 : n + 6;
        const int wide = 2 * b + 1;
        if (!doc->setCellText(table, r, wide, e.njmc + QStringLiteral("   ") + e.xk, error) ||
            !doc->setCellText(table, r + 1, wide, e.xm + QStringLiteral("   教师课表") + twoweek::titleMark(week), error) ||
            !doc->setCellText(table, r + n + 3, wide, remark, error))
            return std::nullopt;
        const QMap<int, QString> bySlot = slotTexts(e.xm, e.nj, week);
        for (auto it = bySlot.cbegin(); it != bySlot.cend(); ++it) {
            if (!slot::valid(it.key()) || slot::period(it.key()) > n) continue;
            if (!doc->setCellText(table, r + 2 + slot::period(it.key()), slot::day(it.key()) + 2 + 8 * b, it.value(),
                                  error))
                return std::nullopt;
        }
    }
    return doc;
}

QString fileName(const QList<Entry>& list, int week) {
    // A teacher of two grades or subjects is two entries but one teacher.
    QSet<QString> teachers;
    for (const Entry& e : list) teachers.insert(names::key(names::clean(e.xm)));
    if (teachers.size() == 1) return names::clean(list.first().xm) + QStringLiteral("老师课表") + twoweek::titleMark(week);
    QString grade = list.value(0).njmc.trimmed();
    for (const Entry& e : list)
        if (e.njmc.trimmed() != grade) grade.clear();
    return grade + QStringLiteral("教师课表（%1位）").arg(teachers.size()) + twoweek::titleMark(week);
}

QString print(const QList<Entry>& list, const QString& remark, int jnall, const Progress& progress, QString* error,
              int week) {
    auto doc = build(list, remark, jnall, progress, error, week);
    if (!doc) return {};
    return doc->saveNew(fileName(list, week), error);
}

QMap<int, QStringList> preview(const QString& xm, int* lessons, int week) {
    twoweek::Cells cells(week);
    QSqlQuery q = db::exec(QStringLiteral("select jc, nj, bj, ID from tbkebiao where xm=? order by jc, ID"), {xm});
    while (q.next())
        cells.add(q.value(0).toInt(), q.value(1).toString() + QLatin1Char('.') + q.value(2).toString(), q.value(3).toLongLong());
    QMap<int, QStringList> m;
    for (qint64 jc : cells.keys()) m.insert(int(jc), cells.lines(jc));
    if (lessons) *lessons = cells.lessons();
    return m;
}

}  // namespace teacherprint
