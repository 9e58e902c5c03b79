#pragma once
#include "xlsx.h"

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
inline const QString kReport = QStringLiteral("导出模板/导出报表.xltx");  // the roster
inline const QString kClassTeachers = QStringLiteral("导出模板/各班任课教师名单导出.xltx");
inline const QString kClassQuotas = QStringLiteral("导出模板/各班各科课时.xltx");
inline const QString kPlacedAgainstRequired = QStringLiteral("导出模板/各班各科实际排课课时.xltx");
inline const QString kGradeTeachers = QStringLiteral("导出模板/年级教师简表.xltx");
inline const QString kMonthlyCount = QStringLiteral("导出模板/月课时统计.xltx");
inline const QString kCountRecords = QStringLiteral("导出模板/月课时记录.xltx");  // the stored lesson counts
inline const QString kClashes = QStringLiteral("导出模板/冲突检查.xltx");  // breaches of the hard rules
// The class timetable summary for 6, 7, 8 or 9 periods a day.
QString classSummary(int periods);
QStringList allTemplates();

// program folder + "/xlt/" + template
QString templatePath(const QString& templ);

// One export. Failures (a template that is missing or broken, a folder that
// cannot be written, a file the desktop cannot open) are told in a message
// box that names the file and the cause; nothing half-written stays behind.
class Export {
public:
    // beforeMessage runs before a failure is shown, so that the caller's
    // wait notice is gone by then.
    explicit Export(std::function<void()> beforeMessage = {});

    // Reads the template into memory (the file is never changed). False,
    // after telling why, when it cannot be read.
    bool xlt_open(const QString& templ);
    // Cells(row, col) = value on the first worksheet; rows and columns count
    // from 1. A line break inside a cell is "\n".
    void cell(int row, int col, const xlsx::Value& v);
    // A run of cells of one row, from column col rightwards.
    void cells(int row, int col, const QList<xlsx::Value>& values);
    // Names the worksheet; a name a workbook cannot hold is refused with
    // its reason (told), false.
    bool renameSheet(const QString& name);
    // Writes the workbook as a new file in the output folder, named after
    // what it holds (name, e.g. "各班课表汇总_高一"; the template's name when
    // empty) with the date, and tells the clerk where it is (ui::tellSaved).
    // The file's path, or empty when nothing was written.
    QString xlt_show(const QString& name = {});

    bool isOpen() const { return book_.has_value(); }
    xlsx::Workbook* workbook() { return book_ ? &*book_ : nullptr; }

private:
    void tell(const QString& text);

    std::function<void()> beforeMessage_;
    std::optional<xlsx::Workbook> book_;
    QString base_;
};

}  // namespace toExcel
