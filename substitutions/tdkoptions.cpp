#include "tdkoptions.h"

#include "db.h"
#include "names.h"
#include "termcalendar.h"

#include <QHash>
#include <QRegularExpression>

namespace tdk {

namespace {
const QString kOrder = QStringLiteral("排序");
const QString kLimit = QStringLiteral("每日课时上限");
const QString kCounted = QStringLiteral("计入扣减的类别");
const QString kReasons = QStringLiteral("通知显示请假类别");
const QString kWeekCap = QStringLiteral("每周代课上限");
const QString kTermCap = QStringLiteral("每学期代课上限");
const QString kTeacherCaps = QStringLiteral("教师代课上限");
const QString kNeverAsk = QStringLiteral("不安排代课的教师");
const QString kPreferred = QStringLiteral("优先代课的教师");
const QString kDuty = QStringLiteral("值班教师");  // + the weekday 1..5
const QString kArrangeSwaps = QStringLiteral("一键安排允许调课");

int capValue(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n > 0 && n <= 999 ? n : 0;
}

QStringList nameList(const QString& text) { return text.split(u',', Qt::SkipEmptyParts); }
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
    o.cap = {capValue(stored.value(kWeekCap)), capValue(stored.value(kTermCap))};
    // "张三:2:10,李四:1:0"
    for (const QString& t : nameList(stored.value(kTeacherCaps))) {
        const QStringList parts = t.split(u':');
        if (parts.size() == 3 && !parts[0].isEmpty()) o.teacherCaps.insert(parts[0], {capValue(parts[1]), capValue(parts[2])});
    }
    o.neverAsk = nameList(stored.value(kNeverAsk));
    o.preferred = nameList(stored.value(kPreferred));
    for (int d = 1; d <= 5; ++d) o.duty[d - 1] = nameList(stored.value(kDuty + QString::number(d)));
    o.arrangeSwaps = stored.value(kArrangeSwaps) == QLatin1String("1");
    return o;
}

void Options::save() const {
    db::Transaction t;
    QStringList caps;
    for (auto it = teacherCaps.cbegin(); it != teacherCaps.cend(); ++it)
        caps << QStringLiteral("%1:%2:%3").arg(it.key()).arg(it->week).arg(it->term);
    QList<std::pair<QString, QString>> values{
        {kOrder, QString::number(int(order))}, {kLimit, QString::number(dayLimit)}, {kCounted, counted.join(u',')},
        {kReasons, noticeReasons ? QStringLiteral("1") : QStringLiteral("0")},
        {kWeekCap, QString::number(cap.week)}, {kTermCap, QString::number(cap.term)}, {kTeacherCaps, caps.join(u',')},
        {kNeverAsk, neverAsk.join(u',')}, {kPreferred, preferred.join(u',')},
        {kArrangeSwaps, arrangeSwaps ? QStringLiteral("1") : QStringLiteral("0")}};
    for (int d = 1; d <= 5; ++d) values.append({kDuty + QString::number(d), duty[d - 1].join(u',')});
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

QStringList splitNames(const QString& text) {
    static const QRegularExpression kSeparators(QStringLiteral("[、，,；;\\s]+"));
    QStringList out;
    for (const QString& part : text.split(kSeparators, Qt::SkipEmptyParts)) {
        const QString n = names::clean(part);
        if (!n.isEmpty() && !out.contains(n)) out << n;
    }
    return out;
}

QStringList notOnRoster(const QStringList& names) {
    QStringList out;
    for (const QString& xm : names)
        if (!db::exists(QStringLiteral("select ID from tbjsmd where xm=? limit 1"), {xm})) out << xm;
    return out;
}

QString checkOptions(const Options& o) {
    QList<std::pair<QString, QStringList>> lists{{QStringLiteral("个别教师的代课上限"), o.teacherCaps.keys()},
                                                 {QStringLiteral("不安排代课的教师"), o.neverAsk},
                                                 {QStringLiteral("优先安排代课的教师"), o.preferred}};
    for (int d = 1; d <= 5; ++d)
        lists.append({QStringLiteral("%1值班的教师").arg(timetableDayName(d)), o.duty[d - 1]});
    for (const auto& [what, names] : lists)
        if (const QStringList missing = notOnRoster(names); !missing.isEmpty())
            return QStringLiteral("%1中的“%2”不在教师总名单中！").arg(what, missing.first());
    return {};
}

}  // namespace tdk
