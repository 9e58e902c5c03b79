#pragma once
#include <QDate>
#include <QDialog>

#include <array>
#include <optional>

#include "lessoncount.h"

class ProgressPanel;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// 月课时计算: the period, the grade and the weeks each half-day took place
// (counted from the term's calendar when one is set); computes, stores and
// exports every teacher's lessons.
class FrmPkSetks_count : public QDialog {
    Q_OBJECT
public:
    // today decides the school year and term offered first.
    explicit FrmPkSetks_count(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openCalendar(QLineEdit* box, QToolButton* picker);
    stats::Input input() const;
    // The half-day boxes from the term's calendar for the period typed (and
    // read-only then); the counts typed come back when it no longer applies.
    void weeksFromCalendar();
    void count();

    QDate today_;
    QComboBox* xnd;
    QComboBox* xueqi;
    QLineEdit* zc1;
    QLineEdit* zc2;
    QLineEdit* rq1;
    QLineEdit* rq2;
    QToolButton* DTPicker1;
    QToolButton* DTPicker2;
    QComboBox* com_find_nj;
    std::array<QLineEdit*, 10> weeks_{};
    std::optional<std::array<QString, 10>> typed_;  // while the calendar's counts are shown
    QLabel* lbl_xl;
    QComboBox* com_px;
    QPushButton* cmd_countks;
    ProgressPanel* picLOAD;
    bool checkingDate_ = false;
};
