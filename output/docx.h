#pragma once
#include "package.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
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

    int tableCount() const { return int(tables_.size()); }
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
    // Writes the document as a new file, named after the template with the
    // date and time, into the output folder and opens it. Returns its path,
    // or empty with a reason (nothing is written then).
    QString show(QString* error = nullptr) const;

private:
    struct Cell {
        QDomElement tc;
        int gridStart = 0;
    };
    using Rows = std::vector<std::vector<Cell>>;

    Document() = default;
    QString q(const char* local) const;
    bool isTag(const QDomNode& n, const char* local) const;
    const Rows& rowsOf(int table) const;
    QDomElement cellAt(int table, int row, int column, QString* error) const;
    QDomElement mergeStart(int table, int row, const Cell& c) const;
    QDomElement makeRun(const QString& text, const QDomElement& rPr);
    QString fail(QString* error, const QString& why) const;
    void collectTables(const QDomElement& parent);
    void collectText(const QDomNode& n, QString& out) const;

    opc::Package package_;
    QString documentPart_;
    QString name_;
    QString prefix_;  // the prefix of the WordprocessingML namespace
    QDomDocument dom_;
    QDomElement body_;
    std::vector<QDomElement> tables_;
    mutable std::vector<std::shared_ptr<Rows>> rows_;  // beside tables_, built on first use
    QHash<QString, QDomElement> bookmarks_;
    QHash<QString, QDomElement> lastTyped_;
};

}  // namespace docx
