#include "fixedlessons.h"

#include "db.h"
#include "names.h"
#include "slotcode.h"

namespace fixedlessons {

bool isBlank(const QString& mc) { return names::clean(mc).isEmpty(); }

namespace {
const QString kWhat = QStringLiteral("固定课程名称");
}  // namespace

std::optional<Refusal> check(const QMap<int, QString>& typed) {
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        const QString mc = names::clean(it.value());
        if (mc.isEmpty()) continue;
        const QString what = QStringLiteral("%1第 %2 节的").arg(slot::dayName(slot::day(it.key()))).arg(slot::period(it.key())) + kWhat;
        if (const QString why = names::problem(mc, what); !why.isEmpty())
            return Refusal{why, QStringLiteral("提示"), QStringLiteral("cmdgrkb_%1").arg(it.key())};
    }
    return std::nullopt;
}

QMap<int, QString> read() {
    QMap<int, QString> m;
    QSqlQuery q = db::exec(QStringLiteral("select jc, mc from tb_gudingPk order by ID"));
    while (q.next()) m.insert(q.value(0).toInt(), q.value(1).toString());
    return m;
}

void save(const QMap<int, QString>& typed) {
    db::Transaction t;
    db::exec(QStringLiteral("delete from tb_gudingPk"));
    for (int jc : slot::all()) {
        const QString mc = names::clean(typed.value(jc));
        if (mc.isEmpty()) continue;
        db::insert(QStringLiteral("tb_gudingPk"), {{"jc", jc}, {"mc", mc}});
    }
    t.commit();
}

QList<Row> rows() {
    QList<Row> r;
    QSqlQuery q = db::exec(QStringLiteral("select ID, mc, jc from tb_gudingPk order by jc, ID"));
    while (q.next()) r.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt()});
    return r;
}

QStringList slotChoices(int jnall) {
    QStringList s;
    for (int d = 1; d <= 5; ++d)
        for (int p = 1; p <= jnall; ++p) s << QString::number(slot::code(d, p));
    return s;
}

std::optional<Refusal> check(const QString& mc, const QString& jcText, int jnall) {
    const QString hint = QStringLiteral("提示");
    if (isBlank(mc)) return Refusal{QStringLiteral("请录入固定课程名称！"), hint, QStringLiteral("txt_ggkemc")};
    if (const QString why = names::problem(names::clean(mc), kWhat); !why.isEmpty())
        return Refusal{why, hint, QStringLiteral("txt_ggkemc")};
    bool number = false;
    jcText.trimmed().toInt(&number);
    if (!number)
        return Refusal{QStringLiteral("请选择所在节次，节次必须为数字！"), hint, QStringLiteral("com_ggkejc")};
    if (!slotChoices(jnall).contains(jcText))
        return Refusal{QStringLiteral("操作失败，请确认该节次是否存在下拉列表中。请从下拉中选择正确的节次！"), hint, {}};
    return std::nullopt;
}

qint64 add(const QString& mc, int jc) {
    return db::insert(QStringLiteral("tb_gudingPk"), {{"mc", names::clean(mc)}, {"jc", jc}});
}

void update(qint64 id, const QString& mc, int jc) {
    db::exec(QStringLiteral("update tb_gudingPk set mc=?, jc=? where ID=?"), {names::clean(mc), jc, id});
}

void remove(qint64 id) { db::exec(QStringLiteral("delete from tb_gudingPk where ID=?"), {id}); }

QMap<int, QString> slotTexts() {
    QMap<int, QString> m;
    QSqlQuery q = db::exec(QStringLiteral("select jc, mc from tb_gudingPk order by jc, gbk(mc), ID"));
    while (q.next()) {
        QString& t = m[q.value(0).toInt()];
        if (!t.isEmpty()) t += QLatin1Char('\r');
        t += q.value(1).toString();
    }
    return m;
}

}  // namespace fixedlessons
