#include "slotgrid.h"

#include "slotcode.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolTip>

#include <algorithm>

SlotCell::SlotCell(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SlotCell::setBackground(const QColor& c) {
    if (c == bg_) return;
    bg_ = c;
    update();
}

QSize SlotCell::sizeHint() const { return {84, 40}; }
QSize SlotCell::minimumSizeHint() const { return {44, 26}; }

QRect SlotCell::captionRect() const { return rect().adjusted(2, 1, -3, -2); }

QFont SlotCell::captionFont() const {
    QFont f = font();
    const QRect box = captionRect();
    const QString t = text();
    if (t.isEmpty()) return f;
    // Shrink until every line fits (two lessons in one slot must stay
    // readable in a low row), but not below a size that can still be read.
    for (qreal size = f.pointSizeF(); size > 6.0; size -= 0.5) {
        f.setPointSizeF(size);
        const QRect need = QFontMetrics(f).boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, t);
        if (need.height() <= box.height() && need.width() <= box.width()) return f;
    }
    f.setPointSizeF(6.0);
    return f;
}

void SlotCell::setStruckLines(const QList<int>& lines) {
    if (lines == struck_) return;
    struck_ = lines;
    update();
}

void SlotCell::setAlert(bool on) {
    if (on == alert_) return;
    alert_ = on;
    update();
}

void SlotCell::setLocked(bool on) {
    if (on == locked_) return;
    locked_ = on;
    update();
}

void SlotCell::setCurrent(bool on) {
    if (on == current_) return;
    current_ = on;
    update();
}

void SlotCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, isDown() ? bg_.darker(110) : bg_);
    p.setPen(QColor(150, 150, 150));
    p.drawRect(r);
    const QColor red(200, 0, 0);
    if (alert_) {
        p.setPen(QPen(red, 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    if (current_) {
        p.setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
    if (locked_) {
        // A padlock in the top right corner: the shackle over the body.
        const QRect lock = padlockRect();
        const int s = lock.width();
        const QRect body(lock.left(), lock.top() + s / 2, s, lock.height() - s / 2);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(90, 70, 20), 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRect(lock.left() + s / 5, lock.top(), s - 2 * (s / 5), s * 2 / 3), 0, 180 * 16);
        p.setPen(QPen(QColor(90, 70, 20), 1.0));
        p.setBrush(QColor(215, 160, 30));
        p.drawRoundedRect(body, 2, 2);
        p.setBrush(QColor(90, 70, 20));
        p.drawEllipse(body.center(), std::max(1, s / 8), std::max(1, s / 8));
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    const QColor ink = alert_ ? red : palette().color(QPalette::ButtonText);
    p.setPen(ink);
    const QFont f = captionFont();
    p.setFont(f);
    if (struck_.isEmpty()) {
        p.drawText(captionRect(), Qt::AlignCenter | Qt::TextWordWrap, text());
        return;
    }
    // Line by line, so that single lines can be struck through; a line the
    // cell cannot hold is shortened with an ellipsis.
    const QStringList lines = text().split(u'\n');
    const QFontMetrics fm(f);
    const QRect box = captionRect();
    int y = box.top() + (box.height() - fm.lineSpacing() * int(lines.size())) / 2;
    for (int i = 0; i < lines.size(); ++i) {
        QFont lf = f;
        lf.setStrikeOut(struck_.contains(i));
        p.setFont(lf);
        p.setPen(struck_.contains(i) ? QColor(150, 40, 40) : ink);
        const QRect line(box.left(), y, box.width(), fm.lineSpacing());
        p.drawText(line, Qt::AlignCenter, fm.elidedText(lines[i], Qt::ElideRight, box.width()));
        y += fm.lineSpacing();
    }
}

QRect SlotCell::padlockRect() const {
    // 12 to 18 px wide, a third of the cell's height, never wider than a third of the cell.
    const int s = std::clamp(height() / 3, 12, 18);
    const int w = std::min(s, std::max(8, width() / 3));
    return QRect(width() - w - 3, 2, w, std::min(height() - 4, w * 3 / 2));
}

QString SlotCell::tipText() const {
    QString tip = toolTip().isEmpty() ? text() : toolTip();
    if (locked_) tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) +
                        QStringLiteral("已锁定（自动排课清除课表时保留在原位置，移动前会先询问）");
    return tip;
}

bool SlotCell::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        const QString tip = tipText();
        if (tip.isEmpty()) return QAbstractButton::event(e);
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, this);
        return true;
    }
    return QAbstractButton::event(e);
}

QLabel* SlotGrid::makeHeader(int day) {
    auto* l = new QLabel(slot::dayName(day), this);
    l->setObjectName(QStringLiteral("%1_%2").arg(names_.days).arg(day));
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumHeight(22);
    return l;
}

void SlotGrid::watch(QWidget* w, int jc) {
    w->setParent(this);
    w->setObjectName(QStringLiteral("%1_%2").arg(names_.cells).arg(jc));
    w->installEventFilter(this);
    cells_[size_t(index(jc))] = w;
}

SlotGrid::SlotGrid(const Names& names, QWidget* parent, std::function<QWidget*(int, QWidget*)> factory)
    : QWidget(parent), names_(names), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(2, 2, 2, 2);
    grid_->setSpacing(2);
    for (int d = 1; d <= 5; ++d) days_[size_t(d - 1)] = makeHeader(d);
    for (int p = 1; p <= 9; ++p) {
        auto* l = new QLabel(QString::number(p), this);
        l->setObjectName(QStringLiteral("%1_%2").arg(names.periods).arg(p));
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(24);
        periodLabels_[p - 1] = l;
    }
    if (!names.noon.isEmpty()) {
        auto* bar = new QFrame(this);
        bar->setObjectName(names.noon);
        bar->setFixedHeight(6);
        bar->setAutoFillBackground(true);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, QColor(120, 160, 210));
        bar->setPalette(pal);
        noon_ = bar;
    }
    for (int jc : slot::all()) watch(factory ? factory(jc, this) : new SlotCell(this), jc);
    relayout();
}

void SlotGrid::showWeekendDay(int day, bool shown) {
    if (day < 6 || day > 7 || weekend_[size_t(day - 6)] == shown) return;
    if (!days_[size_t(day - 1)]) {
        days_[size_t(day - 1)] = makeHeader(day);
        for (int p = 1; p <= 9; ++p) watch(new SlotCell(this), slot::code(day, p));
    }
    weekend_[size_t(day - 6)] = shown;
    relayout();
}

bool SlotGrid::weekendDayShown(int day) const { return day >= 6 && day <= 7 && weekend_[size_t(day - 6)]; }

void SlotGrid::relayout() {
    while (grid_->count() > 0) delete grid_->takeAt(0);
    const int noonAfter = slot::morningPeriods(periods_);
    auto rowOf = [&](int p) { return p + (noon_ && p > noonAfter ? 1 : 0); };
    int lastDay = 5;
    for (int d = 1; d <= 7; ++d) {
        QLabel* header = days_[size_t(d - 1)];
        if (!header) continue;
        const bool dayShown = d <= 5 || weekendDayShown(d);
        header->setVisible(dayShown);
        if (dayShown) {
            grid_->addWidget(header, 0, d);
            lastDay = d;
        }
        for (int p = 1; p <= 9; ++p) {
            QWidget* w = cells_[size_t(index(slot::code(d, p)))];
            w->setVisible(dayShown && p <= periods_);
            if (dayShown) grid_->addWidget(w, rowOf(p), d);
        }
    }
    for (int p = 1; p <= 9; ++p) {
        periodLabels_[p - 1]->setVisible(p <= periods_);
        grid_->addWidget(periodLabels_[p - 1], rowOf(p), 0);
    }
    if (noon_) grid_->addWidget(noon_, noonAfter + 1, 0, 1, lastDay + 1);
    for (int r = 0; r < grid_->rowCount(); ++r) grid_->setRowStretch(r, 0);
    for (int p = 1; p <= 9; ++p) grid_->setRowStretch(rowOf(p), p <= periods_ ? 1 : 0);
    updateGeometry();
}

void SlotGrid::setPeriods(int jnall) {
    if (jnall < 6 || jnall > 9) jnall = 9;
    periods_ = jnall;
    relayout();
}

bool SlotGrid::slotVisible(int jc) const {
    return (slot::valid(jc) || (weekendDayShown(slot::day(jc)) && slot::period(jc) >= 1)) && slot::period(jc) <= periods_;
}

QWidget* SlotGrid::widget(int jc) const {
    const int d = slot::day(jc), p = slot::period(jc);
    return d >= 1 && d <= 7 && p >= 1 && p <= 9 ? cells_[size_t(index(jc))] : nullptr;
}

SlotCell* SlotGrid::cell(int jc) const { return qobject_cast<SlotCell*>(widget(jc)); }

QString SlotGrid::caption(int jc) const {
    QWidget* w = widget(jc);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    return w ? w->property("text").toString() : QString();
}

void SlotGrid::setCaption(int jc, const QString& text) {
    QWidget* w = widget(jc);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->text() != text) b->setText(text);
    } else if (w) {
        w->setProperty("text", text);
    }
}

void SlotGrid::setBackground(int jc, const QColor& c) {
    if (SlotCell* s = cell(jc)) {
        s->setBackground(c);
    } else if (QWidget* w = widget(jc)) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, c);
        pal.setColor(QPalette::Button, c);
        w->setPalette(pal);
    }
}

void SlotGrid::setTip(int jc, const QString& tip) {
    if (QWidget* w = widget(jc); w && w->toolTip() != tip) w->setToolTip(tip);
}

void SlotGrid::setStruck(int jc, const QList<int>& lines) {
    if (SlotCell* s = cell(jc)) s->setStruckLines(lines);
}

void SlotGrid::setAlert(int jc, bool on) {
    if (SlotCell* c = cell(jc)) c->setAlert(on);
}

void SlotGrid::setLocked(int jc, bool on) {
    if (SlotCell* c = cell(jc)) c->setLocked(on);
}

void SlotGrid::setCurrent(int jc) {
    if (SlotCell* c = cell(current_)) c->setCurrent(false);
    current_ = slot::valid(jc) ? jc : 0;
    if (SlotCell* c = cell(current_)) c->setCurrent(true);
}

int SlotGrid::slotAt(const QPoint& global) const {
    for (size_t i = 0; i < cells_.size(); ++i) {
        QWidget* w = cells_[i];
        if (w && w->isVisible() && w->rect().contains(w->mapFromGlobal(global))) return codeAt(int(i));
    }
    return 0;
}

void SlotGrid::clear(const QColor& background) {
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (!cells_[i]) continue;
        const int jc = codeAt(int(i));
        setCaption(jc, QString());
        setTip(jc, QString());
        setStruck(jc, {});
        setBackground(jc, background);
    }
}

bool SlotGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        const int i = w ? int(std::find(cells_.begin(), cells_.end(), w) - cells_.begin()) : int(cells_.size());
        if (i < int(cells_.size())) {
            const int jc = codeAt(i);
            auto* me = static_cast<QMouseEvent*>(event);
            // A slot button's press is taken here: a question shown from
            // the handler must not leave it drawn pressed. Other slot widgets
            // (text boxes) still get theirs, to place the cursor.
            const bool take = qobject_cast<SlotCell*>(w) != nullptr;
            if (me->button() == Qt::LeftButton) {
                emit leftPressed(jc);
                return take;
            }
            if (me->button() == Qt::RightButton) {
                emit rightPressed(jc);
                return take;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        std::find(cells_.begin(), cells_.end(), watched) != cells_.end()) {
        emit leftReleased(slotAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()));
    }
    return QWidget::eventFilter(watched, event);
}
