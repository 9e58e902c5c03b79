#pragma once
#include <QString>

// The one rule for names typed by the clerk or read from a workbook (teachers,
// subjects, grades, fixed lessons, the school, login names): blanks around a
// name are dropped before it is checked and stored, blanks inside stay.
namespace names {

// The name without the blanks around it: spaces of every kind (ASCII, the
// full-width U+3000, the no-break U+00A0), tabs and line ends.
QString clean(const QString& text);

// Every character clean() drops around a name, for the engine's
// trim(text, characters), to compare with names stored before they were
// cleaned.
QString blanks();

// True when the text holds a character no name may hold: control characters
// (tab, newline, ...), invisible format characters (direction overrides,
// zero-width spaces, byte-order marks), line and paragraph separators, or a
// broken surrogate pair.
bool hasControl(const QString& text);

// Why a name (already cleaned) cannot be taken, with what names it
// ("教师姓名不能为空！"); empty when it can. maxLength 0: no limit.
QString problem(const QString& cleaned, const QString& what, int maxLength = 0);

// Why a remark (already cleaned) cannot be stored, as problem() says it; a
// remark may be empty. Remarks go into the same files as names, so they take
// the same rule.
QString noteProblem(const QString& cleaned, const QString& what = QStringLiteral("备注"), int maxLength = 100);

// A name as the database compares names (ASCII letters without regard to
// case), for keys of names kept in memory.
QString key(const QString& name);

}  // namespace names
