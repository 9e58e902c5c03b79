#include "setupkit.h"

#include "db.h"
#include "slotcode.h"

#include <QAbstractButton>


QList<int> blockedSlots(QWidget* form) {
    QList<int> b;
    for (int jc : slot::all())
        if (child<QAbstractButton>(form, QStringLiteral("cmdgrkb_%1").arg(jc))->text() == QStringLiteral("不排课"))
            b << jc;
    return b;
}
