#include "belltimes.h"

#include "db.h"
#include "slotcode.h"

#include <QRegularExpression>

namespace belltimes {

namespace {

const QString kFormat = QStringLiteral("HH:mm");

}  // namespace

QList<Period> defaults(int jnall) {
    QList<Period> out;
    const int morning = slot::morningPeriods(jnall);
    QTime at(8, 0);
    for (int p = 1; p <= jnall; ++p) {
        if (p == morning + 1) at = QTime(14, 0);
        out << Period{p, at, at.addSecs(45 * 60)};
        at = at.addSecs(55 * 60);
    }
    return out;
}

QList<Period> read(int jnall) {
    QList<Period> out = defaults(jnall);
    QSqlQuery q = db::exec(QStringLiteral("select jc, kssj, jssj from tb_set_zuoxi order by ID"));
    while (q.next()) {
        const int p = q.value(0).toInt();
        const QTime start = parse(q.value(1).toString()), end = parse(q.value(2).toString());
        if (p < 1 || p > jnall || !start.isValid() || !end.isValid() || end <= start) continue;
        out[p - 1].start = start;
        out[p - 1].end = end;
    }
    return out;
}

QString text(const Period& p) { return p.start.toString(kFormat) + u'-' + p.end.toString(kFormat); }

QTime parse(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})[:：](\\d{2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return {};
    return QTime(m.captured(1).toInt(), m.captured(2).toInt());
}

std::optional<Refusal> check(const QList<Period>& periods) {
    const QString title = QStringLiteral("提示");
    QTime before;
    for (const Period& p : periods) {
        const QString n = QString::number(p.period);
        if (!p.start.isValid())
            return Refusal{QStringLiteral("第%1节的上课时间不对，请按“08:00”的样子录入").arg(n), title,
                           QStringLiteral("kssj") + n};
        if (!p.end.isValid())
            return Refusal{QStringLiteral("第%1节的下课时间不对，请按“08:45”的样子录入").arg(n), title,
                           QStringLiteral("jssj") + n};
        if (p.end <= p.start)
            return Refusal{QStringLiteral("第%1节的下课时间必须晚于上课时间").arg(n), title, QStringLiteral("jssj") + n};
        if (before.isValid() && p.start < before)
            return Refusal{QStringLiteral("第%1节的上课时间早于上一节的下课时间").arg(n), title,
                           QStringLiteral("kssj") + n};
        before = p.end;
    }
    return std::nullopt;
}

void save(const QList<Period>& periods) {
    db::Transaction t;
    db::exec(QStringLiteral("delete from tb_set_zuoxi"));
    for (const Period& p : periods)
        db::insert(QStringLiteral("tb_set_zuoxi"),
                   {{"jc", p.period}, {"kssj", p.start.toString(kFormat)}, {"jssj", p.end.toString(kFormat)}});
    t.commit();
}

}  // namespace belltimes
