#pragma once
#include "xlsx.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What FreeXL leaves out of an Excel 97-2003 workbook (.xls, .xlt): the
// results that formulas had when the file was saved, the merged cell ranges,
// whether the workbook is encrypted, and how large its sheets claim to be
// (FreeXL allocates every sheet's whole area up front). Read straight from
// the compound file and its BIFF records, with every offset, chain and
// length checked, so a damaged or crafted file is refused, never followed.
namespace biff {

inline quint64 key(int row, int col) { return quint64(quint32(row)) << 16 | quint16(col); }

struct Scan {
    bool encrypted = false;     // a FILEPASS record, or an encrypted Office Open XML package
    bool sheetFound = false;
    qint64 cells = 0;           // the areas all worksheets declare, added up
    // The named sheet (rows and columns count from 0 here, as FreeXL does):
    QHash<quint64, xlsx::Value> formulas;  // by key(row, col): the cached result
    QList<xlsx::Range> merged;             // counting from 1, as xlsx::Range does
};

// Null with a reason (Chinese, for the user) when the file is not a compound
// file or is damaged.
std::optional<Scan> scan(const QByteArray& file, const QString& sheetName, QString* why);

// True when the bytes start with the compound file signature (.xls, .xlt,
// and encrypted .xlsx files).
bool isCompoundFile(const QByteArray& head);

}  // namespace biff
