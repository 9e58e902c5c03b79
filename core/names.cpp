/*
 * Holds the checks shared by every name the program accepts. clean trims the name, problem turns
 * emptiness, invisible characters or excess length into a message, noteProblem lets remarks be
 * empty, and key folds ASCII case the way the database does.
 */
#include "names.h"

namespace names {

QString clean(const QString& text) { return text.trimmed(); }

QString blanks() {
    // Built once by testing every code unit from 1 to 0xFFFE with QChar::isSpace, so characters
    // outside the basic plane never appear in it.
    static const QString all = [] {
        QString s;
        for (char16_t u = 1; u < 0xFFFF; ++u)
            if (QChar(u).isSpace()) s += QChar(u);
        return s;
    }();
    return all;
}

bool hasControl(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate()) return true;
            const char32_t u = QChar::surrogateToUcs4(c, text.at(i + 1));
            // A pair is decoded first so that a supplementary character is judged by its own
            // category; a lone low half, or a high half without its partner, counts as a control.
            if (QChar::category(u) == QChar::Other_Format) return true;  // tag characters
            ++i;
            continue;
        }
        if (c.isLowSurrogate()) return true;
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            break;
        }
    }
    return false;
}

QString problem(const QString& cleaned, const QString& what, int maxLength) {
    if (cleaned.isEmpty()) return QStringLiteral("%1不能为空！").arg(what);
    if (hasControl(cleaned))
        return QStringLiteral("%1含有看不见的控制字符（如制表符、换行或文字方向符），请删去后再录入！").arg(what);
    if (maxLength > 0 && cleaned.size() > maxLength)
        return QStringLiteral("%1不能超过 %2 个字符！").arg(what).arg(maxLength);
    return {};
}

QString noteProblem(const QString& cleaned, const QString& what, int maxLength) {
    return cleaned.isEmpty() ? QString() : problem(cleaned, what, maxLength);
}

QString key(const QString& name) {
    QString k = name;
    for (QChar& c : k)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
    return k;
}

}  // namespace names
