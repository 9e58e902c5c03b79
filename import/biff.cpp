/*
 * Reads a legacy Excel workbook held in an OLE2 compound file and gathers a summary of it.
 * Compound checks the header, loads the sector allocation table and directory, and returns a named
 * stream, using the 64-byte mini stream for small ones. Records walks the BIFF records in that
 * stream. scan first reads the globals to detect encryption and list the worksheets. It then walks
 * every sheet to total the area of its DIMENSIONS records, and for the first sheet matching the
 * requested name it also collects cached formula results and merged ranges. Any bounds failure
 * throws Damaged, which scan turns into an empty result plus a message.
 */
#include "biff.h"

#include <cstring>
#include <vector>

namespace biff {

namespace {

// Allocation table marker that ends a chain; kFree marks an unused sector and is rejected inside a
// chain.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Little-endian reads; the caller must guarantee 2 or 4 readable bytes at p.
quint16 u16(const char* p) { return quint16(quint8(p[0]) | quint8(p[1]) << 8); }
quint32 u32(const char* p) { return quint32(u16(p)) | quint32(u16(p + 2)) << 16; }

struct Damaged {};  // thrown on anything out of bounds

// The compound file (OLE2) that holds the workbook stream.
class Compound {
public:
    explicit Compound(const QByteArray& d) : d_(d) {
        // A valid file holds at least the 512-byte header and starts with the 8-byte signature.
        if (d.size() < 512 || std::memcmp(d.constData(), kSignature, 8) != 0) throw Damaged{};
        const quint16 shift = u16(at(0x1E, 2));
        // The sector size is 2^shift, so only 512- or 4096-byte sectors are accepted.
        if (shift != 9 && shift != 12) throw Damaged{};
        size_ = 1u << shift;
        // Counts the sectors after the header, rounding a short last one up: with 512-byte sectors
        // a 1300-byte file gives (1300-512+511)/512 = 2 sectors.
        sectors_ = quint32((qint64(d.size()) - size_ + size_ - 1) / size_);
        if (qint64(d.size()) < size_) sectors_ = 0;

        // The sectors that hold the allocation table: 109 in the header, then
        // a chain of further lists.
        std::vector<quint32> fatSectors;
        const quint32 fatCount = u32(at(0x2C, 4));
        // Every allocation sector must be a real sector, which also caps how far the lists below
        // can grow.
        if (fatCount > sectors_) throw Damaged{};
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(u32(at(0x4C + 4 * i, 4)));
        quint32 next = u32(at(0x44, 4));
        // Each extra list sector holds size_/4-1 sector numbers plus a link to the next list;
        // guard stops a cyclic link after sectors_+1 steps.
        for (quint32 guard = 0; fatSectors.size() < fatCount && next < sectors_; ++guard) {
            if (guard > sectors_) throw Damaged{};
            const char* s = sector(next);
            const quint32 per = size_ / 4 - 1;
            for (quint32 i = 0; i < per && fatSectors.size() < fatCount; ++i) fatSectors.push_back(u32(s + 4 * i));
            next = u32(s + 4 * per);
        }
        if (fatSectors.size() < fatCount) throw Damaged{};
        fat_.reserve(size_t(fatCount) * (size_ / 4));
        // Concatenating the table sectors in order makes fat_[n] the successor of sector n; each
        // 512-byte sector adds 128 entries.
        for (quint32 fs : fatSectors) {
            const char* s = sector(fs);
            for (quint32 i = 0; i < size_ / 4; ++i) fat_.push_back(u32(s + 4 * i));
        }
        directory_ = chain(u32(at(0x30, 4)), fat_, -1);
        // At least one 128-byte entry, the root, is needed because mini() reads it at offset 0.
        if (directory_.size() < 128) throw Damaged{};
        // Streams shorter than cutoff_ bytes live in the mini stream; miniStart_ is the first
        // sector of the mini allocation table.
        cutoff_ = u32(at(0x38, 4));
        miniStart_ = u32(at(0x3C, 4));
    }

    // The stream of that name directly below the root (letter case ignored),
    // or null when there is none.
    std::optional<QByteArray> stream(const QString& name) {
        // Every 128-byte directory entry of type 2 (stream) is checked, whatever its position in
        // the directory tree. The name length at 0x40 is in bytes and counts the terminating null,
        // so 12 bytes means 5 UTF-16 characters.
        for (qsizetype off = 0; off + 128 <= directory_.size(); off += 128) {
            const char* e = directory_.constData() + off;
            const int nameBytes = u16(e + 0x40);
            if (e[0x42] != 2 || nameBytes < 2 || nameBytes > 64) continue;
            const QString entry = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), nameBytes / 2 - 1);
            if (entry.compare(name, Qt::CaseInsensitive) != 0) continue;
            const quint32 start = u32(e + 0x74);
            const qint64 bytes = u32(e + 0x78);
            // Only the low 32 bits of the size are read, and a size larger than the whole file is
            // treated as damage.
            if (bytes > d_.size()) throw Damaged{};
            if (bytes < cutoff_) return mini(start, bytes);
            return chain(start, fat_, bytes);
        }
        return std::nullopt;
    }

    // Unlike stream(), this compares case-sensitively and accepts an entry of any type.
    bool hasEntry(const QString& name) const {
        for (qsizetype off = 0; off + 128 <= directory_.size(); off += 128) {
            const char* e = directory_.constData() + off;
            const int nameBytes = u16(e + 0x40);
            if (nameBytes < 2 || nameBytes > 64) continue;
            if (QString::fromUtf16(reinterpret_cast<const char16_t*>(e), nameBytes / 2 - 1) == name) return true;
        }
        return false;
    }

private:
    // Returns a pointer to n bytes at off, or throws when they are not all inside the file.
    const char* at(qint64 off, qint64 n) const {
        if (off < 0 || off + n > d_.size()) throw Damaged{};
        return d_.constData() + off;
    }
    const char* sector(quint32 s) const {
        if (s >= sectors_) throw Damaged{};
        // The header occupies the space of one sector, so sector s starts at (s+1)*size_.
        const qint64 off = qint64(s + 1) * size_;
        if (off + size_ > d_.size()) {
            // A short last sector: padded with zeros.
            if (off >= d_.size()) throw Damaged{};
            // The copy lives in padded_, so the returned pointer is only good until the next
            // short-sector read; callers copy or use it at once.
            padded_ = d_.mid(off);
            padded_.resize(size_, '\0');
            return padded_.constData();
        }
        return d_.constData() + off;
    }
    // Follows a chain of the allocation table; bytes < 0 reads to its end.
    QByteArray chain(quint32 start, const std::vector<quint32>& table, qint64 bytes) const {
        QByteArray out;
        if (bytes >= 0) out.reserve(bytes);
        quint32 s = start;
        // Stops at the end marker, after sectors_+1 steps (a cycle), at a sector number beyond the
        // table, or once enough bytes are gathered. With bytes < 0 an early stop simply returns
        // what was read.
        for (quint32 guard = 0; s != kEndOfChain; ++guard) {
            if (guard > sectors_ || s >= table.size() || (bytes >= 0 && out.size() >= bytes)) break;
            out.append(sector(s), size_);
            s = table[s];
            if (s == kFree) throw Damaged{};
        }
        if (bytes >= 0) {
            // For a known size the chain must cover it; e.g. 1000 bytes with 512-byte sectors
            // appends 1024 and truncates to 1000.
            if (out.size() < bytes) throw Damaged{};
            out.truncate(bytes);
        }
        return out;
    }
    // A small stream, kept in 64-byte pieces inside the root's stream.
    QByteArray mini(quint32 start, qint64 bytes) {
        // The mini stream and its table are loaded once, on the first small stream requested.
        if (!miniLoaded_) {
            miniLoaded_ = true;
            const char* root = directory_.constData();
            // The first directory entry must be the root (type 5); its chain, capped at the file
            // size, holds the mini stream.
            if (root[0x42] != 5) throw Damaged{};
            miniStream_ = chain(u32(root + 0x74), fat_, qMin<qint64>(u32(root + 0x78), d_.size()));
            const QByteArray table = chain(miniStart_, fat_, -1);
            for (qsizetype i = 0; i + 4 <= table.size(); i += 4) miniFat_.push_back(u32(table.constData() + i));
        }
        QByteArray out;
        quint32 s = start;
        // Piece s sits at offset s*64 in the mini stream; 100 bytes take two pieces, cut back to
        // 100. A zero size returns empty without following any chain.
        for (quint32 guard = 0; out.size() < bytes; ++guard) {
            // A chain longer than the mini table has entries, or leaving it, is treated as damage.
            if (guard > miniFat_.size() || s >= miniFat_.size()) throw Damaged{};
            const qint64 off = qint64(s) * 64;
            if (off + 64 > miniStream_.size()) throw Damaged{};
            out.append(miniStream_.constData() + off, 64);
            s = miniFat_[s];
        }
        out.truncate(bytes);
        return out;
    }

    // Only a reference is kept, so the byte array passed in must outlive this object.
    const QByteArray& d_;
    quint32 size_ = 512;
    quint32 sectors_ = 0;
    quint32 cutoff_ = 4096;
    quint32 miniStart_ = kEndOfChain;
    std::vector<quint32> fat_;
    QByteArray directory_;
    bool miniLoaded_ = false;
    QByteArray miniStream_;
    std::vector<quint32> miniFat_;
    mutable QByteArray padded_;
};

// BIFF records of the workbook stream.
enum : quint16 {
    // Record type codes used by scan.
    kFormula = 0x0006, kEof = 0x000A, kFilePass = 0x002F, kBoundSheet = 0x0085, kMergedCells = 0x00E5,
    kDimensions = 0x0200, kString = 0x0207, kBof = 0x0809,
};

struct Record {
    quint16 type = 0;
    // Points into the stream being read and is valid only while that stream lives.
    const char* data = nullptr;
    int size = 0;
};

class Records {
public:
    Records(const QByteArray& s, qint64 from) : s_(s), pos_(from) {}
    // Each record is a 2-byte type and a 2-byte body length followed by the body; fewer than 4
    // remaining bytes ends the walk, while a body running past the end throws.
    bool next(Record* r) {
        if (pos_ + 4 > s_.size()) return false;
        r->type = u16(s_.constData() + pos_);
        r->size = u16(s_.constData() + pos_ + 2);
        if (pos_ + 4 + r->size > s_.size()) throw Damaged{};
        r->data = s_.constData() + pos_ + 4;
        pos_ += 4 + r->size;
        return true;
    }

private:
    const QByteArray& s_;
    qint64 pos_;
};

// Throws unless the record body holds at least bytes bytes.
void need(const Record& r, int bytes) {
    if (r.size < bytes) throw Damaged{};
}

// A BIFF8 unicode string: 8-bit (Latin-1) or UTF-16 characters after a flags byte.
QString unicodeString(const char* p, int available, int chars) {
    // available counts the flags byte too: 5 wide characters need 10 bytes after it, so at least
    // 11 in all. Only bit 0 of the flags is looked at.
    if (available < 1) throw Damaged{};
    const bool wide = p[0] & 1;
    const int bytes = chars * (wide ? 2 : 1);
    if (bytes > available - 1) throw Damaged{};
    return wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(p + 1), chars)
                : QString::fromLatin1(p + 1, chars);
}

// Unrecognised codes fall back to #N/A.
QString errorCode(quint8 code) {
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

}  // namespace

bool isCompoundFile(const QByteArray& head) { return head.size() >= 8 && std::memcmp(head.constData(), kSignature, 8) == 0; }

std::optional<Scan> scan(const QByteArray& file, const QString& sheetName, QString* why) {
    Scan out;
    try {
        Compound cf(file);
        // A file with this entry returns at once, marked encrypted and with nothing else filled
        // in.
        if (cf.hasEntry(QStringLiteral("EncryptedPackage"))) {
            out.encrypted = true;
            return out;
        }
        std::optional<QByteArray> book = cf.stream(QStringLiteral("Workbook"));
        // Tries both stream names, each matched without regard to letter case.
        if (!book) book = cf.stream(QStringLiteral("Book"));
        if (!book) {
            if (why) *why = QStringLiteral("文件中没有Excel工作簿（可能是其他程序的文档）");
            return std::nullopt;
        }
        // The workbook globals: encryption, the sheets and where they start.
        Records globals(*book, 0);
        Record r;
        bool biff8 = false;
        struct Sheet {
            quint32 pos;
            QString name;
        };
        QList<Sheet> sheets;
        bool first = true;
        while (globals.next(&r)) {
            if (first) {
                // The globals must open with one of the accepted BOF record types; a version word
                // of 0x0600 selects BIFF8 strings and DIMENSIONS layout.
                if (r.type != kBof && r.type != 0x0409 && r.type != 0x0209) throw Damaged{};
                need(r, 2);
                biff8 = u16(r.data) == 0x0600;
                first = false;
                continue;
            }
            if (r.type == kEof) break;
            if (r.type == kFilePass) {
                out.encrypted = true;
                return out;
            }
            if (r.type == kBoundSheet) {
                need(r, 8);
                // The body gives the sheet's BOF offset at bytes 0-3, its type at byte 5 and name
                // length at byte 6, and the name from byte 7; only type 0 is kept.
                if (quint8(r.data[5]) != 0) continue;  // charts, macro sheets
                const int chars = quint8(r.data[6]);
                const QString name = biff8 ? unicodeString(r.data + 7, r.size - 7, chars)
                                           : QString::fromLatin1(r.data + 7, qMin(chars, r.size - 7));
                sheets << Sheet{u32(r.data), name};
            }
        }
        for (const Sheet& sh : sheets) {
            // Only the first sheet whose name matches is wanted; a later one with the same name is
            // still walked for its cells but not for its contents.
            const bool wanted = sh.name.compare(sheetName, Qt::CaseInsensitive) == 0 && !out.sheetFound;
            out.sheetFound = out.sheetFound || wanted;
            Records rs(*book, sh.pos);
            if (!rs.next(&r) || (r.type != kBof && r.type != 0x0409)) throw Damaged{};
            quint64 pendingString = 0;
            bool stringPending = false;
            while (rs.next(&r) && r.type != kEof) {
                if (r.type == kDimensions) {
                    if (biff8) {
                        need(r, 12);
                        // BIFF8 keeps first row and last-row-plus-one as 32-bit values and the
                        // columns as 16-bit; rows 0 to 10 and columns 0 to 3 add 10*3 = 30.
                        // Negative spans count as zero.
                        out.cells += qMax<qint64>(0, qint64(u32(r.data + 4)) - u32(r.data)) *
                                     qMax(0, int(u16(r.data + 10)) - int(u16(r.data + 8)));
                    } else {
                        need(r, 8);
                        out.cells += qMax(0, int(u16(r.data + 2)) - int(u16(r.data))) *
                                     qint64(qMax(0, int(u16(r.data + 6)) - int(u16(r.data + 4))));
                    }
                }
                if (!wanted) continue;
                if (r.type == kFormula) {
                    need(r, 14);
                    // The body holds row, column and format index, then the 8-byte cached result
                    // at offset 6.
                    const quint64 k = key(u16(r.data), u16(r.data + 2));
                    const char* v = r.data + 6;
                    // Any new formula cancels a string still waiting from an earlier one.
                    stringPending = false;
                    // The result is a double unless its last two bytes are 0xFFFF; then its first
                    // byte selects string, boolean or error, and any other type stores nothing.
                    if (u16(v + 6) != 0xFFFF) {
                        double d;
                        std::memcpy(&d, v, 8);
                        out.formulas.insert(k, xlsx::Value(d));
                    } else if (v[0] == 0) {
                        stringPending = true;  // the text follows in a STRING record
                        pendingString = k;
                    } else if (v[0] == 1) {
                        out.formulas.insert(k, xlsx::Value(v[2] != 0));
                    } else if (v[0] == 2) {
                        out.formulas.insert(k, xlsx::Value::error(errorCode(quint8(v[2]))));
                    }
                } else if (r.type == kString && stringPending) {
                    stringPending = false;
                    need(r, 2);
                    // The text is a 16-bit character count followed by the characters, in BIFF8
                    // with a flags byte.
                    const int chars = u16(r.data);
                    const QString text = biff8 ? unicodeString(r.data + 2, r.size - 2, chars)
                                               : QString::fromLatin1(r.data + 2, qMin(chars, r.size - 2));
                    out.formulas.insert(pendingString, xlsx::Value(text));
                } else if (r.type == kMergedCells) {
                    need(r, 2);
                    const int n = u16(r.data);
                    // Each range is 8 bytes of 0-based first row, last row, first column and last
                    // column, passed on as first row, first column, last row, last column, each
                    // plus one.
                    need(r, 2 + 8 * n);
                    for (int i = 0; i < n; ++i) {
                        const char* m = r.data + 2 + 8 * i;
                        out.merged << xlsx::Range{u16(m) + 1, u16(m + 4) + 1, u16(m + 2) + 1, u16(m + 6) + 1};
                    }
                }
            }
        }
    } catch (const Damaged&) {
        // Every out-of-bounds or malformed read anywhere above ends here as an empty result with
        // why set.
        if (why) *why = QStringLiteral("文件已损坏或不完整");
        return std::nullopt;
    }
    return out;
}

}  // namespace biff
