#pragma once
#include "autoschedule.h"

#include <QDialog>
#include <QElapsedTimer>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

// Automatic scheduling: completes the timetable of the whole school, a grade
// or a class under every rule, keeping the lessons already placed. The search
// runs on a thread of its own; the window reads the school before it and
// writes the result after it, and can stop it, keep or discard the best
// result so far, and undo the last run.
class FrmPkAuto : public QDialog {
    Q_OBJECT
public:
    // Null when the school has no grade yet: the user has been told and the
    // program ended.
    static FrmPkAuto* create(QWidget* parent = nullptr);
    ~FrmPkAuto() override;

    bool running() const { return running_ || worker_.joinable(); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    explicit FrmPkAuto(QWidget* parent);
    void buildLayout();
    bool load();

    void gradeChosen();
    void showScope();
    // The scope the pickers describe; false (the user told) when the class
    // box holds no class of the grade.
    bool chosenScope(autoschedule::Scope* scope);
    bool confirmClearing(const autoschedule::Scope& scope);

    autoschedule::Settings shownSettings() const;
    void showSettings(const autoschedule::Settings& s);
    // Rule boxes enabled as the rules stand (and not while running).
    void showRuleBoxes();
    void showBroken(const autoschedule::Quality* q);
    // The check's two lists: what keeps lessons unplaced, and notices.
    void showProblems(const QList<autoschedule::Problem>& problems);

    void checkOnly();
    void start();
    void stop();
    void poll();
    void finish();
    void undoLast();
    void setRunning(bool on);
    QString progressText(int placed, int needed, int score) const;
    QString problemsText(const QList<autoschedule::Problem>& problems) const;

    QComboBox* com_find_nj;
    QComboBox* com_find_bj;
    QLabel* lbl_fw;
    QCheckBox* chk_qingchu;
    std::array<QCheckBox*, autoschedule::kRules> chk_gz{};
    std::array<QSpinBox*, autoschedule::kRules> txt_qz{};
    std::array<QLabel*, autoschedule::kRules> lbl_wf{};
    QCheckBox* chk_yg;  // gaps inside a class's day as a hard rule
    QLabel* lbl_zl;
    QSpinBox* txt_sj;
    QPushButton* cmd_default;
    QProgressBar* ProgressBar1;
    QLabel* lbl_jd;
    QPushButton* cmd_check;
    QPushButton* cmd_start;
    QPushButton* cmd_stop;
    QPushButton* cmd_undo;
    QPushButton* cmd_paike;
    QGroupBox* frm_yy;
    QListWidget* lst_yy;
    QGroupBox* frm_ts;
    QListWidget* lst_ts;
    QPlainTextEdit* txt_report;
    QTimer* Timer1;

    bool loaded_ = false;
    bool running_ = false;
    int maxClass_ = 0;

    // The run in progress.
    std::unique_ptr<autoschedule::Input> input_;
    QList<autoschedule::Problem> problems_;
    autoschedule::Settings settings_{};
    autoschedule::Progress progress_;
    autoschedule::Solution result_;
    std::atomic<bool> done_{false};
    std::thread worker_;
    bool stopAsked_ = false;
    QElapsedTimer clock_;
};
