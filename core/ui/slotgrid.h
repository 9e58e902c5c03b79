#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <array>
#include <functional>

class QGridLayout;
class QLabel;

// One slot of a week grid: a flat button that paints its background colour
// and its (multi-line) caption centred. A caption that does not fit is drawn
// in a smaller font, and its full text is the cell's tooltip unless the cell
// has a tooltip of its own.
class SlotCell : public QAbstractButton {
    Q_OBJECT
public:
    explicit SlotCell(QWidget* parent = nullptr);
    void setBackground(const QColor& c);
    QColor background() const { return bg_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The font the caption is drawn in at the cell's present size.
    QFont captionFont() const;
    // Where the caption is drawn.
    QRect captionRect() const;
    // Lines of the caption (counted from 0) drawn struck through: a lesson
    // that does not take place on the day shown.
    void setStruckLines(const QList<int>& lines);
    QList<int> struckLines() const { return struck_; }
    // Marks drawn over the slot: a red frame and caption (a breach of a
    // rule), a small padlock (a locked lesson), a dashed frame (the keyboard
    // cursor).
    void setAlert(bool on);
    bool alert() const { return alert_; }
    void setLocked(bool on);
    bool locked() const { return locked_; }
    void setCurrent(bool on);
    bool current() const { return current_; }
    // What the tooltip shows: the cell's own tooltip or its caption, and
    // that the lesson is locked.
    QString tipText() const;
    // Where the padlock is drawn (a locked lesson): the top right corner,
    // large enough to be seen.
    QRect padlockRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    QColor bg_ = Qt::white;
    QList<int> struck_;
    bool alert_ = false;
    bool locked_ = false;
    bool current_ = false;
};

// The week grid: five day columns by nine period rows, each cell addressed by
// its slot code (11..59), with day headers, period labels and a noon bar
// between the morning and the afternoon. Rows above the periods per day are
// hidden and the noon bar sits after period 4 (6 or 7 periods) or 5 (8, 9).
// A real week may show Saturday or Sunday as a further column (a make-up day
// with a weekday's lessons): slot buttons addressed 61..69 and 71..79.
//
// Object names: cells "<cells>_<jc>", headers "<days>_<1..7>", period labels
// "<periods>_<1..9>", the bar "<noon>" (no bar when noon is empty).
class SlotGrid : public QWidget {
    Q_OBJECT
public:
    struct Names {
        QString cells;    // e.g. "cmdbjkb"
        QString days;     // e.g. "cmdbxq"
        QString periods;  // e.g. "cmdjc"
        QString noon;     // e.g. "txt_ampmbj"; empty: no bar
    };
    // factory makes the widget of one slot; by default a SlotCell.
    explicit SlotGrid(const Names& names, QWidget* parent = nullptr,
                      std::function<QWidget*(int jc, QWidget* parent)> factory = {});

    void setPeriods(int jnall);
    int periods() const { return periods_; }
    bool slotVisible(int jc) const;

    // Saturday (6) or Sunday (7) shown as a column of its own, or hidden
    // again (as at first).
    void showWeekendDay(int day, bool shown);
    bool weekendDayShown(int day) const;

    QWidget* widget(int jc) const;  // null for a weekend slot never shown
    SlotCell* cell(int jc) const;   // null when the factory made something else
    QLabel* dayHeader(int day) const { return day >= 1 && day <= 7 ? days_[size_t(day - 1)] : nullptr; }
    QLabel* periodLabel(int period) const { return periodLabels_[period - 1]; }
    QWidget* noonBar() const { return noon_; }

    QString caption(int jc) const;
    void setCaption(int jc, const QString& text);
    void setBackground(int jc, const QColor& c);
    void setTip(int jc, const QString& tip);
    // Caption lines of a slot drawn struck through (SlotCell::setStruckLines).
    void setStruck(int jc, const QList<int>& lines);
    // Empties every caption (and tooltip, struck lines) and sets one background.
    void clear(const QColor& background = Qt::white);
    // The marks of SlotCell (slot buttons only).
    void setAlert(int jc, bool on);
    void setLocked(int jc, bool on);
    // The keyboard cursor on one slot (0: none).
    void setCurrent(int jc);
    int current() const { return current_; }
    // The slot under a point of the screen (0: none).
    int slotAt(const QPoint& global) const;

signals:
    void leftPressed(int jc);
    void rightPressed(int jc);
    // The left button let go after a press on a slot: the slot under the
    // pointer then (0: outside the grid), for dragging a lesson.
    void leftReleased(int jc);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    static int index(int jc) { return (jc / 10 - 1) * 9 + jc % 10 - 1; }
    static int codeAt(int index) { return (index / 9 + 1) * 10 + index % 9 + 1; }
    QLabel* makeHeader(int day);
    void watch(QWidget* w, int jc);

    Names names_;
    QGridLayout* grid_;
    std::array<QWidget*, 63> cells_{};  // by index(); Saturday and Sunday made when first shown
    std::array<QLabel*, 7> days_{};
    std::array<bool, 2> weekend_{};     // Saturday, Sunday shown
    std::array<QLabel*, 9> periodLabels_{};
    QWidget* noon_ = nullptr;
    int periods_ = 9;
    int current_ = 0;
};
