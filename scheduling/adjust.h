#pragma once
#include <QString>

#include <optional>

// Replacing or removing the teacher of one subject in one class after the
// timetable was made: what becomes of the old teacher's lessons in the class,
// and the questions that decide it. Each change runs in one transaction.
namespace scheduling::adjust {

// The class's teacher of a subject: nothing when the class does not have
// the subject, an empty name when the subject has no teacher yet.
std::optional<QString> teacherOf(int nj, int bj, const QString& xk);

// The old teacher's lessons in the class (all subjects) and how many lessons
// the new teacher already has, in any class, in those slots.
struct Overlap {
    int lessons = 0;
    int clashes = 0;
    bool operator==(const Overlap&) const = default;
};
Overlap overlap(int nj, int bj, const QString& oldXm, const QString& newXm);

enum class Lessons {
    Keep,      // the old teacher had none to reconsider: only the assignment changes
    HandOver,  // the lessons keep their slots and subjects under the new teacher
    Delete,    // the new teacher is scheduled afresh
};

// The old teacher's lessons in the class (every subject) handed over to the
// new teacher or deleted (Keep: left alone); inside the caller's
// transaction. The clerk was asked on the overlap `asked`, read before: the
// lessons' slots are taken first (on the server), and when the overlap is
// no longer that one (another clerk placed either teacher meanwhile)
// nothing changes and nullopt tells the caller to ask again. Otherwise the
// number of lessons changed.
std::optional<int> settleLessons(int nj, int bj, const QString& oldXm, const QString& newXm, Lessons lessons,
                                 const Overlap& asked);

enum class Replaced {
    Done,
    NoSubject,  // the class no longer has the subject: nothing changed
    Changed,    // the overlap is no longer the one asked about: nothing changed, ask again
};
// The subject xk of the class gets newXm (with its initials); the old
// teacher's lessons in the class are handed over or deleted. All or nothing.
Replaced replace(int nj, int bj, const QString& xk, const QString& oldXm, const QString& newXm, Lessons lessons,
                 const Overlap& asked);

// The subject stays in the class without a teacher, and every lesson of the
// teacher in the class (whatever the subject) is deleted. All or nothing:
// false when there was nothing to change (the class no longer has the
// subject and the teacher no lesson in it).
bool removeTeacher(int nj, int bj, const QString& xk, const QString& xm);

// The questions and messages of the adjustment screen.
QString clashQuestion(const QString& xk, const QString& oldXm, const QString& njmc, int bj, int lessons,
                      const QString& newXm);
QString handOverQuestion(const QString& oldXm, const QString& newXm);
QString replaceCaption(const QString& njmc, int bj, const QString& xk, const QString& oldXm, const QString& newXm);
QString removeCaption(const QString& njmc, int bj, const QString& xk, const QString& xm);
// Why nothing changed: the class no longer has the subject.
QString unchangedText(const QString& njmc, int bj, const QString& xk);
QString removedText(const QString& njmc, int bj, const QString& xk, const QString& xm);

}  // namespace scheduling::adjust
