#include "xlsxparts.h"

#include "textchars.h"

#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

namespace xlsx::parts {

QString relType(const QString& kind) {
    return QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/") + kind;
}

QString relsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    const QString dir = slash < 0 ? QString() : part.left(slash + 1);
    const QString file = slash < 0 ? part : part.mid(slash + 1);
    return dir + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

QString resolveTarget(const QString& sourcePart, const QString& target) {
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    QStringList out;
    if (!t.startsWith(u'/')) {
        const qsizetype slash = sourcePart.lastIndexOf(u'/');
        if (slash >= 0) out = sourcePart.left(slash).split(u'/', Qt::SkipEmptyParts);
    }
    for (const QString& seg : t.split(u'/', Qt::SkipEmptyParts)) {
        if (seg == QLatin1String(".")) continue;
        if (seg == QLatin1String("..")) {
            if (!out.isEmpty()) out.removeLast();
            continue;
        }
        out << seg;
    }
    return out.join(u'/');
}

bool relationships(const opc::Package& pkg, const QString& sourcePart, QList<Rel>* out, QString* error) {
    out->clear();
    const QString relsPart = relsPartOf(sourcePart);
    if (!pkg.has(relsPart)) return true;
    QXmlStreamReader r(pkg.part(relsPart));
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("Relationship")) continue;
        const auto a = r.attributes();
        Rel rel;
        rel.id = a.value(QLatin1String("Id")).toString();
        const QString type = a.value(QLatin1String("Type")).toString();
        rel.kind = type.mid(type.lastIndexOf(u'/') + 1);
        rel.external = a.value(QLatin1String("TargetMode")) == QLatin1String("External");
        const QString target = a.value(QLatin1String("Target")).toString();
        rel.target = rel.external ? target : resolveTarget(sourcePart, target);
        *out << rel;
    }
    if (r.hasError()) {
        if (error) *error = xmlError(r, relsPart);
        return false;
    }
    return true;
}

QString workbookPart(const opc::Package& pkg, QString* error) {
    QList<Rel> rels;
    if (!relationships(pkg, QString(), &rels, error)) return {};
    for (const Rel& r : rels)
        if (r.kind == kRelOfficeDocument && !r.external && pkg.has(r.target)) return r.target;
    if (pkg.has(QStringLiteral("xl/workbook.xml"))) return QStringLiteral("xl/workbook.xml");
    if (error) *error = QStringLiteral("文件不是 Excel 工作簿（找不到工作簿部件 xl/workbook.xml）");
    return {};
}

bool readWorkbook(const QByteArray& xml, const QString& part, QList<SheetEntry>* sheets, bool* date1904,
                  QString* error) {
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        if (r.name() == QLatin1String("workbookPr")) {
            const auto v = r.attributes().value(QLatin1String("date1904"));
            *date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (r.name() == QLatin1String("sheet")) {
            SheetEntry e;
            for (const QXmlStreamAttribute& a : r.attributes()) {
                if (a.name() == QLatin1String("name") && a.namespaceUri().isEmpty()) e.name = a.value().toString();
                else if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty()) e.rid = a.value().toString();
            }
            *sheets << e;
        }
    }
    if (r.hasError()) {
        if (error) *error = xmlError(r, part);
        return false;
    }
    return true;
}

bool isCompoundFile(const QByteArray& head) { return head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")); }

QString compoundFileReason() {
    return QStringLiteral("文件是旧版 Excel 文件（.xls）或设有打开密码的工作簿，不能按 .xlsx 格式读取");
}

std::optional<opc::Package> readFile(const QString& path, QString* error, const opc::Limits& limits) {
    auto pkg = opc::Package::read(path, error, limits);
    if (!pkg && error) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && isCompoundFile(f.read(8))) *error = compoundFileReason();
    }
    return pkg;
}

QString xmlError(const QXmlStreamReader& r, const QString& part) {
    return QStringLiteral("工作簿已损坏（%1 第 %2 行：%3）").arg(part).arg(r.lineNumber()).arg(r.errorString());
}

// ---- text ----

namespace {

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

// "_xHHHH_" at position i.
bool escapeAt(const QString& s, qsizetype i) {
    if (i + 7 > s.size() || s[i] != u'_' || s[i + 1] != u'x' || s[i + 6] != u'_') return false;
    for (int k = 2; k < 6; ++k)
        if (!isHex(s[i + k])) return false;
    return true;
}

void appendEscaped(QString& out, QChar c) {
    switch (c.unicode()) {
    case u'&': out += QLatin1String("&amp;"); break;
    case u'<': out += QLatin1String("&lt;"); break;
    case u'>': out += QLatin1String("&gt;"); break;
    default: out += c;
    }
}

}  // namespace

QString escapeCellText(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'_' && escapeAt(text, i)) {
            out += QLatin1String("_x005F_");
            continue;
        }
        if (const int breakLength = textchars::lineBreakAt(text, i)) {
            out += u'\n';  // a line of its own in a cell that wraps
            i += breakLength - 1;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (textchars::forbidden(u)) {
            out += QLatin1String("_x") + QString::number(uint(u), 16).rightJustified(4, u'0').toUpper() + u'_';
            continue;
        }
        appendEscaped(out, c);
    }
    return out;
}

QString unescapeCellText(const QString& text) {
    if (!text.contains(QLatin1String("_x"))) return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == u'_' && escapeAt(text, i)) {
            out += QChar(char16_t(text.mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 6;
            continue;
        }
        out += text[i];
    }
    return out;
}

QString escapeXml(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) appendEscaped(out, c);
    return out;
}

QString escapeAttribute(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\t': out += QLatin1String("&#9;"); break;
        case u'\n': out += QLatin1String("&#10;"); break;
        case u'\r': out += QLatin1String("&#13;"); break;
        default: out += c;
        }
    }
    return out;
}

// ---- number formats ----

namespace {

// The letters of a format code that are format symbols: quoted text, escaped
// characters, fill and padding characters and [colour] brackets removed;
// elapsed-time brackets ([h], [mm], [ss]) are kept as their letters.
QString formatSymbols(const QString& code) {
    QString s;
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            while (++i < n && code[i] != u'"') {
            }
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            if (end < 0) break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            if (!inner.isEmpty() && (inner.count(u'h') == inner.size() || inner.count(u'm') == inner.size() ||
                                     inner.count(u's') == inner.size()))
                s += inner;
            i = end;
        } else {
            s += c.toLower();
        }
    }
    return s;
}

bool builtinDate(int id) { return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58); }
bool builtinTime(int id) { return (id >= 18 && id <= 22) || (id >= 45 && id <= 47); }

}  // namespace

bool isDateFormat(int numFmtId, const QString& code) {
    if (code.isEmpty()) return builtinDate(numFmtId);
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) return false;
    const QString s = formatSymbols(code.section(u';', 0, 0));
    for (QChar c : s)
        if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's') return true;
    return false;
}

bool formatHasTime(int numFmtId, const QString& code) {
    if (code.isEmpty()) return builtinTime(numFmtId);
    const QString s = formatSymbols(code.section(u';', 0, 0));
    return s.contains(u'h') || s.contains(u's');
}

bool NumberFormats::isDate(int xf) const {
    if (xf < 0 || xf >= xfFormat.size()) return false;
    const int id = xfFormat[xf];
    return isDateFormat(id, codes.value(id));
}

bool NumberFormats::hasTime(int xf) const {
    if (xf < 0 || xf >= xfFormat.size()) return false;
    const int id = xfFormat[xf];
    return formatHasTime(id, codes.value(id));
}

bool readNumberFormats(const QByteArray& styles, NumberFormats* out, QString* error, const QString& part) {
    *out = {};
    QXmlStreamReader r(styles);
    bool inCellXfs = false;
    int depth = 0, xfDepth = -1;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            const auto name = r.name();
            if (name == QLatin1String("numFmt")) {
                const int id = r.attributes().value(QLatin1String("numFmtId")).toInt();
                out->codes.insert(id, r.attributes().value(QLatin1String("formatCode")).toString());
            } else if (name == QLatin1String("cellXfs")) {
                inCellXfs = true;
                xfDepth = depth + 1;
            } else if (inCellXfs && depth == xfDepth && name == QLatin1String("xf")) {
                out->xfFormat << r.attributes().value(QLatin1String("numFmtId")).toInt();
            }
        } else if (t == QXmlStreamReader::EndElement) {
            if (r.name() == QLatin1String("cellXfs")) inCellXfs = false;
            --depth;
        }
    }
    if (r.hasError()) {
        if (error) *error = xmlError(r, part);
        return false;
    }
    return true;
}

}  // namespace xlsx::parts
