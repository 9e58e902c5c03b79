#pragma once
// A small school for the daily changes: one grade 高一 of four classes and
// 高二 of two, four subjects, eight teachers, a term from 2026-09-01 to
// 2027-01-22 with the National Day week off and Saturday 2026-12-19
// following Monday's timetable. 2026-12-14 is a Monday.
#include "changemodel.h"
#include "termcalendar.h"
#include "testkit.h"

#include <QDate>

namespace tdkkit {

inline const QDate kMonday(2026, 12, 14);
inline const QDate kMakeUp(2026, 12, 19);    // a Saturday with Monday's lessons
inline const QDate kHoliday(2026, 10, 1);

// Teachers: 张三 数学 高一(1); 李四 数学 高一(2); 钱七 数学 高一(3);
// 王五 语文 高一(1); 孙八 语文 高一(4); 赵六 英语 高一(1), its head
// teacher; 周九 物理 高二(1); 吴十 英语 without classes.
void school(TempSchool& s);
// The calendar described above, stored.
tdk::Calendar calendar();
// A lesson of the timetable on a date.
tdk::Lesson lesson(const QDate& d, int jc, int nj, int bj, const QString& xm, const QString& xk);
// 张三's 数学 in 高一(1) on a date at a period (Monday's slot code).
tdk::Lesson zhangsan(const QDate& d, int period);
// Stores an absence directly (no checks); its id.
qint64 absent(const QString& xm, const QDate& from, int p1, const QDate& to, int p2, const QString& kind = QStringLiteral("病假"));
// Stores a change directly (no checks); its id.
qint64 change(const tdk::Lesson& l, tdk::Kind kind, const QString& other, qint64 absenceId = 0,
              const QString& absenceKind = QStringLiteral("自行调代"));

}  // namespace tdkkit
