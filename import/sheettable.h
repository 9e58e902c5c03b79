#pragma once
#include "xlsx.h"

#include <QList>
#include <QString>

#include <optional>

// One worksheet of an import workbook as a table: the header names of row 1
// and the rows below, the same whether the file is an Office Open XML
// workbook (.xlsx, .xltx) or an Excel 97-2003 one (.xls, .xlt).
namespace sheet {

struct Table {
    QList<xlsx::Value> headers;       // row 1, one per column
    QList<QList<xlsx::Value>> rows;   // rows 2.., each as wide as the header
    QList<xlsx::Range> merged;        // merged ranges reaching into the table

    int columns() const { return int(headers.size()); }
    // The header's text ("" for an empty one).
    QString header(int col) const { return headers.value(col - 1).text(); }
    // A data row's cell; data row i (from 0) is sheet row i + 2.
    const xlsx::Value& at(int i, int col) const { return rows[i][col - 1]; }
};

// Why a workbook could not be read.
enum class Failure { None, Unreadable, NoSheet };

struct Read {
    std::optional<Table> table;
    Failure failure = Failure::None;
    QString why;  // for the user, in Chinese
};

// Reads the named sheet (letter case ignored). The kind of file is told by
// its content, not its name. Cells hold what the file stores: numbers as
// numbers (a whole number reads as "1"), text as text, dates as dates, the
// results that formulas had when the file was saved. Text of blanks alone
// counts as empty; trailing empty rows and columns are dropped. Files beyond
// the limits (a million cells) are refused, never read half.
Read read(const QString& path, const QString& sheetName = QStringLiteral("Sheet1"));

// "C5" for data row i (from 0) and a column; "C1" for a header.
QString cellName(int dataRow, int col);
QString headerCellName(int col);

}  // namespace sheet
