#pragma once
#include <QDate>
#include <QSqlQuery>
#include <QString>

#include <array>

// What the daily changes are about: a lesson of the week's timetable on a
// date, a teacher's absence, and the record of one change.
namespace tdk {

// "高二(4)班"
QString classText(const QString& njmc, int bj);
// "周三第2节": the weekday of the date itself (a make-up Saturday reads 周六).
QString slotText(const QDate& d, int period);

// One lesson of the timetable (tbkebiao) on a date: the row's class,
// teacher, subject and slot code jc, whose weekday is the one the date
// follows.
struct Lesson {
    QDate date;
    int jc = 0;
    int nj = 0;
    QString njmc;
    int bj = 0;
    QString xm, xk;

    int period() const { return jc % 10; }
    QString classText() const { return tdk::classText(njmc, bj); }
    // "12月14日（周一）第3节 高一(3)班 数学（张三）"
    QString text() const;
    // The lesson's date, slot, class and teacher, as one text.
    QString key() const;
    bool sameAs(const Lesson& o) const {
        return date == o.date && jc == o.jc && nj == o.nj && bj == o.bj && xm == o.xm;
    }
};

// An absence: from a date and period to a date and period.
struct Absence {
    qint64 id = 0;
    QString xm, xk;
    QDate from;
    int fromPeriod = 1;
    QDate to;
    int toPeriod = 1;
    QString kind, note;

    bool covers(const QDate& d, int period) const;
    bool overlaps(const Absence& o) const;
    // "12月14日（周一）第1节 至 12月15日（周二）第8节"
    QString rangeText() const;
};
// Reads tb_tdk_qj's columns ID, xm, xk, rq1, jie1, rq2, jie2, lb, bz.
inline const QString kAbsenceColumns = QStringLiteral("ID, xm, xk, rq1, jie1, rq2, jie2, lb, bz");
Absence absenceFrom(const QSqlQuery& q, int first = 0);

// How a lesson is changed.
enum class Kind { Substitute, Swap, Study };
QString kindText(Kind k);  // 代课, 调课, 自习
bool kindFrom(const QString& text, Kind* k);

// One change of one lesson (tb_tdk_jl).
struct Record {
    qint64 id = 0;
    Lesson lesson;     // the lesson changed
    Kind kind = Kind::Substitute;
    QString other;     // who teaches it (代课), supervises it (自习), or swaps with it (调课)
    QString otherXk;   // 调课: the subject of the other lesson
    QDate date2;       // 调课: where the other lesson is
    int jc2 = 0;
    qint64 absenceId = 0;  // 0: agreed between the teachers
    QString absenceKind;   // the absence's kind, or kAgreed
    QString note;

    int period2() const { return jc2 % 10; }
    // The other lesson of a swap, as a lesson of the timetable.
    Lesson swapped() const;
    // The two lessons a swap gives its teachers, each teaching their own
    // subject at the other's slot: the lesson's teacher where the other
    // lesson was, and the other teacher where the lesson was. They are not
    // the timetable's, but their teachers' all the same: an absence takes
    // them, and they can be covered like any lesson.
    std::array<Lesson, 2> given() const;
    // "代课：李四", "自习：李四看管", "调课：与 周四第2节 数学（李四）对调"
    QString choiceText() const;
};
inline const QString kRecordColumns =
    QStringLiteral("ID, rq, jc, nj, njmc, bj, xk, xm, lx, dkxm, dkxk, rq2, jc2, qjid, qjlb, bz");
Record recordFrom(const QSqlQuery& q, int first = 0);

// "与 周四第2节 数学（李四）对调"
QString swapText(const QDate& date2, int period2, const QString& xk2, const QString& xm2);

}  // namespace tdk
