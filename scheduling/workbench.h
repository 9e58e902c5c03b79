#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What the scheduling screens show besides the grids: the current selection,
// placed-against-required counts and their displayed forms, and the rows of
// the class teacher list and the teacher's class list (the roster list is
// the set-up's, roster.h).
namespace scheduling {

// The screen's current choice, held as the texts the screen shows; an empty
// value is "not chosen".
struct Selection {
    QString nj, njmc, bj, xm, xk;

    static bool isNumber(const QString& s);
    int gradeNo() const { return nj.toInt(); }
    int classNo() const { return bj.toInt(); }
    bool hasClass() const { return !nj.isEmpty() && isNumber(bj); }
    // Grade, class, teacher and subject: what a placement needs.
    bool complete() const { return hasClass() && !xm.isEmpty() && !xk.isEmpty(); }
};

// Displayed forms: a scheduled count of 0 and a required value that is
// missing, not a number or 0 read "_ ".
inline const QString kNone = QStringLiteral("_ ");
QString shownScheduled(int scheduled);
QString shownRequired(const QVariant& ks);
// The same in half lessons, where a school has lessons of 单周 or 双周 (half
// a lesson a week each): "1.5", "_ " for none.
QString shownHalves(int halves);
// A quota (ks as stored) with its half lesson (twoweek.h), as shownRequired
// reads it: "1.5".
QVariant withHalf(const QVariant& ks, bool half);

// A teacher's lessons in a class against the class's quota for a subject.
struct Tally {
    QString scheduled;  // displayed forms
    QString required;
    bool complete() const { return scheduled == required; }
    // Both are numbers and more lessons are placed than required.
    bool over() const;
};
Tally tally(int nj, int bj, const QString& xm, const QString& xk);
Tally tally(const Selection& s);

// "已排/应排课时：" scheduled "/" required " " 合格 | 未完成
QString counterText(const Tally& t);
// The caption of the current-class button (lines separated by "\n").
QString currentClassText(const Selection& s, const QString& classBoxText, const Tally& t);
QString overQuotaWarning();

// Frame captions.
QString classGridTitle(const QString& njmc, const QString& bj, int lessons);
QString teacherGridTitle(const QString& xm, const QString& xk, int classes, int lessons, bool comma);
QString teacherClassesTitle(const QString& xm, const QString& xk, int classes, int lessons);
QString classTeachersTitle(const QString& njmc, const QString& bj, int rows);

// One row of a class's teacher list (tbbjjs of the class by subject order).
struct ClassTeacher {
    qint64 id = 0;
    int nj = 0;
    QString njmc;
    int bj = 0;
    QString xk, xm;
    Tally tally;
};
QList<ClassTeacher> classTeachers(int nj, int bj);

// One row of a teacher's class list (tbbjjs of the teacher by grade, class).
struct TeacherClass {
    qint64 id = 0;
    int nj = 0;
    QString njmc;
    int bj = 0;
    QString xk;
    QString result;  // "3 / 5 否", "_  / _ "
    QString codes;   // slot codes "11,23,35"
    int lessons = 0;  // the teacher's lessons in the class
};
struct TeacherClasses {
    QList<TeacherClass> rows;
    int lessons = 0;  // all of the teacher's lessons
};
TeacherClasses teacherClasses(const QString& xm);

struct Grade {
    int nj = 0;
    QString njmc;
    int bjn = 0;
};
QList<Grade> grades();
std::optional<Grade> findGrade(const QString& nj);
QStringList subjects();

// Who teaches when a class is chosen: the teacher of the current subject
// when the class has one, otherwise the first subject in subject order.
struct ClassChoice {
    enum Kind {
        Kept,            // the class's teacher of the current subject
        NoTeachers,      // the class has no tbbjjs rows
        Switched,        // first subject of the class, with its teacher
        FirstHasNoTeacher,  // the first subject has no teacher yet
    } kind;
    QString xm, xk;
};
ClassChoice chooseTeacher(int nj, int bj, const QString& currentXk);
QString subjectSwitchText(const QString& from, const QString& to);
QString noTeachersText(const QString& njmc, const QString& bj);

// A teacher's roster subject has a class: the first tbbjjs row, if any.
std::optional<ClassTeacher> firstAssignment(const QString& xm, const QString& xk);
QString noClassesText(const QString& xm, const QString& xk);

}  // namespace scheduling
