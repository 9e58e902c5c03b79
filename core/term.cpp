#include "term.h"

namespace term {

int schoolYearStart(const QDate& day) { return day.month() >= 9 ? day.year() : day.year() - 1; }

QString schoolYear(int start) {
    return QString::number(start) + u'-' + QString::number(start + 1) + QStringLiteral(" 学年度");
}

QString half(const QDate& day) {
    const int m = day.month();
    return (m >= 9 || m <= 2) ? QStringLiteral("上学期") : QStringLiteral("下学期");
}

QString name(const QDate& day) { return schoolYear(schoolYearStart(day)) + u' ' + half(day); }

}  // namespace term
