#include "printwidgets.h"

#include "db.h"
#include "inputs.h"
#include "prompt.h"
#include "twoweek.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace printui {

QComboBox* combo(QWidget* parent, const QString& name, bool editable) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    if (editable) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setCompleter(nullptr);
    }
    return c;
}

QComboBox* weekChoice(QWidget* parent, const QString& name) {
    auto* row = new QWidget(parent);
    row->setObjectName(name + QStringLiteral("_row"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("打印周次："), row));
    QComboBox* c = combo(row, name);
    c->addItems(twoweek::shownChoices());
    c->setToolTip(QStringLiteral("两周：单周、双周的课排在一张课表里，隔周上的课注明（单）（双）"));
    c->setMinimumWidth(110);
    h->addWidget(c);
    h->addStretch(1);
    bool alternating = false;
    db::guard(QStringLiteral("读取单双周设置"), [&] { alternating = twoweek::alternating(); });
    row->setVisible(alternating);
    return c;
}

int shownWeek(const QComboBox* box) {
    if (box->parentWidget()->isHidden()) return twoweek::Every;
    const int i = box->currentIndex();
    return i == twoweek::Odd || i == twoweek::Even ? i : twoweek::Every;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

void stepClass(QComboBox* gradeBox, QComboBox* classBox, classstep::Step s, int classes) {
    if (gradeBox->currentIndex() <= 0) {
        classBox->setEditText(QString());
        return;
    }
    const QString text = classBox->currentText();
    const QString next = classstep::step(s, text, classes, inputs::kChooseClass);
    if (next != text) classBox->setEditText(next);
}

void fillClasses(QComboBox* classBox, int classes) {
    const QSignalBlocker b(classBox);
    classBox->clear();
    if (classes < 0) {
        classBox->setEditText(QString());
        return;
    }
    classBox->addItem(inputs::kChooseClass);
    for (int bj = 1; bj <= classes; ++bj) classBox->addItem(QString::number(bj));
    classBox->setCurrentIndex(0);
}

ClassFinder::ClassFinder(QWidget* parent, QGridLayout* g, std::function<int()> classes) {
    grade = combo(parent, QStringLiteral("com_find_nj"));
    cls = combo(parent, QStringLiteral("com_find_bj"), true);
    g->addWidget(new QLabel(QStringLiteral("年级："), parent), 0, 0);
    g->addWidget(grade, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("班级："), parent), 0, 2);
    g->addWidget(cls, 0, 3);
    auto* steps = new QHBoxLayout;
    using classstep::Step;
    const std::pair<const char*, std::pair<const char*, Step>> buttons[] = {
        {"cmd_bj_first", {"首班", Step::First}},
        {"cmd_bj_pre", {"上一班", Step::Previous}},
        {"cmd_bj_next", {"下一班", Step::Next}},
        {"cmd_bj_last", {"末班", Step::Last}}};
    for (const auto& [name, what] : buttons) {
        QPushButton* b = button(parent, QString::fromLatin1(name), QString::fromUtf8(what.first));
        steps->addWidget(b);
        const Step s = what.second;
        QObject::connect(b, &QPushButton::clicked, parent,
                         [gradeBox = grade, classBox = cls, s, classes] { stepClass(gradeBox, classBox, s, classes()); });
    }
    g->addLayout(steps, 1, 0, 1, 4);
    inputs::noTyping(grade);
    inputs::digitsOnly(cls, inputs::kChooseClass);
}

}  // namespace printui

