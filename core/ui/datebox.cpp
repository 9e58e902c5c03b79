#include "datebox.h"

#include "dates.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

DateBox::DateBox(const QString& name, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
    setObjectName(name + QStringLiteral("_box"));
    edit_->setObjectName(name);
    edit_->setMaxLength(20);
    edit_->setPlaceholderText(QStringLiteral("如 2026-12-14"));
    edit_->setToolTip(QStringLiteral("可输入 2026-12-14、2026/12/14 或 12月14日，也可点右边的按钮在日历中选择"));
    const int wide = edit_->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-14")) + 16;
    edit_->setMinimumWidth(wide);
    edit_->setMaximumWidth(wide + 40);
    button_->setObjectName(name + QStringLiteral("_pick"));
    button_->setText(QStringLiteral("▼"));
    button_->setToolTip(QStringLiteral("选择日期"));
    button_->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(edit_, 1);
    row->addWidget(button_);
    parser_ = [](const QString& text) { return dates::parse(text, QDate::currentDate().year()); };
    connect(edit_, &QLineEdit::editingFinished, this, &DateBox::commit);
    connect(button_, &QToolButton::clicked, this, &DateBox::openCalendar);
}

QDate DateBox::date() const { return parser_(edit_->text()); }

void DateBox::setDate(const QDate& d) {
    edit_->setText(dates::iso(d));
    committed_ = d;
}

void DateBox::setParser(std::function<QDate(const QString&)> parser) { parser_ = std::move(parser); }

void DateBox::commit() {
    const QDate d = date();
    if (!d.isValid()) return;
    if (edit_->text() != dates::iso(d)) edit_->setText(dates::iso(d));
    // Leaving the box without a new date chooses nothing.
    if (d == committed_) return;
    committed_ = d;
    emit dateChosen(d);
}

void DateBox::openCalendar() {
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(edit_->objectName() + QStringLiteral("_calendar"));
    auto* cal = new QCalendarWidget(popup);
    cal->setObjectName(QStringLiteral("calendar"));
    cal->setFirstDayOfWeek(Qt::Monday);
    cal->setGridVisible(true);
    const QDate shown = date();
    cal->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    (new QVBoxLayout(popup))->addWidget(cal);
    auto choose = [this, popup](const QDate& d) {
        popup->close();
        setDate(d);
        emit dateChosen(d);
    };
    connect(cal, &QCalendarWidget::clicked, popup, choose);
    connect(cal, &QCalendarWidget::activated, popup, choose);
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    cal->setFocus();
}
