#pragma once
#include "assignments.h"
#include "classes.h"

#include <QGroupBox>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The left side of the class teacher and class quota screens: a frame that
// adds a subject with its teacher or quota to the chosen class, a frame that
// changes or removes the chosen row, and the class's list of rows.
class AssignPanel : public QGroupBox {
    Q_OBJECT
public:
    struct Names {
        QString frame;                 // frm_lvw_bjjs
        QString addFrame, addTitle;    // frm_add, "新增学科或教师"
        QString editFrame, editTitle;  // frm_upd, "现有学科及该科教师管理"
        QString list, idHeader, valueHeader;
        QString word;         // "教师" or "课时"
        QString saveCaption;  // "修改教师"
        views::Kind kind;
        QString titleWhat, titleUnit;  // the list's caption: 高一(3)班 + what + count + unit
    };
    // addValue and editValue are the boxes of the teacher or quota, made by
    // the screen; the panel lays them out.
    AssignPanel(const Names& names, QWidget* addValue, QWidget* editValue, QWidget* parent);

    QGroupBox* addFrame;
    QComboBox* com_xk_add;
    QPushButton* cmd_addxkjs;
    QGroupBox* editFrame;
    QLineEdit* txtxk;
    QPushButton* cmd_del;
    QPushButton* cmd_save;
    QTreeWidget* list;

    // Rows listed before the class's own (the head teacher).
    std::function<QList<QStringList>(const views::ClassRef&)> leadingRows;

    // The class chosen in the matrix: its rows listed, both frames reset.
    void chooseClass(const views::ClassRef& c);
    const std::optional<views::ClassRef>& chosenClass() const { return class_; }
    // The class's rows again; the row of subject keepRow stays current.
    void relist(const QString& keepRow = {});
    // The add frame offers the subjects the chosen class does not have.
    void offerMissing();

    // The row chosen in the class's list.
    struct Row {
        qint64 id = 0;
        QString xk;
        QString value;  // as shown
    };
    const Row& row() const { return row_; }
    bool rowChosen() const { return !row_.xk.isEmpty(); }
    // Remembers the current row of the list and enables the change frame.
    bool takeRow();
    void keepValue(const QString& value) { row_.value = value; }

    // The subject chosen for adding, empty for "选择学科".
    QString subject() const;
    // The add frame after a class was chosen or a row added: the subjects
    // the class does not have yet, the teacher or quota box empty, the button
    // waiting for a choice.
    void resetAdd(const QStringList& missing);
    // The change frame without a row.
    void resetEdit();
    // The add button's caption after a subject or a teacher/quota was chosen.
    void subjectChosen();
    void valueChosen(const QString& value);

private:
    void setAddButton(const QString& caption, bool enabled);
    void fillSubjects(const QStringList& subjects);
    void setEditing(bool on);
    static void empty(QWidget* box);

    Names names_;
    QWidget* addValue_;
    QWidget* editValue_;
    std::optional<views::ClassRef> class_;
    Row row_;
};
