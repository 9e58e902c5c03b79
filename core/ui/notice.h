#pragma once
#include <QFrame>
#include <QLabel>

class QProgressBar;

// The red "正在处理数据，请稍候......" box (picLOAD) that a screen shows over
// itself while a long operation runs. show() paints it before returning.
class WaitNotice : public QLabel {
    Q_OBJECT
public:
    explicit WaitNotice(QWidget* parent);
    void showNow();
};

// The borderless loading window frmLoading, "正在载入数据，请稍候......",
// shown while a screen loads.
class LoadingNotice : public QLabel {
    Q_OBJECT
public:
    explicit LoadingNotice(QWidget* over = nullptr);
    void showNow();
};

// The progress panel (picLOAD) shown while a document is built: a message,
// the bar (ProgressBar1) and "当前完成： j / n" (lbl_bi).
class ProgressPanel : public QFrame {
    Q_OBJECT
public:
    ProgressPanel(QWidget* parent, const QString& labelName, const QString& text);
    // Shows the panel over the middle of its window with the bar at 0 of total.
    void start(int total);
    void progress(int done, int total);
    QProgressBar* bar() const { return bar_; }
    QLabel* count() const { return count_; }

private:
    QProgressBar* bar_;
    QLabel* count_;
};

// The wait cursor over the whole program while it lives, for work that takes
// a moment (storing a password, an import, a restore). Message boxes shown
// meanwhile keep the ordinary arrow.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
