#pragma once
#include "package.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Spreadsheet workbooks in the Office Open XML format (.xlsx, .xltx): typed
// cell values, a reader that gives every worksheet by name, and a writer that
// fills a template and writes the result as a new file.
//
// Rows and columns count from 1 (row 1, column 1 is cell A1).
namespace xlsx {

inline constexpr int kMaxRows = 1048576;   // the format's own limits
inline constexpr int kMaxColumns = 16384;  // (column XFD)
inline constexpr int kMaxTextLength = 32767;

// One cell's value with its own type.
class Value {
public:
    enum class Type { Empty, Text, Number, Boolean, Date, Error };

    Value() = default;
    Value(const QString& text);
    Value(const char* utf8);
    Value(double number);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    Value(T number) : Value(double(number)) {}
    Value(bool b);
    Value(const QDate& date);
    Value(const QDateTime& dateTime);  // date and time of day; the time zone is ignored
    static Value error(const QString& code);  // "#N/A", "#DIV/0!"...
    // A database value: Null is Empty, text stays text, numbers are numbers,
    // dates are dates.
    static Value fromVariant(const QVariant& v);

    Type type() const { return type_; }
    bool isEmpty() const { return type_ == Type::Empty; }
    // What a person reads: text as it is, whole numbers without a decimal
    // point ("1", "2.5"), TRUE/FALSE, dates as yyyy-MM-dd (with HH:mm:ss when
    // they have a time of day), error codes as they are.
    QString text() const;
    double number() const;  // Number; Boolean as 1 or 0; otherwise 0
    bool boolean() const { return type_ == Type::Boolean && number_ != 0; }
    QDate date() const { return date_; }
    QTime time() const { return time_; }  // invalid for a date without time of day
    QDateTime dateTime() const;

    bool operator==(const Value& o) const;

private:
    Type type_ = Type::Empty;
    QString text_;
    double number_ = 0;
    QDate date_;
    QTime time_;
};

// Spreadsheet serial numbers of dates (days since 1899-12-30 in the usual
// 1900 date system, since 1904-01-01 in the 1904 one).
double toSerial(const QDate& d, const QTime& t = {}, bool date1904 = false);
Value fromSerial(double serial, bool date1904 = false);

// "A1" style names.
QString columnName(int col);          // 1 -> "A", 27 -> "AA"
QString cellName(int row, int col);   // (2, 3) -> "C2"
// Parses "C2" (also "$C$2"); false when it is not a cell name in range.
bool parseCellName(QStringView ref, int* row, int* col);

struct Range {
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
    bool operator==(const Range&) const = default;
};

// ---- reading ----

struct Limits {
    opc::Limits package;           // the zip and its parts (sizes, count)
    qint64 maxCells = 1'000'000;   // cells in all worksheets together
    int maxSheets = 255;
    qint64 maxSharedStrings = 2'000'000;
};

// One worksheet as read: sparse cells with their values.
class Sheet {
public:
    QString name;
    Value cell(int row, int col) const;
    // The last row and column holding a value (0 when the sheet is empty);
    // cells that only carry formatting do not count.
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    qint64 cellCount() const { return qint64(cells_.size()); }
    QList<Range> merged;  // merged cell ranges

private:
    friend class SheetReader;
    std::vector<std::pair<quint64, Value>> cells_;  // by row, then column
    int rows_ = 0;
    int columns_ = 0;
};

struct Book {
    QList<Sheet> sheets;  // in the workbook's order
    QStringList names() const;
    // By name, ignoring letter case as the spreadsheet does; null when absent.
    const Sheet* sheet(const QString& name) const;
};

// Reads every worksheet of an .xlsx/.xltx/.xlsm file. Null with a reason (for
// the user, in Chinese) when it is not such a workbook, damaged, encrypted or
// beyond the limits. Never crashes or hangs on hostile input.
std::optional<Book> read(const QString& path, QString* error = nullptr, const Limits& limits = {});
std::optional<Book> readBytes(const QByteArray& data, QString* error = nullptr, const Limits& limits = {});
std::optional<Book> readPackage(const opc::Package& pkg, QString* error = nullptr, const Limits& limits = {});

// ---- writing ----

struct WorkbookData;

// A workbook in memory, made from a template file or blank, whose cells are
// written one by one and which is then written out as a new .xlsx file.
// Everything else of the template (styles, widths, merged cells, print
// layout, frozen panes, other sheets) is kept as it is.
class Workbook {
public:
    // Reads a template (.xltx or .xlsx); the first worksheet is the target.
    // The file itself is only read. Null with a reason when it cannot be.
    static std::optional<Workbook> open(const QString& path, QString* error = nullptr,
                                        const opc::Limits& limits = {});
    static std::optional<Workbook> fromPackage(opc::Package pkg, QString* error = nullptr);
    // A blank workbook with the named empty worksheets ("Sheet1").
    static Workbook create(const QStringList& sheetNames = {QStringLiteral("Sheet1")});

    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    ~Workbook();

    QStringList sheetNames() const;
    // Makes another worksheet the target; false when there is none of that name.
    bool selectSheet(const QString& name);
    QString sheetName() const;  // the target's name

    // Writes a value into a cell of the target sheet (an Empty value leaves no
    // value). A cell the template formats keeps its format; a new cell takes
    // the format of its row or column when the template gives one, else that
    // of the template's nearest cell above and to the left, so a table grows
    // with the look of its last template row and column. A date gets a date
    // format (the cell's own when it has one). Text longer than the format
    // allows is cut. False for a row or column out of range.
    bool set(int row, int col, const Value& v);
    // Manual page breaks of the target sheet: each row listed starts a new
    // printed page (the sheet's earlier breaks go).
    void setPageBreaks(const QList<int>& firstRows);
    // The height of a row of the target sheet, in points (kept whatever the
    // row holds). False for a row out of range or a height Excel refuses.
    bool setRowHeight(int row, double points);
    // What the target's cell holds now: written or from the template.
    Value value(int row, int col) const;

    // Renames the target sheet (references in defined names follow). False
    // with a reason for a name a workbook cannot hold.
    bool renameSheet(const QString& name, QString* error = nullptr);
    // Why a sheet name is refused, or nothing when it is acceptable.
    static std::optional<QString> checkSheetName(const QString& name);

    // The finished workbook as an .xlsx package.
    opc::Package package(QString* error = nullptr) const;
    // Writes it as a new file; an existing file is never replaced.
    bool save(const QString& path, QString* error = nullptr) const;
    // Writes it as a new file into the output folder, named after what it
    // holds with the date (opc::writeNewFile). The file's path, or empty with
    // a reason when nothing could be written.
    QString saveNew(const QString& name, QString* error = nullptr) const;

private:
    Workbook();
    std::unique_ptr<WorkbookData> d;
};

}  // namespace xlsx
