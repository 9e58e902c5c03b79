#include "db.h"

#include "dialect.h"
#include "livechanges.h"
#include "prompt.h"
#include "schema.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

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

std::optional<Server> gServer;  // the server of the shared connection
std::function<void(const QString&)> gHook;
// The server connection broke (the server restarted, the network was cut):
// statements fail at once with Disconnected until it is reopened. gServer
// stays meanwhile: the program is still on the server.
bool gLost = false;
bool gLostTold = false;  // the clerk has been told of it

Error lostError(const QString& sql) { return Error(explain(Disconnected, QString()), sql, Disconnected); }

// The error of a failed statement, begin or commit. A failure of the server
// connection itself makes the connection lost.
Error failure(const QSqlError& e, const QString& sql) {
    const Error err = errorOf(e, sql);
    if (!gServer) return err;
    if (err.code != Disconnected && connection().isOpen()) return err;
    gLost = true;
    return lostError(sql);
}

// libpq's words when the server wants a password it did not get.
bool passwordMissing(const QString& text) {
    return text.contains(QLatin1String("no password supplied")) ||
           text.contains(QLatin1String("password authentication failed")) ||
           text.contains(QLatin1String("password is required"));
}

}  // namespace

Error::Error(const QString& m, const QString& s, int c)
    : std::runtime_error(m.toStdString()), message(m), sql(s), code(c) {}

int codeOf(const QSqlError& e) {
    // The server's states are five characters; the file engine's codes are numbers of four digits at most.
    const bool server = e.nativeErrorCode().trimmed().size() == 5 || (e.nativeErrorCode().isEmpty() && onServer());
    return dialect::codeOf(server ? dialect::Engine::PostgreSQL : dialect::Engine::SQLite, e);
}

QString explain(int code, const QString& engineText) {
    QString why;
    const bool server = onServer();
    switch (code) {
    case Busy:
    case Locked:
        why = server ? QStringLiteral("数据正被其他用户修改，请稍后再试。") : QStringLiteral("数据库正被其他程序使用，请稍后再试。");
        break;
    case Disconnected: why = QStringLiteral("与数据库服务器的连接已断开（服务器重新启动或网络中断），请稍后再试。"); break;
    case ReadOnly:
        why = server ? QStringLiteral("数据库服务器不允许修改数据（只读的服务器，或账户没有写入的权限）。")
                     : QStringLiteral("数据库文件是只读的，不能保存修改。");
        break;
    case IoError: why = QStringLiteral("读写数据库文件时出错（磁盘或文件系统错误）。"); break;
    case Corrupt: why = QStringLiteral("数据库文件已损坏。"); break;
    case Full:
        why = server ? QStringLiteral("数据库服务器的磁盘已满，无法写入数据。") : QStringLiteral("磁盘已满，无法写入数据库。");
        break;
    case CantOpen:
        why = server ? QStringLiteral("无法连接数据库服务器（服务器、数据库或用户不存在，或密码不对）。")
                     : QStringLiteral("无法打开数据库文件（文件或文件夹不存在，或没有访问权限）。");
        break;
    case NotADatabase: why = QStringLiteral("文件不是数据库。"); break;
    case 19: why = QStringLiteral("数据不符合数据库的约束。"); break;
    case 1: why = QStringLiteral("数据库语句执行出错。"); break;
    default: why = QStringLiteral("数据库出错。"); break;
    }
    // On the server these say all there is to know; the engine's English
    // ("canceling statement due to lock timeout") would only puzzle the clerk.
    const bool plain = server && (code == Busy || code == Locked || code == Disconnected);
    if (plain || engineText.trimmed().isEmpty()) return why;
    return why + QStringLiteral("（") + engineText.trimmed() + QStringLiteral("）");
}

QString Server::url() const {
    auto part = [](const QString& t) { return QString::fromLatin1(QUrl::toPercentEncoding(t)); };
    QString u = QStringLiteral("postgresql://");
    if (!user.isEmpty()) u += part(user) + u'@';
    u += part(host);
    if (port != 5432) u += u':' + QString::number(port);
    return u + u'/' + part(name);
}

QString Server::text() const {
    return QStringLiteral("服务器 %1:%2 上的数据库 %3（用户 %4）").arg(host, QString::number(port), name, user);
}

std::optional<Server> parseServer(const QString& url, QString* why) {
    static const QRegularExpression re(
        QStringLiteral(R"(^postgres(?:ql)?://(?:([^:@/]*)(:[^@/]*)?@)?([^:/?#]*)(?::(\d+))?/([^?#/]+)$)"));
    const QRegularExpressionMatch m = re.match(url.trimmed());
    if (!m.hasMatch()) {
        if (why)
            *why = QStringLiteral("服务器的地址应写成 postgresql://用户@服务器:端口/数据库，例如 "
                                  "postgresql://paike@192.168.1.10/school：%1")
                       .arg(url);
        return std::nullopt;
    }
    if (!m.captured(2).isEmpty()) {
        if (why)
            *why = QStringLiteral("密码不能写在服务器的地址中（会留在命令记录和进程列表里）；"
                                  "请把密码写在 ~/.pgpass 中，或在程序启动时输入。");
        return std::nullopt;
    }
    auto text = [](const QString& t) { return QUrl::fromPercentEncoding(t.toUtf8()); };
    Server s;
    s.user = text(m.captured(1));
    s.host = text(m.captured(3));
    if (s.host.isEmpty()) s.host = QStringLiteral("localhost");
    s.port = m.captured(4).isEmpty() ? 5432 : m.captured(4).toInt();
    s.name = text(m.captured(5));
    if (s.port < 1 || s.port > 65535) {
        if (why) *why = QStringLiteral("服务器的端口应在 1 到 65535 之间：%1").arg(url);
        return std::nullopt;
    }
    return s;
}

bool hasTable(const QString& table) { return dialect::hasTable(connection(), table); }

void setStatementHook(std::function<void(const QString&)> hook) { gHook = std::move(hook); }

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
    dialect::prepare(conn, nullptr);
    if (sqlite3* h = handle()) sqlite3_busy_handler(h, busyWait, nullptr);
    return true;
}

QString likeLiteral(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return t;
}

std::optional<QSqlDatabase> addServerConnection(const QString& name, const Server& server, QString* why) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        if (why) *why = QStringLiteral("缺少 PostgreSQL 数据库驱动（Debian 软件包 libqt6sql6-psql），无法连接数据库服务器。");
        return std::nullopt;
    }
    QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    conn.setHostName(server.host);
    conn.setPort(server.port);
    conn.setDatabaseName(server.name);
    conn.setUserName(server.user);
    conn.setPassword(server.password);
    conn.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=paike"));
    return conn;
}

bool openServer(const Server& server, QString* error, bool* needsPassword) {
    // A lost connection that cannot be reopened yet stays lost, on its server.
    const std::optional<Server> wasLost = lost() ? gServer : std::nullopt;
    const bool told = gLostTold;
    close();
    if (needsPassword) *needsPassword = false;
    QString why;
    {
        std::optional<QSqlDatabase> added = addServerConnection(kConnection, server, error);
        if (!added) return false;
        QSqlDatabase conn = *std::exchange(added, std::nullopt);
        if (!conn.open()) {
            const QSqlError e = conn.lastError();
            if (needsPassword) *needsPassword = passwordMissing(e.databaseText());
            why = QStringLiteral("无法连接%1。\r\n（%2）").arg(server.text(), e.databaseText().trimmed());
        } else if (!dialect::prepare(conn, &why)) {
            why = QStringLiteral("无法使用%1：%2").arg(server.text(), why);
        }
        if (why.isEmpty()) {
            gServer = server;
            changes().attach(conn);
            return true;
        }
    }
    // No copy of the failed connection is left when it is removed.
    if (error) *error = why;
    close();
    if (wasLost) {
        gServer = wasLost;
        gLost = true;
        gLostTold = told;
    }
    return false;
}

bool onServer() { return gServer.has_value(); }

bool lost() {
    if (gServer && !gLost && !isOpen()) gLost = true;
    return gLost;
}

bool lostTold() { return gLost && gLostTold; }

Reach probe(const Server& server) {
    static QAtomicInt serial;
    const QString name = QStringLiteral("paike-probe-%1").arg(serial.fetchAndAddRelaxed(1));
    Reach reach = Reach::Down;
    {
        std::optional<QSqlDatabase> conn = addServerConnection(name, server, nullptr);
        if (!conn) return Reach::Down;
        if (conn->open()) reach = Reach::Up;
        else if (passwordMissing(conn->lastError().databaseText())) reach = Reach::NeedsPassword;
        conn->close();
    }
    QSqlDatabase::removeDatabase(name);
    return reach;
}

std::optional<Server> server() { return onServer() ? gServer : std::nullopt; }

void close() {
    changes().detach();
    gServer.reset();
    gLost = gLostTold = false;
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

bool inTransaction() { return gDepth > 0; }

bool isOpen() {
    return QSqlDatabase::contains(kConnection) && QSqlDatabase::database(kConnection, false).isOpen();
}

bool isReadOnly() { return isOpen() && dialect::readOnly(connection()); }

QSqlDatabase connection() { return QSqlDatabase::database(kConnection, false); }

QSqlQuery exec(const QString& sql, const QVariantList& args) {
    if (lost()) throw lostError(sql);
    const Settled settled;
    QSqlQuery q(connection());
    // Forward-only results come row by row from the server, and another
    // statement run while one is read would drop its rest: there a result
    // is read whole.
    q.setForwardOnly(!onServer());
    // The server's driver makes every prepared statement a PREPARE, which
    // takes no table or schema statements: those (without values) run as
    // they are.
    if (args.isEmpty() && onServer()) {
        if (!q.exec(sql)) throw failure(q.lastError(), sql);
    } else {
        if (!q.prepare(sql)) throw failure(q.lastError(), sql);
        for (const QVariant& a : args) q.addBindValue(a);
        if (!q.exec()) throw failure(q.lastError(), sql);
    }
    if (gHook) gHook(sql);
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
    const bool server = onServer();
    // Tables without an ID answer nothing on the server.
    const bool withId = server && schema::hasId(table);
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)%4")
                            .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')),
                                 withId ? dialect::returningId(dialect::Engine::PostgreSQL) : QString());
    QSqlQuery q = exec(sql, args);
    if (server) return withId && q.next() ? q.value(0).toLongLong() : -1;
    const QVariant id = q.lastInsertId();
    return id.isValid() ? id.toLongLong() : -1;
}

Transaction::Transaction() : epoch_(gEpoch) {
    if (gDepth == 0) {
        if (lost()) throw lostError(QStringLiteral("begin"));
        if (!connection().transaction()) throw failure(connection().lastError(), QStringLiteral("begin"));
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
        const Error why = failure(connection().lastError(), QStringLiteral("commit"));
        connection().rollback();
        throw why;
    }
}

Transaction::~Transaction() {
    const Settled settled;
    if (done_ || epoch_ != gEpoch) return;  // a closed connection already rolled it back
    --gDepth;
    // A connection that broke took its transaction with it.
    if (outer_ && connection().isOpen()) connection().rollback();
}

void report(const Error& e, const QString& action) {
    if (e.code == Disconnected && onServer()) {
        // Told once; while it lasts, a step tried again only hears it is not back yet.
        const bool again = std::exchange(gLostTold, gLost) && gLost;
        ui::show(again ? QStringLiteral("与数据库服务器的连接还没有恢复，“%1”没有完成。\r\n\r\n"
                                        "程序正在重新连接服务器，连接恢复后会告诉您。")
                                 .arg(action)
                       : QStringLiteral("与数据库服务器的连接已断开（服务器重新启动或网络中断）。\r\n\r\n"
                                        "“%1”没有完成，本次操作的更改已全部撤销。\r\n\r\n"
                                        "程序正在重新连接服务器，连接恢复后会告诉您，届时请再做一次。")
                                 .arg(action),
                 QStringLiteral("数据库错误"), ui::Icon::Warning);
        return;
    }
    QString text = QStringLiteral("数据库操作失败：%1\r\n\r\n原因：%2\r\n\r\n本次操作的更改已全部撤销。")
                       .arg(action, e.message);
    ui::show(text, QStringLiteral("数据库错误"), ui::Icon::Critical);
}

}  // namespace db
