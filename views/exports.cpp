#include "exports.h"

#include "gradeteachers.h"
#include "matrix.h"
#include "printouts.h"
#include "summary.h"
#include "toexcel.h"
#include "twoweek.h"

namespace views::exports {

namespace {

// Row 1 of a class matrix: 年级, 班级, the extra headings, the subjects.
template <class Cell>
void headings(toExcel::Export& x, const ClassGrid<Cell>& m, const QStringList& extra = {}) {
    QList<xlsx::Value> row{QStringLiteral("年级"), QStringLiteral("班级")};
    for (const QString& h : extra) row << h;
    for (const QString& xk : m.subjects) row << xk;
    x.cells(1, 1, row);
}

// One row per class from row 2: grade name, class number, then cells(r).
template <class Cell, class F>
void classRows(toExcel::Export& x, const ClassGrid<Cell>& m, F&& cells) {
    for (int r = 0; r < m.rows(); ++r) {
        QList<xlsx::Value> row{m.classes[r].njmc, m.classes[r].bj};
        cells(r, row);
        x.cells(r + 2, 1, row);
    }
}

}  // namespace

QString classTeachers(const Scope& s, const Hide& beforeMessage) {
    toExcel::Export x(beforeMessage);
    if (!x.xlt_open(toExcel::kClassTeachers)) return {};
    const TeacherMatrix m = teacherMatrix(s);
    headings(x, m, {QStringLiteral("班主任")});
    classRows(x, m, [&](int r, QList<xlsx::Value>& row) {
        row << m.heads[r];
        for (int c = 0; c < m.columns(); ++c) row << m.at(r, c);
    });
    return x.xlt_show(QStringLiteral("各班任课教师名单_") + scopeName(s));
}

QString quotas(const Scope& s, const Hide& beforeMessage) {
    toExcel::Export x(beforeMessage);
    if (!x.xlt_open(toExcel::kClassQuotas)) return {};
    const auto m = quotaMatrix(s);
    headings(x, m);
    classRows(x, m, [&](int r, QList<xlsx::Value>& row) {
        for (int c = 0; c < m.columns(); ++c) row << xlsx::Value::fromVariant(m.at(r, c));
    });
    return x.xlt_show(QStringLiteral("各班各科应排课时_") + scopeName(s));
}

QString checks(const Scope& s, const Hide& beforeMessage) {
    toExcel::Export x(beforeMessage);
    if (!x.xlt_open(toExcel::kPlacedAgainstRequired)) return {};
    const auto m = checkMatrix(s);
    headings(x, m);
    classRows(x, m, [&](int r, QList<xlsx::Value>& row) {
        for (int c = 0; c < m.columns(); ++c) row << m.at(r, c).text(u'\\');
    });
    return x.xlt_show(QStringLiteral("各班各科实际排课课时_") + scopeName(s));
}

QString summary(const Scope& s, int periods, bool names, const Hide& beforeMessage, int week) {
    toExcel::Export x(beforeMessage);
    if (!x.xlt_open(toExcel::classSummary(periods))) return {};
    printouts::weekHeadings(x, 2, periods);
    const Summary m = views::summary(s, periods, week);
    QList<int> grades;
    for (int r = 0; r < m.classes.size(); ++r) {
        QList<xlsx::Value> row{m.classes[r].njmc, m.classes[r].bj};
        for (int c = 0; c < m.codes.size(); ++c) row << m.at(r, c).text(names, QStringLiteral("\n"));
        x.cells(r + 4, 1, row);
        grades << m.classes[r].nj;
    }
    // Each grade on pages of its own.
    x.workbook()->setPageBreaks(toExcel::groupStarts(grades, 4));
    return x.xlt_show(summaryName(s, week));
}

QString summaryName(const Scope& s, int week) {
    return QStringLiteral("各班课表汇总_") + scopeName(s) + twoweek::titleMark(week);
}

QString gradeTeachers(std::optional<int> nj, const Hide& beforeMessage) {
    toExcel::Export x(beforeMessage);
    if (!x.xlt_open(toExcel::kGradeTeachers)) return {};
    const QList<GradeSubject> rows = views::gradeTeachers(nj);
    for (int r = 0; r < rows.size(); ++r) x.cells(r + 2, 1, {rows[r].njmc, rows[r].xk, rows[r].joined()});
    return x.xlt_show(QStringLiteral("年级教师简表_") + scopeName(Scope{nj, {}}));
}

}  // namespace views::exports
