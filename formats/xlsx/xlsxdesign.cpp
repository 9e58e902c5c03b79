#include "xlsxdesign.h"

#include "xlsxparts.h"

#include <QHash>
#include <QXmlStreamWriter>

#include <map>

namespace xlsx {

using namespace parts;

namespace {

QString num(double v) { return Value(v).text(); }

void attributes(QXmlStreamWriter& w, std::initializer_list<std::pair<const char*, QString>> list) {
    for (const auto& [name, value] : list) w.writeAttribute(QString::fromLatin1(name), value);
}

QByteArray contentTypes(int sheets, bool asTemplate) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("Types"));
    w.writeDefaultNamespace(kTypesNs);
    auto def = [&](const QString& ext, const QString& type) {
        w.writeEmptyElement(QStringLiteral("Default"));
        w.writeAttribute(QStringLiteral("Extension"), ext);
        w.writeAttribute(QStringLiteral("ContentType"), type);
    };
    auto over = [&](const QString& part, const QString& type) {
        w.writeEmptyElement(QStringLiteral("Override"));
        w.writeAttribute(QStringLiteral("PartName"), part);
        w.writeAttribute(QStringLiteral("ContentType"), type);
    };
    def(QStringLiteral("rels"), kTypeRels);
    def(QStringLiteral("xml"), QStringLiteral("application/xml"));
    over(QStringLiteral("/xl/workbook.xml"), asTemplate ? kTypeTemplate : kTypeWorkbook);
    for (int i = 1; i <= sheets; ++i)
        over(QStringLiteral("/xl/worksheets/sheet%1.xml").arg(i), kTypeWorksheet);
    over(QStringLiteral("/xl/styles.xml"), kTypeStyles);
    over(QStringLiteral("/xl/sharedStrings.xml"), kTypeSharedStrings);
    w.writeEndDocument();
    return out;
}

QByteArray relationshipsPart(const QList<std::pair<QString, QString>>& rels) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("Relationships"));
    w.writeDefaultNamespace(kPackageRelNs);
    int id = 0;
    for (const auto& [kind, target] : rels) {
        w.writeEmptyElement(QStringLiteral("Relationship"));
        w.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(++id));
        w.writeAttribute(QStringLiteral("Type"), relType(kind));
        w.writeAttribute(QStringLiteral("Target"), target);
    }
    w.writeEndDocument();
    return out;
}

QString quotedSheet(const QString& name) {
    QString n = name;
    n.replace(u'\'', QStringLiteral("''"));
    return u'\'' + n + u'\'';
}

QByteArray workbookPart(const Design& d) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("workbook"));
    w.writeDefaultNamespace(kMainNs);
    w.writeNamespace(kRelNs, QStringLiteral("r"));
    w.writeEmptyElement(QStringLiteral("workbookPr"));
    w.writeStartElement(QStringLiteral("bookViews"));
    w.writeEmptyElement(QStringLiteral("workbookView"));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("sheets"));
    for (int i = 0; i < d.sheets.size(); ++i) {
        w.writeEmptyElement(QStringLiteral("sheet"));
        w.writeAttribute(QStringLiteral("name"), d.sheets[i].name);
        w.writeAttribute(QStringLiteral("sheetId"), QString::number(i + 1));
        w.writeAttribute(kRelNs, QStringLiteral("id"), QStringLiteral("rId%1").arg(i + 1));
    }
    w.writeEndElement();
    bool titles = false;
    for (const SheetDesign& s : d.sheets) titles |= s.repeatRows > 0;
    if (titles) {
        w.writeStartElement(QStringLiteral("definedNames"));
        for (int i = 0; i < d.sheets.size(); ++i) {
            const SheetDesign& s = d.sheets[i];
            if (s.repeatRows <= 0) continue;
            w.writeStartElement(QStringLiteral("definedName"));
            w.writeAttribute(QStringLiteral("name"), QStringLiteral("_xlnm.Print_Titles"));
            w.writeAttribute(QStringLiteral("localSheetId"), QString::number(i));
            w.writeCharacters(quotedSheet(s.name) + QStringLiteral("!$1:$%1").arg(s.repeatRows));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndDocument();
    return out;
}

// Fonts, fills, borders and number formats of the styles, each kept once.
QByteArray stylesPart(const QList<Style>& styles) {
    QStringList fonts, fills{QStringLiteral("none"), QStringLiteral("gray125")}, formats;
    QList<int> fontOf, fillOf, formatOf;
    auto indexOf = [](QStringList& list, const QString& key) {
        qsizetype i = list.indexOf(key);
        if (i < 0) {
            list << key;
            i = list.size() - 1;
        }
        return int(i);
    };
    for (const Style& s : styles) {
        fontOf << indexOf(fonts, s.font + u'|' + num(s.size) + (s.bold ? QStringLiteral("|b") : QString()));
        fillOf << (s.fill.isEmpty() ? 0 : indexOf(fills, s.fill.toUpper()));
        formatOf << (s.numberFormat.isEmpty() ? 0 : 164 + indexOf(formats, s.numberFormat));
    }

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("styleSheet"));
    w.writeDefaultNamespace(kMainNs);
    if (!formats.isEmpty()) {
        w.writeStartElement(QStringLiteral("numFmts"));
        w.writeAttribute(QStringLiteral("count"), QString::number(formats.size()));
        for (int i = 0; i < formats.size(); ++i) {
            w.writeEmptyElement(QStringLiteral("numFmt"));
            w.writeAttribute(QStringLiteral("numFmtId"), QString::number(164 + i));
            w.writeAttribute(QStringLiteral("formatCode"), formats[i]);
        }
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("fonts"));
    w.writeAttribute(QStringLiteral("count"), QString::number(fonts.size()));
    for (const QString& f : fonts) {
        const QStringList p = f.split(u'|');
        w.writeStartElement(QStringLiteral("font"));
        if (p.size() > 2) w.writeEmptyElement(QStringLiteral("b"));
        w.writeEmptyElement(QStringLiteral("sz"));
        w.writeAttribute(QStringLiteral("val"), p[1]);
        w.writeEmptyElement(QStringLiteral("name"));
        w.writeAttribute(QStringLiteral("val"), p[0]);
        w.writeEmptyElement(QStringLiteral("family"));
        w.writeAttribute(QStringLiteral("val"), QStringLiteral("3"));
        w.writeEmptyElement(QStringLiteral("charset"));
        w.writeAttribute(QStringLiteral("val"), QStringLiteral("134"));  // GB2312
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("fills"));
    w.writeAttribute(QStringLiteral("count"), QString::number(fills.size()));
    for (int i = 0; i < fills.size(); ++i) {
        w.writeStartElement(QStringLiteral("fill"));
        w.writeStartElement(QStringLiteral("patternFill"));
        if (i < 2) {
            w.writeAttribute(QStringLiteral("patternType"), fills[i]);
        } else {
            w.writeAttribute(QStringLiteral("patternType"), QStringLiteral("solid"));
            w.writeEmptyElement(QStringLiteral("fgColor"));
            w.writeAttribute(QStringLiteral("rgb"), QStringLiteral("FF") + fills[i]);
            w.writeEmptyElement(QStringLiteral("bgColor"));
            w.writeAttribute(QStringLiteral("indexed"), QStringLiteral("64"));
        }
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("borders"));
    w.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
    w.writeStartElement(QStringLiteral("border"));
    for (const char* side : {"left", "right", "top", "bottom", "diagonal"}) w.writeEmptyElement(QString::fromLatin1(side));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("border"));
    for (const char* side : {"left", "right", "top", "bottom"}) {
        w.writeStartElement(QString::fromLatin1(side));
        w.writeAttribute(QStringLiteral("style"), QStringLiteral("thin"));
        w.writeEmptyElement(QStringLiteral("color"));
        w.writeAttribute(QStringLiteral("indexed"), QStringLiteral("64"));
        w.writeEndElement();
    }
    w.writeEmptyElement(QStringLiteral("diagonal"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("cellStyleXfs"));
    w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    w.writeEmptyElement(QStringLiteral("xf"));
    attributes(w, {{"numFmtId", "0"}, {"fontId", "0"}, {"fillId", "0"}, {"borderId", "0"}});
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("cellXfs"));
    w.writeAttribute(QStringLiteral("count"), QString::number(styles.size()));
    for (int i = 0; i < styles.size(); ++i) {
        const Style& s = styles[i];
        const bool aligned = s.align != Style::Align::General || s.wrap;
        w.writeStartElement(QStringLiteral("xf"));
        attributes(w, {{"numFmtId", QString::number(formatOf[i])},
                       {"fontId", QString::number(fontOf[i])},
                       {"fillId", QString::number(fillOf[i])},
                       {"borderId", s.border ? QStringLiteral("1") : QStringLiteral("0")},
                       {"xfId", QStringLiteral("0")}});
        if (formatOf[i]) w.writeAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
        if (fontOf[i]) w.writeAttribute(QStringLiteral("applyFont"), QStringLiteral("1"));
        if (fillOf[i]) w.writeAttribute(QStringLiteral("applyFill"), QStringLiteral("1"));
        if (s.border) w.writeAttribute(QStringLiteral("applyBorder"), QStringLiteral("1"));
        if (aligned) {
            w.writeAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
            w.writeEmptyElement(QStringLiteral("alignment"));
            static const char* const names[] = {"general", "left", "center", "right"};
            if (s.align != Style::Align::General)
                w.writeAttribute(QStringLiteral("horizontal"), QString::fromLatin1(names[int(s.align)]));
            w.writeAttribute(QStringLiteral("vertical"), QStringLiteral("center"));
            if (s.wrap) w.writeAttribute(QStringLiteral("wrapText"), QStringLiteral("1"));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("cellStyles"));
    w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    w.writeEmptyElement(QStringLiteral("cellStyle"));
    attributes(w, {{"name", QStringLiteral("Normal")}, {"xfId", QStringLiteral("0")}, {"builtinId", QStringLiteral("0")}});
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

class StringTable {
public:
    int add(const QString& s) {
        auto it = index_.constFind(s);
        if (it != index_.constEnd()) return *it;
        const int i = int(list_.size());
        list_ << s;
        index_.insert(s, i);
        return i;
    }
    QByteArray part() const {
        QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"") +
                      kMainNs + QStringLiteral("\" count=\"%1\" uniqueCount=\"%1\">").arg(list_.size());
        for (const QString& s : list_)
            out += QStringLiteral("<si><t xml:space=\"preserve\">") + escapeCellText(s) + QStringLiteral("</t></si>");
        out += QStringLiteral("</sst>");
        return out.toUtf8();
    }

private:
    QStringList list_;
    QHash<QString, int> index_;
};

QByteArray worksheetPart(const SheetDesign& s, bool first, int styleCount, StringTable& strings) {
    std::map<int, std::map<int, const SheetDesign::Cell*>> rows;
    for (const SheetDesign::Cell& c : s.cells)
        if (c.row >= 1 && c.row <= kMaxRows && c.col >= 1 && c.col <= kMaxColumns) rows[c.row][c.col] = &c;
    for (auto it = s.rowHeights.cbegin(); it != s.rowHeights.cend(); ++it) rows[it.key()];
    int lastRow = 1, lastCol = 1;
    for (const auto& [r, cells] : rows) {
        lastRow = std::max(lastRow, r);
        if (!cells.empty()) lastCol = std::max(lastCol, cells.rbegin()->first);
    }

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("worksheet"));
    w.writeDefaultNamespace(kMainNs);
    w.writeNamespace(kRelNs, QStringLiteral("r"));
    if (s.fitToWidth) {
        w.writeStartElement(QStringLiteral("sheetPr"));
        w.writeEmptyElement(QStringLiteral("pageSetUpPr"));
        w.writeAttribute(QStringLiteral("fitToPage"), QStringLiteral("1"));
        w.writeEndElement();
    }
    w.writeEmptyElement(QStringLiteral("dimension"));
    w.writeAttribute(QStringLiteral("ref"), QStringLiteral("A1:") + cellName(lastRow, lastCol));

    w.writeStartElement(QStringLiteral("sheetViews"));
    w.writeStartElement(QStringLiteral("sheetView"));
    if (first) w.writeAttribute(QStringLiteral("tabSelected"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
    if (s.frozenRows > 0 || s.frozenColumns > 0) {
        const QString pane = s.frozenRows > 0 && s.frozenColumns > 0 ? QStringLiteral("bottomRight")
                             : s.frozenRows > 0                      ? QStringLiteral("bottomLeft")
                                                                     : QStringLiteral("topRight");
        w.writeEmptyElement(QStringLiteral("pane"));
        if (s.frozenColumns > 0) w.writeAttribute(QStringLiteral("xSplit"), QString::number(s.frozenColumns));
        if (s.frozenRows > 0) w.writeAttribute(QStringLiteral("ySplit"), QString::number(s.frozenRows));
        w.writeAttribute(QStringLiteral("topLeftCell"), cellName(s.frozenRows + 1, s.frozenColumns + 1));
        w.writeAttribute(QStringLiteral("activePane"), pane);
        w.writeAttribute(QStringLiteral("state"), QStringLiteral("frozen"));
        w.writeEmptyElement(QStringLiteral("selection"));
        w.writeAttribute(QStringLiteral("pane"), pane);
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEmptyElement(QStringLiteral("sheetFormatPr"));
    w.writeAttribute(QStringLiteral("defaultRowHeight"), QStringLiteral("14.25"));

    if (!s.columns.isEmpty()) {
        w.writeStartElement(QStringLiteral("cols"));
        for (const SheetDesign::Column& c : s.columns) {
            w.writeEmptyElement(QStringLiteral("col"));
            w.writeAttribute(QStringLiteral("min"), QString::number(c.first));
            w.writeAttribute(QStringLiteral("max"), QString::number(c.last));
            w.writeAttribute(QStringLiteral("width"), num(c.width));
            w.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
        }
        w.writeEndElement();
    }

    w.writeStartElement(QStringLiteral("sheetData"));
    for (const auto& [r, cells] : rows) {
        w.writeStartElement(QStringLiteral("row"));
        w.writeAttribute(QStringLiteral("r"), QString::number(r));
        if (s.rowHeights.contains(r)) {
            w.writeAttribute(QStringLiteral("ht"), num(s.rowHeights.value(r)));
            w.writeAttribute(QStringLiteral("customHeight"), QStringLiteral("1"));
        }
        for (const auto& [col, c] : cells) {
            w.writeStartElement(QStringLiteral("c"));
            w.writeAttribute(QStringLiteral("r"), cellName(r, col));
            if (c->style > 0 && c->style < styleCount) w.writeAttribute(QStringLiteral("s"), QString::number(c->style));
            const Value& v = c->value;
            switch (v.type()) {
            case Value::Type::Empty: break;
            case Value::Type::Text:
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("s"));
                w.writeTextElement(QStringLiteral("v"), QString::number(strings.add(v.text())));
                break;
            case Value::Type::Number: w.writeTextElement(QStringLiteral("v"), v.text()); break;
            case Value::Type::Boolean:
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
                w.writeTextElement(QStringLiteral("v"), v.boolean() ? QStringLiteral("1") : QStringLiteral("0"));
                break;
            case Value::Type::Date:
                w.writeTextElement(QStringLiteral("v"), num(toSerial(v.date(), v.time())));
                break;
            case Value::Type::Error:
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("e"));
                w.writeTextElement(QStringLiteral("v"), v.text());
                break;
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    if (!s.merges.isEmpty()) {
        w.writeStartElement(QStringLiteral("mergeCells"));
        w.writeAttribute(QStringLiteral("count"), QString::number(s.merges.size()));
        for (const Range& m : s.merges) {
            w.writeEmptyElement(QStringLiteral("mergeCell"));
            w.writeAttribute(QStringLiteral("ref"), cellName(m.row1, m.col1) + u':' + cellName(m.row2, m.col2));
        }
        w.writeEndElement();
    }
    w.writeEmptyElement(QStringLiteral("printOptions"));
    w.writeAttribute(QStringLiteral("horizontalCentered"), QStringLiteral("1"));
    w.writeEmptyElement(QStringLiteral("pageMargins"));
    attributes(w, {{"left", "0.4"}, {"right", "0.4"}, {"top", "0.75"}, {"bottom", "0.75"}, {"header", "0.3"},
                   {"footer", "0.3"}});
    w.writeEmptyElement(QStringLiteral("pageSetup"));
    w.writeAttribute(QStringLiteral("paperSize"), s.a3 ? QStringLiteral("8") : QStringLiteral("9"));  // A3, A4
    w.writeAttribute(QStringLiteral("orientation"), s.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    if (s.fitToWidth) {
        w.writeAttribute(QStringLiteral("fitToWidth"), QStringLiteral("1"));
        w.writeAttribute(QStringLiteral("fitToHeight"), QStringLiteral("0"));
    }
    if (!s.header.isEmpty() || s.pageNumbers) {
        w.writeStartElement(QStringLiteral("headerFooter"));
        if (!s.header.isEmpty()) {
            QString h = s.header;
            h.replace(u'&', QStringLiteral("&&"));
            w.writeTextElement(QStringLiteral("oddHeader"), QStringLiteral("&C&B&14") + h);
        }
        if (s.pageNumbers)
            w.writeTextElement(QStringLiteral("oddFooter"), QStringLiteral("&C第 &P 页，共 &N 页"));
        w.writeEndElement();
    }
    w.writeEndDocument();
    return out;
}

}  // namespace

opc::Package build(const Design& design, bool asTemplate) {
    Design d = design;
    if (d.styles.isEmpty()) d.styles << Style{};
    if (d.sheets.isEmpty()) d.sheets << SheetDesign{};
    opc::Package p;
    p.setPart(QStringLiteral("[Content_Types].xml"), contentTypes(int(d.sheets.size()), asTemplate));
    p.setPart(QStringLiteral("_rels/.rels"),
              relationshipsPart({{kRelOfficeDocument, QStringLiteral("xl/workbook.xml")}}));
    p.setPart(QStringLiteral("xl/workbook.xml"), workbookPart(d));
    QList<std::pair<QString, QString>> rels;
    StringTable strings;
    for (int i = 0; i < d.sheets.size(); ++i) {
        const QString name = QStringLiteral("worksheets/sheet%1.xml").arg(i + 1);
        rels << std::pair{kRelWorksheet, name};
        p.setPart(QStringLiteral("xl/") + name, worksheetPart(d.sheets[i], i == 0, int(d.styles.size()), strings));
    }
    rels << std::pair{kRelStyles, QStringLiteral("styles.xml")};
    rels << std::pair{kRelSharedStrings, QStringLiteral("sharedStrings.xml")};
    p.setPart(QStringLiteral("xl/_rels/workbook.xml.rels"), relationshipsPart(rels));
    p.setPart(QStringLiteral("xl/styles.xml"), stylesPart(d.styles));
    p.setPart(QStringLiteral("xl/sharedStrings.xml"), strings.part());
    return p;
}

}  // namespace xlsx
