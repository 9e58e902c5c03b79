#include "gbk.h"

#include "platform.h"

#include <array>
#include <memory>

namespace gbk {

namespace {

using Table = std::array<uint16_t, 0x10000>;

std::unique_ptr<Table> buildTable() {
    auto table = std::make_unique<Table>();
    table->fill(0);
    for (uint32_t c = 0; c < 0x80; ++c) (*table)[c] = static_cast<uint16_t>(c);
    for (uint32_t c = 0x80; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // surrogates: not characters of their own
        (*table)[c] = platform::gbkCode(static_cast<char16_t>(c));
    }
    return table;
}

const Table& table() {
    static const std::unique_ptr<Table> t = buildTable();
    return *t;
}

inline uint32_t sortKey(const Table& t, char16_t ch) {
    if (ch < 0x80) return (ch >= 'a' && ch <= 'z') ? ch - 32 : ch;
    const uint16_t c = t[ch];
    return c ? c : 0x10000u + ch;  // characters outside GBK sort after it
}

}  // namespace

uint16_t code(char16_t ch) { return table()[ch]; }

int compare(const char16_t* a, int alen, const char16_t* b, int blen) {
    const Table& t = table();
    const int n = alen < blen ? alen : blen;
    for (int i = 0; i < n; ++i) {
        const uint32_t ka = sortKey(t, a[i]);
        const uint32_t kb = sortKey(t, b[i]);
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    return alen == blen ? 0 : (alen < blen ? -1 : 1);
}

int compare(const QString& a, const QString& b) {
    return compare(reinterpret_cast<const char16_t*>(a.utf16()), static_cast<int>(a.size()),
                   reinterpret_cast<const char16_t*>(b.utf16()), static_cast<int>(b.size()));
}

QByteArray key(const char16_t* s, int n) {
    const Table& t = table();
    QByteArray out;
    out.reserve(n * 2);
    for (int i = 0; i < n; ++i) {
        const uint32_t k = sortKey(t, s[i]);
        if (k < 0x80) {
            out.append(char(k));
        } else if (k < 0x10000) {
            out.append(char(k >> 8));
            out.append(char(k & 0xFF));
        } else {
            out.append(char(0xFF));
            out.append(char((k >> 8) & 0xFF));
            out.append(char(k & 0xFF));
        }
    }
    return out;
}

QByteArray key(const QString& s) {
    return key(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<int>(s.size()));
}

}  // namespace gbk
