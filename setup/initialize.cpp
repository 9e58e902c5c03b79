#include "initialize.h"

#include "db.h"

namespace initialize {

namespace {

QString table(Source s) {
    switch (s) {
    case Source::Timetable: return QStringLiteral("tbkebiao");
    case Source::Teachers: return QStringLiteral("tbbjjs");
    case Source::Quotas: return QStringLiteral("tbbjxkkeshi");
    case Source::HeadTeachers: return QStringLiteral("tb_banzhuren");
    }
    return {};
}

// The statements of one clearing, run as one.
void run(std::initializer_list<std::pair<const char*, QVariantList>> statements) {
    db::Transaction t;
    for (const auto& [sql, args] : statements) db::exec(QString::fromUtf8(sql), args);
    t.commit();
}

}  // namespace

QList<Grade> grades(Source source) {
    QList<Grade> out;
    // One entry per grade number; its name as the table holds it.
    QSqlQuery q = db::exec(
        QStringLiteral("select nj, min(njmc) from %1 where nj is not null group by nj order by nj").arg(table(source)));
    while (q.next()) out << Grade{q.value(0).toInt(), q.value(1).toString()};
    return out;
}

QList<int> classes(Source source, int nj) {
    QList<int> out;
    QSqlQuery q = db::exec(
        QStringLiteral("select distinct bj from %1 where nj=? and bj is not null order by bj").arg(table(source)), {nj});
    while (q.next()) out << q.value(0).toInt();
    return out;
}

void clearTimetable() { run({{"delete from tbkebiao", {}}}); }
void clearTeachers() { run({{"delete from tbbjjs", {}}}); }
void clearTimetable(int nj) { run({{"delete from tbkebiao where nj=?", {nj}}}); }
void clearTeachers(int nj) { run({{"delete from tbbjjs where nj=?", {nj}}}); }
void clearQuotas(int nj) { run({{"delete from tbbjxkkeshi where nj=?", {nj}}}); }
void clearHeadTeachers(int nj) { run({{"delete from tb_banzhuren where nj=?", {nj}}}); }
void clearTimetable(int nj, int bj) { run({{"delete from tbkebiao where nj=? and bj=?", {nj, bj}}}); }
void clearTeachers(int nj, int bj) { run({{"delete from tbbjjs where nj=? and bj=?", {nj, bj}}}); }
void clearSubjectBlocks() { run({{"delete from tb_set_xk_hd", {}}}); }
void clearTeacherBlocks() { run({{"delete from tb_set_js_hd", {}}}); }
void clearLessonCounts() { run({{"delete from admin_keshi_count", {}}, {"delete from admin_keshi_list", {}}}); }
void clearRoster() { run({{"delete from tbjsmd", {}}}); }

void clearAll() {
    run({{"delete from admin_keshi_count", {}},
         {"delete from admin_keshi_list", {}},
         {"delete from count_onejs_kebiao", {}},
         {"delete from tb_banzhuren", {}},
         {"delete from tb_set_js_hd", {}},
         {"delete from tb_set_xk_hd", {}},
         {"delete from tbbjjs", {}},
         {"delete from tbbjxkkeshi", {}},
         {"delete from tbjsmd", {}},
         {"delete from tbkebiao", {}}});
}

int lessons(int nj, int bj) {
    return db::count(QStringLiteral("select count(*) from tbkebiao where nj=? and bj=?"), {nj, bj});
}

}  // namespace initialize
