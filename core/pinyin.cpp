#include "pinyin.h"

#include "gbk.h"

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

}  // namespace

QString get_pinyin_initial(QChar ch) {
    const uint16_t code = gbk::code(ch.unicode());
    if (code < 0x80) {
        // ASCII, and characters GBK cannot represent (code 0), pass through;
        // letters come out upper-case.
        if (code != 0 || ch.unicode() == 0) {
            const QChar up = ch.toUpper();
            if (up >= QLatin1Char('A') && up <= QLatin1Char('Z')) return QString(up);
        }
        return QString(ch);
    }
    if (code < kBoundaries.front().code) return QStringLiteral("0");
    char letter = 'A';
    for (const Boundary& b : kBoundaries) {
        if (code < b.code) break;
        letter = b.letter;
    }
    return QString(QLatin1Char(letter));
}

QString get_pinyin_initials(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (QChar ch : name) out += get_pinyin_initial(ch);
    return out;
}
