#include "classfinder.h"

#include "classstep.h"
#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "prompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

ClassFinder::ClassFinder(const QString& frameName, QWidget* parent) : QGroupBox(QStringLiteral("班级查找"), parent) {
    setObjectName(frameName);
    com_find_nj = new QComboBox(this);
    com_find_nj->setObjectName(QStringLiteral("com_find_nj"));
    com_find_nj->setMinimumWidth(110);
    com_find_bj = new QComboBox(this);
    com_find_bj->setObjectName(QStringLiteral("com_find_bj"));
    com_find_bj->setEditable(true);
    com_find_bj->setCompleter(nullptr);
    com_find_bj->setInsertPolicy(QComboBox::NoInsert);
    com_find_bj->setMinimumWidth(60);
    cmd_bj_find = button(QStringLiteral("cmd_bj_find"), QStringLiteral(" 查 找 "), this);
    cmd_bj_first = button(QStringLiteral("cmd_bj_first"), QStringLiteral("首班"), this);
    cmd_bj_pre = button(QStringLiteral("cmd_bj_pre"), QStringLiteral("上一班"), this);
    cmd_bj_next = button(QStringLiteral("cmd_bj_next"), QStringLiteral("下一班"), this);
    cmd_bj_last = button(QStringLiteral("cmd_bj_last"), QStringLiteral("末班"), this);

    auto* l = new QGridLayout(this);
    l->addWidget(com_find_nj, 0, 0, 1, 2);
    l->addWidget(com_find_bj, 0, 2);
    l->addWidget(cmd_bj_find, 0, 3);
    l->addWidget(cmd_bj_first, 1, 0);
    l->addWidget(cmd_bj_pre, 1, 1);
    l->addWidget(cmd_bj_next, 1, 2);
    l->addWidget(cmd_bj_last, 1, 3);

    inputs::noTyping(com_find_nj);
    inputs::digitsOnly(com_find_bj);
    connect(com_find_nj, &QComboBox::currentIndexChanged, this, [this] { gradeChosen(); });
    connect(com_find_bj, &QComboBox::editTextChanged, this, &ClassFinder::classChanged);
    connect(cmd_bj_find, &QPushButton::clicked, this, &ClassFinder::findClicked);
    connect(cmd_bj_first, &QPushButton::clicked, this, [this] { setClassText(QStringLiteral("1")); });
    connect(cmd_bj_last, &QPushButton::clicked, this, [this] { setClassText(QString::number(maxClass_)); });
    connect(cmd_bj_pre, &QPushButton::clicked, this, [this] { step(-1); });
    connect(cmd_bj_next, &QPushButton::clicked, this, [this] { step(1); });
}

bool ClassFinder::fillGrades() {
    {
        const QSignalBlocker b(com_find_nj);
        inputs::fillGrades(com_find_nj);
        com_find_nj->setCurrentIndex(0);
    }
    if (com_find_nj->count() == 0) return false;
    gradeChosen();
    return true;
}

QString ClassFinder::gradeNo() const {
    QString nj;
    grade::parse(com_find_nj->currentText(), &nj, nullptr);
    return nj;
}

QString ClassFinder::gradeName() const {
    QString njmc;
    grade::parse(com_find_nj->currentText(), nullptr, &njmc);
    return njmc;
}

QString ClassFinder::classText() const { return com_find_bj->currentText().trimmed(); }

void ClassFinder::setClassText(const QString& text) { com_find_bj->setEditText(text); }

void ClassFinder::step(int delta) {
    const QString text = classText();
    const QString next =
        classstep::step(delta < 0 ? classstep::Step::Previous : classstep::Step::Next, text, maxClass_);
    if (next != text) setClassText(next);
}

void ClassFinder::show(int nj, int bj) {
    for (int i = 0; i < com_find_nj->count(); ++i) {
        QString itemNj;
        if (grade::parse(com_find_nj->itemText(i), &itemNj, nullptr) && itemNj == QString::number(nj)) {
            if (i != com_find_nj->currentIndex()) com_find_nj->setCurrentIndex(i);
            break;
        }
    }
    const QString text = QString::number(bj);
    if (com_find_bj->currentText() != text) setClassText(text);
}

QString ClassFinder::outOfRangeText(int maxClass) {
    return QStringLiteral("班级超出范围，该年级最大班级为：") + QString::number(maxClass);
}

bool ClassFinder::checkRange(bool strict) const {
    bool number = false;
    const int bj = classText().toInt(&number);
    if (!number || (bj <= maxClass_ && (!strict || bj >= 1))) return true;
    ui::warning(outOfRangeText(maxClass_), QStringLiteral("警告"));
    return false;
}

void ClassFinder::gradeChosen() {
    db::guard(QStringLiteral("选择年级"), [this] {
        const QString nj = gradeNo();
        bool ok = false;
        const int n = nj.toInt(&ok);
        maxClass_ = ok ? db::value(QStringLiteral("select bjn from tbnianji where nj=? limit 1"), {n}, 0).toInt() : 0;
    });
    {
        const QSignalBlocker b(com_find_bj);
        com_find_bj->clear();
        for (int bj = 1; bj <= maxClass_; ++bj) com_find_bj->addItem(QString::number(bj));
        com_find_bj->setCurrentIndex(-1);
        com_find_bj->setEditText(QString());
    }
    emit gradeChanged();
}
