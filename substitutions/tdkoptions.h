#pragma once
#include <QString>
#include <QStringList>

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

    // Stored values, defaults for those never stored. Throws db::Error.
    static Options load();
    // Stores every value in one transaction. Throws db::Error.
    void save() const;
    // Changes some choices of those stored now (another screen may have
    // changed the others) and stores them; the choices then. Throws db::Error.
    static Options update(const std::function<void(Options&)>& change);
};

}  // namespace tdk
