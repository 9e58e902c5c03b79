#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

// Printed pages described as data: sheets with a title, a table and a note,
// laid out on A4 or A3 paper and painted on any paged device (a printer, or
// the PDF writer, which embeds the fonts so Chinese text stays selectable).
//
// Every page carries the sheet's header line (the school's name at the
// left, the term at the right) and a footer with the page number.
namespace pdf {

enum class Paper { A4, A3, A5 };  // A5: slips to hand out

// One cell of a table: lines of text, centred. A line too wide for its cell
// is broken where the cell has room for more lines (between Chinese
// characters, never leaving one alone, never inside a number or a Latin
// word), else drawn narrower; text is never smaller than the table's
// smallest size.
struct Cell {
    QStringList lines;
    int span = 1;          // columns it covers
    bool heading = false;  // bold on a tinted ground
    bool shaded = false;   // a light ground (a break, a fixed lesson)
    bool strong = false;   // the first line bold (a subject over its teacher)
    double maxPoints = 0;  // a smaller largest size than the table's (0: the table's)

    Cell() = default;
    Cell(const QStringList& l) : lines(l) {}
    Cell(const QString& text) : lines(text.isEmpty() ? QStringList() : text.split(u'\n')) {}
    Cell(const char* text) : Cell(QString::fromUtf8(text)) {}
};

struct Table {
    QList<double> widths;  // relative column widths
    QList<QList<Cell>> rows;
    QList<double> weights;  // fillPage: share of the height of each row (1 when missing)
    int headerRows = 0;     // repeated at the top of every page the table runs onto
    double minPoints = 8;   // the body text's size stays within these
    double maxPoints = 12;
    // The rows share the page's whole height (a week on one page), a row of
    // weight 1 at most maxRowHeight points high (0: no limit); else each row
    // is as high as its text and the table runs onto further pages.
    bool fillPage = false;
    double maxRowHeight = 0;
};

struct Sheet {
    Paper paper = Paper::A4;
    bool landscape = false;
    QString school;    // header line, left
    QString term;      // header line, right
    QString title;
    QString subtitle;  // below the title, smaller
    Table table;
    QString note;      // below the table, wrapped (a remark, a list of teachers)
    QString footer;    // footer, left (the page number is at the right)
};

struct Document {
    QString title;  // the file's title
    QList<Sheet> sheets;
    int pages() const;  // pages it takes when painted
};

// The font the pages are set in: a Chinese font the system has.
QString fontFamily();
// Sets the pages in another family from now on (an empty one: the chosen one
// again), e.g. to try a system without Chinese fonts.
void useFontFamily(const QString& family);

// Whether the pages' font can draw every Chinese character of the document
// (a rare one may come from another installed font). False with the reason
// and the package to install: the pages would show empty boxes. paint()
// refuses such a document, so no printout or PDF is made without the text.
bool fontCovers(const Document& doc, QString* error = nullptr);

// Paints every sheet from a new page on a device that has not been painted
// on yet. False with a reason (in Chinese) when painting cannot start.
bool paint(const Document& doc, QPagedPaintDevice* device, QString* error = nullptr);

// The document as PDF bytes; empty with a reason when it cannot be made.
QByteArray toBytes(const Document& doc, QString* error = nullptr);

// Writes the document as a new .pdf file in the output folder, named after
// what it holds with the date (never over another file). The file's path,
// or empty with a reason (nothing is left behind then).
QString writeNewFile(const Document& doc, const QString& name, QString* error = nullptr);

}  // namespace pdf
