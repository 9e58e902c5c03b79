#pragma once
#include "classprint.h"
#include "pdf.h"
#include "teacherprint.h"
#include "xlsxexport.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// The timetables as printed pages (pdf::Document), for the printer and for
// PDF files: every page names the school and the term, the periods carry
// their bell times.
//
// - one class or one teacher a page, A4;
// - 全校总课表: per grade, its classes by the slots of the week on one A3
//   landscape page, subject and teacher in each cell;
// - 教师总课表: the teachers by the slots, class in each cell, on as many A3
//   landscape pages as needed with the headings repeated.
namespace printouts {

// The classes of one class, a grade (all its classes) or the school.
struct Scope {
    std::optional<int> nj;
    std::optional<int> bj;  // only with nj
};

struct ClassRef {
    int nj = 0;
    QString njmc;  // without blanks around it
    int bj = 0;
};
// The classes of the scope, by grade and class (1..bjn of each grade).
QList<ClassRef> classesOf(const Scope& s);

// Every lesson of the scope by class and slot, and the fixed lessons.
struct SchoolWeek {
    // names: each lesson as "subject\nteacher"; shown: both weeks (the
    // alternating lessons marked) or 单周 or 双周 alone.
    SchoolWeek(const Scope& s, bool names, int shown = 0);
    // A slot's lines: one lesson as subject over teacher, several one a line;
    // a free slot shows the fixed lessons (fixedOnly then).
    QStringList cell(const ClassRef& c, int jc, bool* fixedOnly = nullptr) const;
    static quint64 key(int nj, int bj, int jc);

    QList<ClassRef> classes;
    QHash<quint64, QStringList> lessons;
    QMap<int, QString> fixed;
};
// Every teacher's classes by slot: "高一(3)" each.
QHash<QString, QHash<int, QStringList>> teacherWeeks();

// The school's name and the term, as every page shows them.
struct Frame {
    QString school, term;
};
Frame frame();

// One class a page: the subjects of each slot, the fixed lessons and the
// remark block as the options ask.
pdf::Document classes(const Scope& s, const classprint::Options& o, int jnall, const Frame& f = frame());
// One teacher a page (a teacher listed twice, for two grades or subjects,
// prints once): the class of each lesson.
// shown: both weeks in one grid (twoweek::Every), or 单周 or 双周 alone.
pdf::Document teachers(const QStringList& names, const QString& remark, int jnall, int shown = 0,
                       const Frame& f = frame());
// The names of entries, each once, in list order.
QStringList namesOf(const QList<teacherprint::Entry>& entries);

// 全校总课表 (or one grade's, or one class's): names puts the teacher under
// the subject.
pdf::Document school(const Scope& s, bool names, int jnall, const Frame& f = frame());
// 教师总课表: every teacher with lessons (of one grade: who teaches in it),
// by subject order then name.
pdf::Document allTeachers(std::optional<int> nj, int jnall, const Frame& f = frame());

// The same as workbooks (A3 across, one page wide; the school's a grade a
// page), written to the output folder and told; the file's path or empty.
QString schoolWorkbook(const Scope& s, int jnall, const std::function<void()>& beforeMessage = {});
QString teachersWorkbook(std::optional<int> nj, int jnall, const std::function<void()>& beforeMessage = {});

// The teachers the 教师总课表 lists: name and subject, in its order.
struct TeacherRow {
    QString xm, xk;
};
QList<TeacherRow> teacherRows(std::optional<int> nj);
// The lessons of a teacher by slot: "高一(3)" for each class, one a line;
// withSubject adds the subject ("高一(3) 数学").
// Of both weeks, or of one (week) alone.
QMap<int, QStringList> teacherSlots(const QString& xm, bool withSubject, int week = 0);

// The headings of the periods of a day as the printed tables show them:
// the period over its start time ("1\n08:00").
QStringList periodHeadings(int jnall);
// Row 3 of a workbook made from the week-table templates (各班课表汇总表,
// 教师总课表): the periods with their start times, after the lead columns.
void weekHeadings(xlsx::TemplateExport& x, int leadColumns, int jnall);

// What the files are called: "高一（3）班课表", "高一各班课表", "全校各班课表",
// "张三老师课表", "教师课表（40位）", "全校总课表", "高一总课表", "教师总课表",
// "高一教师总课表"; the PDF and the workbook of a printout alike.
QString classesName(const Scope& s, int week = 0);
QString schoolName(const Scope& s);
QString teachersName(std::optional<int> nj);

// "打印…": the pages go to the system's print dialog with a preview, from
// which they can also be written as a PDF named name (the document's title
// when empty), as "导出PDF" does; so even without a printer. A document
// without pages or a failure is told; true when printed.
bool print(const pdf::Document& doc, const QString& name = {});
// "导出PDF": the pages written as a new PDF file in the output folder, and
// the clerk told where (or why nothing was written). beforeMessage runs
// before anything is shown (to hide a wait notice). The file's path, or
// empty.
QString savePdf(const pdf::Document& doc, const QString& name, const std::function<void()>& beforeMessage = {});

}  // namespace printouts
