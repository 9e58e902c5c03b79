#include "setupkit.h"

#include "db.h"
#include "slotcode.h"

#include <QAbstractButton>

#include <QSqlRecord>

QStringList query(const QString& sql, const QVariantList& args) {
    QStringList out;
    QSqlQuery q = db::exec(sql, args);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void failOn(const QString& table, const QString& event) {
    db::exec(QStringLiteral("create trigger fail_%1 before %2 on %1 begin select raise(abort, 'disk full'); end")
                 .arg(table, event));
}

QList<int> blockedSlots(QWidget* form) {
    QList<int> b;
    for (int jc : slot::all())
        if (child<QAbstractButton>(form, QStringLiteral("cmdgrkb_%1").arg(jc))->text() == QStringLiteral("不排课"))
            b << jc;
    return b;
}
