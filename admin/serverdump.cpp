#include "serverdump.h"
#include "serverroles.h"

#include "appcontext.h"
#include "folders.h"
#include "handover.h"
#include "schema.h"
#include "scratch.h"
#include "settings.h"
#include "sideconnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstring>

namespace serverdump {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// libpq's password file: one line, every field a wildcard but the password,
// its ":" and "\\" escaped. Nullopt for a password no such line can hold.
std::optional<QByteArray> passwordLine(const QString& password) {
    if (password.contains(u'\n') || password.contains(u'\r')) return std::nullopt;
    QString p = password;
    p.replace(u'\\', QStringLiteral("\\\\"));
    p.replace(u':', QStringLiteral("\\:"));
    return QByteArrayLiteral("*:*:*:*:") + p.toUtf8() + '\n';
}

// A server program (pg_dump, pg_restore) run to its end with the account of
// server. A typed password goes to it in a file readable by its owner only
// (PGPASSFILE), removed when the program has ended: never on its command
// line or in its environment, which other programs of the same system user
// can read while it runs (/proc/<pid>/environ). A file a killed run left is
// removed at the next start (scratch::removeLeftovers).
struct Tool {
    bool started = false;
    bool ok = false;
    QString output;
};
Tool run(const QString& program, const QStringList& args, const db::Server& s) {
    Tool t;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), s.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(s.port));
    env.insert(QStringLiteral("PGUSER"), s.user);
    env.insert(QStringLiteral("PGDATABASE"), s.name);
    QTemporaryFile passwords(scratch::passwordFileTemplate());
    if (!s.password.isEmpty()) {
        const std::optional<QByteArray> line = passwordLine(s.password);
        if (!line) {
            t.started = true;
            t.output = QStringLiteral("密码中含有换行，无法交给 %1。").arg(program);
            return t;
        }
        if (!passwords.open() || !passwords.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
            passwords.write(*line) != line->size() || !passwords.flush()) {
            t.started = true;
            t.output = QStringLiteral("无法写入临时的密码文件 %1（%2）")
                           .arg(native(passwords.fileName()), passwords.errorString());
            return t;
        }
        env.insert(QStringLiteral("PGPASSFILE"), passwords.fileName());
        env.remove(QStringLiteral("PGPASSWORD"));  // it would come before the file
    }
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, QStringList{QStringLiteral("--no-password")} + args);
    t.started = p.waitForStarted();
    if (!t.started) return t;
    p.waitForFinished(-1);
    t.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    t.output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return t;
}

QString missingTool(const QString& program, const QString& what) {
    return QStringLiteral("找不到数据库服务器的%1程序 %2（Debian 软件包 postgresql-client）。").arg(what, program);
}

QString needsCreateDb(const db::Server& s) {
    return QStringLiteral("服务器账户 %1 没有建立数据库的权限。还原要在服务器上建立一个新的数据库，"
                          "请数据库管理员给该账户 CREATEDB 权限（ALTER ROLE %1 CREATEDB）后再还原。")
        .arg(s.user);
}

QString quoted(QSqlDatabase conn, const QString& name) {
    return conn.driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

// The first bytes of a file.
QByteArray head(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
}

// Drops a database of the restore's own. A connection just closed may still
// be ending on the server: its session is ended with the drop.
void dropDatabase(QSqlDatabase conn, const QString& name) {
    QSqlQuery q(conn);
    const QString drop = QStringLiteral("drop database if exists %1").arg(quoted(conn, name));
    if (q.exec(drop + QStringLiteral(" with (force)"))) return;
    for (int tries = 0; tries < 10 && !q.exec(drop); ++tries) QThread::msleep(200);  // a server before version 13
}

}  // namespace

bool dump(const db::Server& s, const QString& part, QString* why) {
    if (!folders::createPrivate(part)) {
        *why = QStringLiteral("无法写入文件 %1（%2）").arg(native(part), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const Tool t = run(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--file"), part}, s);
    if (!t.started) *why = missingTool(QStringLiteral("pg_dump"), QStringLiteral("备份"));
    else if (!t.ok) *why = QStringLiteral("pg_dump 备份失败：%1").arg(t.output);
    return t.ok;
}

QString freshName(const QString& live, const QDateTime& at) {
    QString base = live.toLower();
    for (QChar& c : base)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) c = u'_';
    static const QRegularExpression stamp(QStringLiteral("_r\\d{8}_\\d{6}(_\\d+)?$"));
    base.remove(stamp);
    if (base.isEmpty()) base = QStringLiteral("paike");
    const QString suffix = at.toString(QStringLiteral("'_r'yyyyMMdd'_'HHmmss"));
    // Room for "_99" when that name is taken already.
    base.truncate(63 - int(suffix.size()) - 3);
    return base + suffix;
}

dbfiles::Outcome restore(const QString& source, QString* why, QString* kept) {
    using dbfiles::Outcome;
    const std::optional<db::Server> current = db::server();
    if (!current) {
        *why = QStringLiteral("现在使用的不是数据库服务器。");
        return Outcome::Failed;
    }
    const db::Server live = *current;
    if (!QFileInfo(source).isFile()) {
        *why = QStringLiteral("找不到文件 %1").arg(native(source));
        return Outcome::Failed;
    }
    const QByteArray start = head(source);
    if (start.startsWith("SQLite format 3")) {
        *why = QStringLiteral("这是本机数据库文件的备份，不能在数据库服务器上还原。请在使用本机数据库文件时还原它，"
                              "再用“迁移到服务器”把学校迁到服务器上。");
        return Outcome::Invalid;
    }
    if (!start.startsWith("PGDMP")) {
        *why = QStringLiteral("文件不是数据库服务器的备份（pg_dump 自定义格式）。");
        return Outcome::Invalid;
    }
    const Tool list = run(QStringLiteral("pg_restore"), {QStringLiteral("--list"), source}, live);
    if (!list.started) {
        *why = missingTool(QStringLiteral("pg_restore"), QStringLiteral("还原"));
        return Outcome::Failed;
    }
    if (!list.ok) {
        *why = QStringLiteral("备份文件已损坏或不完整（%1）").arg(list.output);
        return Outcome::Invalid;
    }

    SideConnection admin(live);
    if (!admin.ok()) {
        *why = QStringLiteral("无法连接%1：%2").arg(live.text(), admin.why());
        return Outcome::Failed;
    }
    QSqlQuery q(admin.conn());
    if (!q.exec(QStringLiteral("select rolcreatedb or rolsuper from pg_roles where rolname = current_user")) || !q.next() ||
        !q.value(0).toBool()) {
        *why = needsCreateDb(live);
        return Outcome::Failed;
    }
    // A name nobody has taken: a restore within the same second gets a number.
    const QString stamped = freshName(live.name, QDateTime::currentDateTime());
    db::Server fresh = live;
    fresh.name = stamped;
    for (int n = 2;; ++n) {
        q.prepare(QStringLiteral("select 1 from pg_database where datname = ?"));
        q.addBindValue(fresh.name);
        if (!q.exec() || !q.next() || n > 99) break;
        fresh.name = stamped + QStringLiteral("_%1").arg(n);
    }
    if (!q.exec(QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(quoted(admin.conn(), fresh.name)))) {
        *why = q.lastError().nativeErrorCode() == QLatin1String("42501") ? needsCreateDb(live)
                                                                           : SideConnection::engine(q.lastError());
        return Outcome::Failed;
    }

    // From here on a failure drops the new database, with the shared
    // connection back on the live one.
    auto fail = [&](Outcome outcome, const QString& reason) {
        if (!db::server() || !(*db::server() == live)) {
            QString again;
            db::openServer(live, &again);
        }
        dropDatabase(admin.conn(), fresh.name);
        *why = reason;
        return outcome;
    };

    const Tool restored = run(QStringLiteral("pg_restore"),
                              {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                               QStringLiteral("--exit-on-error"), QStringLiteral("--dbname"), fresh.name, source},
                              live);
    if (!restored.ok)
        return fail(Outcome::Failed, QStringLiteral("pg_restore 还原失败：%1").arg(restored.output));
    {
        SideConnection check(fresh);
        if (!check.ok()) return fail(Outcome::Failed, QStringLiteral("无法连接还原后的数据库：%1").arg(check.why()));
        QString reason = schema::verify(check.conn());
        if (reason.isEmpty()) reason = dbfiles::checkPeriods(check.conn());
        if (!reason.isEmpty()) return fail(Outcome::Invalid, reason);
    }

    // The switch: the shared connection moves to the new database, an older
    // school is brought up to date there, and the settings name it.
    QString reason;
    if (!db::openServer(fresh, &reason)) return fail(Outcome::Failed, reason);
    int jnall = 0;
    try {
        schema::upgrade();
        serverroles::grant();  // the copy holds no rights (taken without them)
        jnall = schema::periodsPerDay();
    } catch (const db::Error& e) {
        return fail(Outcome::Failed, e.message);
    }
    if (!settings::switchDatabase(fresh, &reason)) return fail(Outcome::Failed, reason);
    // Last, the former database is marked and the other programs on it are
    // told: they must never go on writing where nobody else reads.
    {
        SideConnection former(live);
        if (!former.ok() || !handover::mark(former.conn(), fresh.name, &reason)) {
            settings::switchDatabase(live);
            return fail(Outcome::Failed, former.ok() ? reason : former.why());
        }
    }
    app::g().gJnall = QString::number(jnall);
    if (kept) *kept = live.name;
    why->clear();
    return Outcome::Done;
}

}  // namespace serverdump
