#pragma once
#include "refusal.h"

#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// The bell schedule (作息时间): when each period of the day starts and ends.
// Printouts show the times beside the periods; the web page and the
// calendars use them. A period the clerk never set keeps its default: the
// day starts at 08:00, a lesson lasts 45 minutes with 10 minutes between
// lessons, and the afternoon starts at 14:00 after the long lunch break.
namespace belltimes {

struct Period {
    int period = 0;  // 1..9
    QTime start, end;
    bool operator==(const Period&) const = default;
};

// The default times of periods 1..jnall.
QList<Period> defaults(int jnall);
// The times of periods 1..jnall: stored, else default.
QList<Period> read(int jnall);

// "08:00-08:45"
QString text(const Period& p);

// Why the times cannot be kept, with the box to fix ("kssj3"): a missing
// or unreadable time, a lesson that ends before it starts, a period that
// starts before the one before it ends.
std::optional<Refusal> check(const QList<Period>& periods);
// Stores the times (checked), all in one transaction.
void save(const QList<Period>& periods);
// Parses "8:05" or "08:05"; invalid when it is no time of day.
QTime parse(const QString& text);

}  // namespace belltimes
