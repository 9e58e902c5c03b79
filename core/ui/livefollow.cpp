#include "livefollow.h"

#include "db.h"
#include "livechanges.h"
#include "prompt.h"

#include <QTimer>
#include <QWidget>

namespace live {

namespace {
// How often a screen looks again whether the question that held it is closed.
constexpr int kRetryMs = 200;
}  // namespace

void follow(QWidget* screen, const QSet<QString>& tables, std::function<void()> refresh, const QString& what) {
    auto* later = new QTimer(screen);
    later->setSingleShot(true);
    QObject::connect(later, &QTimer::timeout, screen, [later, refresh = std::move(refresh), what] {
        if (ui::prompting()) {
            later->start(kRetryMs);
            return;
        }
        db::guard(what, refresh);
    });
    QObject::connect(&db::changes(), &db::LiveChanges::changed, later, [later, tables](const QSet<QString>& changed) {
        if (changed.intersects(tables)) later->start(0);
    });
}

const QSet<QString>& timetableTables() {
    static const QSet<QString> tables{QStringLiteral("tbkebiao"),     QStringLiteral("tb_gudingpk"),
                                      QStringLiteral("tb_set_js_hd"), QStringLiteral("tb_set_xk_hd"),
                                      QStringLiteral("tbbjjs"),       QStringLiteral("tbbjxkkeshi")};
    return tables;
}

}  // namespace live
