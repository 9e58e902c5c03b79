#include "docx.h"

#include "textchars.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace docx {

namespace {

const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kMainStrict = QStringLiteral("http://purl.oclc.org/ooxml/wordprocessingml/main");
const QString kTemplateType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");
const QString kDocumentType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");

// The main document part named by the package relationships.
QString mainPart(const opc::Package& p) {
    QXmlStreamReader r(p.part(QStringLiteral("_rels/.rels")));
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("Relationship")) continue;
        if (!r.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument"))) continue;
        QString target = r.attributes().value(QLatin1String("Target")).toString();
        while (target.startsWith(QLatin1Char('/'))) target.remove(0, 1);
        return target;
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
    d.documentPart_ = mainPart(package);
    auto damaged = [&](const QString& why) -> std::optional<Document> {
        if (error) *error = QStringLiteral("模板“%1”已损坏，无法使用：%2").arg(name, why);
        return std::nullopt;
    };
    if (!package.has(d.documentPart_)) return damaged(QStringLiteral("缺少文档正文"));
    const QByteArray bytes = package.part(d.documentPart_);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return damaged(QStringLiteral("文档正文的文字编码不受支持"));
    d.xml_ = QString::fromUtf8(bytes);
    QString why;
    if (!d.index(&why)) return damaged(why);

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

namespace {

// The elements the index looks at, by local name in the main namespace.
enum class Tag { Other, Document, Body, Tbl, Tr, TrPr, GridBefore, Tc, TcPr, GridSpan, VMerge, P, PPr, R, RPr,
                 Sdt, SdtContent, BookmarkStart, BookmarkEnd, SectPr, Content };

Tag tagOf(QStringView n) {
    // Called for every element: plain comparisons, most frequent first.
    switch (n.size()) {
    case 1:
        if (n == u"p") return Tag::P;
        if (n == u"r") return Tag::R;
        if (n == u"t") return Tag::Content;
        break;
    case 2:
        if (n == u"tc") return Tag::Tc;
        if (n == u"tr") return Tag::Tr;
        break;
    case 3:
        if (n == u"pPr") return Tag::PPr;
        if (n == u"rPr") return Tag::RPr;
        if (n == u"tbl") return Tag::Tbl;
        if (n == u"sdt") return Tag::Sdt;
        break;
    case 4:
        if (n == u"tcPr") return Tag::TcPr;
        if (n == u"trPr") return Tag::TrPr;
        if (n == u"body") return Tag::Body;
        if (n == u"pict") return Tag::Content;
        break;
    case 6:
        if (n == u"vMerge") return Tag::VMerge;
        if (n == u"sectPr") return Tag::SectPr;
        if (n == u"object") return Tag::Content;
        break;
    case 7:
        if (n == u"drawing") return Tag::Content;
        break;
    case 8:
        if (n == u"gridSpan") return Tag::GridSpan;
        if (n == u"document") return Tag::Document;
        break;
    case 10:
        if (n == u"gridBefore") return Tag::GridBefore;
        if (n == u"sdtContent") return Tag::SdtContent;
        break;
    case 11:
        if (n == u"bookmarkEnd") return Tag::BookmarkEnd;
        break;
    case 13:
        if (n == u"bookmarkStart") return Tag::BookmarkStart;
        break;
    default:
        break;
    }
    return Tag::Other;
}

}  // namespace

// Run properties for text from a paragraph mark's properties: what the mark
// says about tracked changes belongs to the mark.
static QString markAsRunProps(QString props) {
    static const QRegularExpression marks(
        QStringLiteral("<(\\w+:)?(ins|del|moveFrom|moveTo)\\b[^>]*/>|<(\\w+:)?rPrChange\\b.*?</(\\w+:)?rPrChange>"),
        QRegularExpression::DotMatchesEverythingOption);
    if (props.contains(QLatin1String("ins ")) || props.contains(QLatin1String("del ")) ||
        props.contains(QLatin1String("move")) || props.contains(QLatin1String("rPrChange")))
        props.remove(marks);
    return props;
}

// Reads the text once and notes where its tables, rows, cells and bookmarks
// are (offsets into xml_).
bool Document::index(QString* why) const {
    tables_.clear();
    bookmarks_.clear();
    bodyBegin_ = bodyEnd_ = 0;

    struct Open {
        Tag tag = Tag::Other;
        bool main = false;
        qsizetype begin = 0, startEnd = 0;
        bool selfClosing = false;
        bool topTable = false;
    };
    struct Child {
        qsizetype begin = 0, end = -1;
        bool run = false;
    };
    std::vector<Open> stack;
    bool isDocument = false;
    QXmlStreamReader r(xml_);
    int tableDepth = 0;
    Table* table = nullptr;  // the open top-level table
    Cell cell;
    bool inCell = false, inFirstPara = false, firstParaDone = false, runPropsFound = false;
    size_t cellDepth = 0;
    int gridPos = 0;
    // The last body-level paragraph, if empty: it may keep two tables apart.
    qsizetype emptyParaBegin = -1, emptyParaEnd = -1;
    // The paragraph being read.
    size_t paraDepth = 0;
    bool inPara = false, paraHasContent = false;
    int paraSerial = 0;
    QString paraMark, lastRunProps, currentRunProps;
    qsizetype rPrBegin = -1;
    QStringList waitingForRun, waitingForParagraph;
    std::vector<Child> paraChildren;
    QHash<QString, QString> idToName;
    QHash<QString, std::pair<qsizetype, int>> starts;  // name -> end of its start tag, paragraph serial

    auto tagBegin = [&](qsizetype end) { return xml_.lastIndexOf(QLatin1Char('<'), end - 1); };
    auto attr = [&](const char* n) {
        const QXmlStreamAttributes a = r.attributes();
        QStringView v = a.value(r.namespaceUri().toString(), QLatin1String(n));
        return (v.isNull() ? a.value(QLatin1String(n)) : v).toString();
    };
    auto parentIs = [&](Tag t) { return !stack.empty() && stack.back().main && stack.back().tag == t; };

    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        const qsizetype off = r.characterOffset();
        if (token == QXmlStreamReader::StartElement) {
            Open o;
            o.main = r.namespaceUri() == kMain || r.namespaceUri() == kMainStrict;
            o.tag = o.main ? tagOf(r.name()) : Tag::Other;
            o.begin = tagBegin(off);
            o.startEnd = off;
            o.selfClosing = xml_.at(off - 2) == QLatin1Char('/');
            const size_t depth = stack.size();
            if (inPara && depth == paraDepth + 1) paraChildren.push_back({o.begin, -1, o.tag == Tag::R});
            switch (o.tag) {
            case Tag::Document:
                if (depth == 0) {
                    prefix_ = r.prefix().toString();
                    isDocument = true;
                }
                break;
            case Tag::Body:
                if (depth == 1) bodyBegin_ = off;
                break;
            case Tag::Tbl: {
                // Top-level tables: in the body, or in content controls there.
                bool top = tableDepth == 0 && depth >= 2 && stack[1].tag == Tag::Body;
                for (size_t i = 2; i < depth && top; ++i)
                    top = stack[i].tag == Tag::Sdt || stack[i].tag == Tag::SdtContent || !stack[i].main;
                if (top) {
                    tables_.push_back({});
                    table = &tables_.back();
                    table->begin = table->cutBegin = o.begin;
                    o.topTable = true;
                    if (depth == 2 && emptyParaEnd >= 0 &&
                        QStringView(xml_).mid(emptyParaEnd, o.begin - emptyParaEnd).trimmed().isEmpty())
                        table->cutBegin = emptyParaBegin;
                }
                ++tableDepth;
                break;
            }
            case Tag::Tr:
                if (table && tableDepth == 1 && parentIs(Tag::Tbl)) {
                    table->rows.emplace_back();
                    gridPos = 0;
                }
                break;
            case Tag::GridBefore:
                if (table && tableDepth == 1 && parentIs(Tag::TrPr)) gridPos = attr("val").toInt();
                break;
            case Tag::Tc:
                if (table && tableDepth == 1 && parentIs(Tag::Tr)) {
                    cell = {};
                    cell.begin = o.begin;
                    cell.contentBegin = cell.contentEnd = off;
                    cell.selfClosing = o.selfClosing;
                    cell.gridStart = gridPos;
                    inCell = true;
                    cellDepth = depth;
                    inFirstPara = firstParaDone = runPropsFound = false;
                }
                break;
            case Tag::GridSpan:
                if (inCell && depth == cellDepth + 2 && parentIs(Tag::TcPr)) {
                    const int span = attr("val").toInt();
                    gridPos += span > 1 ? span - 1 : 0;
                }
                break;
            case Tag::VMerge:
                if (inCell && depth == cellDepth + 2 && parentIs(Tag::TcPr))
                    cell.vMerge = attr("val") == QLatin1String("restart") ? 1 : 2;
                break;
            case Tag::P:
                inPara = true;
                paraDepth = depth;
                paraHasContent = false;
                paraMark.clear();
                lastRunProps.clear();
                waitingForRun.clear();
                paraChildren.clear();
                ++paraSerial;
                if (inCell && depth == cellDepth + 1 && !firstParaDone) inFirstPara = true;
                // Bookmarks between paragraphs type into the next one.
                for (const QString& b : std::as_const(waitingForParagraph)) bookmarks_[b].insertAt = off;
                break;
            case Tag::R:
                currentRunProps.clear();
                break;
            case Tag::RPr:
                rPrBegin = o.begin;
                break;
            case Tag::Content:
                paraHasContent = true;
                break;
            case Tag::BookmarkStart: {
                const QString name = attr("name");
                idToName.insert(attr("id"), name);
                paraHasContent = true;
                if (name.isEmpty() || bookmarks_.contains(name)) break;
                Bookmark b;
                b.insertAt = off;
                if (inPara && depth == paraDepth + 1) {
                    b.rPr = lastRunProps;
                    if (b.rPr.isEmpty()) waitingForRun << name;
                    starts.insert(name, {off, paraSerial});
                } else {
                    b.insertAt = -1;
                    waitingForParagraph << name;
                    starts.insert(name, {off, -1});
                }
                bookmarks_.insert(name, b);
                break;
            }
            case Tag::BookmarkEnd: {
                const QString name = idToName.value(attr("id"));
                const auto it = bookmarks_.find(name);
                if (it == bookmarks_.end() || !inPara || depth != paraDepth + 1 ||
                    starts.value(name).second != paraSerial)
                    break;
                // Typing goes before the end; the runs between are replaced.
                it->insertAt = o.begin;
                it->atEnd = true;
                const qsizetype from = starts.value(name).first;
                for (const Child& c : paraChildren)
                    if (c.run && c.begin >= from && c.end >= 0 && c.end <= o.begin) it->enclosed.append({c.begin, c.end});
                break;
            }
            default:
                break;
            }
            stack.push_back(o);
        } else if (token == QXmlStreamReader::EndElement) {
            if (stack.empty()) break;
            const Open o = stack.back();
            stack.pop_back();
            const qsizetype end = o.selfClosing ? o.startEnd : off;
            const qsizetype closeBegin = o.selfClosing ? o.startEnd : tagBegin(off);
            const size_t depth = stack.size();
            if (inPara && depth == paraDepth + 1 && !paraChildren.empty() && paraChildren.back().end < 0)
                paraChildren.back().end = end;
            if (depth == 2 && o.tag != Tag::P) emptyParaEnd = -1;
            switch (o.tag) {
            case Tag::RPr:
                if (rPrBegin >= 0) {
                    const QString props = xml_.mid(rPrBegin, end - rPrBegin);
                    if (parentIs(Tag::PPr)) paraMark = markAsRunProps(props);
                    else if (parentIs(Tag::R)) currentRunProps = props;
                    rPrBegin = -1;
                }
                break;
            case Tag::R:
                if (!currentRunProps.isEmpty()) {
                    lastRunProps = currentRunProps;
                    for (const QString& b : std::as_const(waitingForRun))
                        if (bookmarks_[b].rPr.isEmpty()) bookmarks_[b].rPr = currentRunProps;
                    waitingForRun.clear();
                    if (inFirstPara && !runPropsFound) {
                        cell.rPr = currentRunProps;
                        runPropsFound = true;
                    }
                }
                break;
            case Tag::PPr:
                if (inFirstPara && cell.pPr.isEmpty()) cell.pPr = xml_.mid(o.begin, end - o.begin);
                for (const QString& b : std::as_const(waitingForParagraph)) {
                    Bookmark& bm = bookmarks_[b];
                    if (bm.insertAt >= 0 && bm.insertAt <= o.begin) bm.insertAt = end;
                }
                break;
            case Tag::P:
                if (!inPara || depth != paraDepth) break;
                for (const QString& b : std::as_const(waitingForRun))
                    if (bookmarks_[b].rPr.isEmpty()) bookmarks_[b].rPr = paraMark;
                for (const QString& b : std::as_const(waitingForParagraph)) bookmarks_[b].rPr = paraMark;
                waitingForParagraph.clear();
                if (inFirstPara) {
                    if (!runPropsFound) cell.rPr = paraMark;
                    inFirstPara = false;
                    firstParaDone = true;
                }
                inPara = false;
                if (depth == 2) {
                    const bool empty = !paraHasContent && !QStringView(xml_).mid(o.begin, end - o.begin).contains(q("sectPr"));
                    emptyParaBegin = empty ? o.begin : -1;
                    emptyParaEnd = empty ? end : -1;
                }
                break;
            case Tag::TcPr:
                if (inCell && depth == cellDepth + 1) cell.contentBegin = end;
                break;
            case Tag::Tc:
                if (inCell && depth == cellDepth) {
                    cell.end = end;
                    cell.contentEnd = closeBegin;
                    if (cell.contentBegin > cell.contentEnd) cell.contentBegin = cell.contentEnd;
                    ++gridPos;
                    table->rows.back().push_back(cell);
                    inCell = false;
                }
                break;
            case Tag::Tbl:
                --tableDepth;
                if (o.topTable) {
                    table->end = table->cutEnd = end;
                    table = nullptr;
                }
                break;
            case Tag::Body:
                if (depth == 1) bodyEnd_ = closeBegin;
                break;
            default:
                break;
            }
        }
    }
    if (r.hasError()) {
        if (why)
            *why = QStringLiteral("文档正文不是有效的 XML（第 %1 行：%2）").arg(r.lineNumber()).arg(r.errorString());
        return false;
    }
    if (!isDocument || bodyEnd_ <= bodyBegin_) {
        if (why) *why = isDocument ? QStringLiteral("缺少文档正文") : QStringLiteral("不是文字处理文档");
        return false;
    }
    // The first of several tables goes with the empty paragraph after it.
    if (tables_.size() > 1 && tables_[1].cutBegin != tables_[1].begin) tables_[0].cutEnd = tables_[1].begin;
    for (auto it = bookmarks_.begin(); it != bookmarks_.end(); ++it)
        if (it->insertAt < 0) it->insertAt = starts.value(it.key()).first;
    return true;
}

void Document::settle() const {
    if (edits_.empty()) return;
    QString out;
    out.reserve(xml_.size() + 8192);
    qsizetype at = 0;
    auto apply = [&](const Edit& e) {
        if (e.begin < at) {
            // Inside a range already replaced: a removal that overlaps goes on to its end.
            if (e.end > at && e.text.isEmpty()) at = e.end;
            return;
        }
        out += QStringView(xml_).mid(at, e.begin - at);
        out += e.text;
        at = std::max(at, e.end);
    };
    // In text order; at one place, insertions (in the order made) before replacements.
    for (auto it = edits_.cbegin(); it != edits_.cend();) {
        const auto group = edits_.equal_range(it->first);
        for (auto e = group.first; e != group.second; ++e)
            if (e->second.begin == e->second.end) apply(e->second);
        for (auto e = group.first; e != group.second; ++e)
            if (e->second.begin != e->second.end) apply(e->second);
        it = group.second;
    }
    out += QStringView(xml_).mid(at);
    xml_ = out;
    edits_.clear();
    for (auto it = typedPending_.cbegin(); it != typedPending_.cend(); ++it) typedSettled_[it.key()] += it.value();
    typedPending_.clear();
    stale_ = true;
}

void Document::fresh() const {
    settle();
    if (stale_) index(nullptr);
    stale_ = false;
}

int Document::tableCount() const {
    if (stale_) fresh();
    return int(tables_.size());
}

void Document::splice(qsizetype begin, qsizetype end, const QString& text) {
    if (begin != end) {
        // What was changed inside the range is replaced with it.
        for (auto it = edits_.lower_bound(begin); it != edits_.end() && it->first < end;) {
            const Edit& e = it->second;
            const bool inside = e.begin == e.end ? e.begin > begin : e.end <= end;
            it = inside ? edits_.erase(it) : std::next(it);
        }
    }
    edits_.insert({begin, {begin, end, text}});
}

QString Document::run(const QString& text, const QString& rPr) const {
    const QString r = q("r"), t = q("t");
    QString out;
    out.reserve(rPr.size() + text.size() * 2 + 64);
    out += QLatin1Char('<') + r + QLatin1Char('>') + rPr;
    // Each line break the text holds (typed, or Word's Shift+Enter) is a
    // break of the line; characters no document may hold are left out.
    const QStringList lines = textchars::lines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) out += QLatin1Char('<') + q("br") + QStringLiteral("/>");
        if (lines[i].isEmpty()) continue;
        out += QLatin1Char('<') + t + QStringLiteral(" xml:space=\"preserve\">") + lines[i].toHtmlEscaped() +
               QStringLiteral("</") + t + QLatin1Char('>');
    }
    return out + QStringLiteral("</") + r + QLatin1Char('>');
}

int Document::rowCount(int table) const {
    if (table < 1 || table > tableCount()) return 0;
    fresh();
    return int(tables_[size_t(table - 1)].rows.size());
}

int Document::cellCount(int table, int row) const {
    if (row < 1 || row > rowCount(table)) return 0;
    return int(tables_[size_t(table - 1)].rows[size_t(row - 1)].size());
}

const Document::Cell* Document::cellAt(int table, int row, int column, QString* error) const {
    if (table < 1 || table > tableCount()) {
        fail(error, QStringLiteral("模板“%1”中没有第 %2 个表格").arg(name_).arg(table));
        return nullptr;
    }
    const auto& rows = tables_[size_t(table - 1)].rows;
    if (row < 1 || row > int(rows.size()) || column < 1 || column > int(rows[size_t(row - 1)].size())) {
        fail(error, QStringLiteral("模板“%1”的第 %2 个表格中没有第 %3 行第 %4 列的单元格")
                        .arg(name_)
                        .arg(table)
                        .arg(row)
                        .arg(column));
        return nullptr;
    }
    const Cell* c = &rows[size_t(row - 1)][size_t(column - 1)];
    // A cell that continues a vertical merge stands for the merge's first cell.
    for (int r = row - 1; r >= 1 && c->vMerge == 2; --r) {
        const Cell* above = nullptr;
        for (const Cell& up : rows[size_t(r - 1)])
            if (up.gridStart == c->gridStart) above = &up;
        if (!above) break;
        c = above;
    }
    return c;
}

bool Document::setCellText(int table, int row, int column, const QString& text, QString* error) {
    if (stale_) fresh();
    const Cell* c = cellAt(table, row, column, error);
    if (!c) return false;
    const QString p = q("p");
    QString content = QLatin1Char('<') + p + QLatin1Char('>') + c->pPr + (text.isEmpty() ? QString() : run(text, c->rPr)) +
                      QStringLiteral("</") + p + QLatin1Char('>');
    if (c->selfClosing) {
        const QString tc = q("tc");
        splice(c->begin, c->end, QLatin1Char('<') + tc + QLatin1Char('>') + content + QStringLiteral("</") + tc +
                                     QLatin1Char('>'));
    } else {
        splice(c->contentBegin, c->contentEnd, content);
    }
    return true;
}

// The text of a range of the document: paragraphs and line breaks as "\r".
QString Document::textOf(qsizetype begin, qsizetype end) const {
    static const QRegularExpression token(
        QStringLiteral("<(/?)(?:[\\w.-]+:)?([\\w.-]+)((?:[^>\"']|\"[^\"]*\"|'[^']*')*?)(/?)>|([^<]+)"));
    QString out;
    bool inText = false, inPara = false, started = false;
    auto it = token.globalMatch(xml_.mid(begin, end - begin));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(5) > 0) {
            if (inText) {
                QXmlStreamReader r(QStringLiteral("<x>") + m.captured(5) + QStringLiteral("</x>"));
                r.readNextStartElement();
                out += r.readElementText();
            }
            continue;
        }
        const bool closing = !m.captured(1).isEmpty(), empty = !m.captured(4).isEmpty();
        const QString n = m.captured(2);
        if (n == QLatin1String("t")) {
            inText = !closing && !empty;
        } else if ((n == QLatin1String("br") || n == QLatin1String("cr")) && !closing) {
            if (!m.captured(3).contains(QLatin1String("\"page\""))) out += QLatin1Char('\r');
        } else if (n == QLatin1String("tab") && !closing && empty) {
            out += QLatin1Char('\t');
        } else if (n == QLatin1String("p") && !closing) {
            if (started) out += QLatin1Char('\r');
            started = true;
            inPara = !empty;
        } else if (n == QLatin1String("p") && closing) {
            inPara = false;
        }
    }
    (void)inPara;
    return out;
}

QString Document::cellText(int table, int row, int column) const {
    fresh();
    const Cell* c = cellAt(table, row, column, nullptr);
    return c ? textOf(c->contentBegin, c->contentEnd) : QString();
}

QString Document::text() const {
    fresh();
    return textOf(bodyBegin_, bodyEnd_);
}

bool Document::hasBookmark(const QString& name) const {
    fresh();
    return bookmarks_.contains(name);
}

bool Document::typeAtBookmark(const QString& bookmark, const QString& text, QString* error) {
    if (stale_) fresh();
    const auto it = bookmarks_.constFind(bookmark);
    if (it == bookmarks_.cend()) {
        fail(error, QStringLiteral("模板“%1”中没有书签“%2”").arg(name_, bookmark));
        return false;
    }
    if (text.isEmpty()) return true;
    const Bookmark& b = it.value();
    const bool first = !typedSettled_.contains(bookmark) && !typedPending_.contains(bookmark);
    // The first typing replaces what the bookmark encloses.
    if (first)
        for (const auto& [from, to] : b.enclosed) splice(from, to, QString());
    const QString r = run(text, b.rPr);
    // Text typed earlier stays before: a bookmark's end follows it by itself,
    // elsewhere it is counted.
    const qsizetype at = b.insertAt + (b.atEnd ? 0 : typedSettled_.value(bookmark));
    splice(at, at, r);
    typedPending_[bookmark] += r.size();
    return true;
}

QString Document::bookmarkText(const QString& bookmark) const {
    fresh();
    static const QRegularExpression start(QStringLiteral("<(?:\\w+:)?bookmarkStart\\b[^>]*>"));
    // Find the start tag by name, then its end tag by id.
    auto it = start.globalMatch(xml_);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString tag = m.captured(0);
        const QRegularExpression nameAttr(QStringLiteral("\\bname=\"([^\"]*)\""));
        if (nameAttr.match(tag).captured(1) != bookmark.toHtmlEscaped()) continue;
        const QString id = QRegularExpression(QStringLiteral("\\bid=\"([^\"]*)\"")).match(tag).captured(1);
        const QRegularExpression endTag(QStringLiteral("<(?:\\w+:)?bookmarkEnd\\b[^>]*\\bid=\"%1\"[^>]*>")
                                            .arg(QRegularExpression::escape(id)));
        const QRegularExpressionMatch e = endTag.match(xml_, m.capturedEnd());
        if (!e.hasMatch()) return {};
        QString t = textOf(m.capturedEnd(), e.capturedStart());
        return t;
    }
    return {};
}

bool Document::deleteTable(int k, QString* error) {
    if (stale_) fresh();
    if (k < 1 || k > tableCount()) {
        fail(error, QStringLiteral("模板“%1”中没有第 %2 个表格").arg(name_).arg(k));
        return false;
    }
    const Table t = tables_[size_t(k - 1)];
    splice(t.cutBegin, t.cutEnd, QString());
    tables_.erase(tables_.begin() + (k - 1));
    return true;
}

opc::Package Document::package() const {
    settle();
    opc::Package p = package_;
    p.setPart(documentPart_, xml_.toUtf8());
    return p;
}

QString Document::saveNew(const QString& name, QString* error) const {
    return opc::writeNewFile(package(), name, QStringLiteral(".docx"), error);
}

}  // namespace docx
