#include "unitinfo.h"

#include "db.h"

namespace unitinfo {

std::optional<QStringList> read() {
    QSqlQuery q = db::exec(QStringLiteral("select * from 单位信息 order by rowid limit 1"));
    if (!q.next()) return std::nullopt;
    QStringList v;
    for (int i = 0; i < 4; ++i) v << q.value(i).toString();
    return v;
}

void save(const QStringList& values) {
    QVariantList args;
    for (int i = 0; i < 4; ++i) args << values.value(i);
    db::Transaction t;
    if (db::exists(QStringLiteral("select rowid from 单位信息 limit 1"))) {
        db::exec(QStringLiteral("update 单位信息 set 单位名称=?, 负责人=?, 联系电话=?, 移动电话=?"
                                " where rowid=(select min(rowid) from 单位信息)"),
                 args);
    } else {
        db::exec(QStringLiteral("insert into 单位信息 (单位名称, 负责人, 联系电话, 移动电话) values (?,?,?,?)"), args);
    }
    t.commit();
}

}  // namespace unitinfo
