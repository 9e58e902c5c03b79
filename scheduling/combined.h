#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Combined classes (合班): classes of one grade taught one subject by one
// teacher at the same time, declared by the clerk. Everything that treats
// their lessons as one asks here: the automatic completion (one lesson in
// the same slot of every class, the teacher counted once), the workbench
// (placing or removing in one class does it in the others), the checks and
// audits (a group's lesson is no clash) and the monthly count.
namespace scheduling::combined {

struct Group {
    int id = 0;  // 0: not stored yet
    int nj = 0;
    QString njmc;
    QString xk;
    QList<int> classes;  // bj, ascending
    // The teacher now: the class teachers' list's teacher of the subject in
    // the first class (empty when it has none).
    QString xm;
    bool operator==(const Group&) const = default;
};

// "【高一 体育：1、2、3 班】"
QString groupText(const Group& g);
// "高一（2）、（3） 班": the classes a message names.
QString classesText(const QString& njmc, const QList<int>& classes);

// Every declared group, by grade, subject and first class.
QList<Group> all();

// The groups of a database, looked up by class subject; read once, cheap to ask.
class Index {
public:
    Index() = default;
    explicit Index(const QList<Group>& groups);
    static Index load() { return Index(all()); }
    const QList<Group>& groups() const { return groups_; }
    bool empty() const { return groups_.isEmpty(); }

    // The group of a class subject.
    const Group* groupOf(int nj, int bj, const QString& xk) const;
    // The group's other classes (bj) than bj.
    static QList<int> otherClasses(const Group& g, int bj);
    // Whether lessons of one teacher in one slot (given by class and subject)
    // are together one lesson of a group: two or more, all of one grade and
    // subject, in different classes of one group.
    struct At {
        int nj = 0;
        int bj = 0;
        QString xk;
    };
    bool oneLesson(const QList<At>& lessons) const;

private:
    QList<Group> groups_;
    QHash<QString, int> of_;  // "nj/bj/xk" (subject folded) -> group index
};

// The group of a class subject, read from the database.
std::optional<Group> groupOf(int nj, int bj, const QString& xk);

// The group a placed lesson (a row of tbkebiao) belongs to: its class
// subject's group, when the lesson is given by the group's teacher.
std::optional<Group> groupOfLesson(qint64 id);

// A group's classes other than bj where xm teaches its subject (the
// classes a lesson of xm placed in bj is given in as well).
QList<int> classesWith(const Group& g, const QString& xm, int bj);

// The rows of a group's lesson at slot jc: the teacher's lessons of the
// subject in the group's classes there.
QList<qint64> lessonRows(const Group& g, const QString& xm, int jc);

// The teacher of a subject in each class of a group (empty names for
// classes without one) and each class's weekly quota in half lessons
// (twoweek.h; 0 when none).
QList<QString> teachers(const Group& g);
QList<int> quotas(const Group& g);

// For choosing a group: the subjects taught in a grade (in subject order),
// the teachers of one of them there, and the classes a teacher teaches it
// in with their weekly quotas.
QStringList subjectsOf(int nj);
QStringList teachersOf(int nj, const QString& xk);
struct Choice {
    int bj = 0;
    int quota = 0;
};
QList<Choice> classesOf(int nj, const QString& xk, const QString& xm);

// Why the group cannot be stored: fewer than two classes, classes with
// different teachers or none, unequal quotas (naming the classes), a class
// subject already in another group; empty when it can.
QString refusal(const Group& g);
// Adds (id 0) or replaces the group; returns its id. Throws db::Error.
int save(const Group& g);
void remove(int id);

// Rows of tbkebiao (IDs) that repeat a combined lesson of grade nj in a
// further class: every row of a group's teacher and subject at one slot in
// the group's classes except the first class's. The monthly count leaves
// them out unless it counts each class.
QList<qint64> repeatedRows(int nj);

}  // namespace scheduling::combined
