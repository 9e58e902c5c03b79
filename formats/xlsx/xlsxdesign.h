#pragma once
#include "package.h"
#include "xlsx.h"

#include <QList>
#include <QMap>
#include <QString>

// New workbooks described as data: the look of their cells, widths, merged
// cells, frozen panes and print layout. The template generator makes the
// shipped templates with it; tests make workbooks of any shape with it.
namespace xlsx {

struct Style {
    enum class Align { General, Left, Center, Right };
    QString font = QStringLiteral("宋体");
    double size = 11;
    bool bold = false;
    QString fill;  // background "RRGGBB"; empty: none
    bool border = false;  // thin lines on all four sides
    Align align = Align::General;
    bool wrap = false;
    QString numberFormat;  // format code; empty: General
    bool operator==(const Style&) const = default;
};

struct SheetDesign {
    struct Column {
        int first = 1, last = 1;
        double width = 9;  // in characters, as the spreadsheet counts them
    };
    struct Cell {
        int row = 1, col = 1;
        Value value;
        int style = 0;  // index into Design::styles
    };

    QString name = QStringLiteral("Sheet1");
    QList<Column> columns;
    QMap<int, double> rowHeights;  // points, by row
    QList<Cell> cells;
    QList<Range> merges;
    int frozenRows = 0;     // rows above the frozen split
    int frozenColumns = 0;  // columns left of it
    // Print layout: A4 (or A3), portrait or landscape, optionally one page wide.
    bool a3 = false;
    bool landscape = false;
    bool fitToWidth = false;
    int repeatRows = 0;     // rows 1..n printed at the top of every page
    QString header;         // page header, centred and bold; empty: none
    bool pageNumbers = false;  // footer "第 n 页，共 m 页"
};

struct Design {
    QList<Style> styles{Style{}};  // style 0 is every unstyled cell's
    QList<SheetDesign> sheets{SheetDesign{}};
};

// The workbook as a package: a template (.xltx) when asTemplate, else an
// ordinary workbook (.xlsx). Cells whose style index is out of range get
// style 0.
opc::Package build(const Design& design, bool asTemplate = false);

}  // namespace xlsx
