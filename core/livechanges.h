#pragma once
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

// Other clerks' changes on the server. After every statement that writes one
// of the program's tables the server tells every connected program which
// table changed (when the writing transaction commits); the program's own
// changes are left out. Several changes within a short time come as one.
// Nothing is ever told on the one-user file.
namespace db {

class LiveChanges : public QObject {
    Q_OBJECT
public:
    LiveChanges();
    // Starts listening on a server connection (the shared one), stops.
    void attach(QSqlDatabase conn);
    void detach();
    bool attached() const { return attached_; }

    // How long changes are gathered before they are told (milliseconds).
    static constexpr int kGatherMs = 120;

    // What another program tells, on the channel, when it restored the
    // school from a backup into a new database: the prefix, then the new
    // database's name (never a table's name: tables have no "*").
    static QString replacedPayload(const QString& database);

    // Tells every table as changed (the whole school was replaced).
    void tellEverything();

signals:
    // Lower-case names of the tables another clerk changed.
    void changed(const QSet<QString>& tables);
    // Another program restored the school into that database and switched
    // to it; this program should follow.
    void replaced(const QString& database);

private:
    void notified(const QString& name, int source, const QVariant& payload);
    QSet<QString> pending_;
    QTimer timer_;
    bool attached_ = false;
    QString connection_;
};

LiveChanges& changes();

}  // namespace db
