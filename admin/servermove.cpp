#include "servermove.h"

#include "appcontext.h"
#include "dialect.h"
#include "schema.h"
#include "settings.h"
#include "sideconnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace servermove {

namespace {

QString engine(const QSqlError& e) { return SideConnection::engine(e); }

// A table's rows as text, one string per row (a null apart from an empty
// text), sorted: the same rows in any order give the same list.
bool rowsOf(QSqlDatabase conn, const schema::Table& t, QStringList* out, QString* why) {
    QSqlQuery q(conn);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select %1 from %2").arg(t.columns.join(u','), t.name))) {
        *why = QStringLiteral("无法读取表 %1：%2").arg(t.name, engine(q.lastError()));
        return false;
    }
    const int n = int(t.columns.size());
    while (q.next()) {
        QString row;
        for (int c = 0; c < n; ++c) {
            const QVariant v = q.value(c);
            row += v.isNull() ? QStringLiteral("\x01") : v.toString();
            row += u'\x02';
        }
        *out << row;
    }
    std::sort(out->begin(), out->end());
    return true;
}

}  // namespace

QString difference(QSqlDatabase a, QSqlDatabase b) {
    for (const schema::Table& t : schema::tables()) {
        QStringList ra, rb;
        QString why;
        if (!rowsOf(a, t, &ra, &why) || !rowsOf(b, t, &rb, &why)) return why;
        if (ra.size() != rb.size())
            return QStringLiteral("表 %1 的行数不同（%2 行与 %3 行）").arg(t.name).arg(ra.size()).arg(rb.size());
        if (ra != rb) return QStringLiteral("表 %1 的内容不同").arg(t.name);
    }
    return {};
}

bool copySchool(QSqlDatabase from, QSqlDatabase to, QString* why) {
    if (dialect::version(from) != schema::kVersion || dialect::version(to) != schema::kVersion) {
        *why = QStringLiteral("两个数据库的版本不同，请先用本程序打开较旧的一个，使其更新。");
        return false;
    }
    if (!to.transaction()) {
        *why = engine(to.lastError());
        return false;
    }
    auto fail = [&](const QString& reason) {
        *why = reason;
        to.rollback();
        return false;
    };
    const dialect::Engine target = dialect::of(to);
    for (const schema::Table& t : schema::tables()) {
        QSqlQuery out(to);
        if (!out.exec(QStringLiteral("delete from %1").arg(t.name)))
            return fail(QStringLiteral("无法清空表 %1：%2").arg(t.name, engine(out.lastError())));
        QSqlQuery in(from);
        in.setForwardOnly(true);
        if (!in.exec(QStringLiteral("select %1 from %2").arg(t.columns.join(u','), t.name)))
            return fail(QStringLiteral("无法读取表 %1：%2").arg(t.name, engine(in.lastError())));
        QStringList marks;
        for (qsizetype i = 0; i < t.columns.size(); ++i) marks << QStringLiteral("?");
        if (!out.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(t.name, t.columns.join(u','), marks.join(u','))))
            return fail(engine(out.lastError()));
        while (in.next()) {
            for (int c = 0; c < int(t.columns.size()); ++c) out.bindValue(c, in.value(c));
            if (!out.exec())
                return fail(QStringLiteral("无法写入表 %1：%2").arg(t.name, engine(out.lastError())));
        }
        if (schema::hasId(t.name))
            if (const QString sql = dialect::resetIdentity(target, t.name); !sql.isEmpty() && !out.exec(sql))
                return fail(engine(out.lastError()));
    }
    if (const QString d = difference(from, to); !d.isEmpty())
        return fail(QStringLiteral("复制后核对不符：%1").arg(d));
    if (!to.commit()) return fail(engine(to.lastError()));
    return true;
}

bool moveToServer(const db::Server& server, QString* why) {
    if (db::onServer() || !db::isOpen()) {
        *why = QStringLiteral("现在使用的不是本机的数据库文件。");
        return false;
    }
    {
        SideConnection side(server);
        if (!side.ok()) {
            *why = QStringLiteral("无法连接%1：%2").arg(server.text(), side.why());
            return false;
        }
        QSqlDatabase conn = side.conn();
        if (!dialect::isEmpty(conn)) {
            *why = QStringLiteral("%1不是空的，其中已有别的表；请为学校新建一个空的数据库。").arg(server.text());
            return false;
        }
        if (!schema::makeSchema(conn, QString(), why)) return false;
        if (!copySchool(db::connection(), conn, why)) {
            // The server is left empty, as it was, for another try.
            QSqlQuery q(conn);
            for (const QString& t : dialect::tables(conn))
                q.exec(QStringLiteral("drop table if exists \"%1\" cascade").arg(t));
            return false;
        }
    }
    QString reason;
    const QString file = app::databasePath();
    if (!settings::setDatabaseServer(server, &reason) || !db::openServer(server, &reason)) {
        settings::setDatabaseServer(std::nullopt);
        db::open(file);
        *why = reason;
        return false;
    }
    return true;
}

bool exportToFile(const QString& path, QString* why) {
    if (!db::onServer()) {
        *why = QStringLiteral("现在使用的不是数据库服务器。");
        return false;
    }
    if (QFileInfo::exists(path)) {
        *why = QStringLiteral("文件已经存在：%1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!schema::createDatabase(path, why)) return false;
    bool ok = false;
    {
        SideConnection side(path);
        ok = side.ok() ? copySchool(db::connection(), side.conn(), why) : (*why = side.why(), false);
    }
    if (!ok) QFile::remove(path);
    return ok;
}

}  // namespace servermove
