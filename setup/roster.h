#pragma once
#include "refusal.h"

#include <QList>
#include <QString>

#include <optional>

// The teacher roster (tbjsmd): each teacher's name, pinyin initials and
// subject. The name is what the class assignments, the timetable, the head
// teachers, the blocked times and the lesson counts hold, so a new name or
// subject is carried into all of them.
namespace roster {

// The template the roster is exported with, below the xlt folder.
inline const QString kExportTemplate = QStringLiteral("导出模板/导出报表.xltx");

struct Teacher {
    qint64 id = 0;
    QString xm, py, xk;
};

// Teachers in name (pinyin) order: all, those of one subject, or those whose
// initials begin with the text or whose name or subject contains it (letter
// case ignored).
QList<Teacher> all();
QList<Teacher> ofSubject(const QString& xk);
QList<Teacher> search(const QString& text);
// The list's frame caption: "　全校 " n " 位教师".
QString title(int rows);

// Roster teachers named in no class assignment.
int withoutClasses();
QString withoutClassesText(int n);
// Name and subject pairs of the class assignments whose name is not on the
// roster (a teacher with two subjects counts twice).
int obtainable();
QString obtainableText(int n);

// The checks of the two boxes, blanks around them dropped first (the name
// and subject rule of core/names); nothing when they pass. add() and
// update() store the names without those blanks.
std::optional<Refusal> check(const QString& xm, const QString& xk);
// Adds a teacher; refuses a name already on the roster.
std::optional<Refusal> add(const QString& xm, const QString& xk);
// Rewrites a teacher; refuses another teacher's name. A new subject (with
// its order number) and then a new name are carried into the timetable, the
// class assignments, the head teachers, the blocked times and the lesson
// counts, all in one transaction with the roster row.
std::optional<Refusal> update(qint64 id, const QString& xm, const QString& xk);
// Only roster rows go; assignments and lessons stay.
void remove(qint64 id);
void remove(const QList<qint64>& ids);  // all or none
// Adds every teacher of the class assignments who is not on the roster
// (once, with the subject of the first pair); returns how many.
int takeFromAssignments();
// Deletes every teacher named in no class assignment; returns how many.
int purgeWithoutClasses();

}  // namespace roster
