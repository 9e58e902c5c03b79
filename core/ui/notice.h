#pragma once
#include <QLabel>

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
