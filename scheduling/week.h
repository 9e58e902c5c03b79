#pragma once
#include "autosolver.h"
#include "combined.h"
#include "schoolrules.h"
#include "twoweek.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <vector>

// The timetable in memory with the school's facts its hard rules need: the
// lessons (rows of tbkebiao) with their classes, teachers and subjects
// numbered (names as the database compares them), the fixed lessons, the
// blocked slots, the subject meetings, the teachers' daily maxima, the
// double periods, the rooms, the combined groups and the locks. Read whole
// for the audit, or only around some classes and teachers for the workbench,
// which tries moves on it before it writes them.
namespace scheduling {

using autoschedule::Mask;

struct WeekLesson {
    qint64 id = 0;
    int cls = -1;      // Week::classes()
    int teacher = -1;  // Week::teacherName(); -1: no teacher
    int subject = -1;  // Week::subjectName()
    int jc = 0;        // as stored, also outside the week
    int parity = twoweek::Every;  // taught every week, or in 单周 or 双周 only
    bool locked = false;
    QString xm, xk;    // as the row spells them
};

class Week {
public:
    struct Class {
        int nj = 0;
        QString njmc;
        int bj = 0;
    };
    // What to read besides the school's facts.
    struct Reach {
        bool everything = false;
        QList<std::pair<int, int>> classes;  // (nj, bj)
        QStringList teachers;
        // Also every lesson of the teachers of those classes' lessons, and of
        // the classes of those teachers' lessons: what judging their slots
        // needs (a teacher twice in a slot, a class twice).
        bool classTeachers = false;
        bool teacherClasses = false;
        // Also every lesson of a room's subjects (a room full in a slot).
        bool rooms = false;
        // The class teachers' list and the quotas (the audit's other kinds).
        bool assignments = false;
    };
    // Reads the database. Throws db::Error.
    static Week read(const Reach& reach);
    // Every table a week is read from (lower-case names): the timetable's and
    // its rules'.
    static const QSet<QString>& tables();

    int periods = 9;
    Mask inDay = 0;        // the slots within the periods of the day
    Mask fixed = 0;        // slots of a fixed lesson
    Mask doubleStarts = 0;  // slots s where s and s + 1 may form a double period
    int morning = 5;
    QString fixedName(int jc) const { return fixedNames_.value(jc); }

    const std::vector<WeekLesson>& lessons() const { return lessons_; }
    const WeekLesson& lesson(int i) const { return lessons_[size_t(i)]; }
    int lessonById(qint64 id) const { return byId_.value(id, -1); }
    // Lessons of a class or of a teacher in a slot (jc as stored).
    QVarLengthArray<int, 4> atClass(int cls, int jc) const { return atClass_.value(key(cls, jc)); }
    QVarLengthArray<int, 4> atTeacher(int teacher, int jc) const { return atTeacher_.value(key(teacher, jc)); }
    // Every lesson of a class or a teacher (among those read).
    QList<int> ofClass(int cls) const;
    QList<int> ofTeacher(int teacher) const;
    // Moves a lesson to another slot (in memory).
    void setSlot(int lesson, int jc);
    void setParity(int lesson, int parity) { lessons_[size_t(lesson)].parity = parity; }
    // Whether some lesson read is taught in one week of two only.
    bool alternates() const;
    void setLocked(int lesson, bool on) { lessons_[size_t(lesson)].locked = on; }

    const std::vector<Class>& classes() const { return classes_; }
    int classOf(int nj, int bj) const { return classIndex_.value(qint64(nj) << 32 | quint32(bj), -1); }
    QString teacherName(int t) const { return t >= 0 ? teacherNames_[size_t(t)] : QString(); }
    int teacherOf(const QString& xm) const { return teacherIndex_.value(rules::nameKey(xm), -1); }
    int teachers() const { return int(teacherNames_.size()); }
    QString subjectName(int x) const { return subjectNames_[size_t(x)]; }
    int subjectOf(const QString& xk) const { return subjectIndex_.value(rules::nameKey(xk), -1); }

    // Blocked slots of a teacher and of a subject; the slots of the subject
    // meetings a teacher is kept free for, with the meetings' subjects.
    Mask teacherBlocked(int t) const { return t >= 0 ? teacherBlocked_[size_t(t)] : 0; }
    Mask subjectBlocked(int x) const { return subjectBlocked_[size_t(x)]; }
    struct Meeting {
        QString xk;
        int halfDay = 0;
        Mask within = 0;  // its slots
        QList<int> teachers;
    };
    const QList<Meeting>& meetings() const { return meetings_; }
    // The most lessons a day of a teacher (0: no limit).
    int maxDaily(int t) const;
    // Double periods a week the rules ask of a class subject (0: none).
    int doublesWanted(int cls, int x) const;
    // A class subject's weekly quota (the first row), -1 without one; the
    // quotas are read with assignments or double periods.
    int quota(int cls, int x) const { return quotas_.value(qint64(cls) << 32 | quint32(x), -1); }
    // The same in half lessons (a lesson every week is two halves, one of
    // 单周 or 双周 one), -1 without one.
    int quotaHalves(int cls, int x) const { return halves_.value(qint64(cls) << 32 | quint32(x), -1); }
    // The rooms; the room a subject of a grade needs (-1: none).
    const QList<rules::Room>& rooms() const { return rooms_; }
    int roomOf(int x, int nj) const;
    const combined::Index& groups() const { return groups_; }
    // The group of a class subject (null: none).
    const combined::Group* groupOf(int cls, int x) const;
    // Whether the lessons (indexes) are one lesson of a combined group.
    bool oneLesson(const QList<int>& lessons) const;

    // The class teachers' list, read with assignments: the teacher of a
    // class subject (the first row; "" for an empty one), or nothing.
    const QString* assigned(int cls, int x) const;
    struct Quota {
        int cls, x, ks, xkpx;
        int halves;  // the quota in half lessons
        QString xk;
        qint64 id;
        QString njmc;
    };
    const std::vector<Quota>& quotaRows() const { return quotaRows_; }

private:
    static qint64 key(int a, int jc) { return qint64(a) << 32 | quint32(jc); }
    int internClass(int nj, const QString& njmc, int bj);
    int internTeacher(const QString& xm);
    int internSubject(const QString& xk);

    std::vector<WeekLesson> lessons_;
    QHash<qint64, int> byId_;
    QHash<qint64, QVarLengthArray<int, 4>> atClass_, atTeacher_;
    std::vector<Class> classes_;
    QHash<qint64, int> classIndex_;
    std::vector<QString> teacherNames_, subjectNames_;
    QHash<QString, int> teacherIndex_, subjectIndex_;
    QHash<int, QString> fixedNames_;
    std::vector<Mask> teacherBlocked_, subjectBlocked_;
    QList<Meeting> meetings_;
    QHash<int, int> maxOf_;  // teacher -> own maximum
    int teacherMax_ = 0;
    QList<rules::Double> doubles_;
    QHash<qint64, int> quotas_, halves_;
    std::vector<Quota> quotaRows_;
    QHash<qint64, QString> assigned_;
    QList<rules::Room> rooms_;
    combined::Index groups_;
};

}  // namespace scheduling
