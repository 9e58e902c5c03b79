/*
 * Turns the server's notifications on one channel into two signals: a payload with the replacement
 * prefix goes straight out as replaced(), and any other payload is taken as a table name, gathered
 * in pending_ and emitted as changed() when the single-shot timer runs out. attach must come
 * first, since nothing is heard before the driver is subscribed; detach unsubscribes and drops
 * what was gathered.
 */
#include "livechanges.h"

#include "schema.h"

#include <QSqlDriver>
#include <QVariant>

namespace db {

namespace {
const QString kChannel = QStringLiteral("paike");
const QString kReplaced = QStringLiteral("*replaced:");
}

QString LiveChanges::replacedPayload(const QString& database) { return kReplaced + database; }

// Stopping the timer and clearing pending_ first keeps an already gathered batch from being
// emitted again after the full set.
void LiveChanges::tellEverything() {
    timer_.stop();
    pending_.clear();
    QSet<QString> all;
    for (const schema::Table& t : schema::tables()) all.insert(t.name.toLower());
    emit changed(all);
}

LiveChanges& changes() {
    static LiveChanges* instance = new LiveChanges;  // lives as long as the program
    return *instance;
}

LiveChanges::LiveChanges() {
    timer_.setSingleShot(true);
    timer_.setInterval(kGatherMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The set is emptied before the signal goes out, so a change noted afterwards starts a new
        // batch.
        const QSet<QString> tables = std::exchange(pending_, {});
        if (!tables.isEmpty()) emit changed(tables);
    });
}

void LiveChanges::attach(QSqlDatabase conn) {
    // Any earlier subscription is dropped first, so a failed subscribe leaves the object detached
    // rather than still listening on the old connection.
    detach();
    QSqlDriver* driver = conn.driver();
    if (!driver || !driver->hasFeature(QSqlDriver::EventNotifications)) return;
    if (!driver->subscribeToNotification(kChannel)) return;
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString& name, QSqlDriver::NotificationSource source, const QVariant& payload) {
                notified(name, int(source), payload);
            });
    attached_ = true;
    connection_ = conn.connectionName();
}

void LiveChanges::detach() {
    if (!attached_) return;
    attached_ = false;
    timer_.stop();
    pending_.clear();
    // The connection is looked up by name because it may already have been removed; unsubscribing
    // is only tried while it is open.
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase conn = QSqlDatabase::database(connection_, false);
        if (QSqlDriver* driver = conn.driver()) {
            disconnect(driver, nullptr, this, nullptr);
            if (conn.isOpen()) driver->unsubscribeFromNotification(kChannel);
        }
    }
}

void LiveChanges::notified(const QString& name, int source, const QVariant& payload) {
    // Notifications sent by this connection itself are ignored, which keeps the program's own
    // writes out of changed().
    if (name != kChannel || source == int(QSqlDriver::SelfSource)) return;
    const QString text = payload.toString();
    if (text.startsWith(kReplaced)) {
        emit replaced(text.mid(kReplaced.size()));
        return;
    }
    pending_.insert(payload.toString().toLower());
    if (!timer_.isActive()) timer_.start();
}

}  // namespace db
