#include "setupwidgets.h"

#include "appcontext.h"
#include "prompt.h"
#include "slotcode.h"
#include "slotgrid.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace setupui {

namespace {


}  // namespace

QGroupBox* helpFrame(QWidget* parent, const QString& text) {
    auto* frame = new QGroupBox(QStringLiteral("使用帮助"), parent);
    frame->setObjectName(QStringLiteral("Frame5"));
    auto* box = new QVBoxLayout(frame);
    box->addWidget(note(frame, QStringLiteral("Label1"), text));
    return frame;
}

QLabel* note(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int height) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumHeight(height);
    return b;
}

void setEditing(QPushButton* save, QPushButton* del, QPushButton* cancel, bool editing) {
    save->setText(editing ? QStringLiteral("保存修改") : QStringLiteral("保存新增"));
    del->setEnabled(editing);
    cancel->setEnabled(editing);
}


void refuse(QWidget* form, const Refusal& r) {
    if (!r.focus.isEmpty())
        if (auto* w = form->findChild<QWidget*>(r.focus)) w->setFocus(Qt::OtherFocusReason);
    ui::warning(r.text, r.title);
}

}  // namespace setupui

namespace {
const QColor kBlocked(255, 255, 128);
const QString kBlockedCaption = QStringLiteral("不排课");
}  // namespace

BlockGrid::BlockGrid(QWidget* parent, std::function<bool()> ready, std::function<bool(int, bool)> write)
    : QGroupBox(parent), ready_(std::move(ready)), write_(std::move(write)) {
    setObjectName(QStringLiteral("frmgrkb"));
    grid_ = new SlotGrid({QStringLiteral("cmdgrkb"), QStringLiteral("cmdgrxq"), QStringLiteral("cmdgrjc"),
                          QStringLiteral("txt_ampmbj")},
                         this);
    grid_->setPeriods(app::g().jnall());
    auto* box = new QVBoxLayout(this);
    box->addWidget(grid_);
    connect(grid_, &SlotGrid::leftPressed, this, [this](int jc) { press(jc, true); });
    connect(grid_, &SlotGrid::rightPressed, this, [this](int jc) { press(jc, false); });
}

void BlockGrid::showBlocked(const QSet<int>& blocked) {
    grid_->clear(Qt::white);
    for (int jc : blocked) mark(jc, true);
}

void BlockGrid::showPlain() { grid_->clear(palette().color(QPalette::Button)); }

bool BlockGrid::isBlocked(int jc) const { return !grid_->caption(jc).isEmpty(); }

void BlockGrid::mark(int jc, bool blocked) {
    if (!slot::valid(jc)) return;
    grid_->setCaption(jc, blocked ? kBlockedCaption : QString());
    grid_->setBackground(jc, blocked ? kBlocked : QColor(Qt::white));
}

void BlockGrid::press(int jc, bool block) {
    if (!ready_()) return;
    if (isBlocked(jc) == block) return;  // already as asked
    if (write_(jc, block)) mark(jc, block);
}
