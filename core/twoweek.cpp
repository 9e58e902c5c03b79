#include "twoweek.h"

#include "dates.h"
#include "db.h"

#include <QSqlQuery>

namespace twoweek {

namespace {

const QString kCycle = QStringLiteral("tb_set_zhouqi");
const QString kLessons = QStringLiteral("tb_kebiao_dsz");
const QString kHalves = QStringLiteral("tb_keshi_ban");

}  // namespace

QString name(int parity) {
    switch (parity) {
    case Odd: return QStringLiteral("单周");
    case Even: return QStringLiteral("双周");
    default: return QStringLiteral("每周");
    }
}

QString mark(int parity) {
    switch (parity) {
    case Odd: return QStringLiteral("(单)");
    case Even: return QStringLiteral("(双)");
    default: return {};
    }
}

QStringList cellLines(const QList<Labelled>& lessons) {
    QStringList out, alternating;
    for (const Labelled& l : lessons)
        if (l.parity != Odd && l.parity != Even) out << l.text;
    for (int week : {int(Odd), int(Even)})
        for (const Labelled& l : lessons)
            if (l.parity == week) alternating << l.text + mark(week);
    if (!alternating.isEmpty()) out << alternating.join(u'/');
    return out;
}

QString titleMark(int shown) {
    switch (shown) {
    case Odd: return QStringLiteral("（单周）");
    case Even: return QStringLiteral("（双周）");
    default: return {};
    }
}

std::optional<int> parseShown(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QStringLiteral("两周")) return Every;
    if (t == QStringLiteral("单") || t == QStringLiteral("单周")) return Odd;
    if (t == QStringLiteral("双") || t == QStringLiteral("双周")) return Even;
    return std::nullopt;
}

QStringList shownChoices() { return {QStringLiteral("两周"), QStringLiteral("单周"), QStringLiteral("双周")}; }

Cells::Cells(int shown) : weeks_(lessonWeeks()), shown_(shown) {}

void Cells::add(qint64 key, const QString& text, qint64 lessonId) {
    if (!holds(lessonId)) return;
    at_[key] << Labelled{text, markOf(lessonId)};
    ++count_;
}

Cycle cycle() {
    Cycle c;
    if (!db::hasTable(kCycle)) return c;
    QSqlQuery q = db::exec(QStringLiteral("select lx, dzrq, zt from tb_set_zhouqi order by ID desc limit 1"));
    if (!q.next()) return c;
    c.alternating = q.value(0).toInt() == 2;
    c.firstOdd = QDate::fromString(q.value(1).toString(), Qt::ISODate);
    c.pause = q.value(2).toInt() == 1;
    return c;
}

bool alternating() { return cycle().alternating; }

void saveCycle(const Cycle& c) {
    db::Transaction t;
    db::exec(QStringLiteral("delete from tb_set_zhouqi"));
    db::insert(kCycle, {{"lx", c.alternating ? 2 : 1},
                        {"dzrq", c.firstOdd.isValid() ? dates::iso(c.firstOdd) : QString()},
                        {"zt", c.pause ? 1 : 0}});
    t.commit();
}

QHash<qint64, int> lessonWeeks() {
    QHash<qint64, int> out;
    if (!db::hasTable(kLessons)) return out;
    QSqlQuery q = db::exec(QStringLiteral("select kbid, dsz from tb_kebiao_dsz where dsz in (1, 2)"));
    while (q.next()) out.insert(q.value(0).toLongLong(), q.value(1).toInt());
    return out;
}

QHash<qint64, int> lessonWeeks(const QString& where, const QVariantList& args) {
    QHash<qint64, int> out;
    if (!db::hasTable(kLessons)) return out;
    QSqlQuery q = db::exec(QStringLiteral("select d.kbid, d.dsz from tbkebiao k join tb_kebiao_dsz d on d.kbid=k.ID "
                                          "where d.dsz in (1, 2) and (%1)").arg(where),
                           args);
    while (q.next()) out.insert(q.value(0).toLongLong(), q.value(1).toInt());
    return out;
}

int lessonWeek(qint64 id) {
    if (!db::hasTable(kLessons)) return Every;
    const int p = db::value(QStringLiteral("select dsz from tb_kebiao_dsz where kbid=? order by ID desc limit 1"), {id}).toInt();
    return p == Odd || p == Even ? p : Every;
}

void setLessonWeek(qint64 id, int parity) {
    db::Transaction t;
    db::exec(QStringLiteral("delete from tb_kebiao_dsz where kbid=?"), {id});
    if (parity == Odd || parity == Even) db::insert(kLessons, {{"kbid", id}, {"dsz", parity}});
    t.commit();
}

QSet<qint64> halfQuotas() {
    QSet<qint64> out;
    if (!db::hasTable(kHalves)) return out;
    QSqlQuery q = db::exec(QStringLiteral("select ksid from tb_keshi_ban"));
    while (q.next()) out.insert(q.value(0).toLongLong());
    return out;
}

QSet<qint64> halfQuotas(const QString& where, const QVariantList& args) {
    QSet<qint64> out;
    if (!db::hasTable(kHalves)) return out;
    QSqlQuery q = db::exec(
        QStringLiteral("select h.ksid from tbbjxkkeshi q join tb_keshi_ban h on h.ksid=q.ID where %1").arg(where), args);
    while (q.next()) out.insert(q.value(0).toLongLong());
    return out;
}

bool hasHalf(qint64 quotaId) {
    return db::hasTable(kHalves) && db::exists(QStringLiteral("select ID from tb_keshi_ban where ksid=? limit 1"), {quotaId});
}

void setHalf(qint64 quotaId, bool half) {
    db::Transaction t;
    db::exec(QStringLiteral("delete from tb_keshi_ban where ksid=?"), {quotaId});
    if (half) db::insert(kHalves, {{"ksid", quotaId}});
    t.commit();
}

std::optional<int> parseHalves(const QString& text, int max) {
    QString t = text.trimmed();
    t.replace(QChar(0xFF0E), u'.');  // the full-width point
    bool half = false;
    if (const qsizetype dot = t.indexOf(u'.'); dot >= 0) {
        const QString fraction = t.mid(dot + 1);
        if (fraction.isEmpty() || fraction.size() > 1 || fraction[0].digitValue() % 5 != 0 || !fraction[0].isDigit())
            return std::nullopt;
        half = fraction[0].digitValue() == 5;
        t.truncate(dot);
    }
    if (t.isEmpty() || t.size() > 4) return std::nullopt;
    int n = 0;
    for (QChar c : t) {
        if (!c.isDigit()) return std::nullopt;  // decimal digits only (not ² or ½)
        n = n * 10 + c.digitValue();
    }
    if (n > max || (n == max && half)) return std::nullopt;
    return halves(n, half);
}

QString halvesText(int halves) {
    return QString::number(halves / 2) + (halves % 2 ? QStringLiteral(".5") : QString());
}

}  // namespace twoweek
