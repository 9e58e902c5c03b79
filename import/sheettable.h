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
    QList<int> rowNumbers;            // each data row's row in the sheet
    QList<xlsx::Range> merged;        // merged ranges reaching into the table

    int columns() const { return int(headers.size()); }
    // The header's text ("" for an empty one).
    QString header(int col) const { return headers.value(col - 1).text(); }
    // A data row's cell (data rows count from 0).
    const xlsx::Value& at(int i, int col) const { return rows[i][col - 1]; }
    // The sheet's row of data row i ("3" for the second row below the header
    // when no empty row was dropped) and the name of one of its cells ("C3").
    int sheetRow(int i) const { return rowNumbers.value(i, i + 2); }
    QString cellName(int i, int col) const;
    // Drops the data rows that hold nothing in any of these columns (the
    // separators people leave between rows, and rows that only carry a
    // number in a column nobody reads); the others keep their sheet rows.
    void dropEmptyRows(const QList<int>& cols);
};

// Why a workbook could not be read: it is not there (or cannot be opened at
// all), it is not a workbook that can be read, or it lacks the sheet.
enum class Failure { None, Missing, Unreadable, NoSheet };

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

// "C1" for a header.
QString headerCellName(int col);

}  // namespace sheet
