#pragma once
#include "refusal.h"

#include <QGroupBox>
#include <QSet>

#include <functional>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QPushButton;
class SlotGrid;

namespace setupui {

// The "使用帮助" frame (Frame5) with its standing note.
QGroupBox* helpFrame(QWidget* parent, const QString& text);
// A word-wrapped standing note.
QLabel* note(QWidget* parent, const QString& name, const QString& text);
// A push button that is never the default button.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int height = 30);
// The add/edit buttons of a list screen: "保存新增" with delete and cancel
// disabled while adding, "保存修改" with both enabled while editing.
void setEditing(QPushButton* save, QPushButton* del, QPushButton* cancel, bool editing);
// Puts the focus where a refusal says and shows its message.
void refuse(QWidget* form, const Refusal& r);

}  // namespace setupui

// The week grid of blocked slots (frame frmgrkb): a blocked slot reads
// "不排课" on light yellow, a free one is white and empty. A left press on a
// free slot blocks it, a right press on a blocked slot frees it; each change
// is written at once by the screen's write function.
class BlockGrid : public QGroupBox {
    Q_OBJECT
public:
    // ready() tells whether a press may act (and the user why not);
    // write(jc, block) stores the change and returns false when it failed.
    BlockGrid(QWidget* parent, std::function<bool()> ready, std::function<bool(int jc, bool block)> write);

    SlotGrid* grid() const { return grid_; }
    // White slots with the given ones blocked.
    void showBlocked(const QSet<int>& blocked);
    // Plain buttons: nobody chosen.
    void showPlain();
    bool isBlocked(int jc) const;
    void mark(int jc, bool blocked);

private:
    void press(int jc, bool block);

    SlotGrid* grid_;
    std::function<bool()> ready_;
    std::function<bool(int, bool)> write_;
};
