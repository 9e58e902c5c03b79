#include "db.h"

#include "gbk.h"
#include "prompt.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>

#include <sqlite3.h>

namespace db {

namespace {

int gDepth = 0;

int gbkCollate(void*, int alen, const void* a, int blen, const void* b) {
    return gbk::compare(static_cast<const char16_t*>(a), alen / 2, static_cast<const char16_t*>(b),
                        blen / 2);
}

QString lastError(const QSqlError& e) {
    QString t = e.databaseText();
    if (t.isEmpty()) t = e.text();
    return t;
}

}  // namespace

Error::Error(const QString& m, const QString& s)
    : std::runtime_error(m.toStdString()), message(m), sql(s) {}

bool registerCollation(QSqlDatabase& conn) {
    const QVariant h = conn.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return false;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.data());
    if (!handle) return false;
    return sqlite3_create_collation(handle, "GBK", SQLITE_UTF16, nullptr, gbkCollate) == SQLITE_OK;
}

bool open(const QString& path, QString* error) {
    close();
    if (!QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral("找不到数据库文件：%1").arg(path);
        return false;
    }
    QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    conn.setDatabaseName(path);
    conn.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!conn.open()) {
        if (error) *error = lastError(conn.lastError());
        close();
        return false;
    }
    registerCollation(conn);
    return true;
}

void close() {
    gDepth = 0;
    if (QSqlDatabase::contains(kConnection)) {
        {
            QSqlDatabase conn = QSqlDatabase::database(kConnection, false);
            if (conn.isOpen()) conn.close();
        }
        QSqlDatabase::removeDatabase(kConnection);
    }
}

bool isOpen() {
    return QSqlDatabase::contains(kConnection) && QSqlDatabase::database(kConnection, false).isOpen();
}

QSqlDatabase connection() { return QSqlDatabase::database(kConnection, false); }

QSqlQuery exec(const QString& sql, const QVariantList& args) {
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw Error(lastError(q.lastError()), sql);
    for (const QVariant& a : args) q.addBindValue(a);
    if (!q.exec()) throw Error(lastError(q.lastError()), sql);
    return q;
}

QVariant value(const QString& sql, const QVariantList& args, const QVariant& fallback) {
    QSqlQuery q = exec(sql, args);
    return q.next() ? q.value(0) : fallback;
}

int count(const QString& sql, const QVariantList& args) { return value(sql, args, 0).toInt(); }

bool exists(const QString& sql, const QVariantList& args) { return exec(sql, args).next(); }

qint64 insert(const QString& table, const QList<std::pair<QString, QVariant>>& columns) {
    QStringList names, marks;
    QVariantList args;
    for (const auto& [name, v] : columns) {
        names << name;
        marks << QStringLiteral("?");
        args << v;
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    QSqlQuery q = exec(sql, args);
    const QVariant id = q.lastInsertId();
    return id.isValid() ? id.toLongLong() : -1;
}

Transaction::Transaction() {
    if (gDepth == 0) {
        if (!connection().transaction())
            throw Error(lastError(connection().lastError()), QStringLiteral("begin"));
        outer_ = true;
    }
    ++gDepth;
}

void Transaction::commit() {
    if (done_) return;
    if (outer_ && !connection().commit()) {
        const QString why = lastError(connection().lastError());
        connection().rollback();
        done_ = true;
        --gDepth;
        throw Error(why, QStringLiteral("commit"));
    }
    done_ = true;
    --gDepth;
}

Transaction::~Transaction() {
    if (done_) return;
    --gDepth;
    if (outer_) connection().rollback();
}

void report(const Error& e, const QString& action) {
    QString text = QStringLiteral("数据库操作失败：%1\r\n\r\n原因：%2\r\n\r\n本次操作的更改已全部撤销。")
                       .arg(action, e.message);
    ui::show(text, QStringLiteral("数据库错误"), ui::Icon::Critical);
}

}  // namespace db
