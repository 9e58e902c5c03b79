#pragma once
#include "lessonrow.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The workbench's steps, to undo and redo: what each placement, removal,
// move, swap or chain changed in tbkebiao. A step is undone (or redone) in
// one transaction, and only when the slots it touched hold exactly what it
// left there (or found there); otherwise it is refused with the reason and
// taken off, the rest of the history staying.
namespace scheduling {

// What one step changed.
struct Change {
    QList<Row> added;    // rows as written
    QList<Row> removed;  // rows as they were
    struct Moved {
        Row row;  // as it was, at its old slot
        int to = 0;
    };
    QList<Moved> moved;
    bool empty() const { return added.isEmpty() && removed.isEmpty() && moved.isEmpty(); }
    Change& operator+=(const Change& c);
};

// Inside a transaction, on the server: the slots, grades and teachers a
// change writes stay this transaction's (dialect::lockLessons), so no other
// clerk places into them before it ends. Nothing on the file.
void lockFor(const Change& c);

// Verbs of the step names.
inline const QString kPlace = QStringLiteral("排课");
inline const QString kRemove = QStringLiteral("删除");
inline const QString kMove = QStringLiteral("移动");
inline const QString kSwap = QStringLiteral("交换");
inline const QString kChain = QStringLiteral("连环调课");
// "移动 高一(3) 语文 周二第3节→周四第1节", "排课 高一(1)(2) 体育 周二第3节".
QString stepName(const QString& verb, const Change& c);

class History {
public:
    static constexpr int kMaxSteps = 200;

    // Takes a step made just now (after its transaction): the slots it
    // touched are read as it left them. Empties what could be redone.
    // Throws db::Error.
    void record(const QString& name, const Change& c);
    bool canUndo() const { return !done_.isEmpty(); }
    bool canRedo() const { return !undone_.isEmpty(); }
    QString undoName() const { return canUndo() ? done_.last().name : QString(); }
    QString redoName() const { return canRedo() ? undone_.last().name : QString(); }
    int steps() const { return int(done_.size()); }
    // The last step back (redo: forward again), in one transaction. False
    // with the reason when its slots changed meanwhile: the step is taken
    // off, the others stay. The change made, for the screen to redraw.
    // Throws db::Error (nothing changed then, the step kept).
    bool undo(QString* why, Change* done = nullptr);
    bool redo(QString* why, Change* done = nullptr);
    void clear();

private:
    struct Step {
        QString name;
        Change change;
        // The rows of every slot the step touched, by slot: before and after it.
        QMap<QString, QStringList> before, after;
    };
    bool go(bool back, QString* why, Change* done);

    QList<Step> done_, undone_;
};

}  // namespace scheduling
