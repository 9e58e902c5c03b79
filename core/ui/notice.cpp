#include "notice.h"

#include <QApplication>
#include <QScreen>

namespace {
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
    const QRect area = over ? over->geometry() : (screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600));
    move(area.center() - rect().center());
}

void LoadingNotice::showNow() { paintNow(this); }
