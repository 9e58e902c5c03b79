#pragma once
#include "db.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// A connection of its own beside the shared one, on a database file or on a
// server database, prepared as the program's connections are; closed and
// removed when it goes.
class SideConnection {
public:
    // readOnly opens the file for reading only.
    explicit SideConnection(const QString& file, bool readOnly = false);
    explicit SideConnection(const db::Server& server);
    ~SideConnection();
    SideConnection(const SideConnection&) = delete;
    SideConnection& operator=(const SideConnection&) = delete;

    bool ok() const { return why_.isEmpty(); }
    // Why it could not be opened.
    QString why() const { return why_; }
    QSqlDatabase conn() const { return QSqlDatabase::database(name_, false); }
    // The engine's error in Chinese, its own text in brackets.
    static QString engine(const QSqlError& e) { return db::explain(db::codeOf(e), e.databaseText()); }

private:
    void opened(QSqlDatabase& conn);
    QString name_;
    QString why_;
};
