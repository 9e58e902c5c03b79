#include "textchars.h"

namespace textchars {

bool forbidden(char32_t u) {
    if (u < 0x20) return u != u'\t' && u != u'\n' && u != u'\r';
    if (u >= 0x7F && u <= 0x9F) return true;
    if (u >= 0xD800 && u <= 0xDFFF) return true;
    return u == 0xFFFE || u == 0xFFFF || u > 0x10FFFF;
}

int lineBreakAt(QStringView text, qsizetype i) {
    if (i < 0 || i >= text.size()) return 0;
    switch (text[i].unicode()) {
    case u'\r': return i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
    case u'\n':
    case 0x0B:
    case 0x0C:
    case 0x2028:
    case 0x2029: return 1;
    default: return 0;
    }
}

QStringList lines(const QString& text) {
    QStringList out;
    QString line;
    for (qsizetype i = 0; i < text.size();) {
        if (const int n = lineBreakAt(text, i)) {
            out << line;
            line.clear();
            i += n;
            continue;
        }
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            line += c;
            line += text[i + 1];
            i += 2;
            continue;
        }
        if (!forbidden(c.unicode())) line += c;
        ++i;
    }
    out << line;
    return out;
}

QString plain(const QString& text) { return lines(text).join(u'\n'); }

}  // namespace textchars
