#pragma once
#include "docx.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Class timetables printed into documents made from the class templates: one
// class (bookmarks bjmc, b11..b5N, bz) or every class of a grade (50 tables a
// document, one per class).
namespace classprint {

struct Options {
    bool fixedLessons = false;  // add the school-wide fixed lessons
    bool teacherList = false;   // add the class's teachers to the remark block
    QString remark;             // the remark box
    // In a two-week school: both weeks in one grid (twoweek::Every, the
    // alternating lessons marked), or the lessons of 单周 or 双周 alone.
    int week = 0;
};

// Classes done so far, of how many.
using Progress = std::function<void(int done, int total)>;

constexpr int kTablesPerDocument = 50;

QString oneClassTemplate(int jnall);
QString gradeTemplate(int jnall);

// Lessons of a class per slot: the subjects in subject order, each slot's
// joined by "\r" (a split class prints both); of both weeks or one (week).
QMap<int, QString> slotTexts(int nj, int bj, int week = 0);
// "学科：教师" of the class's teachers in subject order, separated by blanks.
QString teacherList(int nj, int bj);
// The remark block from the teacher list and the remark; empty: nothing is written.
QString remarkBlock(const QString& teachers, const QString& remark);
// Documents for a grade of that many classes (50 classes a document).
int documentsFor(int classes);
// The number of classes of a grade, or -1 when there is no such grade.
int classCount(int nj);

// The one-class document, filled; null with a reason.
std::optional<docx::Document> buildClass(int nj, const QString& njmc, int bj, const Options& o, int jnall,
                                         QString* error = nullptr);
// The documents of a whole grade, filled; empty with a reason.
std::vector<docx::Document> buildGrade(int nj, const QString& njmc, int classes, const Options& o, int jnall,
                                       const Progress& progress = {}, QString* error = nullptr);

// The names of the files, the same as the printed pages': "高一（3）班课表";
// "高一各班课表", or one name a document when a grade takes several
// ("高一各班课表（1-50班）"); of one week alone "高一（3）班课表（单周）".
QString classFileName(const QString& njmc, int bj, int week = 0);
QStringList gradeFileNames(const QString& njmc, int classes, int week = 0);

// Builds the documents and writes each as a new file in the output folder
// (their paths appended to written; the caller tells the clerk). False with
// a reason when a document could not be built (then none is written) or
// written.
bool printClass(int nj, const QString& njmc, int bj, const Options& o, int jnall, QString* error = nullptr,
                QStringList* written = nullptr);
bool printGrade(int nj, const QString& njmc, int classes, const Options& o, int jnall, const Progress& progress = {},
                QString* error = nullptr, QStringList* written = nullptr);

// What the preview grid shows: the subjects of each slot in lesson order,
// and the number of lessons (of both weeks or one).
QMap<int, QStringList> preview(int nj, int bj, int* lessons = nullptr, int week = 0);

}  // namespace classprint
