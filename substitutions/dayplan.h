#pragma once
#include "changemodel.h"
#include "lessonchanges.h"
#include "tdkoptions.h"
#include "termcalendar.h"

#include <QDateTime>
#include <QList>
#include <QVariantList>

// 一键安排: an arrangement proposed for every open lesson of some days at
// once, which the clerk may change row by row before it is written in one
// step, and undone in one.
namespace tdk {

struct PlanRow {
    BoardRow row;      // the lesson, and the absence it is for
    Choice choice;     // teacher empty: nobody could be proposed
    QString reason;    // why this choice (the substitute's reason, the swap)
    bool kept = true;  // written on 确定; the clerk may leave a row out
    bool proposed() const { return kept && !choice.teacher.isEmpty(); }
    // "代课：李四", "自习：李四看管", "调课：与 …对调", "无人可安排"
    QString choiceText() const;
};

struct Plan {
    QDate from, to;
    QList<PlanRow> rows;  // by date, period and class
};
inline const QString kNobody = QStringLiteral("无人可安排");

// Proposes a change for every lesson of the days that needs one (no change
// recorded, or one that no longer holds): with Options::arrangeSwaps the
// nearest swap still possible; otherwise the best substitute free at the
// period (never one on the never-ask list or at their cap), teaching when
// they share the lesson's subject and supervising a study period when they
// do not. Each choice counts for the next: no teacher twice at one slot, and
// who covered once that day ranks after those who have not, so the day's
// cover spreads. The same records give the same proposal. now: as
// suggest()'s. Throws db::Error.
Plan propose(const Calendar& calendar, const QDate& from, const QDate& to, const Options& options, const QDateTime& now);

// What one row can be changed to while the other rows stay as they are:
// the swaps, the free teachers as substitutes, then as supervisors, best
// first, each with its reason.
struct Alternative {
    Choice choice;
    QString reason;
    QString text;  // the choice, with the reason in brackets
};
QList<Alternative> alternatives(const Calendar& calendar, const Plan& plan, int row, const Options& options,
                                const QDateTime& now);

// A plan written: the records it added and every column of those it
// replaced, to undo it as one step.
struct Written {
    QList<qint64> added;
    QList<QList<std::pair<QString, QVariant>>> removed;
};
// Writes the rows proposed, each by recordChange() (its rules hold; a change
// that no longer holds is replaced), in one transaction. A row refused
// leaves everything as it was and *why names the lesson and the reason.
// Throws db::Error.
Written write(const Calendar& calendar, const Plan& plan, QString* why);
// Removes the records a plan added and puts back those it replaced, in one
// transaction. Throws db::Error.
void undo(const Written& written);

}  // namespace tdk
