// Reading workbooks: every worksheet's cells with their values.
#include "xlsx.h"
#include "xlsxparts.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace xlsx {

using namespace parts;

namespace {
quint64 keyOf(int row, int col) { return (quint64(row) << 16) | quint64(col); }
}  // namespace

Value Sheet::cell(int row, int col) const {
    const quint64 key = keyOf(row, col);
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), key,
                                     [](const std::pair<quint64, Value>& c, quint64 k) { return c.first < k; });
    return it != cells_.end() && it->first == key ? it->second : Value();
}

QStringList Book::names() const {
    QStringList n;
    for (const Sheet& s : sheets) n << s.name;
    return n;
}

const Sheet* Book::sheet(const QString& name) const {
    for (const Sheet& s : sheets)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

namespace {

// Text of a rich or plain string element (si, is): its t elements and those
// of its runs; phonetic guides (rPh) are not part of the text.
QString richText(QXmlStreamReader& r) {
    QString s;
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("t")) {
            s += r.readElementText();
        } else if (r.name() == QLatin1String("r")) {
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("t")) s += r.readElementText();
                else r.skipCurrentElement();
            }
        } else {
            r.skipCurrentElement();
        }
    }
    return unescapeCellText(s);
}

bool readSharedStrings(const QByteArray& xml, const QString& part, const Limits& limits, QStringList* out,
                       QString* error) {
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("si")) continue;
        if (out->size() >= limits.maxSharedStrings) {
            if (error) *error = QStringLiteral("工作簿的文字条目过多（超过 %1 条），拒绝读取").arg(limits.maxSharedStrings);
            return false;
        }
        *out << richText(r);
    }
    if (r.hasError()) {
        if (error) *error = xmlError(r, part);
        return false;
    }
    return true;
}

}  // namespace

// Reads one worksheet part into a Sheet.
class SheetReader {
public:
    SheetReader(const QStringList& strings, const NumberFormats& formats, bool date1904, const Limits& limits,
                qint64* cells)
        : strings_(strings), formats_(formats), date1904_(date1904), limits_(limits), cells_(cells) {}

    bool read(const QByteArray& xml, const QString& part, Sheet* out, QString* error) {
        part_ = part;
        sheet_ = out;
        QXmlStreamReader r(xml);
        int row = 0;
        int col = 0;
        bool inData = false;
        while (!r.atEnd()) {
            const auto t = r.readNext();
            if (t == QXmlStreamReader::EndElement && r.name() == QLatin1String("sheetData")) inData = false;
            if (t != QXmlStreamReader::StartElement) continue;
            const auto name = r.name();
            if (name == QLatin1String("sheetData")) {
                inData = true;
            } else if (inData && name == QLatin1String("row")) {
                const auto ref = r.attributes().value(QLatin1String("r"));
                if (ref.isEmpty()) {
                    ++row;
                } else {
                    bool ok = false;
                    row = ref.toInt(&ok);
                    if (!ok || row < 1 || row > kMaxRows) return fail(error, QStringLiteral("行号 %1 无效").arg(ref));
                }
                col = 0;
            } else if (inData && name == QLatin1String("c")) {
                if (!cell(r, &row, &col, error)) {
                    if (r.hasError() && error) *error = xmlError(r, part);
                    return false;
                }
            } else if (name == QLatin1String("mergeCell")) {
                const QString ref = r.attributes().value(QLatin1String("ref")).toString();
                Range m;
                if (parseCellName(ref.section(u':', 0, 0), &m.row1, &m.col1) &&
                    parseCellName(ref.section(u':', -1), &m.row2, &m.col2))
                    out->merged << m;
            }
        }
        if (r.hasError()) {
            if (error) *error = xmlError(r, part);
            return false;
        }
        // Cells come in order in any sane file; a cell given twice keeps
        // its last value; empty ones go.
        auto& cells = out->cells_;
        std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<quint64, Value>> kept;
        kept.reserve(cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i + 1 < cells.size() && cells[i + 1].first == cells[i].first) continue;
            if (cells[i].second.isEmpty()) continue;
            kept.push_back(std::move(cells[i]));
        }
        cells.swap(kept);
        out->rows_ = out->columns_ = 0;
        for (const auto& [key, v] : cells) {
            out->rows_ = std::max(out->rows_, int(key >> 16));
            out->columns_ = std::max(out->columns_, int(key & 0xFFFF));
        }
        return true;
    }

private:
    bool fail(QString* error, const QString& what) {
        if (error) *error = QStringLiteral("工作簿已损坏（工作表“%1”：%2）").arg(sheet_->name, what);
        return false;
    }

    bool cell(QXmlStreamReader& r, int* row, int* col, QString* error) {
        if (++*cells_ > limits_.maxCells)
            return fail(error, QStringLiteral("单元格过多，超过 %1 个，拒绝读取").arg(limits_.maxCells));
        const auto attrs = r.attributes();
        const auto ref = attrs.value(QLatin1String("r"));
        if (ref.isEmpty()) {
            ++*col;
            if (*row < 1) *row = 1;
            if (*col > kMaxColumns) return fail(error, QStringLiteral("列超出范围"));
        } else if (!parseCellName(ref, row, col)) {
            return fail(error, QStringLiteral("单元格引用 %1 无效").arg(ref));
        }
        const QString type = attrs.value(QLatin1String("t")).toString();
        const int style = attrs.hasAttribute(QLatin1String("s")) ? attrs.value(QLatin1String("s")).toInt() : 0;
        QString v;
        QString inl;
        bool hasInline = false;
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("v")) {
                v = r.readElementText();
            } else if (r.name() == QLatin1String("is")) {
                inl = richText(r);
                hasInline = true;
            } else {
                r.skipCurrentElement();
            }
        }
        if (r.hasError()) return false;  // the caller tells why

        Value value;
        auto where = [&] { return cellName(*row, *col); };
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = v.trimmed().toInt(&ok);
            if (!ok || i < 0 || i >= strings_.size())
                return fail(error, QStringLiteral("单元格 %1 引用了不存在的文字条目").arg(where()));
            value = Value(strings_[i]);
        } else if (type == QLatin1String("inlineStr")) {
            value = hasInline ? Value(inl) : Value(unescapeCellText(v));
        } else if (type == QLatin1String("str")) {
            value = Value(unescapeCellText(v));
        } else if (type == QLatin1String("b")) {
            const QString b = v.trimmed();
            if (!b.isEmpty()) value = Value(b == QLatin1String("1") || b.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        } else if (type == QLatin1String("e")) {
            value = Value::error(v.trimmed());
        } else if (type == QLatin1String("d")) {
            const QString s = v.trimmed();
            if (!s.isEmpty()) {
                const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
                if (dt.isValid()) value = dt.time() == QTime(0, 0) && !s.contains(u'T') ? Value(dt.date()) : Value(dt);
                else if (const QDate d = QDate::fromString(s, Qt::ISODate); d.isValid()) value = Value(d);
                else return fail(error, QStringLiteral("单元格 %1 的日期 %2 无效").arg(where(), s));
            }
        } else {
            const QString s = v.trimmed();
            if (!s.isEmpty()) {
                bool ok = false;
                const double d = QStringView(s).toDouble(&ok);
                if (!ok) return fail(error, QStringLiteral("单元格 %1 的数值 %2 无效").arg(where(), s.left(40)));
                value = formats_.isDate(style) ? fromSerial(d, date1904_) : Value(d);
            }
        }
        if (value.type() == Value::Type::Text && value.text().isEmpty()) value = Value();
        // Kept even when empty, so that it overrides an earlier same cell.
        if (!value.isEmpty() || !sheet_->cells_.empty()) sheet_->cells_.emplace_back(keyOf(*row, *col), std::move(value));
        return true;
    }

    const QStringList& strings_;
    const NumberFormats& formats_;
    bool date1904_;
    const Limits& limits_;
    qint64* cells_;
    QString part_;
    Sheet* sheet_ = nullptr;
};

std::optional<Book> readPackage(const opc::Package& pkg, QString* error, const Limits& limits) {
    auto fail = [&](const QString& why) -> std::optional<Book> {
        if (error) *error = why;
        return std::nullopt;
    };
    QString why;
    const QString wb = workbookPart(pkg, &why);
    if (wb.isEmpty()) return fail(why);
    QList<Rel> rels;
    if (!relationships(pkg, wb, &rels, &why)) return fail(why);
    QList<SheetEntry> entries;
    bool date1904 = false;
    if (!readWorkbook(pkg.part(wb), wb, &entries, &date1904, &why)) return fail(why);
    if (entries.isEmpty()) return fail(QStringLiteral("工作簿中没有工作表"));
    if (entries.size() > limits.maxSheets)
        return fail(QStringLiteral("工作簿的工作表过多（超过 %1 个），拒绝读取").arg(limits.maxSheets));

    auto relOf = [&](const QString& kind) -> const Rel* {
        for (const Rel& r : rels)
            if (r.kind == kind && !r.external) return &r;
        return nullptr;
    };
    QStringList strings;
    if (const Rel* r = relOf(kRelSharedStrings)) {
        if (!pkg.has(r->target)) return fail(QStringLiteral("工作簿已损坏（缺少部件 %1）").arg(r->target));
        if (!readSharedStrings(pkg.part(r->target), r->target, limits, &strings, &why)) return fail(why);
    }
    NumberFormats formats;
    if (const Rel* r = relOf(kRelStyles); r && pkg.has(r->target))
        if (!readNumberFormats(pkg.part(r->target), &formats, &why, r->target)) return fail(why);

    Book book;
    qint64 cells = 0;
    SheetReader reader(strings, formats, date1904, limits, &cells);
    for (const SheetEntry& e : entries) {
        const Rel* rel = nullptr;
        for (const Rel& r : rels)
            if (r.id == e.rid) rel = &r;
        if (!rel) return fail(QStringLiteral("工作簿已损坏（工作表“%1”没有对应的部件）").arg(e.name));
        if (rel->kind != kRelWorksheet) continue;  // chart sheets hold no cells
        if (rel->external || !pkg.has(rel->target))
            return fail(QStringLiteral("工作簿已损坏（缺少工作表“%1”的部件 %2）").arg(e.name, rel->target));
        Sheet s;
        s.name = e.name;
        if (!reader.read(pkg.part(rel->target), rel->target, &s, &why)) return fail(why);
        book.sheets << std::move(s);
    }
    return book;
}

std::optional<Book> readBytes(const QByteArray& data, QString* error, const Limits& limits) {
    if (isCompoundFile(data)) {
        if (error) *error = compoundFileReason();
        return std::nullopt;
    }
    const auto pkg = opc::Package::fromBytes(data, error, limits.package);
    if (!pkg) return std::nullopt;
    return readPackage(*pkg, error, limits);
}

std::optional<Book> read(const QString& path, QString* error, const Limits& limits) {
    const auto pkg = readFile(path, error, limits.package);
    if (!pkg) return std::nullopt;
    return readPackage(*pkg, error, limits);
}

}  // namespace xlsx
