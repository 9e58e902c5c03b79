#pragma once
#include "termcalendar.h"
#include "dayplan.h"
#include "lessonchanges.h"
#include "tdkoptions.h"
#include "suggest.h"

#include <QDateTime>
#include <QDialog>

class DateBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// 代课安排: every lesson the absences of a day (or days) affect, and for the
// chosen one the substitutes, swaps and study periods suggested, best first,
// beside the chosen teacher's whole day; a click records the choice.
class FrmTdk_anpai : public QDialog {
    Q_OBJECT
public:
    QSize sizeHint() const override { return {1320, 720}; }
    // day: the day shown first (null: today, or the next day with lessons);
    // now: the time the swaps offered are still to come from (null: the clock's).
    explicit FrmTdk_anpai(QWidget* parent = nullptr, const QDate& day = {}, const QDateTime& now = {});

    // The lessons listed, as the list shows them.
    const QList<tdk::BoardRow>& rows() const { return rows_; }

private:
    void refresh();
    // Another clerk's change: the list is read again without questions; the
    // lesson and the suggestion chosen stay.
    void followOthers();
    void listRows(const QString& keepKey);
    void lessonChosen();
    void suggestionChosen();
    void showDay(const QString& teacher, const QDate& date);
    void chooseSelected();
    void chooseStudy();
    void chooseTeacher();
    void undo();
    void agreedChange();
    void optionsChanged();
    // 一键安排 for the days listed, and undoing the last one written here.
    void arrangeAll();
    void undoArranged();
    void openSettings();
    // Records a choice for the current lesson (asking before it replaces an
    // earlier one); true when stored.
    bool apply(const tdk::Choice& choice);
    const tdk::BoardRow* currentRow() const;
    void moveTo(int delta);
    // The first date typed: a range moves with it, keeping its length, when
    // the first date goes back before the range.
    void firstDateChosen(const QDate& d);
    // The next lesson still open after the row given (from the top again).
    void moveToNextOpen(int after);

    tdk::Calendar calendar_;
    QDateTime now_;
    QDate from_;  // the first date of the range listed
    tdk::Options options_;
    QList<tdk::BoardRow> rows_;
    QList<tdk::BoardRow> extra_;  // lessons the clerk added to change by agreement
    tdk::Suggestions suggestions_;
    tdk::Written arranged_;  // the last 一键安排 written here

    DateBox* rq1;
    DateBox* rq2;
    QPushButton* cmd_prev;
    QPushButton* cmd_today;
    QPushButton* cmd_next;
    QPushButton* cmd_refresh;
    QComboBox* com_px;
    QSpinBox* spin_limit;
    QPushButton* cmd_qingjia;
    QPushButton* cmd_self;
    QGroupBox* frm_lvw_qk;
    QTreeWidget* lvw_qk;
    QLabel* lbl_count;
    QPushButton* cmd_undo;
    QPushButton* cmd_yijian;
    QPushButton* cmd_yjundo;
    QPushButton* cmd_sz;
    QGroupBox* frm_lvw_jy;
    QLabel* lbl_lesson;
    QTreeWidget* lvw_jy;
    QPushButton* cmd_ok;
    QPushButton* cmd_zx;
    QComboBox* com_js;
    QPushButton* cmd_zd;
    QGroupBox* frm_lvw_day;
    QTreeWidget* lvw_day;
};
