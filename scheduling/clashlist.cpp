#include "clashlist.h"

#include "slotcode.h"
#include "toexcel.h"

#include <QDate>

#include <algorithm>

namespace scheduling::clashes {

QStringList headings() {
    return {QStringLiteral("类型"), QStringLiteral("年级"), QStringLiteral("班级"), QStringLiteral("时间"),
            QStringLiteral("教师"), QStringLiteral("学科"), QStringLiteral("说明")};
}

Row rowOf(const breach::Breach& b) {
    Row r;
    r.breach = b;
    QStringList grades, classes;
    for (const breach::Place& p : b.places)
        if (!grades.contains(p.njmc)) grades << p.njmc;
    // "(1)、(2)" in one grade; each class with its grade when they are apart.
    for (const breach::Place& p : b.places)
        classes << (grades.size() > 1 ? p.njmc : QString()) + QStringLiteral("(%1)").arg(p.bj);
    if (!b.places.isEmpty()) {
        r.nj = b.places[0].nj;
        r.bj = b.places[0].bj;
    }
    const QString when = b.jc ? slot::name(b.jc) : b.day ? slot::shortDayName(b.day) : QString();
    r.cells = QStringList{breach::kindText(b.kind), grades.join(QStringLiteral("、")), classes.join(QStringLiteral("、")), when,
                          b.xm, b.xk, breach::text(b)};
    return r;
}

QList<Row> read() {
    QList<Row> out;
    for (const breach::Breach& b : breach::audit()) out << rowOf(b);
    // Kind by kind, the clashes in a slot first; each kind's rows stay in the
    // audit's order (grade, class, slot).
    std::stable_sort(out.begin(), out.end(), [](const Row& a, const Row& b) { return a.breach.kind < b.breach.kind; });
    return out;
}

QList<Row> filtered(const QList<Row>& all, int nj, int kind) {
    QList<Row> out;
    for (const Row& r : all) {
        if (kind >= 0 && int(r.breach.kind) != kind) continue;
        const bool inGrade = nj == 0 || std::any_of(r.breach.places.begin(), r.breach.places.end(),
                                                    [&](const breach::Place& p) { return p.nj == nj; });
        if (inGrade) out << r;
    }
    return out;
}

QList<std::pair<breach::Kind, int>> counts(const QList<Row>& rows) {
    QList<std::pair<breach::Kind, int>> out;
    for (int k = 0; k < breach::kKinds; ++k) {
        const int n = int(std::count_if(rows.begin(), rows.end(), [&](const Row& r) { return int(r.breach.kind) == k; }));
        if (n) out << std::pair{breach::Kind(k), n};
    }
    return out;
}

QString countText(const QList<Row>& rows) {
    QStringList parts;
    for (const auto& [kind, n] : counts(rows)) parts << QStringLiteral("%1 %2 处").arg(breach::kindText(kind)).arg(n);
    return parts.join(QStringLiteral("，"));
}

QString exportRows(const QList<Row>& rows, const QString& title, const QString& name,
                   const std::function<void()>& beforeMessage) {
    toExcel::Export x(beforeMessage);
    if (!x.xlt_open(toExcel::kClashes)) return {};
    x.cell(1, 1, QStringLiteral("%1　%2 处　%3").arg(title).arg(rows.size()).arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    QList<xlsx::Value> heads;
    for (const QString& h : headings()) heads << h;
    x.cells(2, 1, heads);
    for (int i = 0; i < rows.size(); ++i) {
        QList<xlsx::Value> cells;
        for (const QString& c : rows[i].cells) cells << c;
        x.cells(i + 3, 1, cells);
    }
    return x.xlt_show(name);
}

}  // namespace scheduling::clashes
