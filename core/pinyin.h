#pragma once
#include <QString>

// Initial letters of the pinyin of a teacher's name ("张三" -> "ZS"), one
// output character per character of the name (a character beyond the BMP,
// written as a surrogate pair, is one character). Stored in the py columns.
QString get_pinyin_initials(const QString& name);
QString get_pinyin_initial(char32_t ch);
inline QString get_pinyin_initial(QChar ch) { return get_pinyin_initial(char32_t(ch.unicode())); }
