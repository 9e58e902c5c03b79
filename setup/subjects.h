#pragma once
#include "refusal.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

// Subjects (tbxueke) and the slots in which a subject is never scheduled
// (tb_set_xk_hd).
namespace subjects {

struct Row {
    qint64 id = 0;
    QVariant px;
    QString xk;
};

// All subjects in order.
QList<Row> all();
QStringList names();

// The checks of the two boxes; nothing when they pass. The subject name is
// taken without the blanks around it, here and when it is stored.
std::optional<Refusal> check(const QString& px, const QString& xk);
// Adds a subject; refuses an order number or a name already in use.
std::optional<Refusal> add(const QString& px, const QString& xk);
// Rewrites subject id; refuses the name of another subject (order numbers may
// repeat through editing). Nothing else follows the new name.
std::optional<Refusal> update(qint64 id, const QString& px, const QString& xk);
void remove(qint64 id);

// Blocked slots of a subject.
QSet<int> blocked(const QString& xk);
// Blocks one slot (once: a slot already blocked stays one row).
void block(const QString& xk, int jc);
void unblock(const QString& xk, int jc);

}  // namespace subjects
