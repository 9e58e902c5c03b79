#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>

// The characters a written document's text may hold, for every writer of
// files (.docx, .xlsx, web pages, calendars). XML 1.0 forbids most control
// characters, halves of surrogate pairs and U+FFFE/U+FFFF: one of them
// anywhere and office programs refuse the whole file. Names and remarks from
// older databases, from the server or pasted from Word may hold them.
namespace textchars {

// True when no written text may hold the character: control characters
// other than tab and the line ends (U+0000–U+001F, U+007F–U+009F), halves of
// surrogate pairs, U+FFFE and U+FFFF.
bool forbidden(char32_t u);

// The length of the line break that starts at i: 2 for CR LF; 1 for CR, LF,
// U+000B (what Word pastes for Shift+Enter), U+000C and the line and
// paragraph separators U+2028/U+2029; 0 when none starts there.
int lineBreakAt(QStringView text, qsizetype i);

// What the text shows, line by line: split at its line breaks, with the
// forbidden characters dropped. One line for text without breaks.
QStringList lines(const QString& text);

// The text with each line break as "\n" and the forbidden characters dropped.
QString plain(const QString& text);

}  // namespace textchars
