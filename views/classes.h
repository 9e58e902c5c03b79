#pragma once
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// The classes a view lists: every class of every grade, of one grade, or one
// class of one grade, as the grade and class filters choose. There is no
// class table: a grade's classes are 1..bjn.
namespace views {

struct Scope {
    std::optional<int> nj;  // one grade, or every grade
    std::optional<int> bj;  // one class of that grade, or all of them

    // " where nj=? and bj=?" (or less) for a table with nj and bj columns,
    // its values appended to args.
    QString where(QVariantList& args) const;
};

struct ClassRef {
    int nj = 0;
    QString njmc;
    int bj = 0;
};

// A class as one number, to find its row among the rows read.
inline quint64 classKey(int nj, int bj) { return quint64(quint32(nj)) << 32 | quint32(bj); }

// What the scope covers, for file names: "全校", "高一", "高一（3）班".
QString scopeName(const Scope& s);

// The classes of the scope, by grade then class. A class number outside
// 1..bjn of its grade names no class.
QList<ClassRef> classes(const Scope& s);

}  // namespace views
