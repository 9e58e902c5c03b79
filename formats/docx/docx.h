#pragma once
#include "package.h"

#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// Word-processor documents (.docx, WordprocessingML) built from template
// files: a new document based on a template (the template file is never
// touched), its tables by number, the text of table cells, typing at
// bookmarks, and showing the finished document as a new file.
//
// Texts may hold line breaks ("\r", "\n" or "\r\n"); each becomes a line
// break (<w:br/>) in the cell or paragraph.
//
// Tables are the top-level tables of the document body, numbered from 1 in
// document order. Rows and columns of a table count from 1; the column is
// the cell's place in its row, so a cell merged across several grid columns
// counts once, and a cell that continues a vertical merge stands for the
// merged cell it belongs to (its text goes to the merge's first cell).
//
// Every failing call returns false with a reason for the user that names
// the template.
namespace docx {

class Document {
public:
    // A new document based on the template file. Null with a reason when the
    // file is missing, is not a word-processor document or is damaged.
    static std::optional<Document> fromTemplate(const QString& path, QString* error = nullptr);
    // The same for a package already in memory; name stands for it in reasons.
    static std::optional<Document> fromPackage(opc::Package package, const QString& name,
                                               QString* error = nullptr);

    // The template's file name without folder and extension.
    QString name() const { return name_; }

    int tableCount() const;
    // Deletes table k; the empty paragraph that kept it apart from the table
    // before (or, for the first table, after) goes with it, so deleted tables
    // leave no empty pages behind.
    bool deleteTable(int k, QString* error = nullptr);
    int rowCount(int table) const;
    // Cells of a row (merged cells counting once); 0 when there is no such row.
    int cellCount(int table, int row) const;

    // Replaces the content of a cell with text, keeping the formatting of the
    // cell's first paragraph and run.
    bool setCellText(int table, int row, int column, const QString& text, QString* error = nullptr);
    // The text of a cell, paragraphs and line breaks as "\r"; empty when
    // there is no such cell.
    QString cellText(int table, int row, int column) const;

    bool hasBookmark(const QString& name) const;
    // Types text at the bookmark. The first typing replaces what the bookmark
    // encloses in its paragraph; text typed at the same bookmark later
    // follows the text typed before. The text takes the formatting found at
    // the bookmark.
    bool typeAtBookmark(const QString& bookmark, const QString& text, QString* error = nullptr);
    // The text enclosed by a bookmark, paragraphs and line breaks as "\r".
    QString bookmarkText(const QString& bookmark) const;
    // The text of the whole body, paragraphs as "\r" (tables included).
    QString text() const;

    // The finished document as a package.
    opc::Package package() const;
    // Writes the document as a new file into the output folder, named after
    // what it holds with the date (opc::writeNewFile). Returns its path, or
    // empty with a reason (nothing is written then).
    QString saveNew(const QString& name, QString* error = nullptr) const;

private:
    // The document part is kept as text, indexed once; changes are kept as
    // splices of that text and applied when the text is read or written.
    struct Cell {
        qsizetype begin = 0, end = 0;                 // the whole <w:tc> element
        qsizetype contentBegin = 0, contentEnd = 0;   // after its properties, before its end tag
        bool selfClosing = false;
        int gridStart = 0;
        int vMerge = 0;  // 0 none, 1 first cell of a vertical merge, 2 continues one
        QString pPr;     // the first paragraph's properties
        QString rPr;     // the formatting of its first run (or of its paragraph mark)
    };
    struct Table {
        qsizetype begin = 0, end = 0;
        qsizetype cutBegin = 0, cutEnd = 0;  // with the empty paragraph that keeps it apart
        std::vector<std::vector<Cell>> rows;
    };
    struct Bookmark {
        qsizetype insertAt = -1;  // where typed text goes
        bool atEnd = false;       // insertAt is the bookmark's end, which follows typed text
        QList<std::pair<qsizetype, qsizetype>> enclosed;  // runs the first typing replaces
        QString rPr;
    };
    struct Edit {
        qsizetype begin = 0, end = 0;
        QString text;
    };

    Document() = default;
    bool index(QString* why) const;
    QString q(const char* local) const;
    const Cell* cellAt(int table, int row, int column, QString* error) const;
    QString run(const QString& text, const QString& rPr) const;
    void splice(qsizetype begin, qsizetype end, const QString& text);
    // Applies the pending splices to the text; the index is then stale.
    void settle() const;
    // The index of the text as it is now.
    void fresh() const;
    QString textOf(qsizetype begin, qsizetype end) const;
    QString fail(QString* error, const QString& why) const;

    opc::Package package_;
    QString documentPart_;
    QString name_;
    mutable QString prefix_;  // the prefix of the WordprocessingML namespace
    mutable QString xml_;
    mutable std::vector<Table> tables_;
    mutable QHash<QString, Bookmark> bookmarks_;
    mutable std::multimap<qsizetype, Edit> edits_;  // by start, in the order they were made
    // Text typed at each bookmark: already in xml_, and still pending.
    mutable QHash<QString, qsizetype> typedSettled_, typedPending_;
    mutable qsizetype bodyBegin_ = 0, bodyEnd_ = 0;
    mutable bool stale_ = false;
};

}  // namespace docx
