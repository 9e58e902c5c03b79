#pragma once
#include "refusal.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// School-wide fixed lessons (tb_gudingPk): a name per slot. The set-up grid
// keeps one name per slot; the timetable printing screen edits the rows one
// by one (where a slot may get a second name).
namespace fixedlessons {

// A name of blanks only is no fixed lesson. Names are stored without the
// blanks around them.
bool isBlank(const QString& mc);

// Name per slot code; where a slot has several rows the last one counts.
QMap<int, QString> read();
// Why the boxes of the week cannot be stored (a name holding a control
// character; focus: that slot's box "cmdgrkb_<jc>"), or nothing.
std::optional<Refusal> check(const QMap<int, QString>& typed);
// Rewrites the table from the boxes: a name of blanks only is no fixed
// lesson. All or nothing.
void save(const QMap<int, QString>& typed);

struct Row {
    qint64 id = 0;
    QString mc;
    int jc = 0;
};
// Every row, in slot order.
QList<Row> rows();
// The slot codes a fixed lesson may take: 11..1N, 21..2N, ... 51..5N.
QStringList slotChoices(int jnall);
// Why a typed row cannot be stored (focus: "txt_ggkemc" or "com_ggkejc"),
// or nothing when it can.
std::optional<Refusal> check(const QString& mc, const QString& jcText, int jnall);
qint64 add(const QString& mc, int jc);
void update(qint64 id, const QString& mc, int jc);
void remove(qint64 id);

// What a timetable shows in each slot that holds fixed lessons: the names
// in name order, one a line (joined by "\r").
QMap<int, QString> slotTexts();

}  // namespace fixedlessons
