#pragma once
#include <QList>
#include <QString>

// The record of who changed what, kept by the server (tb_audit, written by
// a trigger on every table of the school: dialect::auditTrigger). The one-
// user file keeps none.
namespace audit {

struct Change {
    QString at;     // yyyy-MM-dd HH:mm:ss, the server's time
    QString who;    // the server account of the program that changed it
    QString table;  // lower case
    QString op;     // 添加, 修改, 删除
    QString key;    // the row's ID, or its contents for tables without one
};

// How many of the latest changes the screen shows.
inline constexpr int kShown = 1000;

// The latest changes, newest first, at most limit; those of one server
// account only when who is given (compared without regard to case).
// Throws db::Error.
QList<Change> latest(int limit = kShown, const QString& who = {});

// Every server account that has changed something, in order.
QStringList accounts();

}  // namespace audit
