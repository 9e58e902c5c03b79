#include "docx.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace docx {

namespace {

const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kMainStrict = QStringLiteral("http://purl.oclc.org/ooxml/wordprocessingml/main");
const QString kTemplateType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");
const QString kDocumentType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");

QString localName(const QString& tag) {
    const int colon = tag.indexOf(QLatin1Char(':'));
    return colon < 0 ? tag : tag.mid(colon + 1);
}

// The main document part named by the package relationships.
QString mainPart(const opc::Package& p) {
    QDomDocument rels;
    if (rels.setContent(p.part(QStringLiteral("_rels/.rels")))) {
        for (QDomElement r = rels.documentElement().firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
            if (localName(r.tagName()) != QLatin1String("Relationship")) continue;
            if (!r.attribute(QStringLiteral("Type")).endsWith(QLatin1String("/officeDocument"))) continue;
            QString target = r.attribute(QStringLiteral("Target"));
            while (target.startsWith(QLatin1Char('/'))) target.remove(0, 1);
            return target;
        }
    }
    return QStringLiteral("word/document.xml");
}

}  // namespace

QString Document::fail(QString* error, const QString& why) const {
    if (error) *error = why;
    return why;
}

QString Document::q(const char* local) const {
    return prefix_.isEmpty() ? QString::fromLatin1(local) : prefix_ + QLatin1Char(':') + QLatin1String(local);
}

bool Document::isTag(const QDomNode& n, const char* local) const {
    return n.isElement() && n.nodeName() == q(local);
}

std::optional<Document> Document::fromTemplate(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (error) *error = QStringLiteral("模板文件不存在：%1").arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    QString why;
    auto pkg = opc::Package::read(path, &why);
    if (!pkg) {
        if (error)
            *error = QStringLiteral("模板文件已损坏，无法使用：%1\r\n%2").arg(QDir::toNativeSeparators(path), why);
        return std::nullopt;
    }
    return fromPackage(std::move(*pkg), info.completeBaseName(), error);
}

std::optional<Document> Document::fromPackage(opc::Package package, const QString& name, QString* error) {
    Document d;
    d.name_ = name;
    auto damaged = [&](const QString& why) -> std::optional<Document> {
        if (error) *error = QStringLiteral("模板“%1”已损坏，无法使用：%2").arg(name, why);
        return std::nullopt;
    };
    d.documentPart_ = mainPart(package);
    if (!package.has(d.documentPart_)) return damaged(QStringLiteral("缺少文档正文"));
    QString xmlError;
    int line = 0;
    if (!d.dom_.setContent(package.part(d.documentPart_), &xmlError, &line))
        return damaged(QStringLiteral("文档正文不是有效的 XML（第 %1 行：%2）").arg(line).arg(xmlError));
    const QDomElement root = d.dom_.documentElement();
    const QString tag = root.tagName();
    const int colon = tag.indexOf(QLatin1Char(':'));
    d.prefix_ = colon < 0 ? QString() : tag.left(colon);
    const QString ns = root.attribute(d.prefix_.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + d.prefix_);
    if (localName(tag) != QLatin1String("document") || (ns != kMain && ns != kMainStrict))
        return damaged(QStringLiteral("不是文字处理文档"));
    d.body_ = root.firstChildElement(d.q("body"));
    if (d.body_.isNull()) return damaged(QStringLiteral("缺少文档正文"));

    d.collectTables(d.body_);
    d.rows_.resize(d.tables_.size());
    const QDomNodeList starts = d.dom_.elementsByTagName(d.q("bookmarkStart"));
    for (int i = 0; i < starts.size(); ++i) {
        const QDomElement e = starts.at(i).toElement();
        const QString n = e.attribute(d.q("name"));
        if (!n.isEmpty() && !d.bookmarks_.contains(n)) d.bookmarks_.insert(n, e);
    }

    // A document made from a template is a document, not a template.
    const QString typesName = QStringLiteral("[Content_Types].xml");
    QByteArray types = package.part(typesName);
    if (types.contains(kTemplateType.toUtf8())) {
        types.replace(kTemplateType.toUtf8(), kDocumentType.toUtf8());
        package.setPart(typesName, types);
    }
    d.package_ = std::move(package);
    return d;
}

void Document::collectTables(const QDomElement& parent) {
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (isTag(e, "tbl")) {
            tables_.push_back(e);
        } else if (isTag(e, "sdt")) {
            collectTables(e.firstChildElement(q("sdtContent")));
        } else if (isTag(e, "customXml")) {
            collectTables(e);
        }
    }
}

const Document::Rows& Document::rowsOf(int table) const {
    std::shared_ptr<Rows>& cached = rows_[size_t(table - 1)];
    if (cached) return *cached;
    cached = std::make_shared<Rows>();
    const QString trTag = q("tr"), tcTag = q("tc"), tcPrTag = q("tcPr"), spanTag = q("gridSpan"), val = q("val");
    for (QDomElement tr = tables_[size_t(table - 1)].firstChildElement(trTag); !tr.isNull();
         tr = tr.nextSiblingElement(trTag)) {
        std::vector<Cell> cells;
        int grid = tr.firstChildElement(q("trPr")).firstChildElement(q("gridBefore")).attribute(val).toInt();
        for (QDomElement tc = tr.firstChildElement(tcTag); !tc.isNull(); tc = tc.nextSiblingElement(tcTag)) {
            cells.push_back({tc, grid});
            const int span = tc.firstChildElement(tcPrTag).firstChildElement(spanTag).attribute(val).toInt();
            grid += span > 1 ? span : 1;
        }
        cached->push_back(std::move(cells));
    }
    return *cached;
}

int Document::rowCount(int table) const {
    if (table < 1 || table > tableCount()) return 0;
    return int(rowsOf(table).size());
}

int Document::cellCount(int table, int row) const {
    if (row < 1 || row > rowCount(table)) return 0;
    return int(rowsOf(table)[size_t(row - 1)].size());
}

QDomElement Document::mergeStart(int table, int row, const Cell& c) const {
    const Rows& rows = rowsOf(table);
    const QString val = q("val");
    QDomElement found = c.tc;
    for (int r = row - 1; r >= 1; --r) {
        const QDomElement vm = found.firstChildElement(q("tcPr")).firstChildElement(q("vMerge"));
        if (vm.isNull() || vm.attribute(val) == QLatin1String("restart")) break;
        QDomElement above;
        for (const Cell& up : rows[size_t(r - 1)])
            if (up.gridStart == c.gridStart) above = up.tc;
        if (above.isNull()) break;
        found = above;
    }
    return found;
}

QDomElement Document::cellAt(int table, int row, int column, QString* error) const {
    if (table < 1 || table > tableCount()) {
        fail(error, QStringLiteral("模板“%1”中没有第 %2 个表格").arg(name_).arg(table));
        return {};
    }
    const Rows& rows = rowsOf(table);
    if (row < 1 || row > int(rows.size()) || column < 1 || column > int(rows[size_t(row - 1)].size())) {
        fail(error, QStringLiteral("模板“%1”的第 %2 个表格中没有第 %3 行第 %4 列的单元格")
                        .arg(name_)
                        .arg(table)
                        .arg(row)
                        .arg(column));
        return {};
    }
    const Cell& c = rows[size_t(row - 1)][size_t(column - 1)];
    const QDomElement vm = c.tc.firstChildElement(q("tcPr")).firstChildElement(q("vMerge"));
    if (!vm.isNull() && vm.attribute(q("val")) != QLatin1String("restart")) return mergeStart(table, row, c);
    return c.tc;
}

QDomElement Document::makeRun(const QString& text, const QDomElement& rPr) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QDomElement r = dom_.createElement(q("r"));
    if (!rPr.isNull()) r.appendChild(rPr.cloneNode(true));
    const QStringList lines = text.split(breaks);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) r.appendChild(dom_.createElement(q("br")));
        if (lines[i].isEmpty()) continue;
        QDomElement t = dom_.createElement(q("t"));
        t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        t.appendChild(dom_.createTextNode(lines[i]));
        r.appendChild(t);
    }
    return r;
}

namespace {

// Run properties for new text from a paragraph mark's properties: what it
// says about tracked changes belongs to the mark, not to text.
QDomElement runPropsFromMark(const QDomElement& pPr, const QString& rPrTag) {
    QDomElement mark = pPr.firstChildElement(rPrTag);
    if (mark.isNull()) return {};
    QDomElement rPr = mark.cloneNode(true).toElement();
    for (QDomElement c = rPr.firstChildElement(); !c.isNull();) {
        QDomElement next = c.nextSiblingElement();
        const QString n = localName(c.tagName());
        if (n == QLatin1String("ins") || n == QLatin1String("del") || n == QLatin1String("moveFrom") ||
            n == QLatin1String("moveTo") || n == QLatin1String("rPrChange"))
            rPr.removeChild(c);
        c = next;
    }
    return rPr;
}

}  // namespace

bool Document::setCellText(int table, int row, int column, const QString& text, QString* error) {
    QDomElement tc = cellAt(table, row, column, error);
    if (tc.isNull()) return false;
    const QString pTag = q("p"), pPrTag = q("pPr"), rTag = q("r"), rPrTag = q("rPr");
    const QDomElement firstP = tc.firstChildElement(pTag);
    QDomElement pPr, rPr;
    if (!firstP.isNull()) {
        pPr = firstP.firstChildElement(pPrTag).cloneNode(true).toElement();
        const QDomNodeList runs = firstP.elementsByTagName(rTag);
        for (int i = 0; i < runs.size() && rPr.isNull(); ++i)
            rPr = runs.at(i).toElement().firstChildElement(rPrTag);
        if (rPr.isNull()) rPr = runPropsFromMark(pPr, rPrTag);
    }
    const QString tcPrTag = q("tcPr");
    for (QDomNode c = tc.firstChild(); !c.isNull();) {
        QDomNode next = c.nextSibling();
        if (c.nodeName() != tcPrTag) tc.removeChild(c);
        c = next;
    }
    QDomElement p = dom_.createElement(pTag);
    if (!pPr.isNull()) p.appendChild(pPr);
    if (!text.isEmpty()) p.appendChild(makeRun(text, rPr));
    tc.appendChild(p);
    return true;
}

void Document::collectText(const QDomNode& n, QString& out) const {
    for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!c.isElement()) continue;
        const QString name = c.nodeName();
        if (name == q("t")) {
            out += c.toElement().text();
        } else if (name == q("br") || name == q("cr")) {
            if (c.toElement().attribute(q("type")) != QLatin1String("page")) out += QLatin1Char('\r');
        } else if (name == q("tab")) {
            out += QLatin1Char('\t');
        } else if (name == q("p")) {
            QString para;
            collectText(c, para);
            if (!out.isEmpty()) out += QLatin1Char('\r');
            out += para;
        } else if (name == q("tc")) {
            QString cell;
            collectText(c, cell);
            if (!out.isEmpty()) out += QLatin1Char('\r');
            out += cell;
        } else if (name != q("pPr") && name != q("rPr") && name != q("tcPr") && name != q("instrText")) {
            collectText(c, out);
        }
    }
}

QString Document::cellText(int table, int row, int column) const {
    const QDomElement tc = cellAt(table, row, column, nullptr);
    if (tc.isNull()) return {};
    QString out;
    collectText(tc, out);
    return out;
}

QString Document::text() const {
    QString out;
    collectText(body_, out);
    return out;
}

bool Document::hasBookmark(const QString& name) const { return bookmarks_.contains(name); }

namespace {

// The first paragraph at or after node in document order (within the body).
QDomElement paragraphFrom(QDomNode n, const QString& pTag) {
    while (!n.isNull()) {
        if (n.nodeName() == pTag) return n.toElement();
        if (n.isElement()) {
            const QDomNodeList inside = n.toElement().elementsByTagName(pTag);
            if (!inside.isEmpty()) return inside.at(0).toElement();
        }
        QDomNode next = n.nextSibling();
        while (next.isNull()) {
            n = n.parentNode();
            if (n.isNull() || n.isDocument()) return {};
            next = n.nextSibling();
        }
        n = next;
    }
    return {};
}

}  // namespace

bool Document::typeAtBookmark(const QString& bookmark, const QString& text, QString* error) {
    const auto it = bookmarks_.constFind(bookmark);
    if (it == bookmarks_.cend()) {
        fail(error, QStringLiteral("模板“%1”中没有书签“%2”").arg(name_, bookmark));
        return false;
    }
    if (text.isEmpty()) return true;
    const QString pTag = q("p"), rTag = q("r"), rPrTag = q("rPr");
    if (const auto last = lastTyped_.constFind(bookmark); last != lastTyped_.cend()) {
        QDomElement prev = last.value();
        QDomElement run = makeRun(text, prev.firstChildElement(rPrTag));
        prev.parentNode().insertAfter(run, prev);
        lastTyped_[bookmark] = run;
        return true;
    }
    const QDomElement start = it.value();
    const QString id = start.attribute(q("id"));
    QDomElement run;
    if (start.parentNode().nodeName() == pTag) {
        QDomElement para = start.parentNode().toElement();
        // The end of the bookmark in the same paragraph, if it is there.
        QDomElement end;
        for (QDomElement e = start.nextSiblingElement(); !e.isNull(); e = e.nextSiblingElement())
            if (isTag(e, "bookmarkEnd") && e.attribute(q("id")) == id) {
                end = e;
                break;
            }
        // Formatting of the text at the bookmark: the run before it, else
        // the run after it, else the paragraph mark.
        QDomElement rPr;
        for (QDomElement e = start.previousSiblingElement(rTag); !e.isNull() && rPr.isNull();
             e = e.previousSiblingElement(rTag))
            rPr = e.firstChildElement(rPrTag);
        for (QDomElement e = start.nextSiblingElement(rTag); !e.isNull() && rPr.isNull(); e = e.nextSiblingElement(rTag))
            rPr = e.firstChildElement(rPrTag);
        if (rPr.isNull()) rPr = runPropsFromMark(para.firstChildElement(q("pPr")), rPrTag);
        run = makeRun(text, rPr);
        if (!end.isNull()) {
            // Typing replaces what the bookmark encloses.
            for (QDomNode n = start.nextSibling(); !n.isNull() && n != end;) {
                QDomNode next = n.nextSibling();
                if (n.nodeName() != q("bookmarkStart") && n.nodeName() != q("bookmarkEnd")) para.removeChild(n);
                n = next;
            }
            para.insertBefore(run, end);
        } else {
            para.insertAfter(run, start);
        }
    } else {
        QDomElement para = paragraphFrom(start, pTag);
        if (para.isNull()) {
            fail(error, QStringLiteral("模板“%1”中书签“%2”之后没有可输入文字的段落").arg(name_, bookmark));
            return false;
        }
        const QDomElement pPr = para.firstChildElement(q("pPr"));
        run = makeRun(text, runPropsFromMark(pPr, rPrTag));
        if (pPr.isNull()) para.insertBefore(run, para.firstChild());
        else para.insertAfter(run, pPr);
    }
    lastTyped_.insert(bookmark, run);
    return true;
}

QString Document::bookmarkText(const QString& bookmark) const {
    const auto it = bookmarks_.constFind(bookmark);
    if (it == bookmarks_.cend()) return {};
    const QString id = it.value().attribute(q("id"));
    // Walk the document from the bookmark's start to its end.
    QString out;
    QDomNode n = it.value();
    const QString tTag = q("t"), brTag = q("br"), pTag = q("p"), endTag = q("bookmarkEnd");
    std::function<bool(const QDomNode&)> visit = [&](const QDomNode& node) -> bool {
        if (node.nodeName() == endTag && node.toElement().attribute(q("id")) == id) return true;
        if (node.nodeName() == tTag) out += node.toElement().text();
        else if (node.nodeName() == brTag && node.toElement().attribute(q("type")) != QLatin1String("page"))
            out += QLatin1Char('\r');
        else if (node.nodeName() == q("rPr") || node.nodeName() == q("pPr")) return false;
        for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
            if (visit(c)) return true;
        if (node.nodeName() == pTag) out += QLatin1Char('\r');
        return false;
    };
    // Siblings after the start, then the siblings of each ancestor.
    while (!n.isNull() && !n.isDocument()) {
        for (QDomNode s = n.nextSibling(); !s.isNull(); s = s.nextSibling())
            if (visit(s)) return out;
        n = n.parentNode();
        if (n.nodeName() == pTag) out += QLatin1Char('\r');
    }
    return out;
}

bool Document::deleteTable(int k, QString* error) {
    if (k < 1 || k > tableCount()) {
        fail(error, QStringLiteral("模板“%1”中没有第 %2 个表格").arg(name_).arg(k));
        return false;
    }
    QDomElement tbl = tables_[size_t(k - 1)];
    auto isEmptyParagraph = [&](const QDomElement& p) {
        if (!isTag(p, "p")) return false;
        if (!p.firstChildElement(q("pPr")).firstChildElement(q("sectPr")).isNull()) return false;
        for (const char* content : {"t", "drawing", "pict", "object", "bookmarkStart"})
            if (!p.elementsByTagName(q(content)).isEmpty()) return false;
        return true;
    };
    QDomNode parent = tbl.parentNode();
    const QDomElement before = tbl.previousSiblingElement();
    const QDomElement after = tbl.nextSiblingElement();
    if (k > 1 && isEmptyParagraph(before)) parent.removeChild(before);
    else if (k == 1 && tableCount() > 1 && isEmptyParagraph(after) && isTag(after.nextSiblingElement(), "tbl"))
        parent.removeChild(after);
    parent.removeChild(tbl);
    tables_.erase(tables_.begin() + (k - 1));
    rows_.erase(rows_.begin() + (k - 1));
    return true;
}

opc::Package Document::package() const {
    opc::Package p = package_;
    p.setPart(documentPart_, dom_.toByteArray(-1));
    return p;
}

QString Document::show(QString* error) const {
    return opc::showAsNewFile(package(), name_, QStringLiteral(".docx"), error);
}

}  // namespace docx
