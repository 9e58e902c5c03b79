#pragma once
#include <QString>

// Initial letters of the pinyin of a teacher's name ("张三" -> "ZS"), one
// output character per input character. Stored in the py columns.
QString get_pinyin_initials(const QString& name);
QString get_pinyin_initial(QChar ch);
