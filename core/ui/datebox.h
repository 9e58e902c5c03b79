#pragma once
#include <QDate>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

// A date box: the clerk types a date in any common form (2026-12-14,
// 2026/12/14, 12月14日 ...) or picks it from a Chinese calendar that drops
// down from the button beside it. A date that was understood is shown as
// 2026-12-14 when the box is left; text that is no date stays as typed, and
// date() is null for it.
//
// Object names: the box "<name>", the button "<name>_pick", the calendar's
// pop-up "<name>_calendar" with the QCalendarWidget "calendar" in it.
class DateBox : public QWidget {
    Q_OBJECT
public:
    DateBox(const QString& name, QWidget* parent);

    QDate date() const;
    void setDate(const QDate& d);
    QLineEdit* edit() const { return edit_; }
    QToolButton* button() const { return button_; }
    // How typed text becomes a date (by default dates::parse with this year
    // for dates typed without one).
    void setParser(std::function<QDate(const QString&)> parser);
    // Opens the calendar at the box's date (today when it holds none).
    void openCalendar();

signals:
    // Another date was picked, or typed and the box left or Enter pressed.
    void dateChosen(const QDate& d);

private:
    void commit();

    QLineEdit* edit_;
    QToolButton* button_;
    std::function<QDate(const QString&)> parser_;
    QDate committed_;  // the date last set or chosen
};
