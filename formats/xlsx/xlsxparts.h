#pragma once
// Internals shared by the workbook reader, writer and builder: the package's
// parts and relationships, text escaping, number formats.
#include "package.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QXmlStreamReader;

namespace xlsx::parts {

inline const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
inline const QString kRelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
inline const QString kPackageRelNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
inline const QString kTypesNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");

inline const QString kTypeWorkbook =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
inline const QString kTypeTemplate =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml");
inline const QString kTypeWorksheet =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
inline const QString kTypeStyles =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
inline const QString kTypeSharedStrings =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
inline const QString kTypeRels = QStringLiteral("application/vnd.openxmlformats-package.relationships+xml");

// Relationship types, by their last segment ("officeDocument", "worksheet"),
// so the transitional and the strict namespaces both match.
inline const QString kRelOfficeDocument = QStringLiteral("officeDocument");
inline const QString kRelWorksheet = QStringLiteral("worksheet");
inline const QString kRelStyles = QStringLiteral("styles");
inline const QString kRelSharedStrings = QStringLiteral("sharedStrings");
inline const QString kRelCalcChain = QStringLiteral("calcChain");
QString relType(const QString& kind);  // the full transitional type URI

struct Rel {
    QString id;
    QString kind;    // last segment of the type
    QString target;  // part name, resolved against the source part
    bool external = false;
};

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; "" -> "_rels/.rels".
QString relsPartOf(const QString& part);
// A relationship target resolved against the part it belongs to.
QString resolveTarget(const QString& sourcePart, const QString& target);
// The relationships of a part; an absent rels part is no relationships.
// False with a reason when the rels part is not well-formed.
bool relationships(const opc::Package& pkg, const QString& sourcePart, QList<Rel>* out, QString* error);
// The package's main workbook part (empty with a reason when none).
QString workbookPart(const opc::Package& pkg, QString* error);

// The worksheets listed by a workbook part, and its date system.
struct SheetEntry {
    QString name;
    QString rid;  // relationship id of its part
};
bool readWorkbook(const QByteArray& xml, const QString& part, QList<SheetEntry>* sheets, bool* date1904,
                  QString* error);

// Files in the compound-document format are old .xls workbooks or
// password-protected (encrypted) Open XML files.
bool isCompoundFile(const QByteArray& head);
QString compoundFileReason();
// A package read from a file, the reason refined for compound documents.
std::optional<opc::Package> readFile(const QString& path, QString* error, const opc::Limits& limits);

// "工作簿已损坏（part 第 n 行：...）" for a reader that stopped with an error.
QString xmlError(const QXmlStreamReader& r, const QString& part);

// Text of a cell or shared string as the format stores it: line breaks of
// every kind become line feeds, characters XML cannot hold
// (textchars::forbidden) become _xHHHH_, and a literal "_xHHHH_" is protected as
// _x005F_xHHHH_. Then the XML escaping of element text.
QString escapeCellText(const QString& text);
QString unescapeCellText(const QString& text);
// Escaping of element text and of attribute values.
QString escapeXml(const QString& text);
QString escapeAttribute(const QString& text);

// Number formats: whether a format shows a date (built-in id or code).
bool isDateFormat(int numFmtId, const QString& code);
bool formatHasTime(int numFmtId, const QString& code);

// The number format of each cell format (cellXfs) of a styles part, and the
// custom format codes.
struct NumberFormats {
    QList<int> xfFormat;           // numFmtId by xf index
    QHash<int, QString> codes;     // custom codes by id
    bool isDate(int xf) const;
    bool hasTime(int xf) const;
};
bool readNumberFormats(const QByteArray& styles, NumberFormats* out, QString* error, const QString& part);

}  // namespace xlsx::parts
