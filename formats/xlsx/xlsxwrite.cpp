// Filling workbooks: cells written into a template's worksheet, the rest of
// the template kept as it is.
//
// A worksheet part is kept as text. Everything before and after its cell data
// (sheetData) stays byte for byte; the rows and cells are read into a small
// model, written cells replace or join them, and the cell data is written
// anew. Cells the program does not touch keep their original content.
#include "xlsx.h"
#include "xlsxdesign.h"
#include "xlsxparts.h"

#include <QDomDocument>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <functional>
#include <map>

namespace xlsx {

using namespace parts;

namespace {

struct Attr {
    QString name;  // qualified, as the part writes it
    QString value;
};

struct CellData {
    QList<Attr> attrs;  // besides r, s and t
    int style = -1;     // -1: no style of its own
    bool fromTemplate = true;
    QString type;   // the template's t
    QString inner;  // the template's content
    Value value;    // the written value
};

struct RowData {
    QList<Attr> attrs;  // besides r and spans
    std::map<int, CellData> cells;
};

QString decode(const QByteArray& b, bool* wide) {
    *wide = b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF");
    if (*wide) {
        QStringDecoder dec(b.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return dec(b);
    }
    QString s = QString::fromUtf8(b);
    if (s.startsWith(QChar(0xFEFF))) s.remove(0, 1);
    return s;
}

// The text is written as UTF-8 from now on: its declaration must say so.
void declareUtf8(QString& text) {
    if (!text.startsWith(QLatin1String("<?xml"))) return;
    const qsizetype end = text.indexOf(QLatin1String("?>"));
    if (end < 0) return;
    QString decl = text.left(end);
    static const QRegularExpression enc(QStringLiteral("encoding\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    decl.replace(enc, QStringLiteral("encoding=\"UTF-8\""));
    text.replace(0, end, decl);
}

QString prefixOf(QStringView qualifiedName) {
    const qsizetype colon = qualifiedName.indexOf(u':');
    return colon < 0 ? QString() : qualifiedName.left(colon + 1).toString();
}

QString attrText(const QList<Attr>& attrs) {
    QString s;
    for (const Attr& a : attrs) s += u' ' + a.name + QStringLiteral("=\"") + escapeAttribute(a.value) + u'"';
    return s;
}

// One worksheet part, its cell data open for writing.
struct SheetXml {
    QString head;    // up to the start of sheetData
    QString tail;    // after its end
    QString prefix;  // namespace prefix of the part's elements ("" or "x:")
    qsizetype dimStart = -1, dimEnd = -1;  // the dimension element inside head
    std::map<int, RowData> rows;
    bool changed = false;

    // The template's look, for cells that are new.
    std::map<int, std::map<int, int>> templateStyles;  // row -> column -> style
    std::map<int, QList<Attr>> templateRows;           // row -> its attributes
    QHash<int, int> rowStyles;                         // rows formatted as a whole
    struct ColumnStyle {
        int first, last, style;
    };
    QList<ColumnStyle> columnStyles;

    bool parse(const QByteArray& bytes, const QString& part, QString* error) {
        bool wide = false;
        const QString text = decode(bytes, &wide);
        QXmlStreamReader r(text);
        int depth = 0;
        int rowNo = 0, colNo = 0;
        RowData* row = nullptr;
        CellData* cell = nullptr;
        int cellDepth = 0;
        qsizetype innerStart = 0, dataStart = -1, dataEnd = -1;
        while (!r.atEnd()) {
            const auto tok = r.readNext();
            const qsizetype cur = qsizetype(r.characterOffset());
            if (tok == QXmlStreamReader::StartElement) {
                ++depth;
                const auto name = r.name();
                // A start tag ends at the offset; it begins at the last '<'
                // before it (attribute values cannot hold a '<').
                const qsizetype tagStart = text.lastIndexOf(u'<', cur - 1);
                if (cell) {
                    ++cellDepth;
                } else if (depth == 2 && dataStart < 0 && name == QLatin1String("sheetData")) {
                    dataStart = tagStart;
                    prefix = prefixOf(r.qualifiedName());
                } else if (depth == 2 && dataStart < 0 && name == QLatin1String("dimension")) {
                    dimStart = tagStart;
                } else if (dataStart < 0 && name == QLatin1String("col")) {
                    const auto a = r.attributes();
                    if (a.hasAttribute(QLatin1String("style")))
                        columnStyles << ColumnStyle{a.value(QLatin1String("min")).toInt(),
                                                    a.value(QLatin1String("max")).toInt(),
                                                    a.value(QLatin1String("style")).toInt()};
                } else if (depth == 3 && dataStart >= 0 && dataEnd < 0 && name == QLatin1String("row")) {
                    const auto a = r.attributes();
                    const auto ref = a.value(QLatin1String("r"));
                    if (ref.isEmpty()) {
                        ++rowNo;
                    } else {
                        bool ok = false;
                        rowNo = ref.toInt(&ok);
                        if (!ok) rowNo = 0;
                    }
                    if (rowNo < 1 || rowNo > kMaxRows) {
                        if (error) *error = QStringLiteral("工作簿已损坏（%1：行号 %2 无效）").arg(part, ref);
                        return false;
                    }
                    colNo = 0;
                    row = &rows[rowNo];
                    bool whole = false;
                    int style = 0;
                    for (const QXmlStreamAttribute& x : a) {
                        const auto n = x.qualifiedName();
                        if (n == QLatin1String("r") || n == QLatin1String("spans")) continue;
                        if (n == QLatin1String("customFormat"))
                            whole = x.value() == QLatin1String("1") || x.value() == QLatin1String("true");
                        if (n == QLatin1String("s")) style = x.value().toInt();
                        row->attrs << Attr{n.toString(), x.value().toString()};
                    }
                    if (whole) rowStyles.insert(rowNo, style);
                } else if (depth == 4 && row && name == QLatin1String("c")) {
                    const auto a = r.attributes();
                    const auto ref = a.value(QLatin1String("r"));
                    int rr = 0;
                    if (ref.isEmpty()) ++colNo;
                    else if (!parseCellName(ref, &rr, &colNo)) colNo = 0;
                    if (colNo < 1 || colNo > kMaxColumns) {
                        if (error) *error = QStringLiteral("工作簿已损坏（%1：单元格引用 %2 无效）").arg(part, ref);
                        return false;
                    }
                    CellData c;
                    for (const QXmlStreamAttribute& x : a) {
                        const auto n = x.qualifiedName();
                        if (n == QLatin1String("r")) continue;
                        if (n == QLatin1String("s")) c.style = x.value().toInt();
                        else if (n == QLatin1String("t")) c.type = x.value().toString();
                        else c.attrs << Attr{n.toString(), x.value().toString()};
                    }
                    cell = &(row->cells[colNo] = c);
                    cellDepth = 0;
                    innerStart = cur;
                }
            } else if (tok == QXmlStreamReader::EndElement) {
                if (cell) {
                    if (cellDepth == 0) {
                        // An end tag also begins at the last '<' before the
                        // offset; an empty element has no end tag of its own.
                        const qsizetype endTag = text.lastIndexOf(u'<', cur - 1);
                        if (endTag >= innerStart) cell->inner = text.mid(innerStart, endTag - innerStart);
                        cell = nullptr;
                    } else {
                        --cellDepth;
                    }
                } else if (depth == 2 && dataStart >= 0 && dataEnd < 0 && r.name() == QLatin1String("sheetData")) {
                    dataEnd = cur;
                } else if (depth == 2 && dimStart >= 0 && dimEnd < 0 && r.name() == QLatin1String("dimension")) {
                    dimEnd = cur;
                } else if (depth == 3) {
                    row = nullptr;
                }
                --depth;
            }
        }
        if (r.hasError()) {
            if (error) *error = xmlError(r, part);
            return false;
        }
        if (dataStart < 0 || dataEnd < 0) {
            if (error) *error = QStringLiteral("工作簿已损坏（%1 没有单元格数据区 sheetData）").arg(part);
            return false;
        }
        head = text.left(dataStart);
        tail = text.mid(dataEnd);
        if (wide) declareUtf8(head);
        if (dimStart < 0 || dimEnd < dimStart || dimEnd > dataStart || wide) dimStart = dimEnd = -1;
        for (const auto& [n, rd] : rows) {
            templateRows[n] = rd.attrs;
            for (const auto& [c, cd] : rd.cells) templateStyles[n][c] = cd.style;
        }
        return true;
    }

    // The look of a new cell: its row's or column's when the template
    // formats the whole row or column, else that of the template's nearest
    // cell above and to the left.
    int styleFor(int row, int col) const {
        if (auto it = rowStyles.constFind(row); it != rowStyles.constEnd()) return *it;
        for (const ColumnStyle& c : columnStyles)
            if (col >= c.first && col <= c.last) return c.style;
        auto r = templateStyles.upper_bound(row);
        if (r == templateStyles.begin()) return -1;
        --r;
        auto c = r->second.upper_bound(col);
        if (c == r->second.begin()) return -1;
        --c;
        return c->second;
    }

    // The row, made when new with the height of the template row above it.
    RowData& rowAt(int row) {
        auto it = rows.find(row);
        if (it != rows.end()) return it->second;
        RowData rd;
        auto t = templateRows.upper_bound(row);
        if (t != templateRows.begin()) {
            --t;
            for (const Attr& a : t->second)
                if (a.name == QLatin1String("ht") || a.name == QLatin1String("customHeight")) rd.attrs << a;
        }
        return rows[row] = rd;
    }

    static bool written(const CellData& c) {
        return c.fromTemplate || !c.value.isEmpty() || c.style >= 0 || !c.attrs.isEmpty();
    }

    QByteArray serialize(bool date1904, const std::function<int(const QString&)>& stringIndex) const {
        const QString& p = prefix;
        int minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
        QString data;
        data.reserve(qsizetype(rows.size()) * 200);
        data += u'<' + p + QStringLiteral("sheetData>");
        for (const auto& [n, rd] : rows) {
            QString cells;
            for (const auto& [col, c] : rd.cells) {
                if (!written(c)) continue;
                minRow = minRow ? std::min(minRow, n) : n;
                maxRow = std::max(maxRow, n);
                minCol = minCol ? std::min(minCol, col) : col;
                maxCol = std::max(maxCol, col);
                cells += u'<' + p + QStringLiteral("c r=\"") + cellName(n, col) + u'"';
                if (c.style >= 0) cells += QStringLiteral(" s=\"") + QString::number(c.style) + u'"';
                QString type, v;
                if (c.fromTemplate) {
                    type = c.type;
                } else {
                    switch (c.value.type()) {
                    case Value::Type::Empty: break;
                    case Value::Type::Text:
                        type = QStringLiteral("s");
                        v = QString::number(stringIndex(c.value.text()));
                        break;
                    case Value::Type::Number: v = c.value.text(); break;
                    case Value::Type::Boolean:
                        type = QStringLiteral("b");
                        v = c.value.boolean() ? QStringLiteral("1") : QStringLiteral("0");
                        break;
                    case Value::Type::Date:
                        v = Value(toSerial(c.value.date(), c.value.time(), date1904)).text();
                        break;
                    case Value::Type::Error:
                        type = QStringLiteral("e");
                        v = escapeXml(c.value.text());
                        break;
                    }
                }
                if (!type.isEmpty()) cells += QStringLiteral(" t=\"") + type + u'"';
                cells += attrText(c.attrs);
                const QString inner =
                    c.fromTemplate ? c.inner
                    : v.isEmpty()  ? QString()
                                   : u'<' + p + QStringLiteral("v>") + v + QStringLiteral("</") + p + QStringLiteral("v>");
                if (inner.isEmpty()) cells += QStringLiteral("/>");
                else cells += u'>' + inner + QStringLiteral("</") + p + QStringLiteral("c>");
            }
            if (cells.isEmpty() && rd.attrs.isEmpty()) continue;
            data += u'<' + p + QStringLiteral("row r=\"") + QString::number(n) + u'"' + attrText(rd.attrs);
            if (cells.isEmpty()) data += QStringLiteral("/>");
            else data += u'>' + cells + QStringLiteral("</") + p + QStringLiteral("row>");
        }
        data += QStringLiteral("</") + p + QStringLiteral("sheetData>");

        QString out = head;
        if (dimStart >= 0) {
            QString ref = minRow ? cellName(minRow, minCol) : QStringLiteral("A1");
            if (minRow && (maxRow != minRow || maxCol != minCol)) ref += u':' + cellName(maxRow, maxCol);
            out.replace(dimStart, dimEnd - dimStart, u'<' + p + QStringLiteral("dimension ref=\"") + ref + QStringLiteral("\"/>"));
        }
        out += data;
        out += tail;
        return out.toUtf8();
    }
};

// Manual page breaks of a worksheet part after its cell data: the rowBreaks
// element replaced, or put in its place among the elements that follow.
void setRowBreaks(SheetXml& s, const QList<int>& firstRows) {
    const QString p = s.prefix;
    const QString name = QRegularExpression::escape(p) + QStringLiteral("rowBreaks");
    static const QString kAfter = QStringLiteral(
        "colBreaks|customProperties|cellWatches|ignoredErrors|smartTags|drawing|legacyDrawing|legacyDrawingHF|"
        "drawingHF|picture|oleObjects|controls|webPublishItems|tableParts|extLst");
    const QRegularExpression old(u'<' + name + QStringLiteral("\\b[^>]*?(/>|>.*?</") + name + QStringLiteral(">)"),
                                 QRegularExpression::DotMatchesEverythingOption);
    s.tail.remove(old);
    QString breaks;
    QList<int> rows = firstRows;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([](int r) { return r < 2 || r > kMaxRows; });
    if (!rows.isEmpty()) {
        breaks = u'<' + p + QStringLiteral("rowBreaks count=\"%1\" manualBreakCount=\"%1\">").arg(rows.size());
        // A break lies above the row after the one it names.
        for (int r : rows)
            breaks += u'<' + p + QStringLiteral("brk id=\"%1\" max=\"16383\" man=\"1\"/>").arg(r - 1);
        breaks += QStringLiteral("</") + p + QStringLiteral("rowBreaks>");
    }
    const QRegularExpression after(u'<' + QRegularExpression::escape(p) + QStringLiteral("(") + kAfter +
                                   QStringLiteral(")\\b"));
    qsizetype at = s.tail.indexOf(after);
    if (at < 0) at = s.tail.lastIndexOf(QStringLiteral("</") + p + QStringLiteral("worksheet"));
    if (at < 0) at = s.tail.size();
    s.tail.insert(at, breaks);
    s.changed = true;
}

// ---- XML parts edited as documents ----

bool loadDom(const QByteArray& bytes, const QString& part, QDomDocument* doc, QString* error) {
    QString msg;
    int line = 0, col = 0;
    // Without namespace processing every name and xmlns declaration is kept
    // exactly as written, prefixes included.
    if (doc->setContent(bytes, false, &msg, &line, &col)) return true;
    if (error) *error = QStringLiteral("工作簿已损坏（%1 第 %2 行：%3）").arg(part).arg(line).arg(msg);
    return false;
}

QByteArray saveDom(const QDomDocument& doc) { return doc.toByteArray(-1); }

QString domPrefix(const QDomElement& e) { return prefixOf(e.tagName()); }

QList<QDomElement> childElements(const QDomElement& parent, const QString& tag) {
    QList<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) out << e;
    return out;
}

// Edits one XML part of a package in place.
bool editPart(opc::Package& pkg, const QString& part, const std::function<void(QDomDocument&)>& edit,
              QString* error) {
    QDomDocument doc;
    if (!loadDom(pkg.part(part), part, &doc, error)) return false;
    edit(doc);
    pkg.setPart(part, saveDom(doc));
    return true;
}

const QString kContentTypes = QStringLiteral("[Content_Types].xml");

void addOverride(QDomDocument& doc, const QString& part, const QString& type) {
    QDomElement root = doc.documentElement();
    QDomElement o = doc.createElement(domPrefix(root) + QStringLiteral("Override"));
    o.setAttribute(QStringLiteral("PartName"), u'/' + part);
    o.setAttribute(QStringLiteral("ContentType"), type);
    root.appendChild(o);
}

// Adds a relationship from a part; returns its id.
QString addRelationship(opc::Package& pkg, const QString& source, const QString& kind, const QString& target,
                        QString* error) {
    const QString relsPart = relsPartOf(source);
    if (!pkg.has(relsPart))
        pkg.setPart(relsPart, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"" +
                                  kPackageRelNs.toUtf8() + "\"/>");
    QString id;
    const bool ok = editPart(
        pkg, relsPart,
        [&](QDomDocument& doc) {
            QDomElement root = doc.documentElement();
            const QString tag = domPrefix(root) + QStringLiteral("Relationship");
            QSet<QString> ids;
            for (const QDomElement& e : childElements(root, tag)) ids.insert(e.attribute(QStringLiteral("Id")));
            int n = int(ids.size()) + 1;
            while (ids.contains(QStringLiteral("rId%1").arg(n))) ++n;
            id = QStringLiteral("rId%1").arg(n);
            QDomElement e = doc.createElement(tag);
            e.setAttribute(QStringLiteral("Id"), id);
            e.setAttribute(QStringLiteral("Type"), relType(kind));
            // Targets are relative to the source part's folder.
            const QString dir = source.left(source.lastIndexOf(u'/') + 1);
            e.setAttribute(QStringLiteral("Target"), target.startsWith(dir) ? target.mid(dir.size()) : u'/' + target);
            root.appendChild(e);
        },
        error);
    return ok ? id : QString();
}

QString freePartName(const opc::Package& pkg, const QString& wanted) {
    if (!pkg.has(wanted)) return wanted;
    const qsizetype dot = wanted.lastIndexOf(u'.');
    for (int i = 2;; ++i) {
        const QString n = wanted.left(dot) + QString::number(i) + wanted.mid(dot);
        if (!pkg.has(n)) return n;
    }
}

// References to a sheet in a formula ('Old name'!A1 or Old!A1) made to point
// at its new name.
QString renameReferences(QString formula, const QString& from, const QString& to) {
    auto quoted = [](QString n) { return u'\'' + n.replace(u'\'', QStringLiteral("''")) + QStringLiteral("'!"); };
    formula.replace(quoted(from), quoted(to), Qt::CaseInsensitive);
    const QRegularExpression bare(QStringLiteral("(?<![\\w.'])") + QRegularExpression::escape(from) + u'!',
                                  QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    formula.replace(bare, quoted(to));
    return formula;
}

}  // namespace

// ---- the workbook ----

struct WorkbookData {
    opc::Package pkg;
    QString wbPart;
    bool date1904 = false;
    struct SheetInfo {
        QString name;
        QString part;
        int position;  // among all sheets of the workbook
    };
    QList<SheetInfo> sheets;  // the worksheets
    QStringList allNames;     // every sheet, chart sheets too
    int target = 0;
    std::map<int, SheetXml> parsed;

    QString stylesPart;
    NumberFormats formats;
    std::optional<QDomDocument> styles;  // loaded when a date needs a format
    QHash<int, int> dateStyles;          // (base style, with time) -> date style

    QString sstPart;
    QString sstText;
    qsizetype sstRootStart = 0, sstRootEnd = 0, sstEnd = 0;  // root start tag; root end tag
    QString sstPrefix;
    bool sstEmptyRoot = false;
    int sstCount = 0;

    std::optional<QDomDocument> workbookDoc;  // loaded for a rename
    QString appPart;
    QList<std::pair<QString, QString>> renames;  // for docProps/app.xml

    SheetXml& targetSheet() { return parsed.at(target); }

    bool parseSheet(int i, QString* error) {
        if (parsed.count(i)) return true;
        SheetXml s;
        if (!s.parse(pkg.part(sheets[i].part), sheets[i].part, error)) return false;
        parsed.emplace(i, std::move(s));
        return true;
    }

    bool readSharedStrings(QString* error) {
        bool wide = false;
        sstText = decode(pkg.part(sstPart), &wide);
        if (wide) declareUtf8(sstText);
        QXmlStreamReader r(sstText);
        int depth = 0;
        bool rootSeen = false;
        while (!r.atEnd()) {
            const auto tok = r.readNext();
            const qsizetype cur = qsizetype(r.characterOffset());
            if (tok == QXmlStreamReader::StartElement) {
                ++depth;
                if (depth == 1 && !rootSeen) {
                    rootSeen = true;
                    sstRootStart = sstText.lastIndexOf(u'<', cur - 1);
                    sstRootEnd = cur;
                    sstPrefix = prefixOf(r.qualifiedName());
                    sstEmptyRoot = sstText.mid(sstRootStart, sstRootEnd - sstRootStart).endsWith(QLatin1String("/>"));
                } else if (depth == 2 && r.name() == QLatin1String("si")) {
                    ++sstCount;
                }
            } else if (tok == QXmlStreamReader::EndElement) {
                if (depth == 1) sstEnd = sstEmptyRoot ? cur : sstText.lastIndexOf(u'<', cur - 1);
                --depth;
            }
        }
        if (r.hasError()) {
            if (error) *error = xmlError(r, sstPart);
            return false;
        }
        return rootSeen;
    }

    // The shared strings with the new ones appended.
    QByteArray sharedStrings(const QStringList& added) const {
        QString items;
        for (const QString& s : added)
            items += u'<' + sstPrefix + QStringLiteral("si><") + sstPrefix + QStringLiteral("t xml:space=\"preserve\">") +
                     escapeCellText(s) + QStringLiteral("</") + sstPrefix + QStringLiteral("t></") + sstPrefix +
                     QStringLiteral("si>");
        // The counts are optional and would be stale: they go.
        QString root = sstText.mid(sstRootStart, sstRootEnd - sstRootStart);
        static const QRegularExpression counts(QStringLiteral("\\s+(count|uniqueCount)\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
        root.remove(counts);
        QString out = sstText.left(sstRootStart);
        if (sstEmptyRoot) {
            root.chop(2);
            out += root.trimmed() + u'>' + items + QStringLiteral("</") + sstPrefix + QStringLiteral("sst>");
            out += sstText.mid(sstRootEnd);
        } else {
            out += root + sstText.mid(sstRootEnd, sstEnd - sstRootEnd) + items + sstText.mid(sstEnd);
        }
        return out.toUtf8();
    }

    bool ensureStyles(QString* error) {
        if (styles) return true;
        if (stylesPart.isEmpty()) {
            stylesPart = freePartName(pkg, QStringLiteral("xl/styles.xml"));
            pkg.setPart(stylesPart, build(Design{}).part(QStringLiteral("xl/styles.xml")));
            if (addRelationship(pkg, wbPart, kRelStyles, stylesPart, error).isEmpty()) return false;
            if (!editPart(pkg, kContentTypes, [&](QDomDocument& d) { addOverride(d, stylesPart, kTypeStyles); }, error))
                return false;
            if (!readNumberFormats(pkg.part(stylesPart), &formats, error, stylesPart)) return false;
        }
        QDomDocument doc;
        if (!loadDom(pkg.part(stylesPart), stylesPart, &doc, error)) return false;
        styles = doc;
        return true;
    }

    // A cell format like base but showing dates; -1 when it cannot be made.
    int dateStyle(int base, bool withTime) {
        const int key = (base + 1) * 2 + (withTime ? 1 : 0);
        if (auto it = dateStyles.constFind(key); it != dateStyles.constEnd()) return *it;
        if (!ensureStyles(nullptr)) return -1;
        QDomDocument& doc = *styles;
        QDomElement root = doc.documentElement();
        const QString p = domPrefix(root);
        const QString code = withTime ? QStringLiteral("yyyy-mm-dd hh:mm:ss") : QStringLiteral("yyyy-mm-dd");

        QDomElement numFmts = root.firstChildElement(p + QStringLiteral("numFmts"));
        if (numFmts.isNull()) {
            numFmts = doc.createElement(p + QStringLiteral("numFmts"));
            root.insertBefore(numFmts, root.firstChildElement());
        }
        int id = -1, maxId = 163;
        for (const QDomElement& f : childElements(numFmts, p + QStringLiteral("numFmt"))) {
            const int n = f.attribute(QStringLiteral("numFmtId")).toInt();
            maxId = std::max(maxId, n);
            if (f.attribute(QStringLiteral("formatCode")) == code) id = n;
        }
        if (id < 0) {
            id = maxId + 1;
            QDomElement f = doc.createElement(p + QStringLiteral("numFmt"));
            f.setAttribute(QStringLiteral("numFmtId"), id);
            f.setAttribute(QStringLiteral("formatCode"), code);
            numFmts.appendChild(f);
            numFmts.setAttribute(QStringLiteral("count"), int(childElements(numFmts, p + QStringLiteral("numFmt")).size()));
            formats.codes.insert(id, code);
        }

        QDomElement cellXfs = root.firstChildElement(p + QStringLiteral("cellXfs"));
        if (cellXfs.isNull()) return -1;
        const QList<QDomElement> xfs = childElements(cellXfs, p + QStringLiteral("xf"));
        QDomElement xf;
        if (base >= 0 && base < xfs.size()) {
            xf = xfs[base].cloneNode(true).toElement();
        } else {
            xf = doc.createElement(p + QStringLiteral("xf"));
            for (const char* a : {"fontId", "fillId", "borderId", "xfId"}) xf.setAttribute(QString::fromLatin1(a), 0);
        }
        xf.setAttribute(QStringLiteral("numFmtId"), id);
        xf.setAttribute(QStringLiteral("applyNumberFormat"), 1);
        cellXfs.appendChild(xf);
        cellXfs.setAttribute(QStringLiteral("count"), int(xfs.size()) + 1);
        while (formats.xfFormat.size() < xfs.size()) formats.xfFormat << 0;
        formats.xfFormat << id;
        const int index = int(xfs.size());
        dateStyles.insert(key, index);
        return index;
    }

    bool ensureWorkbookDoc(QString* error) {
        if (workbookDoc) return true;
        QDomDocument doc;
        if (!loadDom(pkg.part(wbPart), wbPart, &doc, error)) return false;
        workbookDoc = doc;
        return true;
    }
};

Workbook::Workbook() : d(std::make_unique<WorkbookData>()) {}
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

std::optional<Workbook> Workbook::open(const QString& path, QString* error, const opc::Limits& limits) {
    auto pkg = readFile(path, error, limits);
    if (!pkg) return std::nullopt;
    return fromPackage(std::move(*pkg), error);
}

std::optional<Workbook> Workbook::fromPackage(opc::Package pkg, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<Workbook> {
        if (error) *error = why;
        return std::nullopt;
    };
    QString why;
    Workbook wb;
    WorkbookData& d = *wb.d;
    d.pkg = std::move(pkg);
    d.wbPart = workbookPart(d.pkg, &why);
    if (d.wbPart.isEmpty()) return fail(why);

    // Only ordinary workbooks and templates: a macro workbook would be
    // refused by the spreadsheet under an .xlsx name.
    {
        QXmlStreamReader r(d.pkg.part(kContentTypes));
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("Override")) continue;
            if (r.attributes().value(QLatin1String("PartName")) != QString(u'/' + d.wbPart)) continue;
            const QString type = r.attributes().value(QLatin1String("ContentType")).toString();
            if (type != kTypeWorkbook && type != kTypeTemplate)
                return fail(type.contains(QLatin1String("macroEnabled"), Qt::CaseInsensitive)
                                ? QStringLiteral("不支持含宏的工作簿（.xlsm、.xltm）")
                                : QStringLiteral("文件不是 Excel 工作簿（内容类型 %1）").arg(type));
        }
        if (r.hasError()) return fail(xmlError(r, kContentTypes));
    }

    QList<Rel> rels;
    if (!relationships(d.pkg, d.wbPart, &rels, &why)) return fail(why);
    QList<SheetEntry> entries;
    if (!readWorkbook(d.pkg.part(d.wbPart), d.wbPart, &entries, &d.date1904, &why)) return fail(why);
    for (int i = 0; i < entries.size(); ++i) {
        d.allNames << entries[i].name;
        for (const Rel& r : rels) {
            if (r.id != entries[i].rid || r.kind != kRelWorksheet) continue;
            if (r.external || !d.pkg.has(r.target))
                return fail(QStringLiteral("工作簿已损坏（缺少工作表“%1”的部件 %2）").arg(entries[i].name, r.target));
            d.sheets << WorkbookData::SheetInfo{entries[i].name, r.target, i};
        }
    }
    if (d.sheets.isEmpty()) return fail(QStringLiteral("工作簿中没有工作表"));
    for (const Rel& r : rels) {
        if (r.external || !d.pkg.has(r.target)) continue;
        if (r.kind == kRelStyles) d.stylesPart = r.target;
        else if (r.kind == kRelSharedStrings) d.sstPart = r.target;
    }
    if (!d.stylesPart.isEmpty() && !readNumberFormats(d.pkg.part(d.stylesPart), &d.formats, &why, d.stylesPart))
        return fail(why);
    if (!d.sstPart.isEmpty() && !d.readSharedStrings(&why))
        return fail(why.isEmpty() ? QStringLiteral("工作簿已损坏（%1）").arg(d.sstPart) : why);
    if (d.pkg.has(QStringLiteral("docProps/app.xml"))) d.appPart = QStringLiteral("docProps/app.xml");
    if (!d.parseSheet(0, &why)) return fail(why);
    return wb;
}

Workbook Workbook::create(const QStringList& sheetNames) {
    Design design;
    design.sheets.clear();
    for (const QString& n : sheetNames) {
        SheetDesign s;
        s.name = n;
        design.sheets << s;
    }
    return std::move(*fromPackage(build(design)));
}

QStringList Workbook::sheetNames() const {
    QStringList n;
    for (const auto& s : d->sheets) n << s.name;
    return n;
}

bool Workbook::selectSheet(const QString& name) {
    for (int i = 0; i < d->sheets.size(); ++i) {
        if (d->sheets[i].name.compare(name, Qt::CaseInsensitive) != 0) continue;
        if (!d->parseSheet(i, nullptr)) return false;
        d->target = i;
        return true;
    }
    return false;
}

QString Workbook::sheetName() const { return d->sheets[d->target].name; }

void Workbook::setPageBreaks(const QList<int>& firstRows) { setRowBreaks(d->targetSheet(), firstRows); }

bool Workbook::setRowHeight(int row, double points) {
    if (row < 1 || row > kMaxRows || !(points >= 0 && points <= 409)) return false;
    RowData& rd = d->targetSheet().rowAt(row);
    rd.attrs.removeIf([](const Attr& a) { return a.name == QLatin1String("ht") || a.name == QLatin1String("customHeight"); });
    rd.attrs << Attr{QStringLiteral("ht"), QString::number(points, 'f', 2)} << Attr{QStringLiteral("customHeight"), QStringLiteral("1")};
    return true;
}

bool Workbook::set(int row, int col, const Value& v) {
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns) return false;
    SheetXml& s = d->targetSheet();
    RowData& rd = s.rowAt(row);
    auto it = rd.cells.find(col);
    if (it == rd.cells.end()) {
        CellData c;
        c.fromTemplate = false;
        c.style = s.styleFor(row, col);
        it = rd.cells.emplace(col, c).first;
    }
    CellData& c = it->second;
    c.fromTemplate = false;
    c.type.clear();
    c.inner.clear();
    // Metadata of the template's value does not fit a new one.
    c.attrs.removeIf([](const Attr& a) { return a.name == QLatin1String("cm") || a.name == QLatin1String("vm"); });
    Value value = v;
    if (value.type() == Value::Type::Text) {
        if (value.text().isEmpty()) value = Value();
        else if (value.text().size() > kMaxTextLength) value = Value(value.text().left(kMaxTextLength));
    }
    if (value.type() == Value::Type::Date) {
        const bool time = value.time().isValid();
        if (!d->formats.isDate(c.style) || (time && !d->formats.hasTime(c.style))) {
            const int date = d->dateStyle(c.style, time);
            if (date >= 0) c.style = date;
        }
    }
    c.value = value;
    s.changed = true;
    return true;
}

std::optional<QString> Workbook::checkSheetName(const QString& name) {
    if (name.trimmed().isEmpty()) return QStringLiteral("工作表名称不能为空");
    if (name.size() > 31) return QStringLiteral("工作表名称“%1”超过 31 个字符").arg(name);
    for (QChar c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            return QStringLiteral("工作表名称“%1”含有不允许的字符（[ ] : * ? / \\ 都不能用）").arg(name);
        if (c.unicode() < 0x20) return QStringLiteral("工作表名称不能含有控制字符");
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("工作表名称“%1”不能以单引号开头或结尾").arg(name);
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("“History”是电子表格保留的工作表名称");
    return std::nullopt;
}

bool Workbook::renameSheet(const QString& name, QString* error) {
    if (auto why = checkSheetName(name)) {
        if (error) *error = *why;
        return false;
    }
    const WorkbookData::SheetInfo& info = d->sheets[d->target];
    const QString old = info.name;
    if (old == name) return true;
    for (int i = 0; i < d->allNames.size(); ++i)
        if (i != info.position && d->allNames[i].compare(name, Qt::CaseInsensitive) == 0) {
            if (error) *error = QStringLiteral("工作簿中已有名为“%1”的工作表").arg(name);
            return false;
        }
    if (!d->ensureWorkbookDoc(error)) return false;
    QDomElement root = d->workbookDoc->documentElement();
    const QString p = domPrefix(root);
    const QList<QDomElement> list = childElements(root.firstChildElement(p + QStringLiteral("sheets")), p + QStringLiteral("sheet"));
    if (info.position >= list.size()) {
        if (error) *error = QStringLiteral("工作簿已损坏（找不到工作表“%1”）").arg(old);
        return false;
    }
    QDomElement sheet = list[info.position];
    sheet.setAttribute(QStringLiteral("name"), name);
    for (QDomElement e : childElements(root.firstChildElement(p + QStringLiteral("definedNames")),
                                       p + QStringLiteral("definedName"))) {
        const QString text = e.text();
        const QString renamed = renameReferences(text, old, name);
        if (renamed == text) continue;
        while (e.hasChildNodes()) e.removeChild(e.firstChild());
        e.appendChild(d->workbookDoc->createTextNode(renamed));
    }
    d->renames << std::pair{old, name};
    d->sheets[d->target].name = name;
    d->allNames[info.position] = name;
    return true;
}

opc::Package Workbook::package(QString* error) const {
    const WorkbookData& w = *d;
    opc::Package out = w.pkg;
    auto fail = [&]() { return opc::Package(); };

    QStringList added;
    QHash<QString, int> addedIndex;
    auto stringIndex = [&](const QString& s) {
        auto it = addedIndex.constFind(s);
        if (it != addedIndex.constEnd()) return *it;
        const int i = w.sstCount + int(added.size());
        added << s;
        addedIndex.insert(s, i);
        return i;
    };
    for (const auto& [i, sheet] : w.parsed)
        if (sheet.changed) out.setPart(w.sheets[i].part, sheet.serialize(w.date1904, stringIndex));

    if (!added.isEmpty()) {
        if (!w.sstPart.isEmpty()) {
            out.setPart(w.sstPart, w.sharedStrings(added));
        } else {
            WorkbookData fresh;
            fresh.sstPart = freePartName(out, QStringLiteral("xl/sharedStrings.xml"));
            fresh.pkg.setPart(fresh.sstPart, build(Design{}).part(QStringLiteral("xl/sharedStrings.xml")));
            fresh.readSharedStrings(nullptr);
            out.setPart(fresh.sstPart, fresh.sharedStrings(added));
            if (addRelationship(out, w.wbPart, kRelSharedStrings, fresh.sstPart, error).isEmpty()) return fail();
            if (!editPart(out, kContentTypes,
                          [&](QDomDocument& doc) { addOverride(doc, fresh.sstPart, kTypeSharedStrings); }, error))
                return fail();
        }
    }
    if (w.styles) out.setPart(w.stylesPart, saveDom(*w.styles));

    // The calculation chain lists formula cells; written cells may no longer
    // be any. Without it the spreadsheet recalculates on opening.
    QList<Rel> rels;
    if (!relationships(out, w.wbPart, &rels, error)) return fail();
    QString calcChain;
    for (const Rel& r : rels)
        if (r.kind == kRelCalcChain && !r.external) calcChain = r.target;
    std::optional<QDomDocument> wbDoc = w.workbookDoc;
    if (!calcChain.isEmpty()) {
        out.removePart(calcChain);
        if (!editPart(out, relsPartOf(w.wbPart),
                      [&](QDomDocument& doc) {
                          QDomElement root = doc.documentElement();
                          for (QDomElement e : childElements(root, domPrefix(root) + QStringLiteral("Relationship")))
                              if (e.attribute(QStringLiteral("Type")).endsWith(u'/' + kRelCalcChain)) root.removeChild(e);
                      },
                      error))
            return fail();
        if (!wbDoc) {
            QDomDocument doc;
            if (!loadDom(out.part(w.wbPart), w.wbPart, &doc, error)) return fail();
            wbDoc = doc;
        }
        QDomElement root = wbDoc->documentElement();
        const QString p = domPrefix(root);
        QDomElement calc = root.firstChildElement(p + QStringLiteral("calcPr"));
        if (calc.isNull()) {
            calc = wbDoc->createElement(p + QStringLiteral("calcPr"));
            QDomElement after;
            for (const char* n : {"sheets", "functionGroups", "externalReferences", "definedNames"}) {
                const QDomElement e = root.firstChildElement(p + QString::fromLatin1(n));
                if (!e.isNull()) after = e;
            }
            root.insertAfter(calc, after);
        }
        calc.setAttribute(QStringLiteral("fullCalcOnLoad"), 1);
    }
    if (wbDoc) out.setPart(w.wbPart, saveDom(*wbDoc));

    if (!w.renames.isEmpty() && !w.appPart.isEmpty()) {
        // The sheet titles listed in the document properties.
        QString ignored;
        editPart(
            out, w.appPart,
            [&](QDomDocument& doc) {
                const QDomNodeList all = doc.elementsByTagName(QStringLiteral("vt:lpstr"));
                for (int i = 0; i < all.size(); ++i) {
                    QDomElement e = all.at(i).toElement();
                    for (const auto& [from, to] : w.renames)
                        if (e.text() == from) {
                            while (e.hasChildNodes()) e.removeChild(e.firstChild());
                            e.appendChild(doc.createTextNode(to));
                            break;
                        }
                }
            },
            &ignored);
    }

    // A template's workbook becomes an ordinary one; the calculation chain's
    // type entry goes with the part.
    if (!editPart(out, kContentTypes,
                  [&](QDomDocument& doc) {
                      QDomElement root = doc.documentElement();
                      for (QDomElement e : childElements(root, domPrefix(root) + QStringLiteral("Override"))) {
                          const QString part = e.attribute(QStringLiteral("PartName"));
                          if (part == u'/' + w.wbPart) e.setAttribute(QStringLiteral("ContentType"), kTypeWorkbook);
                          else if (!calcChain.isEmpty() && part == u'/' + calcChain) root.removeChild(e);
                      }
                  },
                  error))
        return fail();
    return out;
}

bool Workbook::save(const QString& path, QString* error) const {
    QString why;
    const opc::Package p = package(&why);
    if (p.names().isEmpty()) {
        if (error) *error = why;
        return false;
    }
    return p.write(path, error);
}

QString Workbook::saveNew(const QString& name, QString* error) const {
    QString why;
    const opc::Package p = package(&why);
    if (p.names().isEmpty()) {
        if (error) *error = why;
        return {};
    }
    return opc::writeNewFile(p, name, QStringLiteral(".xlsx"), error);
}

}  // namespace xlsx
