#include "reconnect.h"

#include "db.h"
#include "livechanges.h"
#include "prompt.h"
#include "startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace reconnect {

namespace {

class Watcher : public QObject {
public:
    Watcher() {
        timer_.setInterval(kCheckMs);
        connect(&timer_, &QTimer::timeout, this, &Watcher::check);
        timer_.start();
    }

private:
    static bool busy() { return ui::prompting() || db::inTransaction(); }

    void check() {
        if (probing_ || !db::onServer() || !db::lost() || busy()) return;
        if (cancelled_.isValid() && cancelled_.elapsed() < kAfterCancelMs) return;
        const std::optional<db::Server> server = db::server();
        if (!server) return;
        probing_ = true;
        QPointer<Watcher> self(this);
        QThread* t = QThread::create([self, s = *server] {
            const db::Reach reach = db::probe(s);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, reach] {
                    if (self) self->probed(reach);
                },
                Qt::QueuedConnection);
        });
        connect(t, &QThread::finished, t, &QObject::deleteLater);
        t->start();
    }

    void probed(db::Reach reach) {
        probing_ = false;
        // Down: tried again at the next look. Busy: the connection reopens
        // once the clerk is between two steps.
        if (reach == db::Reach::Down || !db::lost() || busy()) return;
        const std::optional<db::Server> server = db::server();
        if (!server) return;
        const bool told = db::lostTold();
        QString why;
        if (!startup::connect(*server, &why)) {
            // The clerk cancelled the password (or gave a wrong one three
            // times): not asked again at once.
            if (reach == db::Reach::NeedsPassword) cancelled_.start();
            return;
        }
        cancelled_.invalidate();
        db::changes().tellEverything();
        if (told)
            ui::information(QStringLiteral("与数据库服务器的连接已恢复，可以继续工作了。\r\n\r\n"
                                           "连接断开时没有完成的操作请再做一次。"));
    }

    QTimer timer_;
    bool probing_ = false;
    QElapsedTimer cancelled_;
};

}  // namespace

void watch() {
    static Watcher* watcher = nullptr;
    if (!watcher) watcher = new Watcher;  // lives as long as the program
}

}  // namespace reconnect
