/*
 * Builds the widgets that tell the user the program is busy, plus a cursor guard. WaitNotice and
 * ProgressPanel are children centred over their parent widget, while LoadingNotice is a separate
 * frameless top-level window centred over another widget or the screen. The notices paint
 * themselves before returning, so they are visible even if the caller then keeps the event loop
 * busy. BusyCursor pushes the wait cursor when built and pops it when destroyed.
 */
#include "notice.h"

#include <QApplication>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QScreen>

namespace {
// Repaints synchronously, then runs pending events except user input, so layout and paint events
// are handled without letting clicks or keys reach other widgets meanwhile.
void paintNow(QWidget* w) {
    w->show();
    w->raise();
    w->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
}  // namespace

WaitNotice::WaitNotice(QWidget* parent) : QLabel(QStringLiteral("正在处理数据，请稍候......"), parent) {
    setObjectName(QStringLiteral("picLOAD"));
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLabel{color:red;font-weight:bold;font-size:16px;"
                                 "background:#fff7e6;border:1px solid #d0a060;}"));
    resize(320, 60);
    hide();
}

void WaitNotice::showNow() {
    // Centres in the parent, e.g. 800x600 parent and 320x60 box give (240, 270); without a parent
    // the position is left as it is.
    if (parentWidget()) move((parentWidget()->width() - width()) / 2, (parentWidget()->height() - height()) / 2);
    paintNow(this);
}

LoadingNotice::LoadingNotice(QWidget* over)
    : QLabel(QStringLiteral("正在载入数据，请稍候......"), nullptr,
             Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmLoading"));
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLabel{color:red;font-weight:bold;font-size:18px;"
                                 "background:#ffe4c4;border:1px solid #e0a070;}"));
    resize(360, 80);
    // A window's geometry is in screen coordinates, so the notice centres over it; otherwise it
    // uses the screen's available area, then a fixed 800x600.
    const QRect area = over ? over->geometry() : (screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600));
    // For area 1920x1080 at (0,0): centre (959,539) minus own centre (179,39) gives (780,500).
    move(area.center() - rect().center());
}

void LoadingNotice::showNow() { paintNow(this); }

ProgressPanel::ProgressPanel(QWidget* parent, const QString& labelName, const QString& text) : QFrame(parent) {
    setObjectName(QStringLiteral("picLOAD"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#picLOAD{background:#fffbe6;border:2px solid #c0392b;}"));
    auto* label = new QLabel(text, this);
    // The caller picks the label's object name so each screen can find its own label.
    label->setObjectName(labelName);
    label->setStyleSheet(QStringLiteral("color:#c0392b;font-weight:bold;"));
    label->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setTextVisible(false);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lbl_bi"));
    count_->setAlignment(Qt::AlignCenter);
    auto* box = new QVBoxLayout(this);
    box->addWidget(label);
    box->addWidget(bar_);
    box->addWidget(count_);
    // start() centres the panel using this fixed size.
    setFixedSize(440, 110);
    hide();
}

void ProgressPanel::start(int total) {
    // A total of 0 gives the range 0..0, which QProgressBar draws as a busy indicator.
    bar_->setRange(0, total);
    bar_->setValue(0);
    count_->clear();
    const QWidget* w = parentWidget();
    move((w->width() - width()) / 2, (w->height() - height()) / 2);
    raise();
    show();
    repaint();
}

void ProgressPanel::progress(int done, int total) {
    // The maximum is set on every call, so a total that changes is followed; done 3 of total 10
    // fills 30% and shows "3 / 10".
    bar_->setMaximum(total);
    bar_->setValue(done);
    count_->setText(QStringLiteral("当前完成： %1 / %2").arg(done).arg(total));
    repaint();
}

// Override cursors stack, so nested guards each push one and pop their own on destruction.
BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }
