#pragma once
#include "docx.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Teacher timetables printed six to a page into documents made from the
// teacher templates, and the teacher lists the print screen collects them in.
namespace teacherprint {

// One teacher as a list row: a distinct teacher, subject and grade of the
// class assignments. A teacher of two grades or subjects is two entries.
struct Entry {
    QString xm, py, xk, njmc;
    int nj = 0;
    // The same entry: same name, subject and grade name.
    bool sameAs(const Entry& o) const { return xm == o.xm && xk == o.xk && njmc == o.njmc; }
};

// Filters of a teacher list; empty: not set. bj counts only when it is a number.
struct Filters {
    QString search;   // start of the pinyin initials, or any part of the name
    QString subject;  // any part of the subject
    QString nj;       // grade number
    QString bj;       // class number
};

// The school-wide search: every entry when no filter is set, ordered by
// grade and subject order.
QList<Entry> searchSchool(const Filters& f);

enum class Order { Subject, Name, Grade };
// The grade or class list (search is not used).
QList<Entry> gradeList(const Filters& f, Order order);

constexpr int kMaxTeachers = 210;
constexpr int kBlocksPerPage = 6;

// Pages (tables) a run of that many teachers fills.
int pages(int teachers);
// The template for that many teachers, in the folder of the periods per day.
QString templatePath(int teachers, int jnall);

// The classes a teacher has in each slot, as a block titled with grade nj
// prints them: a class of that grade as its number, another as "年级.班级";
// several classes one a line ("\r") in class order.
// Of both weeks, or of one (week: twoweek::Odd, Even) alone.
QMap<int, QString> slotTexts(const QString& xm, int nj, int week = 0);

using Progress = std::function<void(int done, int total)>;
// The filled document for the entries in list order, of both weeks or one
// (week); null with a reason.
std::optional<docx::Document> build(const QList<Entry>& entries, const QString& remark, int jnall,
                                    const Progress& progress = {}, QString* error = nullptr, int week = 0);
// The file's name: "张三老师课表", "高一教师课表（25位）", "教师课表（40位）",
// counting teachers (a teacher of two grades or subjects once); of one week
// alone "张三老师课表（单周）".
QString fileName(const QList<Entry>& entries, int week = 0);
// Builds the document and writes it as a new file in the output folder
// (the caller tells the clerk); its path, or empty with a reason.
QString print(const QList<Entry>& entries, const QString& remark, int jnall, const Progress& progress = {},
              QString* error = nullptr, int week = 0);

// What the preview grid shows for a teacher: "年级.班级" of each lesson by
// slot, and the number of lessons.
QMap<int, QStringList> preview(const QString& xm, int* lessons = nullptr, int week = 0);

}  // namespace teacherprint
