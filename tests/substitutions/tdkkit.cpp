#include "tdkkit.h"

#include "dates.h"
#include "db.h"

namespace tdkkit {

void school(TempSchool& s) {
    s.grade(1, "高一", 4);
    s.grade(2, "高二", 2);
    s.subject("语文", 1);
    s.subject("数学", 2);
    s.subject("英语", 3);
    s.subject("物理", 4);
    const QList<std::pair<QString, QString>> teachers{{"张三", "数学"}, {"李四", "数学"}, {"钱七", "数学"},
                                                     {"王五", "语文"}, {"孙八", "语文"}, {"赵六", "英语"},
                                                     {"周九", "物理"}, {"吴十", "英语"}};
    for (const auto& [xm, xk] : teachers) s.teacher(xm, xk);
    s.assign(1, 1, "数学", "张三");
    s.assign(1, 2, "数学", "李四");
    s.assign(1, 3, "数学", "钱七");
    s.assign(1, 1, "语文", "王五");
    s.assign(1, 4, "语文", "孙八");
    s.assign(1, 1, "英语", "赵六");
    s.assign(2, 1, "物理", "周九");
    db::insert("tb_banzhuren", {{"nj", 1}, {"njmc", "高一"}, {"bj", 1}, {"xm", "赵六"}});
    // 张三: Monday 1 and 3, Tuesday 2, Thursday 2.
    for (int jc : {11, 13, 22, 42}) s.lesson(1, 1, "张三", "数学", jc);
    for (int jc : {11, 21}) s.lesson(1, 2, "李四", "数学", jc);
    s.lesson(1, 3, "钱七", "数学", 23);
    for (int jc : {12, 31}) s.lesson(1, 1, "王五", "语文", jc);
    s.lesson(1, 4, "孙八", "语文", 14);
    s.lesson(1, 1, "赵六", "英语", 43);
    s.lesson(2, 1, "周九", "物理", 15);
}

tdk::Calendar calendar() {
    QList<tdk::SpecialDay> days;
    for (int d = 1; d <= 7; ++d) days << tdk::SpecialDay{QDate(2026, 10, d), tdk::SpecialDay::NoLessons, 0, "国庆节"};
    days << tdk::SpecialDay{kMakeUp, tdk::SpecialDay::MakeUp, 1, "调休"};
    const tdk::Calendar c(QDate(2026, 9, 1), QDate(2027, 1, 22), days);
    tdk::saveCalendar(c);
    return tdk::Calendar::load();
}

tdk::Lesson lesson(const QDate& d, int jc, int nj, int bj, const QString& xm, const QString& xk) {
    return tdk::Lesson{d, jc, nj, nj == 1 ? "高一" : "高二", bj, xm, xk};
}

tdk::Lesson zhangsan(const QDate& d, int period) { return lesson(d, 10 + period, 1, 1, "张三", "数学"); }

qint64 absent(const QString& xm, const QDate& from, int p1, const QDate& to, int p2, const QString& kind) {
    return db::insert("tb_tdk_qj", {{"xm", xm}, {"xk", ""}, {"rq1", dates::iso(from)}, {"jie1", p1}, {"rq2", dates::iso(to)},
                                    {"jie2", p2}, {"lb", kind}, {"bz", ""}});
}

qint64 change(const tdk::Lesson& l, tdk::Kind kind, const QString& other, qint64 absenceId, const QString& absenceKind) {
    return db::insert("tb_tdk_jl", {{"rq", dates::iso(l.date)},
                                    {"jc", l.jc},
                                    {"nj", l.nj},
                                    {"njmc", l.njmc},
                                    {"bj", l.bj},
                                    {"xk", l.xk},
                                    {"xm", l.xm},
                                    {"lx", tdk::kindText(kind)},
                                    {"dkxm", other},
                                    {"dkxk", ""},
                                    {"qjid", absenceId > 0 ? QVariant(absenceId) : QVariant()},
                                    {"qjlb", absenceKind}});
}

}  // namespace tdkkit
