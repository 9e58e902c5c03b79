#include "printwidgets.h"

#include "db.h"
#include "inputs.h"
#include "prompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace printui {

bool requireGrades() {
    if (db::exists(QStringLiteral("select 1 from tbnianji"))) return true;
    ui::show(QStringLiteral("报错，当前没有设置年级\r\n\r\n注：软件将自动关闭，关闭后，请再次打开本软件，先到 "
                            "“系统设置/年级设置” 菜单中 设置好年级"),
             QStringLiteral("警告"), ui::Icon::Warning);
    ui::endProgram();
    return false;
}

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
    const QString next = classstep::step(s, text, classes, QStringLiteral("选择班级"));
    if (next != text) classBox->setEditText(next);
}

void fillClasses(QComboBox* classBox, int classes) {
    const QSignalBlocker b(classBox);
    classBox->clear();
    if (classes < 0) {
        classBox->setEditText(QString());
        return;
    }
    classBox->addItem(QStringLiteral("选择班级"));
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
    inputs::digitsOnly(cls);
}

}  // namespace printui

ProgressPanel::ProgressPanel(QWidget* parent, const QString& labelName, const QString& text) : QFrame(parent) {
    setObjectName(QStringLiteral("picLOAD"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#picLOAD{background:#fffbe6;border:2px solid #c0392b;}"));
    auto* label = new QLabel(text, this);
    label->setObjectName(labelName);
    label->setStyleSheet(QStringLiteral("color:#c0392b;font-weight:bold;"));
    label->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setTextVisible(false);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lbl_bi"));
    count_->setAlignment(Qt::AlignCenter);
    auto* box = new QVBoxLayout(this);
    box->addWidget(label);
    box->addWidget(bar_);
    box->addWidget(count_);
    setFixedSize(440, 110);
    hide();
}

void ProgressPanel::start(int total) {
    bar_->setRange(0, total);
    bar_->setValue(0);
    count_->clear();
    const QWidget* w = parentWidget();
    move((w->width() - width()) / 2, (w->height() - height()) / 2);
    raise();
    show();
    repaint();
}

void ProgressPanel::progress(int done, int total) {
    bar_->setMaximum(total);
    bar_->setValue(done);
    count_->setText(QStringLiteral("当前完成： %1 / %2").arg(done).arg(total));
    repaint();
}
