#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The school's own rules for the automatic completion beyond the weekly
// quotas and the blocked times: double periods (连堂), rooms that hold only
// so many classes at once (场地), teachers' most lessons a day, the half-days
// kept free for a subject's teachers (教研活动), and a few settings. Each is
// read whole and saved in one transaction; a refusal names what is wrong.
// Combined classes have their own rules (combined.h).
namespace scheduling::rules {

// A name as the database compares names: ASCII letters without case.
QString nameKey(const QString& name);

// ---- settings -----------------------------------------------------------------

struct Options {
    bool gapsHard = true;    // no free period inside a class's day is a hard rule
    int borders = 0;         // bit p-1: a break after period p that a double never spans (besides noon)
    int teacherMax = 0;      // most lessons a day of every teacher without a value of their own (0: none)
    bool countEachClass = false;  // the monthly count counts a combined lesson once per class
    bool operator==(const Options&) const = default;
};
// The stored settings; a database without the table reads the defaults.
Options options();
void saveOptions(const Options& o);

// ---- double periods -------------------------------------------------------------

// Double lessons a week of a subject in a grade (bj 0) or in one class (bj > 0,
// overriding the grade's number; 0 then means none in that class).
struct Double {
    int nj = 0;
    int bj = 0;
    QString xk;
    int count = 0;
    bool operator==(const Double&) const = default;
};
QList<Double> doubles();
// The number that holds for a class: its own row, else its grade's, else 0.
int doublesOf(const QList<Double>& all, int nj, int bj, const QString& xk);
// Why the rows cannot be kept (a double count that needs more lessons than a
// class's quota of the subject, naming the classes), empty when they can.
QString doublesRefusal(const QList<Double>& rows);
// Replaces every row in one transaction (rows with count 0 at grade level are
// dropped; a class row is kept whatever its count). Throws db::Error.
void saveDoubles(const QList<Double>& rows);

// Whether two periods p and p + 1 (1-based) of a day may form a double: both
// within the day, in one half-day, no marked break between them.
bool doubleFits(int p, int periods, int borders);

// ---- rooms -------------------------------------------------------------------------

struct RoomUse {
    QString xk;
    int nj = 0;  // 0: every grade
    bool operator==(const RoomUse&) const = default;
};
struct Room {
    qint64 id = 0;  // 0: not stored yet
    QString name;
    int capacity = 1;  // classes at once
    QList<RoomUse> uses;
    bool operator==(const Room&) const = default;
};
constexpr int kMaxCapacity = 99;
QList<Room> rooms();
// Why the room cannot be stored (name empty or taken, capacity out of
// range, no subject, a subject of a grade that another room already
// serves), empty when it can.
QString roomRefusal(const Room& r);
// Adds (id 0) or replaces the room with its uses; returns its ID. Throws db::Error.
qint64 saveRoom(const Room& r);
void removeRoom(qint64 id);
// "微机室（信息技术 高一）" as a message names a room use.
QString useText(const RoomUse& u);

// ---- teachers ----------------------------------------------------------------------

// Teachers' own daily maxima (name -> most lessons a day).
QHash<QString, int> teacherMaxima();
// Stores one teacher's maximum (0 removes it). Throws db::Error.
void saveTeacherMax(const QString& xm, int max);
// Several at once, in one transaction.
void saveTeacherMaxima(const QHash<QString, int>& maxima);
constexpr int kMaxDaily = 9;

// A half-day kept free for every teacher of a subject (a subject group's
// meeting): the subject and the half-day code day*10+1 (morning) or +2.
struct Meeting {
    QString xk;
    int halfDay = 0;
    bool operator==(const Meeting&) const = default;
};
QList<Meeting> meetings();
void addMeeting(const Meeting& m);
void removeMeeting(const Meeting& m);
// "周二下午"
QString halfDayText(int halfDay);
// The teachers a meeting keeps free: the subject is their roster subject or
// they teach it in a class.
QStringList meetingTeachers(const QString& xk);

}  // namespace scheduling::rules
