#pragma once
#include "initialize.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;

// 系统初始化: clears timetables, class teachers, blocked times, quotas, head
// teachers, lesson-count results and the roster, for the school, a grade or a
// class, each after two confirmations (everything at once after three).
class FrmPkSet_initialize : public QDialog {
    Q_OBJECT
public:
    explicit FrmPkSet_initialize(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // What one button deletes: its question, success text, and the clearing.
    struct Job {
        QString question;
        QString done;
        std::function<void()> clear;
        bool counts = false;  // the lesson-count results ("清空" in the first question)
    };
    bool confirmTwice(const QString& question, bool counts);
    // Asks, clears and tells; false when the user said No or it failed.
    bool runJob(const Job& job);
    // The grade (and class) the pickers show; false with the refusal shown.
    bool chosenGrade(QComboBox* picker, int* nj, QString* njmc);
    bool chosenClass(QComboBox* picker, int* bj);

    void fillGrades(QComboBox* picker, initialize::Source source);
    void fillClasses(QComboBox* grade, QComboBox* classes, initialize::Source source);
    // Picker upkeep after a deletion.
    void resetFrame(QComboBox* grade1, QComboBox* grade2, QComboBox* classes);
    void dropGrade(QComboBox* used, QComboBox* other, QComboBox* classes);
    static void dropCurrent(QComboBox* picker);

    void deleteAll();
    void timetableSchool();
    void timetableGrade();
    void timetableClass();
    void teachersSchool();
    void teachersGrade();
    void teachersClass();
    void offerLessons(int nj, const QString& njmc, int bj);

    QComboBox *com_find_nj_kb, *com_find_nj, *com_find_bj;
    QComboBox *com_find_nj_jsnj, *com_find_nj_js, *com_find_bj_js;
    QComboBox *com_find_nj_keshi, *com_find_nj_bzr;
};
