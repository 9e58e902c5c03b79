/*
 * Holds the helpers that the daily-changes forms share for reading the stored calendar, checking a
 * date against the term and picking the day a screen starts on. A date box parses typed dates
 * through a pointer to its screen's calendar, so the box follows a calendar the screen reloads.
 * Database reads run inside db::guard, which reports a failure and leaves the result empty. The
 * widget builders set object names and a few defaults so every form behaves alike.
 */
#include "tdkwidgets.h"

#include "datebox.h"
#include "db.h"
#include "lessonchanges.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"

#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tdkui {

tdk::Calendar calendar() {
    tdk::Calendar c;
    // If the load fails, c keeps its default value, so callers get an empty calendar and no error.
    db::guard(QStringLiteral("读取校历"), [&] { c = tdk::Calendar::load(); });
    return c;
}

bool inTerm(const tdk::Calendar& c, const QDate& d, QWidget* parent) {
    if (c.inTerm(d)) return true;
    // Returns false even after the calendar screen is opened; the caller has to check the date
    // again.
    if (ui::askYesNo(c.outsideText(d) + QStringLiteral("\r\n\r\n现在设置校历吗？"))) screens::open(QStringLiteral("munTdk_xiaoli"), parent);
    return false;
}

QDate startDay(const tdk::Calendar& c) {
    const QDate today = QDate::currentDate();
    if (c.timetableDay(today)) return today;
    const QDate next = c.nextLessonDay(today);
    // An invalid next day means the term has no later lesson day.
    return next.isValid() ? next : today;
}

DateBox* dateBox(const QString& name, QWidget* parent, const tdk::Calendar* calendar) {
    auto* b = new DateBox(name, parent);
    // Captures the pointer, not a copy, so each parse uses the calendar as it is at that moment,
    // and that calendar must outlive the box; today is read again on each parse.
    b->setParser([calendar](const QString& t) { return calendar->parse(t, QDate::currentDate()); });
    return b;
}

bool askUndo(const tdk::Record& r) {
    QString text = QStringLiteral("撤销 %1 的安排（%2）吗？").arg(r.lesson.text(), r.choiceText());
    QList<tdk::Record> covers;
    // A failed read of the covering records refuses the undo without asking.
    if (!db::guard(QStringLiteral("读取调代课安排"), [&] { covers = tdk::coversOf(r); })) return false;
    if (!covers.isEmpty()) {
        text += QStringLiteral("\r\n\r\n对调来的课已做的安排也一并撤销：");
        for (const tdk::Record& c : covers) text += QStringLiteral("\r\n") + c.lesson.text() + QStringLiteral("：") + c.choiceText();
    }
    return ui::askYesNo(text);
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Without autoDefault, Enter in a dialog's box does not press this button.
    b->setAutoDefault(false);
    return b;
}

QComboBox* teacherBox(const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // NoInsert keeps names typed by hand out of the list, so the list stays the roster.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(110);
    db::guard(QStringLiteral("读取教师名单"), [&] {
        QSqlQuery q = db::exec(QStringLiteral("select xm from tbjsmd where xm<>'' group by xm order by gbk(xm)"));
        while (q.next()) box->addItem(q.value(0).toString());
    });
    // Index -1 leaves the edit empty, so the placeholder shows until a name is picked or typed.
    box->setCurrentIndex(-1);
    box->completer()->setFilterMode(Qt::MatchContains);
    box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    box->lineEdit()->setPlaceholderText(QStringLiteral("姓名"));
    return box;
}

QTreeWidget* list(const QString& name, QWidget* parent, const QStringList& headers, const QList<int>& widths) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(name);
    reportlist::setup(l, headers);
    for (int c = 0; c < widths.size(); ++c)
        if (widths[c] > 0) l->setColumnWidth(c + 1, widths[c]);
    l->header()->setStretchLastSection(true);
    return l;
}

QGroupBox* frame(const QString& name, const QString& title, QWidget* parent, QWidget* content) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(4, 4, 4, 4);
    // A null content gives an empty frame with just its layout.
    if (content) l->addWidget(content);
    return g;
}

}  // namespace tdkui
