#include "pinyin.h"

#include "gbk.h"
#include "pinyin_table.h"

#include <array>

namespace {

struct Boundary {
    uint16_t code;
    char letter;
};

// First character of each initial in the pinyin-ordered first level of GB2312.
constexpr std::array<Boundary, 23> kBoundaries{{
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
}};

// GB2312's first level: rows B0..D7, cells A1..FE, ordered by pinyin, so the
// boundaries above give every character its initial.
inline bool firstLevel(uint16_t code) {
    return code >= 0xB0A1 && code <= 0xD7FE && (code & 0xFF) >= 0xA1 && (code & 0xFF) != 0xFF;
}

inline char boundaryLetter(uint16_t code) {
    char letter = '0';
    for (const Boundary& b : kBoundaries) {
        if (code < b.code) break;
        letter = b.letter;
    }
    return letter;
}

// The initial of a character of the BMP as one output character.
QChar initialOf(char16_t ch) {
    const uint16_t code = gbk::code(ch);
    if (firstLevel(code)) return QLatin1Char(boundaryLetter(code));
    const bool inGbk = code != 0 || ch == 0;
    if (inGbk && code < 0x80) {
        // ASCII: letters come out upper-case, everything else unchanged.
        if (ch >= 'a' && ch <= 'z') return QChar(ch - 32);
        return QChar(ch);
    }
    // Other Chinese characters (second level, GBK's extensions, and
    // characters GBK lacks) take their reading's initial.
    if (const char c = pinyin_table::letter(ch)) return QLatin1Char(c);
    if (!inGbk) return QChar(ch);              // no reading, not in GBK: unchanged
    return QLatin1Char(boundaryLetter(code));  // no reading: "0" below 啊, "Z" from 匝 on
}

}  // namespace

QString get_pinyin_initial(char32_t ch) {
    if (ch < 0x10000) return QString(initialOf(char16_t(ch)));
    if (const char c = pinyin_table::letter(ch)) return QString(QLatin1Char(c));
    return QString::fromUcs4(&ch, 1);
}

QString get_pinyin_initials(const QString& name) {
    QString out;
    out.reserve(name.size());
    const qsizetype n = name.size();
    const QChar* s = name.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(s[i], s[i + 1]);
            if (const char c = pinyin_table::letter(cp)) out += QLatin1Char(c);
            else out.append(s + i, 2);
            ++i;
            continue;
        }
        out += initialOf(s[i].unicode());
    }
    return out;
}
