#include "typed.h"

namespace typed {

bool numeric(const QString& text) {
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

QVariant numberOrNull(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok) return n;
    const double d = t.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

QVariant asTyped(const QString& text) {
    const QVariant n = numberOrNull(text);
    return n.isNull() ? QVariant(text) : n;
}

}  // namespace typed
