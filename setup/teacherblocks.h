#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Slots in which particular teachers are never scheduled (tb_set_js_hd).
// A teacher counts as having blocked times while at least one row exists.
namespace teacherblocks {

struct Teacher {
    QString xm;  // name
    QString py;  // pinyin initials, as the class assignments hold them
    QString xk;  // subject
    bool operator==(const Teacher& o) const { return xm == o.xm && xk == o.xk; }
};

// Teachers of the class assignments without blocked times, in subject order;
// search matches the start of the initials or any part of the name (empty:
// all), subject any part of the subject (empty: all subjects). A teacher with
// two subjects comes once for each.
QList<Teacher> available(const QString& search, const QString& subject);
// True when a teacher that already has blocked times matches the search.
bool searchHitsStored(const QString& search);
// Teachers with blocked times, by name.
QList<Teacher> stored();

QSet<int> blocked(const QString& xm);
// Blocks a slot for each teacher (a slot already blocked stays one row).
void block(const QList<Teacher>& teachers, int jc);
void unblock(const QStringList& names, int jc);
// Deletes every blocked slot of the named teachers.
void clear(const QStringList& names);

}  // namespace teacherblocks
