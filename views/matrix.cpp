#include "matrix.h"

#include "db.h"
#include "twoweek.h"
#include "workbench.h"

#include <QHash>

namespace views {

namespace {

// Where the rows of a table go: by class and subject. Subject names compare
// without regard to letter case, as the database compares them.
class Placement {
public:
    template <class Cell>
    explicit Placement(const ClassGrid<Cell>& g) : columns_(int(g.subjects.size())) {
        for (int r = 0; r < g.classes.size(); ++r) rows_.insert(classKey(g.classes[r].nj, g.classes[r].bj), r);
        for (int c = 0; c < g.subjects.size(); ++c) cols_.insert(g.subjects[c].toCaseFolded(), c);
    }
    int row(const QSqlQuery& q) const { return rows_.value(classKey(q.value(0).toInt(), q.value(1).toInt()), -1); }
    // Index of the cell of a row read as nj, bj, xk, ...; -1 when it belongs to no cell.
    int cell(const QSqlQuery& q) const {
        const int r = row(q);
        const int c = r < 0 ? -1 : cols_.value(q.value(2).toString().toCaseFolded(), -1);
        return c < 0 ? -1 : r * columns_ + c;
    }

private:
    QHash<quint64, int> rows_;
    QHash<QString, int> cols_;
    int columns_;
};

template <class Cell>
ClassGrid<Cell> skeleton(const Scope& s) {
    ClassGrid<Cell> g;
    g.subjects = scheduling::subjects();
    g.classes = classes(s);
    g.cells.resize(size_t(g.rows()) * size_t(g.columns()));
    return g;
}

// Runs "select nj, bj, xk, value, ID from <table> <where> order by ID" and
// hands the first row of each cell to f(cell index, value, ID).
template <class F>
void firstOfEachCell(const Scope& s, const Placement& at, size_t cells, const QString& table, const QString& column,
                     F&& f) {
    QVariantList args;
    const QString where = s.where(args);
    QSqlQuery q = db::exec(QStringLiteral("select nj, bj, xk, %1, ID from %2%3 order by ID").arg(column, table, where), args);
    std::vector<bool> seen(cells);
    while (q.next()) {
        const int i = at.cell(q);
        if (i < 0 || seen[size_t(i)]) continue;
        seen[size_t(i)] = true;
        f(i, q.value(3), q.value(4).toLongLong());
    }
}

}  // namespace

QString Check::text(QChar separator) const {
    return placed + separator + required + (ok() ? QString() : QStringLiteral("否"));
}

Check check(int placed, const QVariant& ks) {
    return {scheduling::shownScheduled(placed), scheduling::shownRequired(ks)};
}

TeacherMatrix teacherMatrix(const Scope& s) {
    TeacherMatrix m;
    static_cast<ClassGrid<QString>&>(m) = skeleton<QString>(s);
    const Placement at(m);
    firstOfEachCell(s, at, m.cells.size(), QStringLiteral("tbbjjs"), QStringLiteral("xm"),
                    [&](int i, const QVariant& v, qint64) { m.cells[size_t(i)] = v.toString(); });

    m.heads = QStringList(m.classes.size(), QString());
    QVariantList args;
    const QString where = s.where(args);
    QSqlQuery q = db::exec(QStringLiteral("select nj, bj, xm from tb_banzhuren%1 order by ID").arg(where), args);
    std::vector<bool> seen(m.classes.size());
    while (q.next()) {
        const int r = at.row(q);
        if (r < 0 || seen[size_t(r)]) continue;
        seen[size_t(r)] = true;
        m.heads[r] = q.value(2).toString();
    }
    return m;
}

ClassGrid<QVariant> quotaMatrix(const Scope& s) {
    auto m = skeleton<QVariant>(s);
    const QSet<qint64> halves = twoweek::halfQuotas();
    firstOfEachCell(s, Placement(m), m.cells.size(), QStringLiteral("tbbjxkkeshi"), QStringLiteral("ks"),
                    [&](int i, const QVariant& v, qint64 id) {
                        if (!v.toString().isEmpty()) m.cells[size_t(i)] = scheduling::withHalf(v, halves.contains(id));
                    });
    return m;
}

ClassGrid<Check> checkMatrix(const Scope& s) {
    auto m = skeleton<Check>(s);
    const Placement at(m);
    std::vector<QVariant> quota(m.cells.size());
    const QSet<qint64> halves = twoweek::halfQuotas();
    firstOfEachCell(s, at, m.cells.size(), QStringLiteral("tbbjxkkeshi"), QStringLiteral("ks"),
                    [&](int i, const QVariant& v, qint64 id) { quota[size_t(i)] = scheduling::withHalf(v, halves.contains(id)); });
    // Lessons counted as they are read (grouping in the engine costs more),
    // in half lessons where some are of 单周 or 双周.
    const QHash<qint64, int> weeks = twoweek::lessonWeeks();
    std::vector<int> placed(m.cells.size());
    QVariantList args;
    const QString where = s.where(args);
    QSqlQuery q = db::exec(QStringLiteral("select nj, bj, xk, ID from tbkebiao%1").arg(where), args);
    while (q.next())
        if (const int i = at.cell(q); i >= 0) placed[size_t(i)] += weeks.contains(q.value(3).toLongLong()) ? 1 : 2;
    for (size_t i = 0; i < m.cells.size(); ++i)
        m.cells[i] = weeks.isEmpty() ? check(placed[i] / 2, quota[i])
                                     : Check{scheduling::shownHalves(placed[i]), scheduling::shownRequired(quota[i])};
    return m;
}

}  // namespace views
