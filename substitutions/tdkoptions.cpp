#include "tdkoptions.h"

#include "db.h"

#include <QHash>

namespace tdk {

namespace {
const QString kOrder = QStringLiteral("排序");
const QString kLimit = QStringLiteral("每日课时上限");
const QString kCounted = QStringLiteral("计入扣减的类别");
const QString kReasons = QStringLiteral("通知显示请假类别");
}  // namespace

QStringList countKinds() { return kAbsenceKinds + QStringList{kAgreed}; }

Options Options::load() {
    Options o;
    QHash<QString, QString> stored;
    QSqlQuery q = db::exec(QStringLiteral("select mc, z from tb_tdk_sz order by ID"));
    while (q.next()) stored.insert(q.value(0).toString(), q.value(1).toString());
    if (stored.value(kOrder) == QLatin1String("2")) o.order = Order::WorkloadFirst;
    bool ok = false;
    const int limit = stored.value(kLimit).toInt(&ok);
    if (ok && limit >= 1 && limit <= 9) o.dayLimit = limit;
    if (stored.contains(kCounted)) {
        o.counted.clear();
        for (const QString& k : stored.value(kCounted).split(u',', Qt::SkipEmptyParts))
            if (countKinds().contains(k)) o.counted << k;
    }
    o.noticeReasons = stored.value(kReasons) == QLatin1String("1");
    return o;
}

void Options::save() const {
    db::Transaction t;
    const QList<std::pair<QString, QString>> values{
        {kOrder, QString::number(int(order))}, {kLimit, QString::number(dayLimit)}, {kCounted, counted.join(u',')},
        {kReasons, noticeReasons ? QStringLiteral("1") : QStringLiteral("0")}};
    for (const auto& [name, value] : values) {
        db::exec(QStringLiteral("delete from tb_tdk_sz where mc=?"), {name});
        db::insert(QStringLiteral("tb_tdk_sz"), {{"mc", name}, {"z", value}});
    }
    t.commit();
}

Options Options::update(const std::function<void(Options&)>& change) {
    Options o = load();
    change(o);
    o.save();
    return o;
}

}  // namespace tdk
