#pragma once
#include "db.h"

#include <QSqlDatabase>
#include <QString>

// A school on the server restored from a backup lives on in a new database
// beside the one it replaced, which is kept as the way back. The replaced
// database carries a mark naming its successor (its comment,
// "paike:replaced-by:<name>"), and the restoring program tells every program
// connected to it on the channel of live changes. A program told so, or one
// that connects to a marked database, follows to the successor: the clerk is
// told once, the settings name the new database, the shared connection
// reopens there and every screen hears that every table changed.
namespace handover {

// The name of the database that replaced conn's database, from its mark;
// empty when it carries none, when that database is gone (dropped to go
// back to the former one), or when conn is on no server.
QString successor(QSqlDatabase conn);

// Marks conn's database as replaced by next and tells the programs connected
// to it, both in one transaction (the news goes out with the mark). Needs
// the database's ownership. False with the reason.
bool mark(QSqlDatabase conn, const QString& next, QString* why);

enum class Followed {
    Stayed,  // the shared connection's database is not marked (or is a file)
    Moved,   // now on the successor (the end of a chain of restores)
    Failed,  // the successor cannot be used; the shared connection is back where it was
};
// Follows the marks from the shared connection's database, telling the clerk
// once. *why says what failed.
Followed follow(QString* why);

// From now on a replacement told on the channel is followed, with a warning
// when following fails. Once per program.
void watch();

}  // namespace handover
