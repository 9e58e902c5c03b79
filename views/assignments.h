#pragma once
#include "classes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What a class is given per subject: its subject teachers (tbbjjs, the name
// in xm) and its weekly quotas (tbbjxkkeshi, the number in ks). A class has
// one row per subject, ordered by the subject order copied into xkpx.
namespace views {

enum class Kind { Teachers, Quotas };

struct ClassItem {
    qint64 id = 0;
    QString xk;
    QVariant value;  // xm or ks as stored
};

// The class's rows in subject order.
QList<ClassItem> classItems(Kind k, int nj, int bj);
// The subjects (in order) the class has no row for.
QStringList missingSubjects(Kind k, int nj, int bj);
// Adds the class's row of a subject with the subject's order (and, for a
// teacher, the name's initials); its ID.
qint64 addItem(Kind k, const ClassRef& c, const QString& xk, const QVariant& value);

// The add button's captions. word is "教师" or "课时"; a line break is "\n".
namespace addcaption {
QString initial(const QString& word);                                    // "新增学科或教师，请先从右侧选择班级"
QString prefix(const QString& njmc, int bj);                             // "新增高一(3)班\n"
QString forClass(const QString& njmc, int bj, const QString& word);      // prefix + "的学科或教师"
QString withoutValue(const QString& njmc, int bj, const QString& xk, const QString& word);  // "…学科语文，教师无"
QString withValue(const QString& njmc, int bj, const QString& xk, const QString& value);  // "…语文：张三"
QString noSubject(bool classChosen, const QString& word);                // "新增学科及教师" or the invitation
QString noClassWarning(const QString& word);  // "要新增班级学科或教师，请先从右边选择班级！"
}  // namespace addcaption

}  // namespace views
