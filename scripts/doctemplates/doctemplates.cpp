#include "doctemplates.h"

#include "daynotice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace doctemplates {

namespace {

const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// A4 landscape, in twips.
constexpr int kPageW = 16838, kPageH = 11906;

const char* const kDays[] = {"星期一", "星期二", "星期三", "星期四", "星期五"};

QString num(int v) { return QString::number(v); }

// ---- run and paragraph properties ----

QString font(bool heading) {
    return heading ? QStringLiteral("<w:rFonts w:ascii=\"SimHei\" w:eastAsia=\"黑体\" w:hAnsi=\"SimHei\" w:hint=\"eastAsia\"/>")
                   : QString();
}

// How a paragraph looks: font size in half points, bold, the heading font
// (黑体) instead of the body font (宋体), colour and alignment. Each look is
// a paragraph style of its own, so cells name it instead of repeating it.
struct Look {
    int size = 0;  // 0: the document's defaults
    bool bold = false;
    bool heading = false;
    QString color;
};

Look rPr(int size, bool bold = false, bool heading = false, const QString& color = {}) {
    return {size, bold, heading, color};
}

// The paragraph styles used by the template being made, by id.
QMap<QString, QString>& usedStyles() {
    static QMap<QString, QString> styles;
    return styles;
}

QString styleId(const Look& l, const QString& jc) {
    const QString id = QStringLiteral("K%1%2%3%4%5")
                           .arg(l.size)
                           .arg(l.bold ? QStringLiteral("b") : QString())
                           .arg(l.heading ? QStringLiteral("h") : QString())
                           .arg(l.color)
                           .arg(jc.isEmpty() ? QString() : QStringLiteral("L"));
    if (!usedStyles().contains(id)) {
        QString def = QStringLiteral("<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"%1\">"
                                     "<w:name w:val=\"%1\"/><w:basedOn w:val=\"Normal\"/><w:qFormat/>")
                          .arg(id);
        if (!jc.isEmpty()) def += QStringLiteral("<w:pPr><w:jc w:val=\"%1\"/></w:pPr>").arg(jc);
        def += QStringLiteral("<w:rPr>") + font(l.heading);
        if (l.bold) def += QStringLiteral("<w:b/><w:bCs/>");
        if (!l.color.isEmpty()) def += QStringLiteral("<w:color w:val=\"%1\"/>").arg(l.color);
        def += QStringLiteral("<w:sz w:val=\"%1\"/><w:szCs w:val=\"%1\"/></w:rPr></w:style>").arg(l.size);
        usedStyles().insert(id, def);
    }
    return id;
}

struct Para {
    QString text;
    Look look;             // for the text and the paragraph mark
    QString jc;            // "left" etc.; empty: the default (centred)
    QString bookmark;      // a bookmark before the text
    int bookmarkId = 0;
    QString spacing;       // a <w:spacing .../> element
};

QString para(const Para& p) {
    QString s = QStringLiteral("<w:p>");
    if (p.look.size > 0 || !p.spacing.isEmpty()) {
        s += QStringLiteral("<w:pPr>");
        if (p.look.size > 0) s += QStringLiteral("<w:pStyle w:val=\"%1\"/>").arg(styleId(p.look, p.jc));
        s += p.spacing + QStringLiteral("</w:pPr>");
    }
    if (!p.bookmark.isEmpty())
        s += QStringLiteral("<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/><w:bookmarkEnd w:id=\"%1\"/>")
                 .arg(p.bookmarkId)
                 .arg(p.bookmark);
    if (!p.text.isEmpty()) {
        const QStringList lines = p.text.split(QLatin1Char('\n'));
        s += QStringLiteral("<w:r>");
        for (int i = 0; i < lines.size(); ++i) {
            if (i) s += QStringLiteral("<w:br/>");
            s += QStringLiteral("<w:t xml:space=\"preserve\">%1</w:t>").arg(lines[i]);
        }
        s += QStringLiteral("</w:r>");
    }
    return s + QStringLiteral("</w:p>");
}

// A paragraph that only starts a new page; tiny, so it leaves no visible line.
QString pageBreak() {
    return QStringLiteral(
        "<w:p><w:pPr><w:spacing w:line=\"20\" w:lineRule=\"exact\"/><w:rPr><w:sz w:val=\"2\"/></w:rPr></w:pPr>"
        "<w:r><w:rPr><w:sz w:val=\"2\"/></w:rPr><w:br w:type=\"page\"/></w:r></w:p>");
}

QString lastParagraph() {
    return QStringLiteral(
        "<w:p><w:pPr><w:spacing w:line=\"20\" w:lineRule=\"exact\"/><w:rPr><w:sz w:val=\"2\"/></w:rPr></w:pPr></w:p>");
}

// ---- cells, rows, tables ----

struct Cell {
    QString content;  // paragraphs; empty: an empty paragraph
    int span = 1;
    QString vMerge;   // "", "restart" or "continue"
    QString shade;    // fill colour
    QString borders;  // inner of <w:tcBorders>
    bool middle = true;
};

QString cell(const Cell& c) {
    QString pr;
    if (c.span > 1) pr += QStringLiteral("<w:gridSpan w:val=\"%1\"/>").arg(c.span);
    if (c.vMerge == QLatin1String("restart")) pr += QStringLiteral("<w:vMerge w:val=\"restart\"/>");
    else if (c.vMerge == QLatin1String("continue")) pr += QStringLiteral("<w:vMerge/>");
    if (!c.borders.isEmpty()) pr += QStringLiteral("<w:tcBorders>") + c.borders + QStringLiteral("</w:tcBorders>");
    if (!c.shade.isEmpty()) pr += QStringLiteral("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"%1\"/>").arg(c.shade);
    if (c.middle) pr += QStringLiteral("<w:vAlign w:val=\"center\"/>");
    QString s = QStringLiteral("<w:tc>");
    if (!pr.isEmpty()) s += QStringLiteral("<w:tcPr>") + pr + QStringLiteral("</w:tcPr>");
    s += c.content.isEmpty() ? QStringLiteral("<w:p/>") : c.content;
    return s + QStringLiteral("</w:tc>");
}

QString row(int height, const QString& cells) {
    return QStringLiteral("<w:tr><w:trPr><w:cantSplit/><w:trHeight w:val=\"%1\"/></w:trPr>").arg(height) + cells +
           QStringLiteral("</w:tr>");
}

QString table(const QList<int>& cols, const QString& rows) {
    int total = 0;
    QString grid;
    for (int w : cols) {
        total += w;
        grid += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(w);
    }
    const QString line = QStringLiteral("w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"404040\"");
    QString borders;
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        borders += QStringLiteral("<w:%1 %2/>").arg(QLatin1String(side), line);
    return QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"%1\" w:type=\"dxa\"/><w:jc w:val=\"center\"/>"
                          "<w:tblBorders>%2</w:tblBorders><w:tblLayout w:type=\"fixed\"/>"
                          "<w:tblCellMar><w:left w:w=\"57\" w:type=\"dxa\"/><w:right w:w=\"57\" w:type=\"dxa\"/>"
                          "</w:tblCellMar><w:tblLook w:val=\"0000\"/></w:tblPr><w:tblGrid>%3</w:tblGrid>")
               .arg(total)
               .arg(borders, grid) +
           rows + QStringLiteral("</w:tbl>");
}

const QString kNoBorder = QStringLiteral("w:val=\"nil\"");
QString border(const char* side, const QString& how) { return QStringLiteral("<w:%1 %2/>").arg(QLatin1String(side), how); }
const QString kThick = QStringLiteral("w:val=\"single\" w:sz=\"18\" w:space=\"0\" w:color=\"404040\"");

QString periodName(int p) { return QStringLiteral("第%1节").arg(p); }

// ---- the package around a body ----

QString document(const QString& body, int marginTB, int marginLR) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<w:document xmlns:w=\"%1\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>")
               .arg(kW) +
           body +
           QStringLiteral("<w:sectPr><w:pgSz w:w=\"%1\" w:h=\"%2\" w:orient=\"landscape\"/>"
                          "<w:pgMar w:top=\"%3\" w:right=\"%4\" w:bottom=\"%3\" w:left=\"%4\" w:header=\"425\" "
                          "w:footer=\"425\" w:gutter=\"0\"/><w:cols w:space=\"425\"/><w:docGrid w:linePitch=\"312\"/>"
                          "</w:sectPr></w:body></w:document>")
               .arg(kPageW)
               .arg(kPageH)
               .arg(marginTB)
               .arg(marginLR);
}

opc::Package package(const QString& title, const QString& body, int bodySize, int marginTB, int marginLR) {
    opc::Package p;
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    p.setPart(QStringLiteral("[Content_Types].xml"),
              decl +
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/word/document.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                  "<Override PartName=\"/word/styles.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
                  "<Override PartName=\"/word/settings.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
                  "<Override PartName=\"/word/fontTable.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml\"/>"
                  "<Override PartName=\"/docProps/core.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                  "<Override PartName=\"/docProps/app.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/></Types>");
    p.setPart(QStringLiteral("_rels/.rels"),
              decl +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                  "Target=\"word/document.xml\"/>"
                  "<Relationship Id=\"rId2\" "
                  "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
                  "Target=\"docProps/core.xml\"/>"
                  "<Relationship Id=\"rId3\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
                  "Target=\"docProps/app.xml\"/></Relationships>");
    p.setPart(QStringLiteral("docProps/core.xml"),
              decl +
                  QStringLiteral("<cp:coreProperties "
                                 "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                                 "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>%1</dc:title>"
                                 "<dc:creator>排课</dc:creator></cp:coreProperties>")
                      .arg(title)
                      .toUtf8());
    p.setPart(QStringLiteral("docProps/app.xml"),
              decl + QStringLiteral("<Properties "
                                    "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
                                    "<Application>排课</Application></Properties>")
                         .toUtf8());
    p.setPart(QStringLiteral("word/document.xml"), document(body, marginTB, marginLR).toUtf8());
    p.setPart(QStringLiteral("word/_rels/document.xml.rels"),
              decl +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                  "Target=\"styles.xml\"/>"
                  "<Relationship Id=\"rId2\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
                  "Target=\"settings.xml\"/>"
                  "<Relationship Id=\"rId3\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable\" "
                  "Target=\"fontTable.xml\"/></Relationships>");
    // Body text in 宋体 (SimSun); where neither is installed the viewer's
    // own Chinese font stands in.
    p.setPart(QStringLiteral("word/styles.xml"),
              decl +
                  QStringLiteral(
                      "<w:styles xmlns:w=\"%1\"><w:docDefaults><w:rPrDefault><w:rPr>"
                      "<w:rFonts w:ascii=\"SimSun\" w:eastAsia=\"宋体\" w:hAnsi=\"SimSun\" w:cs=\"SimSun\" "
                      "w:hint=\"eastAsia\"/><w:kern w:val=\"2\"/><w:sz w:val=\"%2\"/><w:szCs w:val=\"%2\"/>"
                      "<w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\" w:bidi=\"ar-SA\"/></w:rPr></w:rPrDefault>"
                      "<w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
                      "<w:jc w:val=\"center\"/></w:pPr></w:pPrDefault></w:docDefaults>"
                      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
                      "<w:qFormat/></w:style>"
                      "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
                      "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/></w:style>"
                      "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\">"
                      "<w:name w:val=\"Normal Table\"/><w:semiHidden/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/>"
                      "<w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
                      "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>"
                      "</w:tblPr></w:style>%3</w:styles>")
                      .arg(kW)
                      .arg(bodySize)
                      .arg(QStringList(usedStyles().values()).join(QString()))
                      .toUtf8());
    p.setPart(QStringLiteral("word/settings.xml"),
              decl + QStringLiteral("<w:settings xmlns:w=\"%1\"><w:defaultTabStop w:val=\"420\"/>"
                                    "<w:characterSpacingControl w:val=\"compressPunctuation\"/>"
                                    "<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                                    "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"
                                    "</w:settings>")
                         .arg(kW)
                         .toUtf8());
    p.setPart(QStringLiteral("word/fontTable.xml"),
              decl + QStringLiteral("<w:fonts xmlns:w=\"%1\">"
                                    "<w:font w:name=\"SimSun\"><w:altName w:val=\"宋体\"/><w:panose1 "
                                    "w:val=\"02010600030101010101\"/><w:charset w:val=\"86\"/><w:family w:val=\"auto\"/>"
                                    "<w:pitch w:val=\"variable\"/></w:font>"
                                    "<w:font w:name=\"宋体\"><w:altName w:val=\"SimSun\"/><w:panose1 "
                                    "w:val=\"02010600030101010101\"/><w:charset w:val=\"86\"/><w:family w:val=\"auto\"/>"
                                    "<w:pitch w:val=\"variable\"/></w:font>"
                                    "<w:font w:name=\"SimHei\"><w:altName w:val=\"黑体\"/><w:panose1 "
                                    "w:val=\"02010609060101010101\"/><w:charset w:val=\"86\"/>"
                                    "<w:family w:val=\"modern\"/><w:pitch w:val=\"fixed\"/></w:font>"
                                    "<w:font w:name=\"黑体\"><w:altName w:val=\"SimHei\"/><w:panose1 "
                                    "w:val=\"02010609060101010101\"/><w:charset w:val=\"86\"/>"
                                    "<w:family w:val=\"modern\"/><w:pitch w:val=\"fixed\"/></w:font></w:fonts>")
                         .arg(kW)
                         .toUtf8());
    return p;
}

// ---- class timetables ----

constexpr int kClassMarginTB = 680, kClassMarginLR = 851;
const QString kHeadShade = QStringLiteral("DCE6F2");
const QString kSideShade = QStringLiteral("F2F2F2");

QList<int> classColumns() {
    const int width = kPageW - 2 * kClassMarginLR;
    const int c1 = 820, c2 = 1100;
    const int day = (width - c1 - c2) / 5;
    return {c1, c2, day, day, day, day, day};
}

// The half-day column: "上午" over the morning periods, "下午" over the rest.
Cell halfDay(int p, int n) {
    const int morning = n >= 8 ? 5 : 4;
    Cell c;
    c.shade = kSideShade;
    if (p == 1 || p == morning + 1) {
        c.vMerge = QStringLiteral("restart");
        c.content = para({p == 1 ? QStringLiteral("上\n午") : QStringLiteral("下\n午"), rPr(24, true, true)});
    } else {
        c.vMerge = QStringLiteral("continue");
    }
    return c;
}

// The one-class template: the title at bookmark bjmc, the slots at
// bookmarks b11..b5N in the table, the remark at bookmark bz below it.
opc::Package classOne(int n) {
    usedStyles().clear();
    const int morning = n >= 8 ? 5 : 4;
    const int slotSize = n >= 8 ? 30 : 32;
    int id = 0;
    QString body = para({QStringLiteral("课程表"), rPr(44, true, true), {}, QStringLiteral("bjmc"), id++,
                         QStringLiteral("<w:spacing w:after=\"160\"/>")});
    QString rows;
    QString head = cell({para({QStringLiteral("时段"), rPr(22, true, true)}), 1, {}, kHeadShade}) +
                   cell({para({QStringLiteral("节次"), rPr(22, true, true)}), 1, {}, kHeadShade});
    for (const char* d : kDays) head += cell({para({QString::fromUtf8(d), rPr(26, true, true)}), 1, {}, kHeadShade});
    rows += row(560, head);
    const int usable = kPageH - 2 * kClassMarginTB - 800 /*title*/ - 1300 /*remark*/ - 560 - 340;
    const int h = usable / n;
    for (int p = 1; p <= n; ++p) {
        QString r = cell(halfDay(p, n)) + cell({para({periodName(p), rPr(22, true)}), 1, {}, kSideShade});
        for (int d = 1; d <= 5; ++d)
            r += cell({para({{}, rPr(slotSize, true), {}, QStringLiteral("b%1%2").arg(d).arg(p), id++})});
        rows += row(h, r);
        if (p == morning)
            rows += row(340, cell({para({QStringLiteral("午　　休"), rPr(20, false, false, QStringLiteral("595959"))}),
                                   7, {}, QStringLiteral("F7F7F7")}));
    }
    body += table(classColumns(), rows);
    body += para({{}, rPr(24), QStringLiteral("left"), QStringLiteral("bz"), id++,
                   QStringLiteral("<w:spacing w:before=\"200\"/>")});
    return package(QStringLiteral("班级课表"), body, 24, kClassMarginTB, kClassMarginLR);
}

// The whole-grade template: 50 tables, one class a page. Row 1 the title,
// row 2 the headings, rows 3..N+2 the periods (columns 3..7 Monday to
// Friday), row 12 the remark (with fewer than 9 periods rows N+3..12 are one
// merged remark cell).
opc::Package classGrade(int n) {
    usedStyles().clear();
    const int morning = n >= 8 ? 5 : 4;
    const int slotSize = n >= 8 ? 30 : 32;
    const int filler = 9 - n;
    const int remarkH = n == 9 ? 900 : 520;
    const int usable = kPageH - 2 * kClassMarginTB - 300;
    const int h = (usable - 820 - 560 - remarkH - filler * 260) / n;
    QString rows;
    rows += row(820, cell({para({{}, rPr(44, true, true)}), 7, {}, {},
                           border("top", kNoBorder) + border("left", kNoBorder) + border("right", kNoBorder)}));
    QString head = cell({para({QStringLiteral("时段"), rPr(22, true, true)}), 1, {}, kHeadShade}) +
                   cell({para({QStringLiteral("节次"), rPr(22, true, true)}), 1, {}, kHeadShade});
    for (const char* d : kDays) head += cell({para({QString::fromUtf8(d), rPr(26, true, true)}), 1, {}, kHeadShade});
    rows += row(560, head);
    for (int p = 1; p <= n; ++p) {
        // A heavier line under the last morning period marks the noon break.
        const QString noon = p == morning ? border("bottom", kThick) : QString();
        QString r = cell(halfDay(p, n)) + cell({para({periodName(p), rPr(22, true)}), 1, {}, kSideShade, noon});
        for (int d = 1; d <= 5; ++d) r += cell({para({{}, rPr(slotSize, true)}), 1, {}, {}, noon});
        rows += row(h, r);
    }
    const QString remark = para({{}, rPr(22), QStringLiteral("left")});
    for (int r = n + 3; r <= 11; ++r)
        rows += row(260, cell({remark, 7, r == n + 3 ? QStringLiteral("restart") : QStringLiteral("continue"), {}, {},
                               false}));
    rows += row(remarkH, cell({remark, 7, n == 9 ? QString() : QStringLiteral("continue"), {}, {}, false}));
    const QString one = table(classColumns(), rows);
    QString body;
    for (int k = 1; k <= 50; ++k) {
        if (k > 1) body += pageBreak();
        body += one;
    }
    body += lastParagraph();
    return package(QStringLiteral("年级班级课表"), body, 24, kClassMarginTB, kClassMarginLR);
}

// ---- teacher timetables ----

constexpr int kTeacherMarginTB = 567, kTeacherMarginLR = 720;

struct BlockStyle {
    int title, name, head, side, slot, remark;  // font sizes, half points
    int titleH, nameH, headH, remarkH;          // row heights, twips
};

// One table of teacher blocks: `across` blocks side by side, `down` block
// rows. Block (a, b) starts at row R = 1 (a = 0) or N + 6 (a = 1); its title
// is cell 2b+1 of row R, the name line of row R+1, the remark of row R+N+3;
// weekday w, period p is cell w+2+8b of row R+2+p.
QString teacherTable(int n, int across, int down, const BlockStyle& st) {
    const int width = kPageW - 2 * kTeacherMarginLR;
    const int gap = across > 1 ? 280 : 0;
    const int block = (width - (across - 1) * gap) / across;
    const int c1 = block * 8 / 100, c2 = block * 10 / 100;
    const int day = (block - c1 - c2) / 5;
    QList<int> cols;
    for (int b = 0; b < across; ++b) {
        cols << c1 << c2 << day << day << day << day << day;
        if (b + 1 < across) cols << gap;
    }
    const int morning = n >= 8 ? 5 : 4;
    const int usable = (kPageH - 2 * kTeacherMarginTB - 200 - (down - 1) * 240) / down;
    const int slotH = (usable - st.titleH - st.nameH - st.headH - st.remarkH) / n;

    // The gutter between two blocks draws no lines across.
    const QString gapCell =
        cell({{}, 1, {}, {}, border("top", kNoBorder) + border("bottom", kNoBorder), false});
    auto wide = [&](const QString& content, const QString& shade, const QString& borders = {}) {
        QString r;
        for (int b = 0; b < across; ++b) {
            r += cell({content, 7, {}, shade, borders});
            if (b + 1 < across) r += gapCell;
        }
        return r;
    };
    QString rows;
    for (int a = 0; a < down; ++a) {
        if (a > 0) {
            // The row between the two block rows: no lines but those of the blocks.
            QString r;
            for (int b = 0; b < across; ++b) {
                r += cell({{}, 7, {}, {}, border("left", kNoBorder) + border("right", kNoBorder), false});
                if (b + 1 < across)
                    r += cell({{}, 1, {}, {},
                               border("top", kNoBorder) + border("left", kNoBorder) + border("bottom", kNoBorder) +
                                   border("right", kNoBorder),
                               false});
            }
            rows += row(240, r);
        }
        rows += row(st.titleH, wide(para({{}, rPr(st.title, true, true)}), kHeadShade));
        rows += row(st.nameH, wide(para({{}, rPr(st.name, true)}), {}));
        QString head;
        for (int b = 0; b < across; ++b) {
            head += cell({para({QStringLiteral("节次"), rPr(st.head, true, true)}), 2, {}, kSideShade});
            for (const char* d : kDays) head += cell({para({QString::fromUtf8(d), rPr(st.head, true, true)}), 1, {}, kSideShade});
            if (b + 1 < across) head += gapCell;
        }
        rows += row(st.headH, head);
        for (int p = 1; p <= n; ++p) {
            const QString noon = p == morning ? border("bottom", kThick) : QString();
            Cell half = halfDay(p, n);
            if (!half.content.isEmpty())
                half.content = para({p == 1 ? QStringLiteral("上\n午") : QStringLiteral("下\n午"), rPr(st.side, true, true)});
            QString r;
            for (int b = 0; b < across; ++b) {
                r += cell(half) + cell({para({QString::number(p), rPr(st.side, true)}), 1, {}, kSideShade, noon});
                for (int d = 1; d <= 5; ++d) r += cell({{}, 1, {}, {}, noon});
                if (b + 1 < across) r += gapCell;
            }
            rows += row(slotH, r);
        }
        rows += row(st.remarkH, wide(para({{}, rPr(st.remark), QStringLiteral("left")}), {}));
    }
    return table(cols, rows);
}

// A teacher template of `tables` pages.
opc::Package teacherTemplate(int n, int across, int down, int tables) {
    usedStyles().clear();
    BlockStyle st;
    int body = 18;
    if (across == 1) {
        st = {40, 32, 24, 24, 30, 24, 900, 700, 560, 1200};
        body = 30;
    } else if (across == 2) {
        st = {32, 28, 22, 22, 26, 22, 760, 600, 500, 1000};
        body = 26;
    } else if (down == 1) {
        st = {26, 22, 18, 18, 22, 18, 600, 480, 400, 800};
        body = 22;
    } else {
        st = {22, 20, 16, 16, 18, 16, 340, 300, 260, 320};
        body = 18;
    }
    const QString one = teacherTable(n, across, down, st);
    QString doc;
    for (int k = 1; k <= tables; ++k) {
        if (k > 1) doc += pageBreak();
        doc += one;
    }
    doc += lastParagraph();
    return package(QStringLiteral("教师课表"), doc, body, kTeacherMarginTB, kTeacherMarginLR);
}

// ---- the day's notice of changes ----

// kNoticePages tables, one a page: the title (row 1), the date (row 2), the
// headings (row 3) and kNoticeRows rows for the changes.
opc::Package changeNotice() {
    usedStyles().clear();
    const QList<int> cols{1000, 1700, 1500, 1700, 1300, 2600, kPageW - 2 * kClassMarginLR - 9800};
    const int n = int(cols.size());
    const QString open = border("top", kNoBorder) + border("left", kNoBorder) + border("right", kNoBorder);
    QString rows;
    rows += row(820, cell({para({{}, rPr(40, true, true)}), n, {}, {}, open}));
    rows += row(480, cell({para({{}, rPr(24)}), n, {}, {}, open + border("bottom", kNoBorder)}));
    QString head;
    for (const QString& h : tdk::kNoticeHeadings) head += cell({para({h, rPr(22, true, true)}), 1, {}, kHeadShade});
    rows += row(520, head);
    for (int r = 0; r < tdk::kNoticeRows; ++r) {
        QString line;
        for (int c = 0; c < n; ++c) line += cell({para({{}, rPr(22), c == n - 1 ? QStringLiteral("left") : QString()})});
        rows += row(470, line);
    }
    const QString one = table(cols, rows);
    QString body;
    for (int k = 1; k <= tdk::kNoticePages; ++k) {
        if (k > 1) body += pageBreak();
        body += one;
    }
    body += lastParagraph();
    return package(QStringLiteral("调代课通知"), body, 22, kClassMarginTB, kClassMarginLR);
}

}  // namespace

QList<Template> all() {
    QList<Template> t;
    const QString cls = QStringLiteral("课表模板/班级课表模板/");
    for (int n = 6; n <= 9; ++n) {
        t.append({cls + QStringLiteral("班级课表one%1.docx").arg(n), classOne(n)});
        t.append({cls + QStringLiteral("班级课表%1.docx").arg(n), classGrade(n)});
    }
    for (int n = 6; n <= 9; ++n) {
        const QString dir = QStringLiteral("课表模板/教师课表模板/%1/").arg(n);
        t.append({dir + QStringLiteral("教师课表js1.docx"), teacherTemplate(n, 1, 1, 1)});
        t.append({dir + QStringLiteral("教师课表js2.docx"), teacherTemplate(n, 2, 1, 1)});
        t.append({dir + QStringLiteral("教师课表js3.docx"), teacherTemplate(n, 3, 1, 1)});
        for (int pages : {1, 2, 3, 4, 5, 10, 20})
            t.append({dir + QStringLiteral("教师课表%1.docx").arg(pages), teacherTemplate(n, 3, 2, pages)});
        t.append({dir + QStringLiteral("教师课表.docx"), teacherTemplate(n, 3, 2, 35)});
    }
    t.append({tdk::kNoticeTemplate, changeNotice()});
    return t;
}

bool writeAll(const QString& xltDir, QString* error) {
    for (const Template& t : all()) {
        const QString path = QDir(xltDir).filePath(t.path);
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            if (error) *error = QStringLiteral("无法创建文件夹：%1").arg(QFileInfo(path).absolutePath());
            return false;
        }
        QFile::remove(path);
        if (!t.package.write(path, error)) return false;
    }
    return true;
}

}  // namespace doctemplates
