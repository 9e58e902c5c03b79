#include "sideconnection.h"

#include "dialect.h"

namespace {

QString nextName() {
    static int serial = 0;
    return QStringLiteral("paike_side_%1").arg(++serial);
}

}  // namespace

SideConnection::SideConnection(const QString& file, bool readOnly) : name_(nextName()) {
    QSqlDatabase conn = QSqlDatabase::addDatabase(dialect::driverName(dialect::Engine::SQLite), name_);
    conn.setDatabaseName(file);
    conn.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000;QSQLITE_OPEN_READONLY")
                                    : QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    opened(conn);
}

SideConnection::SideConnection(const db::Server& server) : name_(nextName()) {
    if (std::optional<QSqlDatabase> conn = db::addServerConnection(name_, server, &why_)) opened(*conn);
}

SideConnection::~SideConnection() {
    {
        QSqlDatabase conn = QSqlDatabase::database(name_, false);
        if (conn.isOpen()) conn.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

void SideConnection::opened(QSqlDatabase& conn) {
    if (!conn.open()) why_ = engine(conn.lastError());
    else dialect::prepare(conn, &why_);
}
