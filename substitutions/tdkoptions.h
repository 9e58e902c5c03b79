#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The clerk's choices for the daily changes, kept in tb_tdk_sz.
namespace tdk {

// The kinds of absence, and the kind of a change the teachers agreed among
// themselves (no absence behind it).
inline const QStringList kAbsenceKinds{QStringLiteral("病假"), QStringLiteral("事假"), QStringLiteral("公假/培训"),
                                       QStringLiteral("其他")};
inline const QString kAgreed = QStringLiteral("自行调代");
// Every kind a change can count under: the absence kinds, then kAgreed.
QStringList countKinds();

struct Options {
    // How substitutes are ranked: the same subject first (what secondary
    // schools want), or the fewest substitutions first.
    enum class Order { SubjectFirst = 1, WorkloadFirst = 2 };
    Order order = Order::SubjectFirst;
    // A candidate who already has this many lessons that day drops down.
    int dayLimit = 4;
    // The kinds whose lessons taught by others count against the absent
    // teacher's pay.
    QStringList counted{QStringLiteral("事假")};
    // The day's notice names the kind of each absence (病假, 事假 ...);
    // otherwise it says only "请假", as a sheet in the staff room should.
    bool noticeReasons = false;

    // How many lessons a teacher covers (代课 and supervised 自习) at most in
    // a week and in the term; 0: no cap. The school's, and some teachers'
    // own instead.
    struct Cap {
        int week = 0;
        int term = 0;
        bool operator==(const Cap&) const = default;
    };
    Cap cap;
    QMap<QString, Cap> teacherCaps;
    Cap capOf(const QString& xm) const { return teacherCaps.value(xm, cap); }
    // Staff never asked to cover (school leaders, part-timers): listed last,
    // never proposed by 一键安排.
    QStringList neverAsk;
    // Staff asked first.
    QStringList preferred;
    // Who is on duty at school on each weekday (Monday .. Friday), lessons
    // or not.
    std::array<QStringList, 5> duty;
    bool onDuty(const QString& xm, int weekday) const {
        return weekday >= 1 && weekday <= 5 && duty[weekday - 1].contains(xm);
    }
    // 一键安排 may propose swaps (otherwise only substitutes and study periods).
    bool arrangeSwaps = false;

    // Stored values, defaults for those never stored. Throws db::Error.
    static Options load();
    // Stores every value in one transaction. Throws db::Error.
    void save() const;
    // Changes some choices of those stored now (another screen may have
    // changed the others) and stores them; the choices then. Throws db::Error.
    static Options update(const std::function<void(Options&)>& change);
};

// Names as typed in one box, split at 、，, ; and spaces, each once.
QStringList splitNames(const QString& text);
// Those of the names not on the roster. Throws db::Error.
QStringList notOnRoster(const QStringList& names);
// Why the choices cannot be stored: a name on a list, a cap or a duty day
// that is not on the roster. Empty when they can. Throws db::Error.
QString checkOptions(const Options& o);

}  // namespace tdk
