/*
 * Writes a grade's combination counts and teaching-group rosters into spreadsheet templates
 * through toExcel::Export, and builds the rosters as PDF pages, reading settings, students and
 * groups from store. Both roster forms join each group's member numbers to names and classes
 * through a lookup built from the grade's students. The spreadsheet functions return an empty
 * string when nothing was written.
 */
#include "zbexports.h"

#include "db.h"
#include "printouts.h"
#include "store.h"
#include "toexcel.h"

#include <QSqlQuery>

namespace zouban::exports {

namespace {

QString gradeName(int nj) { return db::value(QStringLiteral("select njmc from tbnianji where nj=?"), {nj}).toString(); }

}  // namespace

QString combos(int nj) {
    // The reads come before the template is opened, so a database error is thrown before any file
    // is touched.
    const std::optional<Settings> o = store::gradeSettings(nj);
    const QList<Student> students = store::students(nj);
    toExcel::Export x;
    // A grade without settings writes nothing, just like a template that fails to open.
    if (!o || !x.xlt_open(toExcel::kChoiceCombos)) return {};
    const QString grade = gradeName(nj);
    x.cell(1, 1, QStringLiteral("%1选科组合人数（%2，共 %3 人）").arg(grade, modelName(o->model)).arg(students.size()));
    // Data starts at row 3, under the title written into row 1.
    int row = 3;
    for (const ComboCount& c : countCombos(o->model, students)) {
        // Guarded so that a grade with no students gives a share of 0 rather than a division by
        // zero.
        const double share = students.isEmpty() ? 0 : 100.0 * c.students / students.size();
        x.cells(row++, 1, {c.combo, c.subjects.join(QStringLiteral("、")), c.students, QStringLiteral("%1%").arg(share, 0, 'f', 1)});
    }
    return x.xlt_show(QStringLiteral("选科组合人数_") + grade);
}

QString rosters(int nj) {
    const QList<Group> groups = store::groups(nj);
    QHash<QString, std::pair<QString, int>> who;  // 学号 -> (姓名, class)
    for (const Student& s : store::students(nj)) who.insert(s.number, {s.name, s.classNo});
    toExcel::Export x;
    if (!x.xlt_open(toExcel::kGroupRosters)) return {};
    const QString grade = gradeName(nj);
    x.cell(1, 1, QStringLiteral("%1教学班名单").arg(grade));
    int row = 3;
    QList<int> keys;
    for (int g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        for (int i = 0; i < group.members.size(); ++i) {
            // A member number missing from the grade's students gives an empty name and class 0.
            const auto [name, klass] = who.value(group.members[i]);
            x.cells(row++, 1, {group.name(), blockName(group.course.kind, group.block), group.teacher, group.room, i + 1,
                               group.members[i], name, QStringLiteral("%1(%2)").arg(grade).arg(klass)});
            // keys holds the group index of each written row; groupStarts turns this, counted from
            // the first data row 3, into the page breaks between groups.
            keys << g;
        }
    }
    x.workbook()->setPageBreaks(toExcel::groupStarts(keys, 3));
    return x.xlt_show(QStringLiteral("教学班名单_") + grade);
}

pdf::Document rosterPages(int nj) {
    const QList<Group> groups = store::groups(nj);
    QHash<QString, std::pair<QString, int>> who;
    for (const Student& s : store::students(nj)) who.insert(s.number, {s.name, s.classNo});
    const QString grade = gradeName(nj);
    const printouts::Frame f = printouts::frame();
    pdf::Document doc;
    doc.title = grade + QStringLiteral("教学班名单");
    // One sheet per group in store order; a group with no members still gets a page with only the
    // header row.
    for (const Group& g : groups) {
        pdf::Sheet sheet;
        sheet.school = f.school;
        sheet.term = f.term;
        sheet.title = grade + g.name();
        QStringList about{blockName(g.course.kind, g.block), QStringLiteral("%1 人").arg(g.members.size())};
        if (!g.teacher.isEmpty()) about << QStringLiteral("教师：") + g.teacher;
        if (!g.room.isEmpty()) about << QStringLiteral("教室：") + g.room;
        sheet.subtitle = about.join(QStringLiteral("　"));
        sheet.table.widths = {1, 3, 3, 3};
        sheet.table.headerRows = 1;
        QList<pdf::Cell> head;
        for (const char* h : {"序号", "学号", "姓名", "行政班"}) {
            pdf::Cell c(h);
            c.heading = true;
            head << c;
        }
        sheet.table.rows << head;
        for (int i = 0; i < g.members.size(); ++i) {
            const auto [name, klass] = who.value(g.members[i]);
            sheet.table.rows << QList<pdf::Cell>{QString::number(i + 1), g.members[i], name,
                                                 QStringLiteral("%1(%2)").arg(grade).arg(klass)};
        }
        doc.sheets << sheet;
    }
    return doc;
}

QString rosterPdf(int nj) {
    const pdf::Document doc = rosterPages(nj);
    // The document title doubles as the file name.
    return printouts::savePdf(doc, doc.title);
}

}  // namespace zouban::exports
