#include "handover.h"

#include "appcontext.h"
#include "dialect.h"
#include "livechanges.h"
#include "prompt.h"
#include "schema.h"
#include "settings.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QTimer>

namespace handover {

namespace {

const QString kPrefix = QStringLiteral("paike:replaced-by:");

// A chain longer than this is taken as a loop of marks.
constexpr int kMaxHops = 16;

QString engine(const QSqlError& e) { return db::explain(db::codeOf(e), e.databaseText()); }

}  // namespace

QString successor(QSqlDatabase conn) {
    if (!conn.isOpen() || !dialect::onServer(conn)) return {};
    QSqlQuery q(conn);
    if (!q.exec(QStringLiteral("select shobj_description(oid, 'pg_database') from pg_database "
                               "where datname = current_database()")) ||
        !q.next())
        return {};
    const QString comment = q.value(0).toString();
    if (!comment.startsWith(kPrefix)) return {};
    // The way back: once the new database is dropped, the former one is the
    // school again.
    const QString next = comment.mid(kPrefix.size());
    if (!q.prepare(QStringLiteral("select 1 from pg_database where datname = ?"))) return {};
    q.addBindValue(next);
    return q.exec() && q.next() ? next : QString();
}

bool mark(QSqlDatabase conn, const QString& next, QString* why) {
    QSqlDriver* driver = conn.driver();
    // A comment takes no bound value: its text goes in as the driver's literal.
    QSqlField text(QString(), QMetaType(QMetaType::QString));
    text.setValue(kPrefix + next);
    QSqlQuery q(conn);
    if (!conn.transaction()) {
        *why = engine(conn.lastError());
        return false;
    }
    const QString self = q.exec(QStringLiteral("select current_database()")) && q.next() ? q.value(0).toString() : QString();
    bool ok = !self.isEmpty() &&
              q.exec(QStringLiteral("comment on database %1 is %2")
                         .arg(driver->escapeIdentifier(self, QSqlDriver::TableName), driver->formatValue(text)));
    if (ok) {
        ok = q.prepare(QStringLiteral("select pg_notify('paike', ?)"));
        q.addBindValue(db::LiveChanges::replacedPayload(next));
        ok = ok && q.exec();
    }
    if (!ok) {
        const QSqlError e = q.lastError();
        conn.rollback();
        *why = e.nativeErrorCode() == QLatin1String("42501")
                   ? QStringLiteral("服务器账户不是原数据库 %1 的所有者，无法在其上标记“已被还原的数据库取代”。").arg(self)
                   : engine(e);
        return false;
    }
    if (!conn.commit()) {
        *why = engine(conn.lastError());
        conn.rollback();
        return false;
    }
    return true;
}

Followed follow(QString* why) {
    const std::optional<db::Server> from = db::server();
    if (!from) return Followed::Stayed;
    QString next = successor(db::connection());
    if (next.isEmpty()) return Followed::Stayed;
    ui::information(QStringLiteral("学校数据已由其他用户从备份还原，程序将连接到还原后的数据库 %1。\r\n\r\n"
                                   "（原来的数据库 %2 保留未动。）")
                        .arg(next, from->name));
    db::Server to = *from;
    QStringList seen{from->name};
    QString reason;
    for (int hop = 0; !next.isEmpty() && reason.isEmpty(); ++hop) {
        if (seen.contains(next) || hop == kMaxHops) {
            reason = QStringLiteral("数据库 %1 的“已被取代”标记形成了循环。").arg(seen.join(QStringLiteral("、")));
            break;
        }
        seen << next;
        to.name = next;
        if (!db::openServer(to, &reason)) break;
        reason = schema::verify(db::connection());
        next = successor(db::connection());
    }
    if (reason.isEmpty()) {
        try {
            if (const int periods = schema::periodsPerDay()) app::g().gJnall = QString::number(periods);
        } catch (const db::Error& e) {
            reason = e.message;
        }
    }
    if (!reason.isEmpty()) {
        QString again;
        db::openServer(*from, &again);
        if (why) *why = QStringLiteral("无法使用还原后的数据库 %1：%2").arg(to.name, reason);
        return Followed::Failed;
    }
    // A settings file that cannot be written is not fatal: the mark sends the
    // next start here again.
    settings::switchDatabase(to);
    db::changes().tellEverything();
    return Followed::Moved;
}

namespace {

// Follows once the clerk is between two steps: not while a question is open
// (its step may hold a transaction) or a transaction runs.
void followWhenFree() {
    if (ui::prompting() || db::inTransaction()) {
        QTimer::singleShot(200, &db::changes(), followWhenFree);
        return;
    }
    QString why;
    if (follow(&why) == Followed::Failed)
        ui::warning(why + QStringLiteral("\r\n\r\n程序仍使用原来的数据库，在这里所作的修改其他用户看不到。"),
                    QStringLiteral("运行错误"));
}

}  // namespace

void watch() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    // Queued: the connection the news came on is closed while following.
    QObject::connect(&db::changes(), &db::LiveChanges::replaced, &db::changes(), [] { followWhenFree(); },
                     Qt::QueuedConnection);
}

}  // namespace handover
