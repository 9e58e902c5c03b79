#pragma once
#include "db.h"

#include <QSqlDatabase>
#include <QString>

// Moving the school between the database file and a PostgreSQL server: the
// whole school is copied table by table into a new, empty database made by
// the same schema steps, in one transaction there, and then read back and
// compared with its source row by row before anything is switched.
namespace servermove {

// Copies every table of the program from one open database into another
// holding the current schema (what it holds is replaced), all in one
// transaction on the target; then compares every table's rows of both. False
// with the reason; the target holds nothing of the copy then.
bool copySchool(QSqlDatabase from, QSqlDatabase to, QString* why);

// Empty when every table of the program holds the same rows in both; else the
// first table that differs and how.
QString difference(QSqlDatabase a, QSqlDatabase b);

// The school of the shared connection's file into the empty database on the
// server (its tables made first); then the settings name the server and the
// shared connection is opened there. False with the reason; the file and the
// settings are as they were then, and the shared connection is on the file.
bool moveToServer(const db::Server& server, QString* why);

// The school on the server (the shared connection's) into a new database
// file at path, which must not exist yet. The program stays on the server.
bool exportToFile(const QString& path, QString* why);

}  // namespace servermove
