#include "assignpanel.h"

#include "assignments.h"
#include "db.h"
#include "prompt.h"
#include "viewwidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kNoSubject = QStringLiteral("选择学科");
}

AssignPanel::AssignPanel(const Names& n, QWidget* addValue, QWidget* editValue, QWidget* parent)
    : QGroupBox(parent), names_(n), addValue_(addValue), editValue_(editValue) {
    setObjectName(n.frame);

    addFrame = new QGroupBox(n.addTitle, this);
    addFrame->setObjectName(n.addFrame);
    com_xk_add = new QComboBox(addFrame);
    com_xk_add->setObjectName(QStringLiteral("com_xk_add"));
    com_xk_add->setToolTip(QStringLiteral("选择学科"));
    cmd_addxkjs = new QPushButton(addFrame);
    cmd_addxkjs->setObjectName(QStringLiteral("cmd_addxkjs"));
    cmd_addxkjs->setAutoDefault(false);
    cmd_addxkjs->setMinimumHeight(48);
    addValue->setParent(addFrame);
    auto* add = new QGridLayout(addFrame);
    add->addWidget(com_xk_add, 0, 0);
    add->addWidget(addValue, 0, 1);
    add->addWidget(cmd_addxkjs, 1, 0, 1, 2);

    editFrame = new QGroupBox(n.editTitle, this);
    editFrame->setObjectName(n.editFrame);
    txtxk = new QLineEdit(editFrame);
    txtxk->setObjectName(QStringLiteral("txtxk"));
    txtxk->setReadOnly(true);
    txtxk->setStyleSheet(QStringLiteral("QLineEdit{background:#e8e8e8;}"));
    editValue->setParent(editFrame);
    cmd_del = new QPushButton(QStringLiteral("删除学科"), editFrame);
    cmd_del->setObjectName(QStringLiteral("cmd_del"));
    cmd_del->setAutoDefault(false);
    cmd_save = new QPushButton(n.saveCaption, editFrame);
    cmd_save->setObjectName(QStringLiteral("cmd_save"));
    cmd_save->setAutoDefault(false);
    list = new QTreeWidget(editFrame);
    list->setObjectName(n.list);
    // Room for subject names of four characters.
    viewui::setupCentred(list, {{n.idHeader}, {QStringLiteral("学科"), 1000}, {n.valueHeader, 1100}});
    auto* edit = new QGridLayout(editFrame);
    edit->addWidget(txtxk, 0, 0);
    edit->addWidget(editValue, 0, 1);
    edit->addWidget(cmd_del, 1, 0);
    edit->addWidget(cmd_save, 1, 1);
    edit->addWidget(list, 2, 0, 1, 2);
    edit->setRowStretch(2, 1);

    auto* l = new QVBoxLayout(this);
    l->addWidget(addFrame);
    l->addWidget(editFrame, 1);
    setFixedWidth(265);

    setAddButton(views::addcaption::initial(names_.word), false);
    setEditing(false);
}

void AssignPanel::chooseClass(const views::ClassRef& c) {
    class_ = c;
    db::guard(QStringLiteral("读取班级") + names_.word, [this] {
        relist();
        offerMissing();
        resetEdit();
    });
}

void AssignPanel::relist(const QString& keepRow) {
    if (!class_) return;
    const views::ClassRef c = *class_;
    db::guard(QStringLiteral("读取班级") + names_.word, [&] {
        QList<QStringList> rows = leadingRows ? leadingRows(c) : QList<QStringList>{};
        const QList<views::ClassItem> items = views::classItems(names_.kind, c.nj, c.bj);
        rows << viewui::itemRows(items);
        viewui::fill(list, rows);
        setTitle(viewui::classTitle(c, names_.titleWhat, int(items.size()), names_.titleUnit));
    });
    for (int i = 0; !keepRow.isEmpty() && i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1) == keepRow) list->setCurrentItem(list->topLevelItem(i));
}

void AssignPanel::offerMissing() {
    if (!class_) return;
    db::guard(QStringLiteral("读取学科"),
              [this] { resetAdd(views::missingSubjects(names_.kind, class_->nj, class_->bj)); });
}

bool AssignPanel::takeRow() {
    const QTreeWidgetItem* item = list->currentItem();
    if (!item) return false;
    row_ = {item->text(0).toLongLong(), item->text(1), item->text(2)};
    txtxk->setText(row_.xk);
    setEditing(true);
    return true;
}

QString AssignPanel::subject() const { return com_xk_add->currentIndex() > 0 ? com_xk_add->currentText() : QString(); }

void AssignPanel::fillSubjects(const QStringList& subjects) {
    const QSignalBlocker b(com_xk_add);
    com_xk_add->clear();
    com_xk_add->addItem(kNoSubject);
    com_xk_add->addItems(subjects);
    com_xk_add->setCurrentIndex(0);
}

// A teacher list keeps one empty entry; a quota box is emptied.
void AssignPanel::empty(QWidget* box) {
    const QSignalBlocker b(box);
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        combo->clear();
        if (!combo->isEditable()) combo->addItem(QString());
        combo->setEditText(QString());
    } else if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->clear();
    }
}

void AssignPanel::resetAdd(const QStringList& missing) {
    fillSubjects(missing);
    empty(addValue_);
    if (class_) setAddButton(views::addcaption::forClass(class_->njmc, class_->bj, names_.word), false);
}

void AssignPanel::resetEdit() {
    row_ = {};
    txtxk->clear();
    empty(editValue_);
    setEditing(false);
}

void AssignPanel::setEditing(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(cmd_del), static_cast<QWidget*>(cmd_save), static_cast<QWidget*>(txtxk),
                       editValue_})
        w->setEnabled(on);
}

void AssignPanel::setAddButton(const QString& caption, bool enabled) {
    cmd_addxkjs->setText(caption);
    cmd_addxkjs->setEnabled(enabled);
}

void AssignPanel::subjectChosen() {
    using namespace views::addcaption;
    const QString xk = subject();
    if (xk.isEmpty()) {
        setAddButton(noSubject(class_.has_value(), names_.word), false);
    } else if (!class_) {
        ui::warning(noClassWarning(names_.word), QStringLiteral("提示"));
    } else {
        setAddButton(withoutValue(class_->njmc, class_->bj, xk, names_.word), true);
    }
}

void AssignPanel::valueChosen(const QString& value) {
    using namespace views::addcaption;
    if (!class_) {
        ui::warning(noClassWarning(names_.word), QStringLiteral("提示"));
    } else if (!value.isEmpty()) {
        setAddButton(withValue(class_->njmc, class_->bj, com_xk_add->currentText(), value), true);
    } else if (!subject().isEmpty()) {
        setAddButton(withoutValue(class_->njmc, class_->bj, subject(), names_.word), true);
    } else {
        setAddButton(noSubject(true, names_.word), false);
    }
}
