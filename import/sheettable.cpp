#include "sheettable.h"

#include "biff.h"
#include "platform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <functional>

namespace sheet {

namespace {

constexpr qint64 kMaxCells = 1'000'000;        // as the .xlsx reader allows
constexpr qint64 kMaxFileBytes = 64ll << 20;

const QString kTooLarge = QStringLiteral("表格过大（单元格过多），无法导入");

Read failed(Failure f, const QString& why) {
    Read r;
    r.failure = f;
    r.why = why;
    return r;
}

// Text of blanks alone is no value.
xlsx::Value normal(const xlsx::Value& v) {
    if (v.type() == xlsx::Value::Type::Text && v.text().trimmed().isEmpty()) return {};
    return v;
}

// Cuts a sheet of rows x cols (cells from a getter counting from 1) down to
// the part that holds values. False when the area is beyond the limit.
bool build(int rows, int cols, const std::function<xlsx::Value(int, int)>& cell, const QList<xlsx::Range>& merged,
           Table* t) {
    if (qint64(qMax(rows, 0)) * qMax(cols, 0) > 4 * kMaxCells) return false;
    int lastRow = 0, lastCol = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            if (!normal(cell(r, c)).isEmpty()) {
                lastRow = qMax(lastRow, r);
                lastCol = qMax(lastCol, c);
            }
    auto rowOf = [&](int r) {
        QList<xlsx::Value> line;
        line.reserve(lastCol);
        for (int c = 1; c <= lastCol; ++c) line << normal(cell(r, c));
        return line;
    };
    if (lastRow == 0) return true;
    t->headers = rowOf(1);
    t->rows.reserve(lastRow - 1);
    t->rowNumbers.reserve(lastRow - 1);
    for (int r = 2; r <= lastRow; ++r) {
        t->rows << rowOf(r);
        t->rowNumbers << r;
    }
    for (const xlsx::Range& m : merged) {
        const bool single = m.row1 == m.row2 && m.col1 == m.col2;
        if (!single && m.row1 <= lastRow && m.col1 <= lastCol) t->merged << m;
    }
    return true;
}

Read readXlsx(const QString& path, const QString& sheetName) {
    QString why;
    const std::optional<xlsx::Book> book = xlsx::read(path, &why);
    if (!book) return failed(Failure::Unreadable, why);
    const xlsx::Sheet* s = book->sheet(sheetName);
    if (!s) return failed(Failure::NoSheet, QStringLiteral("工作簿中没有“%1”表").arg(sheetName));
    Read r;
    r.table.emplace();
    if (!build(s->rows(), s->columns(), [s](int row, int col) { return s->cell(row, col); }, s->merged, &*r.table))
        return failed(Failure::Unreadable, kTooLarge);
    return r;
}

xlsx::Value fromFreeXL(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT: return xlsx::Value(double(v.value.int_value));
    case FREEXL_CELL_DOUBLE: return xlsx::Value(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return xlsx::Value(QString::fromUtf8(v.value.text_value));
    case FREEXL_CELL_DATE: {
        const QString s = QString::fromUtf8(v.value.text_value);
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? xlsx::Value(d) : xlsx::Value(s);
    }
    case FREEXL_CELL_DATETIME: {
        const QString s = QString::fromUtf8(v.value.text_value);
        const QDateTime d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return d.isValid() ? xlsx::Value(d) : xlsx::Value(s);
    }
    case FREEXL_CELL_TIME: return xlsx::Value(QString::fromUtf8(v.value.text_value));
    default: return {};
    }
}

struct FreeXLCloser {
    const void* h = nullptr;
    ~FreeXLCloser() {
        if (h) freexl_close(h);
    }
};

Read readXls(const QString& path, const QString& sheetName, const QByteArray& bytes) {
    QString why;
    const std::optional<biff::Scan> scan = biff::scan(bytes, sheetName, &why);
    if (!scan) return failed(Failure::Unreadable, why);
    if (scan->encrypted) return failed(Failure::Unreadable, QStringLiteral("文件已加密（设有打开密码），无法读取"));
    if (!scan->sheetFound) return failed(Failure::NoSheet, QStringLiteral("工作簿中没有“%1”表").arg(sheetName));
    if (scan->cells > 2 * kMaxCells) return failed(Failure::Unreadable, kTooLarge);

    FreeXLCloser xl;
    const int opened = freexl_open(platform::cPath(path).constData(), &xl.h);
    if (opened != FREEXL_OK) {
        return failed(Failure::Unreadable, opened == FREEXL_INSUFFICIENT_MEMORY ? kTooLarge
                                                                                : QStringLiteral("文件已损坏或不完整"));
    }
    unsigned int info = 0;
    if (freexl_get_info(xl.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return failed(Failure::Unreadable, QStringLiteral("文件已加密（设有打开密码），无法读取"));
    unsigned int count = 0;
    freexl_get_info(xl.h, FREEXL_BIFF_SHEET_COUNT, &count);
    int index = -1;
    for (unsigned int i = 0; i < count && i < 0xFFFF && index < 0; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xl.h, quint16(i), &name) == FREEXL_OK && name &&
            QString::fromUtf8(name).compare(sheetName, Qt::CaseInsensitive) == 0)
            index = int(i);
    }
    if (index < 0) return failed(Failure::NoSheet, QStringLiteral("工作簿中没有“%1”表").arg(sheetName));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(xl.h, quint16(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(xl.h, &rows, &cols) != FREEXL_OK)
        return failed(Failure::Unreadable, QStringLiteral("文件已损坏或不完整"));
    if (qint64(rows) * cols > kMaxCells) return failed(Failure::Unreadable, kTooLarge);

    Read r;
    r.table.emplace();
    const bool fits = build(int(rows), int(cols),
                    [&](int row, int col) -> xlsx::Value {
                        FreeXL_CellValue v;
                        if (freexl_get_cell_value(xl.h, unsigned(row - 1), quint16(col - 1), &v) != FREEXL_OK) return {};
                        if (v.type == FREEXL_CELL_NULL) return scan->formulas.value(biff::key(row - 1, col - 1));
                        return fromFreeXL(v);
                    },
                    scan->merged, &*r.table);
    if (!fits) return failed(Failure::Unreadable, kTooLarge);
    return r;
}

}  // namespace

QString Table::cellName(int i, int col) const { return xlsx::cellName(sheetRow(i), col); }

void Table::dropEmptyRows(const QList<int>& cols) {
    if (rowNumbers.size() != rows.size()) {
        rowNumbers.clear();
        for (qsizetype i = 0; i < rows.size(); ++i) rowNumbers << int(i + 2);
    }
    qsizetype kept = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        bool empty = true;
        for (int c : cols)
            if (c >= 1 && c <= rows[i].size() && !rows[i][c - 1].isEmpty()) empty = false;
        if (empty) continue;
        if (kept != i) {
            rows[kept] = std::move(rows[i]);
            rowNumbers[kept] = rowNumbers[i];
        }
        ++kept;
    }
    rows.resize(kept);
    rowNumbers.resize(kept);
}

Read read(const QString& path, const QString& sheetName) {
    QFile f(path);
    // Not there, a folder, or not to be opened: the system's own reason is
    // left out (it would be in English).
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return failed(Failure::Missing, QStringLiteral("文件不存在或无法读取：%1").arg(QDir::toNativeSeparators(path)));
    if (f.size() > kMaxFileBytes) return failed(Failure::Unreadable, QStringLiteral("文件过大，无法导入"));
    const QByteArray head = f.peek(8);
    if (head.startsWith("PK\x03\x04")) {
        f.close();
        return readXlsx(path, sheetName);
    }
    if (biff::isCompoundFile(head)) return readXls(path, sheetName, f.readAll());
    return failed(Failure::Unreadable, QStringLiteral("文件不是Excel工作簿"));
}

QString headerCellName(int col) { return xlsx::cellName(1, col); }

}  // namespace sheet
