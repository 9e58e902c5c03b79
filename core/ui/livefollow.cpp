#include "livefollow.h"

#include "db.h"
#include "livechanges.h"
#include "prompt.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <QWidget>

namespace live {

namespace {
// How often a screen looks again whether the question that held it is closed.
constexpr int kRetryMs = 200;
// A screen reads again at most this often however busy the other clerks
// are (a change still shows within a second).
constexpr int kMinGapMs = 400;
}  // namespace

void follow(QWidget* screen, const QSet<QString>& tables, std::function<void()> refresh, const QString& what) {
    auto* later = new QTimer(screen);
    later->setSingleShot(true);
    auto since = std::make_shared<QElapsedTimer>();
    QObject::connect(later, &QTimer::timeout, screen, [later, since, refresh = std::move(refresh), what] {
        if (ui::prompting()) {
            later->start(kRetryMs);
            return;
        }
        since->start();
        db::guard(what, refresh);
    });
    QObject::connect(&db::changes(), &db::LiveChanges::changed, later, [later, since, tables](const QSet<QString>& changed) {
        if (!changed.intersects(tables) || later->isActive()) return;
        later->start(since->isValid() ? int(std::max<qint64>(0, kMinGapMs - since->elapsed())) : 0);
    });
}

}  // namespace live
