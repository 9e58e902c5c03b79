#pragma once
#include <QString>

// Grade picker items read "nj . njmc" ("1 . 高一"); the text before the first
// point is the grade number, the text after it the name.
namespace grade {

QString item(int nj, const QString& njmc);
// False when the text holds no point (a first item such as "所有年级").
bool parse(const QString& text, QString* nj, QString* njmc);

}  // namespace grade
