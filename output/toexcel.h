#pragma once
#include "roster.h"
#include "xlsxexport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The one way every list of the program goes out to a spreadsheet: a
// template below the program's xlt folder is read, the caller writes values
// into cells of its first worksheet, and the finished workbook is written as
// a new file and opened with the desktop's spreadsheet application.
//
//     toExcel::Export x([&] { picLOAD->hide(); });
//     if (!x.xlt_open(toExcel::kReport)) return;
//     x.cell(1, 1, "姓名");
//     x.xlt_show();
namespace toExcel {

// The templates, by their path below the xlt folder.
inline const QString kReport = roster::kExportTemplate;  // the roster
inline const QString kClassTeachers = QStringLiteral("导出模板/各班任课教师名单导出.xltx");
inline const QString kClassQuotas = QStringLiteral("导出模板/各班各科课时.xltx");
inline const QString kPlacedAgainstRequired = QStringLiteral("导出模板/各班各科实际排课课时.xltx");
inline const QString kGradeTeachers = QStringLiteral("导出模板/年级教师简表.xltx");
inline const QString kMonthlyCount = QStringLiteral("导出模板/月课时统计.xltx");
inline const QString kCountRecords = QStringLiteral("导出模板/月课时记录.xltx");  // the stored lesson counts
// The daily changes: a day's notice, the list of changes, the counts for pay.
inline const QString kChangeNotice = QStringLiteral("导出模板/调代课通知.xltx");
inline const QString kChangeRecords = QStringLiteral("导出模板/调代课记录.xltx");
inline const QString kChangeCounts = QStringLiteral("导出模板/代课统计.xltx");
inline const QString kClashes = QStringLiteral("导出模板/冲突检查.xltx");  // breaches of the hard rules
// 选课走班: the students per combination of chosen subjects, and the
// teaching groups' rosters (a page a group).
inline const QString kChoiceCombos = QStringLiteral("导出模板/选科组合人数.xltx");
inline const QString kGroupRosters = QStringLiteral("导出模板/教学班名单.xltx");
// The class timetable summary for 6, 7, 8 or 9 periods a day.
QString classSummary(int periods);
// The teachers by the slots of the week (教师总课表), the same way.
QString teacherSummary(int periods);
// Both print at 8 pt on A3 across, as their PDFs: the width their columns
// share on paper (within 0.4 inch margins, a little to spare), in points.
constexpr double kWeekTableAcross = (420 / 25.4 - 0.8) * 72 - 12;
QStringList allTemplates();

// The rows (firstRow + i) where keys[i] differs from the key before: where
// a new grade starts a page of a list of classes.
QList<int> groupStarts(const QList<int>& keys, int firstRow);

// program folder + "/xlt/" + template
QString templatePath(const QString& templ);

// One export (see xlsx::TemplateExport) from a template named by its path
// below the xlt folder.
class Export : public xlsx::TemplateExport {
public:
    using TemplateExport::TemplateExport;

    // Reads the template into memory (the file is never changed). False,
    // after telling why, when it cannot be read.
    bool xlt_open(const QString& templ) { return open(templatePath(templ)); }
    // Writes the workbook as a new file in the output folder, named after
    // what it holds (name, e.g. "各班课表汇总_高一"; the template's name when
    // empty) with the date, and tells the clerk where it is (ui::tellSaved).
    // The file's path, or empty when nothing was written.
    QString xlt_show(const QString& name = {}) { return finish(name); }
};

}  // namespace toExcel
