#include "xltemplates.h"

#include "countrecords.h"
#include "daynotice.h"
#include "lessonchanges.h"
#include "substitutecounts.h"
#include "toexcel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace xltemplates {

using xlsx::Design;
using xlsx::Range;
using xlsx::SheetDesign;
using xlsx::Style;

namespace {

// The styles every template shares, by index.
enum : int { kPlain, kTitle, kHeading, kData, kDataCentred, kDataWrapped, kSlot, kSmallHeading, kSmall };

QList<Style> styles() {
    Style plain;
    Style title;
    title.size = 16;
    title.bold = true;
    title.align = Style::Align::Center;
    title.wrap = true;
    Style heading;
    heading.bold = true;
    heading.fill = QStringLiteral("DDEBF7");
    heading.border = true;
    heading.align = Style::Align::Center;
    heading.wrap = true;
    Style data;
    data.border = true;
    Style centred = data;
    centred.align = Style::Align::Center;
    Style wrapped = data;
    wrapped.align = Style::Align::Left;
    wrapped.wrap = true;
    Style slot = centred;
    slot.wrap = true;
    slot.size = 10;
    // The week tables print at 8 pt, as their PDFs.
    Style smallHeading = heading;
    smallHeading.size = 8;
    Style small = slot;
    small.size = 8;
    return {plain, title, heading, data, centred, wrapped, slot, smallHeading, small};
}

Design design(const SheetDesign& sheet) {
    Design d;
    d.styles = styles();
    d.sheets = {sheet};
    return d;
}

void cell(SheetDesign& s, int row, int col, const xlsx::Value& v, int style) { s.cells << SheetDesign::Cell{row, col, v, style}; }

// A range merged, every cell of it styled (so its borders show).
void merged(SheetDesign& s, int row1, int col1, int row2, int col2, const QString& text, int style) {
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) cell(s, r, c, r == row1 && c == col1 ? xlsx::Value(text) : xlsx::Value(), style);
    if (row1 != row2 || col1 != col2) s.merges << Range{row1, col1, row2, col2};
}

// Row 1 holds the headings the program writes, the rows below the data: the
// first cell of each carries the look that the rest of the table takes.
SheetDesign headedList(const QString& header, const QList<SheetDesign::Column>& columns, int dataStyle) {
    SheetDesign s;
    s.columns = columns;
    cell(s, 1, 1, {}, kHeading);
    cell(s, 2, 1, {}, dataStyle);
    s.rowHeights.insert(1, 22);
    s.frozenRows = 1;
    s.repeatRows = 1;
    s.fitToWidth = true;
    s.header = header;
    s.pageNumbers = true;
    return s;
}

// Grade and class down the left, one column per subject.
SheetDesign classMatrix(const QString& header, int leading, double width) {
    QList<SheetDesign::Column> cols{{1, 1, 10}, {2, 2, 6}};
    if (leading > 2) cols << SheetDesign::Column{3, leading, 10};
    cols << SheetDesign::Column{leading + 1, leading + 40, width};
    SheetDesign s = headedList(header, cols, kDataCentred);
    s.frozenColumns = leading;
    s.landscape = true;
    return s;
}

SheetDesign report() {
    // The roster: 姓名, 学科 and the rest from row 1.
    return headedList({}, {{1, 1, 18}, {2, 3, 12}, {4, 6, 10}, {7, 9, 9}}, kData);
}

SheetDesign gradeTeachers() {
    SheetDesign s = headedList(QStringLiteral("年级教师简表"), {{1, 2, 10}, {3, 3, 70}}, kDataCentred);
    s.cells.clear();
    const QStringList heads{QStringLiteral("年级"), QStringLiteral("学科"), QStringLiteral("教师列表")};
    for (int c = 1; c <= 3; ++c) cell(s, 1, c, heads[c - 1], kHeading);
    cell(s, 2, 1, {}, kDataCentred);
    cell(s, 2, 2, {}, kDataCentred);
    cell(s, 2, 3, {}, kDataWrapped);
    return s;
}

// A title the program writes over the whole width (row 1), the headings
// (row 2) and the data below.
SheetDesign titledTable(const QList<SheetDesign::Column>& columns, const QStringList& heads) {
    SheetDesign s;
    s.columns = columns;
    const int n = int(heads.size());
    merged(s, 1, 1, 1, n, {}, kTitle);
    s.rowHeights.insert(1, 42);
    for (int c = 1; c <= n; ++c) {
        cell(s, 2, c, heads[c - 1], kHeading);
        cell(s, 3, c, {}, kDataCentred);
    }
    s.rowHeights.insert(2, 22);
    s.frozenRows = 2;
    s.repeatRows = 2;
    s.fitToWidth = true;
    s.pageNumbers = true;
    return s;
}

SheetDesign monthlyCount() {
    // The last two: the substitutions of the period (the daily changes).
    return titledTable({{1, 1, 10}, {2, 2, 12}, {3, 3, 10}, {4, 6, 11}, {7, 8, 13}},
                       {QStringLiteral("年级"), QStringLiteral("姓名"), QStringLiteral("学科"), QStringLiteral("总节数"),
                        QStringLiteral("文科节数"), QStringLiteral("理科节数"), QStringLiteral("代课节数"),
                        QStringLiteral("被代节数(扣)")});
}

// The stored lesson counts as the viewer lists them: every column wide
// enough for what it holds.
SheetDesign countRecords() {
    SheetDesign s = titledTable({{1, 1, 19}, {2, 2, 24}, {3, 3, 12}, {4, 6, 11}, {7, 9, 10}}, stats::records::headings());
    s.landscape = true;
    return s;
}

// The daily changes: the day's notice, the list of changes, the counts.
SheetDesign changeNotice() {
    return titledTable({{1, 1, 8}, {2, 2, 12}, {3, 3, 10}, {4, 4, 12}, {5, 5, 10}, {6, 6, 16}, {7, 7, 34}},
                       tdk::kNoticeHeadings);
}

SheetDesign changeRecords() {
    SheetDesign s = titledTable({{1, 1, 12}, {2, 3, 7}, {4, 4, 11}, {5, 8, 10}, {9, 9, 36}, {10, 12, 10}},
                                tdk::recordHeadings());
    s.landscape = true;
    return s;
}

SheetDesign changeCounts() {
    SheetDesign s = titledTable({{1, 2, 10}, {3, 4, 8}, {5, 9, 11}, {10, 12, 10}}, tdk::countHeadings());
    s.landscape = true;
    return s;
}

// The clash list: 类型, 年级, 班级, 时间, 教师, 学科 and the line that says
// what it is, wide enough to read.
SheetDesign clashes() {
    SheetDesign s = titledTable({{1, 1, 14}, {2, 2, 8}, {3, 3, 14}, {4, 4, 11}, {5, 6, 9}, {7, 7, 60}},
                                {QStringLiteral("类型"), QStringLiteral("年级"), QStringLiteral("班级"), QStringLiteral("时间"),
                                 QStringLiteral("教师"), QStringLiteral("学科"), QStringLiteral("说明")});
    s.cells.removeIf([](const SheetDesign::Cell& c) { return c.row == 3 && c.col == 7; });
    s.cells << SheetDesign::Cell{3, 7, {}, kDataWrapped};
    s.landscape = true;
    return s;
}

// 选课走班: the count per combination; the groups' rosters.
SheetDesign choiceCombos() {
    return titledTable({{1, 1, 12}, {2, 2, 22}, {3, 4, 10}},
                       {QStringLiteral("选科组合"), QStringLiteral("科目"), QStringLiteral("人数"), QStringLiteral("占比")});
}

SheetDesign groupRosters() {
    return titledTable({{1, 1, 18}, {2, 2, 9}, {3, 3, 10}, {4, 4, 12}, {5, 5, 6}, {6, 6, 14}, {7, 7, 10}, {8, 8, 12}},
                       {QStringLiteral("教学班"), QStringLiteral("时段"), QStringLiteral("教师"), QStringLiteral("教室"),
                        QStringLiteral("序号"), QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("行政班")});
}

// Points a column of that many characters takes on paper (seven pixels a
// character and five around them, at 96 pixels an inch), and back.
double columnPoints(double characters) { return (characters * 7 + 5) * 0.75; }
double columnCharacters(double points) { return (points / 0.75 - 5) / 7; }

// Rows 1 to 3: the title and the weekdays over their periods (the program
// writes each period's start time under it), after the lead columns; the
// data from row 4. Printed on A3 across at 8 pt like the PDFs: the slots
// share what the lead columns leave of the page's width, so that one page
// wide needs next to no shrinking.
SheetDesign weekTable(const QString& title, const QList<std::pair<QString, double>>& lead, int periods) {
    static const char* const days[] = {"星期一", "星期二", "星期三", "星期四", "星期五"};
    const int n = int(lead.size());
    const int last = n + 5 * periods;
    SheetDesign s;
    double leadPoints = 0;
    for (int c = 0; c < n; ++c) {
        s.columns << SheetDesign::Column{c + 1, c + 1, lead[c].second};
        leadPoints += columnPoints(lead[c].second);
    }
    const double slotWidth = std::floor(columnCharacters((toExcel::kWeekTableAcross - leadPoints) / (5 * periods)) * 10) / 10;
    s.columns << SheetDesign::Column{n + 1, last, slotWidth};
    merged(s, 1, 1, 1, last, title, kTitle);
    for (int c = 0; c < n; ++c) merged(s, 2, c + 1, 3, c + 1, lead[c].first, kSmallHeading);
    for (int d = 0; d < 5; ++d) {
        const int first = n + 1 + d * periods;
        merged(s, 2, first, 2, first + periods - 1, QString::fromUtf8(days[d]), kSmallHeading);
        for (int p = 1; p <= periods; ++p) cell(s, 3, first + p - 1, QString::number(p), kSmallHeading);
    }
    for (int c = 1; c <= last; ++c) cell(s, 4, c, {}, kSmall);
    s.rowHeights.insert(1, 30);
    s.rowHeights.insert(2, 12);
    s.rowHeights.insert(3, 24);  // the period over its start time
    s.frozenRows = 3;
    s.frozenColumns = n;
    s.repeatRows = 3;
    s.a3 = true;
    s.landscape = true;
    s.fitToWidth = true;
    s.pageNumbers = true;
    return s;
}

SheetDesign classSummary(int periods) {
    SheetDesign s = weekTable(QStringLiteral("各班课表汇总表"), {{QStringLiteral("年级"), 5}, {QStringLiteral("班级"), 4}},
                              periods);
    s.rowHeights.insert(4, 24);  // a subject and a teacher on two lines
    return s;
}

SheetDesign teacherSummary(int periods) {
    SheetDesign s = weekTable(QStringLiteral("教师总课表"), {{QStringLiteral("教师"), 7}, {QStringLiteral("学科"), 6}},
                              periods);
    s.rowHeights.insert(4, 13.5);
    return s;
}

}  // namespace

QList<std::pair<QString, Design>> all() {
    QList<std::pair<QString, Design>> t;
    t << std::pair{toExcel::kReport, design(report())};
    SheetDesign teachers = classMatrix(QStringLiteral("各班任课教师名单"), 3, 9);
    t << std::pair{toExcel::kClassTeachers, design(teachers)};
    t << std::pair{toExcel::kClassQuotas, design(classMatrix(QStringLiteral("各班各科课时"), 2, 8))};
    t << std::pair{toExcel::kPlacedAgainstRequired,
                   design(classMatrix(QStringLiteral("各班各科实际排课课时（实排\\应排）"), 2, 9))};
    t << std::pair{toExcel::kGradeTeachers, design(gradeTeachers())};
    t << std::pair{toExcel::kMonthlyCount, design(monthlyCount())};
    t << std::pair{toExcel::kCountRecords, design(countRecords())};
    t << std::pair{toExcel::kClashes, design(clashes())};
    for (int p = 6; p <= 9; ++p) t << std::pair{toExcel::classSummary(p), design(classSummary(p))};
    for (int p = 6; p <= 9; ++p) t << std::pair{toExcel::teacherSummary(p), design(teacherSummary(p))};
    t << std::pair{toExcel::kChangeNotice, design(changeNotice())};
    t << std::pair{toExcel::kChangeRecords, design(changeRecords())};
    t << std::pair{toExcel::kChangeCounts, design(changeCounts())};
    t << std::pair{toExcel::kChoiceCombos, design(choiceCombos())};
    t << std::pair{toExcel::kGroupRosters, design(groupRosters())};
    return t;
}

bool writeAll(const QString& dir, QString* error) {
    for (const auto& [name, d] : all()) {
        const QString path = QDir(dir).filePath(name);
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            if (error) *error = QStringLiteral("无法创建文件夹：%1").arg(QFileInfo(path).absolutePath());
            return false;
        }
        QFile::remove(path);
        if (!xlsx::build(d, true).write(path, error)) return false;
    }
    return true;
}

}  // namespace xltemplates
