#include "db.h"

#include "gbk.h"
#include "prompt.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>

#include <sqlite3.h>

namespace db {

namespace {

int gDepth = 0;       // open Transactions on the current connection
quint64 gEpoch = 1;   // counts connections; a Transaction belongs to one

// How long a statement waits for another program to release the database
// before it gives up with Busy.
constexpr qint64 kBusyWaitMs = 3000;
bool gWaiting = false;  // a statement has waited; the wait indicator is on
QElapsedTimer gWaitClock;

// The engine calls this while another connection holds the lock it needs;
// the wait indicator goes on at the first call and off when the statement
// has its answer (Settled).
int busyWait(void*, int count) {
    if (count == 0) {
        gWaitClock.start();
        if (!gWaiting) {
            gWaiting = true;
            ui::waitIndicator().begin();
        }
    }
    if (gWaitClock.elapsed() >= kBusyWaitMs) return 0;
    sqlite3_sleep(count < 6 ? 1 << count : 50);
    return 1;
}

// Ends the wait indicator of a statement that waited, however it ended.
struct Settled {
    Settled() = default;
    Settled(const Settled&) = delete;
    Settled& operator=(const Settled&) = delete;
    ~Settled() {
        if (!gWaiting) return;
        gWaiting = false;
        ui::waitIndicator().end();
    }
};

int gbkCollate(void*, int alen, const void* a, int blen, const void* b) {
    return gbk::compare(static_cast<const char16_t*>(a), alen / 2, static_cast<const char16_t*>(b),
                        blen / 2);
}

QString engineText(const QSqlError& e) {
    QString t = e.databaseText();
    if (t.isEmpty()) t = e.text();
    return t;
}

Error errorOf(const QSqlError& e, const QString& sql) {
    const int code = codeOf(e);
    return Error(explain(code, engineText(e)), sql, code);
}

sqlite3* handle() {
    const QVariant h = connection().driver() ? connection().driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.data());
}

}  // namespace

Error::Error(const QString& m, const QString& s, int c)
    : std::runtime_error(m.toStdString()), message(m), sql(s), code(c) {}

int codeOf(const QSqlError& e) {
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    if (ok) return code & 0xFF;
    // Qt drops the code when a begin or a commit fails: the engine's own
    // text tells it then.
    const QString text = e.databaseText().trimmed();
    for (int c : {Busy, Locked, ReadOnly, IoError, Corrupt, Full, CantOpen, NotADatabase})
        if (text.compare(QString::fromUtf8(sqlite3_errstr(c)), Qt::CaseInsensitive) == 0) return c;
    return 0;
}

QString explain(int code, const QString& engineText) {
    QString why;
    switch (code) {
    case Busy:
    case Locked: why = QStringLiteral("数据库正被其他程序使用，请稍后再试。"); break;
    case ReadOnly: why = QStringLiteral("数据库文件是只读的，不能保存修改。"); break;
    case IoError: why = QStringLiteral("读写数据库文件时出错（磁盘或文件系统错误）。"); break;
    case Corrupt: why = QStringLiteral("数据库文件已损坏。"); break;
    case Full: why = QStringLiteral("磁盘已满，无法写入数据库。"); break;
    case CantOpen: why = QStringLiteral("无法打开数据库文件（文件或文件夹不存在，或没有访问权限）。"); break;
    case NotADatabase: why = QStringLiteral("文件不是数据库。"); break;
    case 19: why = QStringLiteral("数据不符合数据库的约束。"); break;
    case 1: why = QStringLiteral("数据库语句执行出错。"); break;
    default: why = QStringLiteral("数据库出错。"); break;
    }
    if (engineText.trimmed().isEmpty()) return why;
    return why + QStringLiteral("（") + engineText.trimmed() + QStringLiteral("）");
}

bool registerCollation(QSqlDatabase& conn) {
    const QVariant h = conn.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return false;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.data());
    if (!handle) return false;
    return sqlite3_create_collation(handle, "GBK", SQLITE_UTF16, nullptr, gbkCollate) == SQLITE_OK;
}

bool open(const QString& path, QString* error, bool readOnly) {
    close();
    if (!QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral("找不到数据库文件：%1").arg(path);
        return false;
    }
    QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    conn.setDatabaseName(path);
    conn.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000;QSQLITE_OPEN_READONLY")
                                    : QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!conn.open()) {
        if (error) *error = errorOf(conn.lastError(), QString()).message;
        close();
        return false;
    }
    registerCollation(conn);
    if (sqlite3* h = handle()) sqlite3_busy_handler(h, busyWait, nullptr);
    return true;
}

void close() {
    if (QSqlDatabase::contains(kConnection)) {
        {
            QSqlDatabase conn = QSqlDatabase::database(kConnection, false);
            if (gDepth > 0 && conn.isOpen()) conn.rollback();
            if (conn.isOpen()) conn.close();
        }
        QSqlDatabase::removeDatabase(kConnection);
    }
    // Transactions still open belong to the closed connection from now on.
    gDepth = 0;
    ++gEpoch;
}

bool isOpen() {
    return QSqlDatabase::contains(kConnection) && QSqlDatabase::database(kConnection, false).isOpen();
}

bool isReadOnly() {
    sqlite3* h = isOpen() ? handle() : nullptr;
    return h && sqlite3_db_readonly(h, "main") == 1;
}

QSqlDatabase connection() { return QSqlDatabase::database(kConnection, false); }

QSqlQuery exec(const QString& sql, const QVariantList& args) {
    const Settled settled;
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw errorOf(q.lastError(), sql);
    for (const QVariant& a : args) q.addBindValue(a);
    if (!q.exec()) throw errorOf(q.lastError(), sql);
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

Transaction::Transaction() : epoch_(gEpoch) {
    if (gDepth == 0) {
        if (!connection().transaction()) throw errorOf(connection().lastError(), QStringLiteral("begin"));
        outer_ = true;
    }
    ++gDepth;
}

void Transaction::commit() {
    const Settled settled;
    if (done_) return;
    done_ = true;
    if (epoch_ != gEpoch)
        throw Error(QStringLiteral("数据库连接在操作进行中被关闭，本次操作的更改未能保存。"), QStringLiteral("commit"));
    --gDepth;
    if (outer_ && !connection().commit()) {
        const Error why = errorOf(connection().lastError(), QStringLiteral("commit"));
        connection().rollback();
        throw why;
    }
}

Transaction::~Transaction() {
    const Settled settled;
    if (done_ || epoch_ != gEpoch) return;  // a closed connection already rolled it back
    --gDepth;
    if (outer_) connection().rollback();
}

void report(const Error& e, const QString& action) {
    QString text = QStringLiteral("数据库操作失败：%1\r\n\r\n原因：%2\r\n\r\n本次操作的更改已全部撤销。")
                       .arg(action, e.message);
    ui::show(text, QStringLiteral("数据库错误"), ui::Icon::Critical);
}

}  // namespace db
