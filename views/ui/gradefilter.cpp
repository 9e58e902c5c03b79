#include "gradefilter.h"

#include "classfinder.h"
#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "prompt.h"
#include "viewwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QString kAllGrades = QStringLiteral("所有年级");
using inputs::kChooseClass;

// A magnifying glass.
QIcon searchIcon() {
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 90, 160), 5));
    p.drawEllipse(QRectF(5, 5, 21, 21));
    p.setPen(QPen(QColor(40, 90, 160), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(25, 25), QPointF(35, 35));
    return QIcon(pm);
}

}  // namespace

GradeFilter::GradeFilter(QWidget* parent, bool withClass) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture1"));
    com_find_nj = new QComboBox(this);
    com_find_nj->setObjectName(QStringLiteral("com_find_nj"));
    com_find_nj->setToolTip(QStringLiteral("选择年级"));
    com_find_nj->setMinimumWidth(100);
    inputs::noTyping(com_find_nj);
    if (withClass) {
        com_find_bj = new QComboBox(this);
        com_find_bj->setObjectName(QStringLiteral("com_find_bj"));
        com_find_bj->setToolTip(QStringLiteral("选择班级-可手工填写更快捷"));
        com_find_bj->setEditable(true);
        com_find_bj->setCompleter(nullptr);
        com_find_bj->setInsertPolicy(QComboBox::NoInsert);
        com_find_bj->setMinimumWidth(86);
        com_find_bj->lineEdit()->setPlaceholderText(kChooseClass);
        inputs::digitsOnly(com_find_bj, kChooseClass);
        // Installed last, so it sees a key before the digits check does.
        com_find_bj->lineEdit()->installEventFilter(this);
    }
    Image_search = new QToolButton(this);
    Image_search->setObjectName(QStringLiteral("Image_search"));
    Image_search->setToolTip(QStringLiteral("搜索"));
    Image_search->setIcon(searchIcon());
    Image_search->setAutoRaise(true);
    cmd_reset = new QPushButton(QStringLiteral("重置"), this);
    cmd_reset->setObjectName(QStringLiteral("cmd_reset"));
    cmd_reset->setAutoDefault(false);
    cmdSSSSSSX = new QPushButton(this);
    cmdSSSSSSX->setObjectName(QStringLiteral("cmdSSSSSSX"));
    cmdSSSSSSX->setAutoDefault(false);
    cmdSSSSSSX->hide();
    Check_listview_select = new QCheckBox(QStringLiteral("反选"), this);
    Check_listview_select->setObjectName(QStringLiteral("Check_listview_select"));
    Check_listview_select->hide();

    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 16, 0);  // kept off the window's right edge
    l->addWidget(com_find_nj);
    if (com_find_bj) l->addWidget(com_find_bj);
    l->addWidget(Image_search);
    l->addWidget(cmd_reset);

    connect(com_find_nj, &QComboBox::activated, this, [this] { gradeChosen(); });
    connect(cmd_reset, &QPushButton::clicked, this, [this] {
        {
            const QSignalBlocker b(com_find_nj);
            com_find_nj->setCurrentIndex(0);
        }
        gradeChosen();
    });
    connect(Image_search, &QToolButton::clicked, this, &GradeFilter::rebuild);
    connect(cmdSSSSSSX, &QPushButton::clicked, this, &GradeFilter::rebuild);
    connect(Check_listview_select, &QCheckBox::clicked, this, [this] {
        if (list_) viewui::invertChecks(list_);
    });
    if (com_find_bj) {
        connect(com_find_bj->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { classTyped(t); });
        connect(com_find_bj, &QComboBox::activated, this, [this] { classChosen(); });
    }
}

void GradeFilter::load() {
    db::guard(QStringLiteral("读取年级"), [this] {
        const QSignalBlocker b(com_find_nj);
        inputs::fillGrades(com_find_nj, {kAllGrades});
        com_find_nj->setCurrentIndex(0);
    });
    gradeChosen();
}

bool GradeFilter::allGrades() const { return com_find_nj->currentIndex() <= 0; }

views::Scope GradeFilter::scope() const {
    views::Scope s;
    QString nj;
    if (allGrades() || !grade::parse(com_find_nj->currentText(), &nj, nullptr)) return s;
    s.nj = nj.toInt();
    bool number = false;
    const int bj = com_find_bj ? com_find_bj->currentText().trimmed().toInt(&number) : 0;
    if (number) s.bj = bj;
    return s;
}

bool GradeFilter::classInRange() const {
    const views::Scope s = scope();
    if (!s.nj || !s.bj || *s.bj <= classes_) return true;
    ui::warning(ClassFinder::outOfRangeText(classes_), QStringLiteral("警告"));
    return false;
}

void GradeFilter::gradeChosen() {
    emit changed();
    if (com_find_bj) {
        classes_ = 0;
        const views::Scope s = scope();
        if (s.nj)
            db::guard(QStringLiteral("读取年级"), [&] {
                classes_ = db::value(QStringLiteral("select bjn from tbnianji where nj=? limit 1"), {*s.nj}, 0).toInt();
            });
        const QSignalBlocker b(com_find_bj);
        com_find_bj->clear();
        com_find_bj->addItem(kChooseClass);
        for (int bj = 1; bj <= classes_; ++bj) com_find_bj->addItem(QString::number(bj));
        com_find_bj->setCurrentIndex(-1);
        com_find_bj->setEditText(QString());
    }
    emit rebuild();
}

// The class box's text changed by typing: one rebuild a key stroke.
void GradeFilter::classTyped(const QString& text) {
    emit changed();
    if (allGrades()) {
        ui::warning(QStringLiteral("选择或录入班级之前，请先选择年级"), QStringLiteral("警告"));
        return;
    }
    Q_UNUSED(text);
    if (!classInRange()) return;
    emit rebuild();
}

void GradeFilter::classChosen() {
    // "选择班级" stands for every class: the box is left empty for typing.
    if (com_find_bj->currentIndex() == 0) com_find_bj->setEditText(QString());
    emit changed();
    if (allGrades()) {
        ui::warning(QStringLiteral("选择或录入班级之前，请先选择年级"), QStringLiteral("警告"));
        return;
    }
    emit rebuild();
    if (list_ && viewui::selectOnlyRow(list_)) emit onlyRowSelected();
}

bool GradeFilter::eventFilter(QObject* watched, QEvent* event) {
    // With every grade listed there is no class to type: keys are dropped.
    if (event->type() == QEvent::KeyPress && com_find_bj && watched == com_find_bj->lineEdit() && allGrades()) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const bool typing = (!k->text().isEmpty() && k->text().at(0).isPrint()) || k->key() == Qt::Key_Backspace;
        if (typing && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return true;
    }
    return QWidget::eventFilter(watched, event);
}
