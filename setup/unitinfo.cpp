#include "unitinfo.h"

#include "db.h"
#include "dialect.h"
#include "names.h"

namespace unitinfo {

std::optional<QStringList> read() {
    QSqlQuery q = db::exec(QStringLiteral("select * from 单位信息 order by %1 limit 1").arg(dialect::rowKey()));
    if (!q.next()) return std::nullopt;
    QStringList v;
    for (int i = 0; i < 4; ++i) v << q.value(i).toString();
    return v;
}

std::optional<Refusal> check(const QStringList& values) {
    const QString tip = QStringLiteral("提示");
    if (names::clean(values.value(0)).isEmpty())
        return Refusal{QStringLiteral("请填写单位名称！"), tip, QStringLiteral("Text1_0")};
    const QString what[4] = {QStringLiteral("单位名称"), QStringLiteral("负责人"), QStringLiteral("联系电话"),
                             QStringLiteral("移动电话")};
    for (int i = 0; i < 4; ++i) {
        const QString v = names::clean(values.value(i));
        if (names::hasControl(v)) return Refusal{names::problem(v, what[i]), tip, QStringLiteral("Text1_%1").arg(i)};
    }
    return std::nullopt;
}

void save(const QStringList& values) {
    QVariantList args;
    for (int i = 0; i < 4; ++i) args << names::clean(values.value(i));
    db::Transaction t;
    if (db::exists(QStringLiteral("select 1 from 单位信息 limit 1"))) {
        db::exec(QStringLiteral("update 单位信息 set 单位名称=?, 负责人=?, 联系电话=?, 移动电话=?"
                                " where %1=(select %1 from 单位信息 order by %1 limit 1)")
                     .arg(dialect::rowKey()),
                 args);
    } else {
        db::exec(QStringLiteral("insert into 单位信息 (单位名称, 负责人, 联系电话, 移动电话) values (?,?,?,?)"), args);
    }
    t.commit();
}

}  // namespace unitinfo
