#pragma once
#include "calendars.h"
#include "webpublish.h"
#include "termcalendar.h"

#include <QList>
#include <QString>

// What is published for everybody (the web folder, the teachers' calendars)
// with the changes of lessons in it, so that each teacher finds their own.
namespace tdk {

// A teacher's changes of lessons over the term as dated changes of their
// calendar: their lessons others cover cancelled, swapped ones moved, and
// the lessons they cover as events of their own. None when no term is set.
// Throws db::Error.
QList<calendars::DatedChange> calendarChanges(const Calendar& calendar, const QString& xm);

// webpublish::publish() with the changes of this week (webChanges()).
QString publishWeb(const QString& dir, int jnall, QString* error, const QDate& today = QDate::currentDate());
// calendars::writeTeacher() and writeAll() with each teacher's changes.
QString writeTeacherCalendar(const QString& xm, const termdays::Term& t, int jnall, QString* error);
QString writeCalendars(bool teachers, const termdays::Term& t, int jnall, QString* error);

}  // namespace tdk
