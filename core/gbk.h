#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace gbk {

// GBK (code page 936) code of a UTF-16 unit: below 0x80 for ASCII, a two-byte
// code (lead byte high) for characters GBK knows, 0 for everything else.
// Independent of the machine's locale.
uint16_t code(char16_t ch);

// Three-way comparison in GBK byte order (which puts the first-level Chinese
// characters in pinyin order); ASCII letters compare without regard to case.
int compare(const char16_t* a, int alen, const char16_t* b, int blen);
int compare(const QString& a, const QString& b);

// The same order as bytes (the engines' gbk(text) function, ordered as
// bytes): an ASCII character as its byte (letters in capitals), a GBK
// character as its two bytes, any other UTF-16 unit as 0xFF and the unit's
// two bytes.
QByteArray key(const char16_t* s, int n);
QByteArray key(const QString& s);

}  // namespace gbk
