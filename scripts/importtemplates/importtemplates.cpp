/*
 * Builds the spreadsheet designs of the import templates and writes them to disk. all() pairs each
 * file name with a Design made by table(), which lays out a heading row, one example row, column
 * widths and a frozen, repeated first row. Every design uses the style list from styles().
 * writeAll() creates the folder, then replaces each file in turn and stops at the first one that
 * fails. Cells name their style by its position in styles(), so the enum and that list must keep
 * the same order.
 */
#include "importtemplates.h"

#include "choiceimport.h"
#include "imports.h"

#include <QDir>
#include <QFile>

namespace importtemplates {

using xlsx::Design;
using xlsx::SheetDesign;
using xlsx::Style;
using xlsx::Value;

namespace {

// Indices into the list that styles() returns; each name must sit at the same position as its
// Style there.
enum : int { kPlain, kHeading, kData, kCentred };

QList<Style> styles() {
    Style heading;
    heading.bold = true;
    heading.fill = QStringLiteral("DDEBF7");
    heading.border = true;
    heading.align = Style::Align::Center;
    Style data;
    data.border = true;
    Style centred = data;
    centred.align = Style::Align::Center;
    // Position 0 is a default Style, so kPlain means no formatting.
    return {Style{}, heading, data, centred};
}

// Row 1 the headers, row 2 the example; the first `fixed` columns are wider.
Design table(const QStringList& headers, const QList<Value>& example, const QList<double>& widths) {
    SheetDesign s;  // "Sheet1"
    for (int c = 0; c < headers.size(); ++c) {
        s.cells << SheetDesign::Cell{1, c + 1, Value(headers[c]), kHeading};
        // example.value(c) yields a default Value when the example is shorter than the headers;
        // number values get the centred style, everything else the bordered left one.
        s.cells << SheetDesign::Cell{2, c + 1, example.value(c), example.value(c).type() == Value::Type::Number ? kCentred : kData};
        // Columns past the given widths reuse the last width: with {10, 8, 10} and 11 headers,
        // columns 4 to 11 are 10 wide. widths must therefore not be empty.
        s.columns << SheetDesign::Column{c + 1, c + 1, widths.value(c, widths.last())};
    }
    s.rowHeights.insert(1, 20);
    s.frozenRows = 1;
    s.repeatRows = 1;
    Design d;
    d.styles = styles();
    d.sheets = {s};
    return d;
}

const QStringList kSubjects{QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"), QStringLiteral("物理"),
                            QStringLiteral("化学"), QStringLiteral("生物"), QStringLiteral("政治"), QStringLiteral("历史"),
                            QStringLiteral("地理")};

}  // namespace

QList<std::pair<QString, Design>> all() {
    const QStringList byClass{QStringLiteral("年级"), QStringLiteral("班级")};
    // Example rows start with grade and class, then one value per entry of kSubjects in its order,
    // so the nine names or counts fall under the nine subject columns.
    QList<Value> teachers{Value("高一"), Value(1)};
    for (const char* xm : {"张三", "李四", "王五", "赵六", "孙七", "周八", "吴九", "郑十", "钱一"}) teachers << Value(xm);
    QList<Value> quotas{Value("高一"), Value(1)};
    for (int ks : {6, 6, 5, 4, 3, 2, 2, 2, 2}) quotas << Value(ks);
    return {
        {imports::kClassTeachersTemplate, table(byClass + kSubjects, teachers, {10, 8, 10})},
        {imports::kQuotasTemplate, table(byClass + kSubjects, quotas, {10, 8, 8})},
        {imports::kHeadTeachersTemplate,
         table(byClass + QStringList{QStringLiteral("班主任姓名")}, {Value("高一"), Value(1), Value("张三")}, {10, 8, 14})},
        {imports::kRosterTemplate, table({QStringLiteral("姓名"), QStringLiteral("学科")}, {Value("张三"), Value("语文")}, {14, 12})},
        {zouban::kChoicesTemplate,
         table(zouban::templateHeaders(zouban::Model::FirstPlusTwo),
               {Value("20250001"), Value("张三"), Value(1), Value("物理"), Value("化学"), Value("生物")}, {14, 10, 8, 11})},
    };
}

bool writeAll(const QString& dir, QString* error) {
    if (!QDir().mkpath(dir)) {
        if (error) *error = QStringLiteral("无法创建文件夹：%1").arg(dir);
        return false;
    }
    // Files are written one after another; a failure returns at once, leaving the earlier files
    // written and the later ones untouched.
    for (const auto& [name, d] : all()) {
        const QString path = QDir(dir).filePath(name);
        // The result of the removal is ignored, so a missing file is no error; write() then
        // creates the file afresh.
        QFile::remove(path);
        if (!xlsx::build(d).write(path, error)) return false;
    }
    return true;
}

}  // namespace importtemplates
