#include "pdf.h"

#include "filewrite.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <optional>

namespace pdf {

namespace {

// Everything is laid out in points (1/72 inch) and painted in the device's
// pixels.
constexpr double kMm = 72.0 / 25.4;
constexpr double kPad = 0.8 * kMm;       // inside a cell, each side
constexpr double kRule = 0.25 * kMm;     // cell borders
constexpr double kHeaderPoints = 9;      // school and term
constexpr double kFooterPoints = 8;
constexpr double kNotePoints = 10;
constexpr double kSubtitlePoints = 11;

double margin(Paper p) { return (p == Paper::A3 ? 9 : p == Paper::A5 ? 10 : 12) * kMm; }
double titlePoints(Paper p) { return p == Paper::A3 ? 20 : p == Paper::A5 ? 16 : 18; }

QSizeF paperPoints(const Sheet& s) {
    const QSizeF size = s.paper == Paper::A3   ? QSizeF(297 * kMm, 420 * kMm)
                        : s.paper == Paper::A5 ? QSizeF(148 * kMm, 210 * kMm)
                                               : QSizeF(210 * kMm, 297 * kMm);
    return s.landscape ? size.transposed() : size;
}

QPageLayout pageLayout(const Sheet& s) {
    const double m = margin(s.paper) / kMm;
    return QPageLayout(QPageSize(s.paper == Paper::A3   ? QPageSize::A3
                                 : s.paper == Paper::A5 ? QPageSize::A5
                                                        : QPageSize::A4),
                       s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(m, m, m, m),
                       QPageLayout::Millimeter);
}

// Measures text in points: fonts resolved for a fine raster, so hinting does
// not bend the widths of small sizes.
class Measure {
public:
    Measure() : ref_(1, 1, QImage::Format_Mono) {
        ref_.setDotsPerMeterX(qRound(kDpi / 0.0254));
        ref_.setDotsPerMeterY(qRound(kDpi / 0.0254));
    }
    QFont font(double points, bool bold) const {
        QFont f(fontFamily());
        f.setPointSizeF(points);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    }
    double width(const QFont& f, const QString& text) const {
        return QFontMetricsF(f, &ref_).horizontalAdvance(text) * 72.0 / kDpi;
    }
    double lineHeight(const QFont& f) const { return QFontMetricsF(f, &ref_).height() * 72.0 / kDpi; }
    double ascent(const QFont& f) const { return QFontMetricsF(f, &ref_).ascent() * 72.0 / kDpi; }

private:
    static constexpr double kDpi = 1200;
    QImage ref_;
};

const Measure& measure() {
    static const Measure m;
    return m;
}

// A line as painted: its text and how much narrower than natural it is drawn.
struct Line {
    QString text;
    double scale = 1;
    bool bold = false;
};

struct CellLayout {
    QList<Line> lines;
    double points = 0;
    double lineHeight = 0;
};

// Breaks a line into pieces no wider than w; each piece holds at least one
// character.
QStringList breakLine(const QString& text, const QFont& f, double w) {
    QStringList out;
    QTextBoundaryFinder b(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0, last = 0;
    for (qsizetype at = b.toNextBoundary(); at > 0; at = b.toNextBoundary()) {
        if (measure().width(f, text.mid(start, at - start)) > w && last > start) {
            out << text.mid(start, last - start);
            start = last;
        }
        last = at;
    }
    if (start < text.size()) out << text.mid(start);
    return out;
}

// Whether a cell line may be broken there: pieces of two characters or
// more, never between two Latin letters, digits or marks ("08:00", "O'Neil").
bool breakable(const QStringList& pieces) {
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (QStringView(pieces[i]).trimmed().size() < 2) return false;
        if (i == 0) continue;
        const QChar before = pieces[i - 1].back(), after = pieces[i].front();
        if (before.unicode() < 0x2E80 && after.unicode() < 0x2E80 && !before.isSpace() && !after.isSpace()) return false;
    }
    return true;
}

// The cell's lines at a size (capped by the cell's own largest), each drawn
// as much narrower as a width of w asks.
CellLayout natural(const Cell& c, double points, double w) {
    if (c.maxPoints > 0) points = std::min(points, c.maxPoints);
    const QFont plain = measure().font(points, c.heading);
    const QFont bold = measure().font(points, true);
    CellLayout out;
    out.points = points;
    out.lineHeight = measure().lineHeight(plain);
    for (qsizetype i = 0; i < c.lines.size(); ++i) {
        const bool b = c.heading || (c.strong && i == 0);
        const double width = measure().width(b ? bold : plain, c.lines[i]);
        out.lines << Line{c.lines[i], width > w && width > 0 ? w / width : 1, b};
    }
    return out;
}

// The cell's text at a size in a box of w x h; null when it does not fit
// (broken where the box has room for more lines).
std::optional<CellLayout> fitAt(const Cell& c, double points, double w, double h) {
    CellLayout out = natural(c, points, w);
    if (out.lines.size() * out.lineHeight > h) return std::nullopt;
    const bool tooWide = std::any_of(out.lines.begin(), out.lines.end(), [](const Line& l) { return l.scale < 1; });
    if (!tooWide) return out;
    const QFont plain = measure().font(out.points, c.heading), bold = measure().font(out.points, true);
    QList<Line> broken;
    for (const Line& l : out.lines) {
        const QStringList pieces = breakLine(l.text, l.bold ? bold : plain, w);
        if (pieces.size() > 1 && !breakable(pieces)) return std::nullopt;
        for (const QString& piece : pieces) broken << Line{piece.trimmed(), 1, l.bold};
    }
    for (const Line& l : broken)
        if (measure().width(l.bold ? bold : plain, l.text) > w) return std::nullopt;
    if (broken.size() * out.lineHeight > h) return std::nullopt;
    out.lines = broken;
    return out;
}

// As it comes when it does not fit: lines drawn narrower where too wide,
// and closer together where the box is too low.
CellLayout squeezed(const Cell& c, double points, double w, double h) {
    if (auto fits = fitAt(c, points, w, h)) return *fits;
    CellLayout out = natural(c, points, w);
    if (!out.lines.isEmpty() && out.lines.size() * out.lineHeight > h)
        out.lineHeight = std::max(h / double(out.lines.size()), out.points * 0.95);
    return out;
}

// Sizes tried for a table's text, largest first.
QList<double> sizes(const Table& t) {
    QList<double> out;
    const double lo = std::max(1.0, t.minPoints);
    for (double s = std::max(lo, t.maxPoints); s >= lo - 1e-9; s -= 0.5) out << s;
    if (out.isEmpty()) out << lo;
    return out;
}

// Calls f(row, cell, its first column) for every cell within the columns.
template <class F>
void eachCell(const Table& t, F&& f) {
    for (int r = 0; r < int(t.rows.size()); ++r) {
        int col = 0;
        for (const Cell& c : t.rows[r]) {
            if (col >= int(t.widths.size())) break;
            f(r, c, col);
            col += std::max(1, c.span);
        }
    }
}

// The largest size tried at which fits(cell, row, column, size) holds for
// every cell; else the smallest.
template <class F>
double largestSize(const Table& t, F&& fits) {
    const QList<double> tried = sizes(t);
    for (double pts : tried) {
        bool all = true;
        eachCell(t, [&](int r, const Cell& c, int col) { all = all && fits(c, r, col, pts); });
        if (all) return pts;
    }
    return tried.last();
}

// A sheet laid out: its rows' heights and the cells' text, and its pages.
struct Laid {
    const Sheet* sheet = nullptr;
    double width = 0, height = 0;      // the area inside the margins
    double top = 0;                    // where the table starts
    double noteHeight = 0;
    QList<double> columnX;             // left edge of each column, and the right edge
    QList<double> rowHeights;
    QList<QList<CellLayout>> cells;    // per row, per cell
    struct Page {
        int from = 0, to = 0;          // body rows [from, to)
        bool note = false;
    };
    QList<Page> pages;
};

double cellWidth(const Laid& l, int col, int span) {
    const int last = std::min(int(l.columnX.size()) - 1, col + std::max(1, span));
    return l.columnX[last] - l.columnX[col] - 2 * kPad;
}

// The wrapped height of a text in a width.
double textHeight(const QString& text, double points, double w) {
    if (text.isEmpty()) return 0;
    const QFont f = measure().font(points, false);
    int lines = 0;
    for (const QString& para : text.split(u'\n')) lines += int(std::max<qsizetype>(1, breakLine(para, f, w).size()));
    return lines * measure().lineHeight(f);
}

double headBand(const Sheet& s) {
    const QFont header = measure().font(kHeaderPoints, false);
    double h = measure().lineHeight(header) + 1.5 * kMm;
    if (!s.title.isEmpty()) h += measure().lineHeight(measure().font(titlePoints(s.paper), true)) + 1 * kMm;
    if (!s.subtitle.isEmpty()) h += measure().lineHeight(measure().font(kSubtitlePoints, false)) + 1 * kMm;
    return h + 1.5 * kMm;
}

double footBand() { return measure().lineHeight(measure().font(kFooterPoints, false)) + 2 * kMm; }

Laid layOut(const Sheet& s) {
    Laid l;
    l.sheet = &s;
    const QSizeF paper = paperPoints(s);
    l.width = paper.width() - 2 * margin(s.paper);
    l.height = paper.height() - 2 * margin(s.paper);
    l.top = headBand(s);
    l.noteHeight = s.note.isEmpty() ? 0 : textHeight(s.note, kNotePoints, l.width) + 2 * kMm;
    const Table& t = s.table;

    double total = 0;
    for (double w : t.widths) total += std::max(0.0, w);
    double x = 0;
    l.columnX << 0;
    for (double w : t.widths) {
        x += total > 0 ? std::max(0.0, w) / total * l.width : 0;
        l.columnX << x;
    }
    const int rows = int(t.rows.size());
    const double room = l.height - l.top - footBand();

    if (t.fillPage) {
        double weights = 0;
        for (int r = 0; r < rows; ++r) weights += t.weights.value(r, 1);
        double tableHeight = std::max(0.0, room - l.noteHeight);
        if (t.maxRowHeight > 0) tableHeight = std::min(tableHeight, weights * t.maxRowHeight);
        for (int r = 0; r < rows; ++r)
            l.rowHeights << (weights > 0 ? t.weights.value(r, 1) / weights * tableHeight : 0);
        // Every cell fits its box, broken where there is room.
        const double chosen = largestSize(t, [&](const Cell& c, int r, int col, double pts) {
            return fitAt(c, pts, cellWidth(l, col, c.span), l.rowHeights[r] - 2 * kPad).has_value();
        });
        l.cells.resize(rows);
        eachCell(t, [&](int r, const Cell& c, int col) {
            l.cells[r] << squeezed(c, chosen, cellWidth(l, col, c.span), l.rowHeights[r] - 2 * kPad);
        });
        l.pages << Laid::Page{t.headerRows, rows, true};
        return l;
    }

    // Rows as high as their text, at the largest size at which no line is
    // too wide; the rows run onto as many pages as they need.
    const double chosen = largestSize(t, [&](const Cell& c, int, int col, double pts) {
        const double size = c.maxPoints > 0 ? std::min(pts, c.maxPoints) : pts;
        const QFont plain = measure().font(size, false), bold = measure().font(size, true);
        for (qsizetype i = 0; i < c.lines.size(); ++i)
            if (measure().width(c.heading || (c.strong && i == 0) ? bold : plain, c.lines[i]) > cellWidth(l, col, c.span))
                return false;
        return true;
    });
    l.cells.resize(rows);
    l.rowHeights.fill(measure().lineHeight(measure().font(chosen, false)), rows);
    eachCell(t, [&](int r, const Cell& c, int col) {
        const CellLayout cl = squeezed(c, chosen, cellWidth(l, col, c.span), 1e9);
        l.rowHeights[r] = std::max(l.rowHeights[r], cl.lines.size() * cl.lineHeight);
        l.cells[r] << cl;
    });
    for (double& h : l.rowHeights) h += 2 * kPad;
    double headerHeight = 0;
    for (int r = 0; r < std::min(t.headerRows, rows); ++r) headerHeight += l.rowHeights[r];
    int r = std::min(t.headerRows, rows);
    do {
        Laid::Page p;
        p.from = r;
        double used = headerHeight;
        while (r < rows && (r == p.from || used + l.rowHeights[r] <= room)) used += l.rowHeights[r++];
        p.to = r;
        p.note = r >= rows && used + l.noteHeight <= room;
        l.pages << p;
        if (r >= rows && !p.note && l.noteHeight > 0) l.pages << Laid::Page{rows, rows, true};
    } while (r < rows);
    return l;
}

// ---- painting ----

// The text of one painted line: line breaks (a name typed with Enter, or
// pasted from another program) become blanks, so the line never runs over
// what lies below it.
QString oneLine(const QString& t) {
    QString out = t;
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : out)
        if (c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return out;
}

class Painter {
public:
    Painter(QPainter& p, double k) : p_(p), k_(k) {}

    QRectF px(double x, double y, double w, double h) const { return {x * k_, y * k_, w * k_, h * k_}; }

    void text(const QString& line, double x, double y, double w, double h, double points, bool bold, Qt::Alignment a,
              double scale = 1) {
        const QString t = oneLine(line);
        p_.setFont(measure().font(points, bold));
        if (scale >= 0.999) {
            p_.drawText(px(x, y, w, h), int(a | Qt::TextDontClip | Qt::TextSingleLine), t);
            return;
        }
        // Narrower: drawn at its natural width, squeezed about its centre.
        const double natural = w / scale;
        p_.save();
        p_.translate((x + w / 2) * k_, y * k_);
        p_.scale(scale, 1);
        p_.drawText(px(-natural / 2, 0, natural, h), int(a | Qt::TextDontClip | Qt::TextSingleLine), t);
        p_.restore();
    }

    // One centred line: narrower when too wide, and cut short ("…") rather
    // than narrower than 60 %.
    void centred(const QString& line, double x, double y, double w, double h, double points, bool bold) {
        constexpr double kNarrowest = 0.6;
        const QString t = oneLine(line);
        const QFont f = measure().font(points, bold);
        const double natural = measure().width(f, t);
        if (natural <= w) return text(t, x, y, w, h, points, bold, Qt::AlignCenter);
        QString shown = t;
        if (natural * kNarrowest > w) {
            QString cut = t;
            while (cut.size() > 1 && measure().width(f, cut + u'…') * kNarrowest > w) {
                cut.chop(cut.size() > 64 ? cut.size() / 4 : 1);
                if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
            }
            shown = cut + u'…';
        }
        text(shown, x, y, w, h, points, bold, Qt::AlignCenter, std::min(1.0, w / measure().width(f, shown)));
    }

    void wrapped(const QString& t, double x, double y, double w, double points) {
        const QFont f = measure().font(points, false);
        const double lh = measure().lineHeight(f);
        for (const QString& para : t.split(u'\n')) {
            const QStringList pieces = breakLine(para, f, w);
            for (const QString& piece : pieces.isEmpty() ? QStringList{QString()} : pieces) {
                text(piece, x, y, w, lh, points, false, Qt::AlignLeft | Qt::AlignVCenter);
                y += lh;
            }
        }
    }

    void fill(double x, double y, double w, double h, const QColor& c) { p_.fillRect(px(x, y, w, h), c); }
    void rect(double x, double y, double w, double h) {
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(px(x, y, w, h));
    }
    void line(double x1, double y1, double x2, double y2) {
        p_.drawLine(QPointF(x1 * k_, y1 * k_), QPointF(x2 * k_, y2 * k_));
    }
    void pen(double width) {
        QPen pen(Qt::black);
        pen.setWidthF(width * k_);
        p_.setPen(pen);
    }

private:
    QPainter& p_;
    double k_;
};

void paintRow(Painter& out, const Laid& l, int r, double y) {
    const Table& t = l.sheet->table;
    const double h = l.rowHeights[r];
    int col = 0;
    for (qsizetype i = 0; i < t.rows[r].size() && col < int(t.widths.size()); ++i) {
        const Cell& c = t.rows[r][i];
        const int last = std::min(int(l.columnX.size()) - 1, col + std::max(1, c.span));
        const double x = l.columnX[col], w = l.columnX[last] - x;
        if (c.heading) out.fill(x, y, w, h, QColor(0xE4, 0xEC, 0xF5));
        else if (c.shaded) out.fill(x, y, w, h, QColor(0xF2, 0xF2, 0xF2));
        out.pen(kRule);
        out.rect(x, y, w, h);
        const CellLayout& cl = l.cells[r][i];
        const double textH = cl.lines.size() * cl.lineHeight;
        double ty = y + (h - textH) / 2;
        for (const Line& line : cl.lines) {
            out.text(line.text, x + kPad, ty, w - 2 * kPad, cl.lineHeight, cl.points, line.bold, Qt::AlignCenter,
                     line.scale);
            ty += cl.lineHeight;
        }
        col = last;
    }
}

void paintPage(Painter& out, const Laid& l, const Laid::Page& page, int number, int total) {
    const Sheet& s = *l.sheet;
    const QFont header = measure().font(kHeaderPoints, false);
    const double hh = measure().lineHeight(header);
    out.text(s.school, 0, 0, l.width, hh, kHeaderPoints, false, Qt::AlignLeft | Qt::AlignVCenter);
    out.text(s.term, 0, 0, l.width, hh, kHeaderPoints, false, Qt::AlignRight | Qt::AlignVCenter);
    out.pen(kRule);
    out.line(0, hh + 0.5 * kMm, l.width, hh + 0.5 * kMm);
    double y = hh + 1.5 * kMm;
    if (!s.title.isEmpty()) {
        const double th = measure().lineHeight(measure().font(titlePoints(s.paper), true));
        out.centred(s.title, 0, y, l.width, th, titlePoints(s.paper), true);
        y += th + 1 * kMm;
    }
    if (!s.subtitle.isEmpty())
        out.centred(s.subtitle, 0, y, l.width, measure().lineHeight(measure().font(kSubtitlePoints, false)),
                 kSubtitlePoints, false);
    y = l.top;
    const int headerRows = std::min(s.table.headerRows, int(s.table.rows.size()));
    if (page.to > page.from || page.from < headerRows || s.table.fillPage)
        for (int r = 0; r < headerRows; ++r) {
            paintRow(out, l, r, y);
            y += l.rowHeights[r];
        }
    for (int r = page.from; r < page.to; ++r) {
        paintRow(out, l, r, y);
        y += l.rowHeights[r];
    }
    if (page.note && !s.note.isEmpty()) out.wrapped(s.note, 0, y + 2 * kMm, l.width, kNotePoints);
    const double fh = measure().lineHeight(measure().font(kFooterPoints, false));
    const double fy = l.height - fh;
    out.text(s.footer, 0, fy, l.width, fh, kFooterPoints, false, Qt::AlignLeft | Qt::AlignVCenter);
    out.text(QStringLiteral("第 %1 页，共 %2 页").arg(number).arg(total), 0, fy, l.width, fh, kFooterPoints, false,
             Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

namespace {
QString& familyOverride() {
    static QString family;
    return family;
}

// Chinese writing: Han characters, Bopomofo, the CJK punctuation and the
// full-width forms ("，", "（").
bool chinese(char32_t c) {
    const QChar::Script script = QChar::script(c);
    return script == QChar::Script_Han || script == QChar::Script_Bopomofo || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Every text a document's pages show.
QSet<char32_t> charactersOf(const Document& doc) {
    QSet<char32_t> out;
    auto add = [&](const QString& t) {
        for (char32_t c : t.toUcs4()) out.insert(c);
    };
    add(QStringLiteral("第 0123456789 页，共 页"));
    for (const Sheet& s : doc.sheets) {
        for (const QString* t : {&s.school, &s.term, &s.title, &s.subtitle, &s.note, &s.footer}) add(*t);
        for (const QList<Cell>& row : s.table.rows)
            for (const Cell& c : row)
                for (const QString& line : c.lines) add(line);
    }
    return out;
}
}  // namespace

void useFontFamily(const QString& family) { familyOverride() = family; }

bool fontCovers(const Document& doc, QString* error) {
    const QFont font = measure().font(12, false);
    // The pages' font itself, without the fonts Qt substitutes for what it lacks.
    const QRawFont own = QRawFont::fromFont(font);
    const QString family = own.isValid() ? own.familyName() : font.family();
    const bool hasChinese = own.isValid() && own.supportsCharacter(U'课') && own.supportsCharacter(U'表');
    const QFontMetricsF withSubstitutes(font);
    QList<char32_t> missing;
    for (char32_t c : charactersOf(doc)) {
        if (!chinese(c) || (own.isValid() && own.supportsCharacter(c))) continue;
        // A rare character may be drawn from another font of the system.
        if (hasChinese && withSubstitutes.inFontUcs4(c)) continue;
        missing << c;
    }
    if (missing.isEmpty()) return true;
    if (error) {
        if (!hasChinese) {
            *error = QStringLiteral("这台电脑没有中文字体（正在使用的字体“%1”不含汉字），课表中的中文将无法显示。\n"
                                    "请先安装中文字体，例如在 Debian 或 Ubuntu 中执行：sudo apt install fonts-wqy-microhei")
                         .arg(family);
        } else {
            std::sort(missing.begin(), missing.end());
            QString chars;
            for (char32_t c : missing.mid(0, 20)) chars += QString::fromUcs4(&c, 1);
            if (missing.size() > 20) chars += u'…';
            *error = QStringLiteral("字体“%1”和这台电脑的其他字体都没有这些字：%2，课表中将无法显示。\n"
                                    "请先安装字更全的中文字体，例如在 Debian 或 Ubuntu 中执行：sudo apt install fonts-noto-cjk")
                         .arg(family, chars);
        }
    }
    return false;
}

QString fontFamily() {
    if (!familyOverride().isEmpty()) return familyOverride();
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* f : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC", "Microsoft YaHei",
                              "SimHei", "SimSun", "WenQuanYi Zen Hei", "AR PL UMing CN"})
            if (families.contains(QString::fromLatin1(f))) return QString::fromLatin1(f);
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

int Document::pages() const {
    int n = 0;
    for (const Sheet& s : sheets) n += int(layOut(s).pages.size());
    return n;
}

bool paint(const Document& doc, QPagedPaintDevice* device, QString* error) {
    if (doc.sheets.isEmpty()) {
        if (error) *error = QStringLiteral("没有可以打印的内容");
        return false;
    }
    if (!fontCovers(doc, error)) return false;
    QList<Laid> laid;
    int total = 0;
    for (const Sheet& s : doc.sheets) {
        laid << layOut(s);
        total += int(laid.last().pages.size());
    }
    device->setPageLayout(pageLayout(doc.sheets.first()));
    QPainter p;
    if (!p.begin(device)) {
        if (error) *error = QStringLiteral("无法开始输出（打印机或文件没有准备好）");
        return false;
    }
    p.setRenderHint(QPainter::Antialiasing);
    int number = 0;
    for (const Laid& l : laid) {
        for (const Laid::Page& page : l.pages) {
            if (number > 0) {
                const QPageLayout want = pageLayout(*l.sheet);
                if (!device->pageLayout().isEquivalentTo(want)) device->setPageLayout(want);
                if (!device->newPage()) {
                    p.end();
                    if (error) *error = QStringLiteral("无法开始新的一页（打印机出错）");
                    return false;
                }
            }
            ++number;
            // Points to the device's pixels; the painter's origin is the
            // corner of the area inside the margins.
            Painter out(p, device->logicalDpiX() / 72.0);
            paintPage(out, l, page, number, total);
        }
    }
    if (!p.end()) {
        if (error) *error = QStringLiteral("输出没有完成（打印机或磁盘出错）");
        return false;
    }
    return true;
}

QByteArray toBytes(const Document& doc, QString* error) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&buffer);
        w.setResolution(600);
        w.setTitle(doc.title);
        w.setCreator(QStringLiteral("排课"));
        if (!paint(doc, &w, error)) return {};
    }
    if (buffer.data().isEmpty() && error) *error = QStringLiteral("无法生成PDF内容");
    return buffer.data();
}

QString writeNewFile(const Document& doc, const QString& name, QString* error) {
    const QByteArray bytes = toBytes(doc, error);
    if (bytes.isEmpty()) return {};
    return files::writeNewOutput(bytes, name, QStringLiteral(".pdf"), error);
}

}  // namespace pdf
