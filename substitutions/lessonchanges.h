#pragma once
#include "termcalendar.h"
#include "changemodel.h"

#include <QList>
#include <QSet>
#include <functional>
#include <optional>

// Recording, undoing and listing the changes of lessons, and the lessons a
// span of days needs changed.
namespace tdk {

struct Choice {
    Kind kind = Kind::Substitute;
    QString teacher;  // substitute, supervisor, or the other lesson's teacher (调课)
    QDate date2;      // 调课: the other lesson's date and slot code
    int jc2 = 0;
    QString note;
    QString otherXk;  // 调课: the other lesson's subject, for the text (the record takes the timetable's)
};

struct Outcome {
    enum Status { Saved, Refused, AskReplace };
    Status status = Refused;
    QString text;  // why refused, or the question before replacing
    qint64 id = 0;
};

// Records a change of a lesson (for the absence absenceId, or 0 for one the
// teachers agreed). Refused with the reason when the lesson is not in the
// timetable on that date, the teacher is unknown or the lesson's own, or
// someone is not free where the change puts them (the clash named). A lesson
// (and, for a swap, the other lesson) with a change already asks first
// (AskReplace, with the question); with replace the earlier change goes.
// Everything in one transaction. Throws db::Error.
Outcome recordChange(const Calendar& calendar, const Lesson& lesson, const Choice& choice, qint64 absenceId,
                     bool replace);
// Removes one change (a swap with the covers of the lessons it gave). Throws
// db::Error.
void undoChange(qint64 recordId);

// Whether a swap recorded gives the lesson (Record::given()). Throws db::Error.
bool givenBySwap(const Lesson& l);
// The changes recorded for the lessons a swap gives, which go with it.
// Throws db::Error.
QList<Record> coversOf(const Record& swap);
// "调来的课，与 12月14日（周一）第3节对调": a lesson a swap gives, by the slot it
// was exchanged for.
QString swappedInText(const Lesson& l, const Record& swap);

// Whether a change's lessons are still in the timetable as they were on its
// date (exists tells whether the timetable holds a lesson's row, and the
// date still follows the weekday of its slot). A record whose lesson went
// is shown as "课表已变动".
bool timetableChanged(const Calendar& calendar, const Record& r, const std::function<bool(const Lesson&)>& exists);
inline const QString kTimetableChanged = QStringLiteral("课表已变动");

// One lesson of the days a change list covers.
struct BoardRow {
    Lesson lesson;
    qint64 absenceId = 0;
    QString absenceKind;  // the absence's kind, or kAgreed
    std::optional<Record> record;
    std::optional<Record> via;  // the swap that gave the lesson, when it is not the timetable's
    bool timetableChanged = false;
    QString problem;  // the change no longer holds: "代课教师 李四 请假"
    // No change recorded, or one that no longer holds.
    bool open() const { return !record || !problem.isEmpty(); }
    // "未安排", "代课：李四" ..., with where a lesson swapped in came from,
    // the problem and "课表已变动" added.
    QString status() const;
};
// Every lesson the absences need changed in a span of days (the absent
// teachers' own and those swaps gave them), with its change if recorded; and
// every other change recorded there (agreed ones, those whose lesson left the
// timetable). By date, period and class. Throws db::Error.
QList<BoardRow> board(const Calendar& calendar, const QDate& from, const QDate& to);

struct RecordFilter {
    QDate from, to;   // null: no bound
    QString teacher;  // either teacher, name or part of it
    int nj = 0, bj = 0;  // 0: every grade / class
    QString kind;     // 代课, 调课, 自习; empty: all
};
struct ListedRecord {
    Record record;
    bool timetableChanged = false;
};
QList<ListedRecord> listRecords(const Calendar& calendar, const RecordFilter& filter);
// The columns a list of changes shows and exports, and one change's cells.
const QStringList& recordHeadings();
QStringList recordCells(const ListedRecord& r);

}  // namespace tdk
