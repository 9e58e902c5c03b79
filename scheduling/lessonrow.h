#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;

// A row of the timetable (tbkebiao) with every column, for putting back
// what was taken away exactly as it was.
namespace scheduling {

struct Row {
    qint64 id = 0;
    int nj = 0;
    QString njmc;
    int bj = 0;
    QString xm, xk;
    int jc = 0;
    QVariant ampm, wl, xkpx;  // the lesson count's stamps
    bool operator==(const Row&) const = default;
};

// The columns rowOf() reads, in its order.
inline const QString kRowColumns = QStringLiteral("ID, nj, njmc, bj, xm, xk, jc, ampm, wl, xkpx");
Row rowOf(const QSqlQuery& q);
// The rows a condition selects ("ID in (…)", "nj=? and bj=?"), by ID. Throws db::Error.
QList<Row> rowsWhere(const QString& condition, const QVariantList& args = {});
// Writes a row back with its ID and every column. Throws db::Error.
void insertRow(const Row& r);
// A lesson as a message names it: "高一(3) 语文".
QString lessonText(const Row& r);

}  // namespace scheduling
