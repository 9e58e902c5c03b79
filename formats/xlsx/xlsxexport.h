#pragma once
#include "xlsx.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace xlsx {

// A list going out to a spreadsheet: a template file is read, the caller
// writes values into cells of its first worksheet, and the finished workbook
// is written as a new file in the output folder and the clerk is told where
// it is. Failures (a template that is missing or broken, a folder that
// cannot be written) are told in a message box that names the file and the
// cause; nothing half-written stays behind.
class TemplateExport {
public:
    // beforeMessage runs before a failure or the notice is shown, so that the
    // caller's wait notice is gone by then.
    explicit TemplateExport(std::function<void()> beforeMessage = {});

    // Reads the template into memory (the file is never changed). False,
    // after telling why, when it cannot be read.
    bool open(const QString& templatePath);
    // Cells(row, col) = value on the first worksheet; rows and columns count
    // from 1. A line break inside a cell is "\n".
    void cell(int row, int col, const Value& v);
    // A run of cells of one row, from column col rightwards.
    void cells(int row, int col, const QList<Value>& values);
    // Names the worksheet; a name a workbook cannot hold is refused with
    // its reason (told), false.
    bool renameSheet(const QString& name);
    // Writes the workbook as a new file in the output folder, named after
    // what it holds (the template's name when empty) with the date, and tells
    // the clerk (ui::tellSaved). The file's path, or empty when nothing was
    // written.
    QString finish(const QString& name = {});

    bool isOpen() const { return book_.has_value(); }
    Workbook* workbook() { return book_ ? &*book_ : nullptr; }

protected:
    void tell(const QString& text);

private:
    std::function<void()> beforeMessage_;
    std::optional<Workbook> book_;
    QString base_;
};

}  // namespace xlsx
