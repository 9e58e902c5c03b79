#include "classstep.h"

namespace classstep {

QString step(Step s, const QString& text, int classes, const QString& placeholder) {
    const QString t = text.trimmed();
    switch (s) {
    case Step::First: return QStringLiteral("1");
    case Step::Last: return QString::number(classes);
    case Step::Previous: {
        if (t.isEmpty()) return QStringLiteral("1");
        const int bj = !placeholder.isEmpty() && t == placeholder ? 1 : t.toInt();
        return bj < 2 ? (t == placeholder ? QStringLiteral("1") : text) : QString::number(bj - 1);
    }
    case Step::Next: {
        if (t.isEmpty()) return QStringLiteral("1");
        const int bj = !placeholder.isEmpty() && t == placeholder ? 0 : t.toInt();
        return bj < classes ? QString::number(bj + 1) : text;
    }
    }
    return text;
}

}  // namespace classstep
