/*
 * Resolves the export templates: the two weekly summaries get one template per count of periods a
 * day (6 to 9), every template path is gathered in one list, and keyed rows become the rows where
 * a new group starts.
 */
#include "toexcel.h"

#include "appcontext.h"

#include <QDir>
#include <QFileInfo>

namespace toExcel {

QString classSummary(int periods) {
    return QStringLiteral("导出模板/各班课表汇总表/各班课表汇总表%1.xltx").arg(periods);
}

QString teacherSummary(int periods) { return QStringLiteral("导出模板/教师总课表/教师总课表%1.xltx").arg(periods); }

QStringList allTemplates() {
    QStringList all{kReport, kClassTeachers, kClassQuotas, kPlacedAgainstRequired, kGradeTeachers, kMonthlyCount,
                     kCountRecords, kChangeNotice, kChangeRecords, kChangeCounts, kClashes, kChoiceCombos,
                     kGroupRosters};
    for (int p = 6; p <= 9; ++p) all << classSummary(p);
    for (int p = 6; p <= 9; ++p) all << teacherSummary(p);
    return all;
}

QList<int> groupStarts(const QList<int>& keys, int firstRow) {
    QList<int> out;
    // Starting at 1 keeps the first row from ever counting as a start; keys {7,7,8,8,9} with
    // firstRow 3 give rows 5 and 7.
    for (qsizetype i = 1; i < keys.size(); ++i)
        if (keys[i] != keys[i - 1]) out << firstRow + int(i);
    return out;
}

QString templatePath(const QString& templ) { return app::xltPath(templ); }

}  // namespace toExcel
