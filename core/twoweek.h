#pragma once
#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// Two-week timetables (单双周): whether the school keeps one (the cycle), in
// which weeks a lesson is taught, and quotas with half lessons.
//
// What is stored (version 10), beside the timetable's own tables, whose rows
// keep their meaning (a lesson every week, whole lessons a week):
// - tb_set_zhouqi, one row: lx 2 for the two-week cycle (no row or 1: every
//   week alike); dzrq a date of a week the clerk names 单周 (empty: the term's
//   first week with lessons); zt 1 when weeks without lessons do not count.
// - tb_kebiao_dsz: the rows of tbkebiao (kbid) taught in 单周 (dsz 1) or in
//   双周 (dsz 2) only; a lesson without a row is taught every week.
// - tb_keshi_ban: the quota rows of tbbjxkkeshi (ksid) with half a lesson
//   more than their ks: 1.5 is ks 1 and a row, 0.5 is ks 0 and a row.
// - tb_tdk_rq_zhou: the week (dsz) whose timetable a make-up day (rq) of the
//   term's calendar follows; without a row, that of the week it stands in.
// A row whose lesson or quota row is gone means nothing (IDs are never given
// again), so putting a row back with its ID (undo) gets its week back too.
namespace twoweek {

// The weeks a lesson is taught in.
enum Parity { Every = 0, Odd = 1, Even = 2 };

// "每周", "单周", "双周".
QString name(int parity);
// What a timetable cell adds to a lesson: "", "(单)", "(双)".
QString mark(int parity);
// What the title of a timetable of one week alone adds: "（单周）",
// "（双周）"; "" for both weeks in one.
QString titleMark(int shown);
// The week a printout or export shows, as the clerk names it: "单"/"单周"
// Odd, "双"/"双周" Even, ""/"两周" both (Every); nullopt for anything else.
std::optional<int> parseShown(const QString& text);
// The choices of a week to show, in order: 两周 (both in one grid), 单周, 双周.
QStringList shownChoices();
// The other week of the cycle (Odd <-> Even); Every stays.
inline int other(int parity) { return parity == Odd ? Even : parity == Even ? Odd : Every; }
// Whether lessons of these weeks are ever taught in the same week.
inline bool meet(int a, int b) { return a == Every || b == Every || a == b; }
// The weeks a lesson of a week is taught in (bit 1 单周, bit 2 双周).
inline int weeksOf(int parity) { return parity == Every ? 3 : parity; }

// How a timetable cell shows the lessons of a slot, each named by a label
// (a subject, a class "1.2") with its weeks: those of every week one a line,
// then those of 单周 and 双周 on one line, 单周 first ("音乐(单)/美术(双)"). One
// rule for every timetable on screen and on paper.
struct Labelled {
    QString text;
    int parity = Every;
};
QStringList cellLines(const QList<Labelled>& lessons);
// The cells of a timetable gathered as its lessons are read, each lesson by
// its ID (its week looked up) and label, under a key (a slot, or a class's
// slot), and composed by cellLines. Throws db::Error.
// A timetable of one week alone (shown Odd or Even) holds the lessons taught
// in that week, unmarked: those of the other week are left out.
class Cells {
public:
    explicit Cells(int shown = Every);
    explicit Cells(const QHash<qint64, int>& weeks, int shown = Every) : weeks_(weeks), shown_(shown) {}  // lessonWeeks() read already
    int weekOf(qint64 lessonId) const { return weeks_.value(lessonId); }
    // Whether the timetable holds the lesson, and the weeks it is marked with.
    bool holds(qint64 lessonId) const { return meet(weekOf(lessonId), shown_); }
    int markOf(qint64 lessonId) const { return shown_ == Every ? weekOf(lessonId) : Every; }
    void add(qint64 key, const QString& text, qint64 lessonId);
    QStringList lines(qint64 key) const { return cellLines(at_.value(key)); }
    QList<qint64> keys() const { return at_.keys(); }
    int lessons() const { return count_; }

private:
    QHash<qint64, int> weeks_;
    int shown_ = Every;
    QMap<qint64, QList<Labelled>> at_;
    int count_ = 0;
};

struct Cycle {
    bool alternating = false;  // 单双周
    QDate firstOdd;            // a day of a week that is 单周; null: the term's first week with lessons
    bool pause = false;        // weeks without lessons (holidays) do not count
    bool operator==(const Cycle&) const = default;
};
// Throws db::Error (an older database without the table reads as every week alike).
Cycle cycle();
bool alternating();
// Replaces the setting, in one transaction. Throws db::Error.
void saveCycle(const Cycle& c);

// The lessons (IDs of tbkebiao) not taught every week, with their week.
// Throws db::Error.
QHash<qint64, int> lessonWeeks();
// The same for the lessons a condition on tbkebiao k selects ("k.nj=? and
// k.bj=?"): read through the indexes, for a screen that shows a few.
QHash<qint64, int> lessonWeeks(const QString& where, const QVariantList& args);
int lessonWeek(qint64 id);
// Gives a lesson its week (joins the caller's transaction). Throws db::Error.
void setLessonWeek(qint64 id, int parity);
// Quotas in halves: the quota rows (IDs of tbbjxkkeshi) with a half lesson.
// Throws db::Error.
QSet<qint64> halfQuotas();
// The same among the quota rows a condition on tbbjxkkeshi q selects.
QSet<qint64> halfQuotas(const QString& where, const QVariantList& args);
bool hasHalf(qint64 quotaId);
// Gives a quota row its half lesson or takes it away (joins the caller's
// transaction). Throws db::Error.
void setHalf(qint64 quotaId, bool half);
inline int halves(int ks, bool half) { return 2 * ks + (half ? 1 : 0); }

// A quota as the clerk types it, in half lessons: "2" is 4, "1.5" is 3,
// "0.5" is 1 (full-width digits and point count, blanks around are
// ignored), up to max whole lessons. Nullopt for anything else ("1.25",
// "一节半", "-1", "").
std::optional<int> parseHalves(const QString& text, int max);
// "2", "1.5", "0.5".
QString halvesText(int halves);

}  // namespace twoweek
