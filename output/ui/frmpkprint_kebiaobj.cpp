/*
 * Builds and runs the class timetable print dialog, which has three parts: printing one class or a
 * whole grade, a preview grid of the chosen class, and an editor for the fixed lessons a printout
 * can include. The constructor lays out the widgets and connects their signals, then runs load()
 * under db::guard; create() keeps the dialog only when that load succeeded. Choosing a grade
 * refills the class box and sets classes_, and then classChanged() checks the typed class and
 * stores nj_, njmc_ and bj_, which the preview reads. The print buttons first check the choice
 * with chosenClass() or chosenGrade(), then either write documents through classprint or build
 * pages through printouts. The fixed-lesson editor keeps its state in fixedId_, fixedName_ and
 * editMode_.
 */
#include "frmpkprint_kebiaobj.h"

#include "appcontext.h"
#include "classprint.h"
#include "db.h"
#include "fixedlessons.h"
#include "grade.h"
#include "inputs.h"
#include "notice.h"
#include "printouts.h"
#include "printwidgets.h"
#include "screens.h"
#include "prompt.h"
#include "reportlist.h"
#include "setupwidgets.h"
#include "slotcode.h"
#include "slotgrid.h"
#include "twoweek.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// This item sits at index 0 of both grade boxes, which is why every check treats currentIndex() <=
// 0 as no grade chosen.
const QString kNoGrade = QStringLiteral("选择年级");
using inputs::kChooseClass;
const QString kNoSlot = QStringLiteral("选择节次");
const QString kWithFixed = QStringLiteral("同时打印固定课程 (课程可从右侧配置)");
const QString kWithTeachers = QStringLiteral("同时显示班级任课教师名单");

// The grade name as the grade item gives it after its point, untrimmed.
QString rawGradeName(const QString& item) {
    // Gives the text after the first point, so an item "1.高一" gives "高一", and an item with no
    // point gives an empty string.
    const int dot = item.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : item.mid(dot + 1);
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

QLineEdit* edit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

}  // namespace

// When load() fails, the dialog that was just built is deleted and null is returned, so a caller
// never receives a dialog without grades.
FrmPkPrint_kebiaobj* FrmPkPrint_kebiaobj::create(QWidget* parent) {
    auto* w = new FrmPkPrint_kebiaobj(parent);
    if (w->loaded_) return w;
    delete w;
    return nullptr;
}

FrmPkPrint_kebiaobj::FrmPkPrint_kebiaobj(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkPrint_kebiaobj"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("班级课表打印"));

    // One class.
    Frame3 = new QGroupBox(QStringLiteral("打印单个班级课表"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    chk_ggk_bj = check(Frame3, QStringLiteral("chk_ggk_bj"), kWithFixed);
    chk_jsmd_bj = check(Frame3, QStringLiteral("chk_jsmd_bj"), kWithTeachers);
    txt_bz_bj = edit(Frame3, QStringLiteral("txt_bz_bj"));
    com_week_bj = printui::weekChoice(Frame3, QStringLiteral("com_week_bj"));
    cmd_print_kbbj = printui::button(Frame3, QStringLiteral("cmd_print_kbbj"), QStringLiteral("打印单个班级课表"));
    cmd_dayin_kbbj = printui::button(Frame3, QStringLiteral("cmd_dayin_kbbj"), QStringLiteral("打印…"));
    cmd_pdf_kbbj = printui::button(Frame3, QStringLiteral("cmd_pdf_kbbj"), QStringLiteral("导出PDF"));
    {
        auto* g = new QGridLayout(Frame3);
        // The lambda reads classes_ each time it is called rather than copying it now, while it is
        // still 0, so the finder sees the count that fillClassCombo stores later.
        const printui::ClassFinder finder(Frame3, g, [this] { return classes_; });
        com_find_nj = finder.grade;
        com_find_bj = finder.cls;
        g->addWidget(chk_ggk_bj, 2, 0, 1, 4);
        g->addWidget(chk_jsmd_bj, 3, 0, 1, 4);
        g->addWidget(new QLabel(QStringLiteral("备注："), Frame3), 4, 0);
        g->addWidget(txt_bz_bj, 4, 1, 1, 3);
        // The week box is placed through its parent widget, so whatever weekChoice built around
        // the box goes into the grid with it.
        g->addWidget(com_week_bj->parentWidget(), 5, 0, 1, 4);
        g->addWidget(cmd_print_kbbj, 6, 0, 1, 4);
        g->addWidget(cmd_dayin_kbbj, 7, 0, 1, 2);
        g->addWidget(cmd_pdf_kbbj, 7, 2, 1, 2);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
    }

    // The whole grade.
    Frame5 = new QGroupBox(QStringLiteral("打印全年级各班课表"), this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    com_find_nj_all = printui::combo(Frame5, QStringLiteral("com_find_nj_all"));
    chk_ggk_all = check(Frame5, QStringLiteral("chk_ggk_all"), kWithFixed);
    chk_jsmd_all = check(Frame5, QStringLiteral("chk_jsmd_all"), kWithTeachers);
    txt_bz_all = edit(Frame5, QStringLiteral("txt_bz_all"));
    com_week_all = printui::weekChoice(Frame5, QStringLiteral("com_week_all"));
    print_kbnj = printui::button(Frame5, QStringLiteral("print_kbnj"), QStringLiteral("打印年级各班课表"));
    cmd_dayin_kbnj = printui::button(Frame5, QStringLiteral("cmd_dayin_kbnj"), QStringLiteral("打印…"));
    cmd_pdf_kbnj = printui::button(Frame5, QStringLiteral("cmd_pdf_kbnj"), QStringLiteral("导出PDF"));
    {
        auto* g = new QGridLayout(Frame5);
        g->addWidget(new QLabel(QStringLiteral("选择年级："), Frame5), 0, 0);
        g->addWidget(com_find_nj_all, 0, 1);
        g->addWidget(chk_ggk_all, 1, 0, 1, 2);
        g->addWidget(chk_jsmd_all, 2, 0, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("备注："), Frame5), 3, 0);
        g->addWidget(txt_bz_all, 3, 1);
        g->addWidget(com_week_all->parentWidget(), 4, 0, 1, 2);
        g->addWidget(print_kbnj, 5, 0, 1, 2);
        auto* h = new QHBoxLayout;
        h->addWidget(cmd_dayin_kbnj);
        h->addWidget(cmd_pdf_kbnj);
        g->addLayout(h, 6, 0, 1, 2);
        g->setColumnStretch(1, 1);
    }
    // The two main print buttons, one for a class and one for a grade, are made taller and bold so
    // they stand out from the smaller print and PDF buttons.
    for (QPushButton* b : {cmd_print_kbbj, print_kbnj}) {
        b->setMinimumHeight(36);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }

    // Preview.
    frmbjkb = new QGroupBox(QStringLiteral("班级课程表预览"), this);
    frmbjkb->setObjectName(QStringLiteral("frmbjkb"));
    cmdbjkb = new SlotGrid({QStringLiteral("cmdbjkb"), QStringLiteral("cmdbxq"), QStringLiteral("cmdjc"),
                            QStringLiteral("txt_ampmbj")},
                           frmbjkb);
    (new QVBoxLayout(frmbjkb))->addWidget(cmdbjkb);

    // Fixed lessons.
    frm_lvw_all = new QGroupBox(QStringLiteral("供打印的固定课程"), this);
    frm_lvw_all->setObjectName(QStringLiteral("frm_lvw_all"));
    lvw_all = new QTreeWidget(frm_lvw_all);
    lvw_all->setObjectName(QStringLiteral("lvw_all"));
    reportlist::setup(lvw_all, {QStringLiteral("xm_ID"), QStringLiteral("课程名称"), QStringLiteral("节次")});
    // Columns 1 and 2 hold the lesson name and its slot, which pickFixedLesson reads back into the
    // editor.
    lvw_all->setColumnWidth(1, 130);
    lvw_all->setColumnWidth(2, 50);
    txt_ggkemc = edit(frm_lvw_all, QStringLiteral("txt_ggkemc"));
    com_ggkejc = printui::combo(frm_lvw_all, QStringLiteral("com_ggkejc"), true);
    cmd_save = printui::button(frm_lvw_all, QStringLiteral("cmd_save"), QStringLiteral("保存新增"));
    cmd_del = printui::button(frm_lvw_all, QStringLiteral("cmd_del"), QStringLiteral("删除"));
    cmd_quxiao = printui::button(frm_lvw_all, QStringLiteral("cmd_quxiao"), QStringLiteral("取消"));
    {
        auto* v = new QVBoxLayout(frm_lvw_all);
        v->addWidget(lvw_all, 1);
        auto* f = new QFormLayout;
        f->addRow(QStringLiteral("课程名称"), txt_ggkemc);
        f->addRow(QStringLiteral("所在节次"), com_ggkejc);
        v->addLayout(f);
        auto* h = new QHBoxLayout;
        for (QPushButton* b : {cmd_save, cmd_del, cmd_quxiao}) h->addWidget(b);
        v->addLayout(h);
    }
    frm_lvw_all->setFixedWidth(250);

    auto* left = new QVBoxLayout;
    left->addWidget(Frame3);
    left->addWidget(Frame5);
    left->addStretch();
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(330);
    left->setContentsMargins(0, 0, 0, 0);
    auto* all = new QHBoxLayout(this);
    all->addWidget(leftBox);
    all->addWidget(frmbjkb, 1);
    all->addWidget(frm_lvw_all);

    // printClass and printGrade share this panel; each starts it with its own total and hides it
    // when done, whatever the outcome.
    picLOAD = new ProgressPanel(this, QStringLiteral("Label5"), QStringLiteral("正在生成课表，并导出数据，请稍候......"));

    // Only the grade-wide box refuses typing; the class box stays editable because classChanged
    // follows its edit text.
    inputs::noTyping(com_find_nj_all);
    reportlist::onKeyUp(lvw_all, [this] { pickFixedLesson(); });

    connect(com_find_nj, &QComboBox::currentIndexChanged, this, [this] { fillClassCombo(); });
    // editTextChanged fires on every keystroke, so the preview follows the class number while it
    // is being typed.
    connect(com_find_bj, &QComboBox::editTextChanged, this, [this] { classChanged(); });
    connect(com_find_nj_all, &QComboBox::currentIndexChanged, this, [this] { gradeAllChosen(); });
    // bj_ stays 0 until classChanged accepts a class, so changing the week before that redraws
    // nothing.
    connect(com_week_bj, &QComboBox::currentIndexChanged, this, [this] {
        if (bj_ > 0) db::guard(QStringLiteral("预览班级课表"), [this] { refreshPreview(); });
    });
    connect(cmd_print_kbbj, &QPushButton::clicked, this, [this] { printClass(); });
    connect(print_kbnj, &QPushButton::clicked, this, [this] { printGrade(); });
    connect(cmd_dayin_kbbj, &QPushButton::clicked, this, [this] { pagesOfClass(false); });
    connect(cmd_pdf_kbbj, &QPushButton::clicked, this, [this] { pagesOfClass(true); });
    connect(cmd_dayin_kbnj, &QPushButton::clicked, this, [this] { pagesOfGrade(false); });
    connect(cmd_pdf_kbnj, &QPushButton::clicked, this, [this] { pagesOfGrade(true); });
    connect(lvw_all, &QTreeWidget::itemClicked, this, [this] { pickFixedLesson(); });
    connect(cmd_save, &QPushButton::clicked, this, [this] { saveFixedLesson(); });
    connect(cmd_del, &QPushButton::clicked, this, [this] { deleteFixedLesson(); });
    connect(cmd_quxiao, &QPushButton::clicked, this, [this] { resetFixedLessonEditor(); });

    // loaded_ stays false when load() returns false or when the guard stops it on a database
    // error, and create() reads it right after this.
    db::guard(QStringLiteral("打开班级课表打印"), [this] { loaded_ = load(); });
}

bool FrmPkPrint_kebiaobj::load() {
    if (!screens::requireGrades()) return false;
    const int jnall = app::g().jnall();
    // The grid learns the periods per day before any preview fills its slots.
    cmdbjkb->setPeriods(jnall);
    fillFixedLessonList();
    {
        // The blockers keep filling and resetting the two grade boxes from firing fillClassCombo
        // or gradeAllChosen for each item; the class box is filled once, by the explicit call just
        // after.
        const QSignalBlocker a(com_find_nj), b(com_find_nj_all);
        inputs::fillGrades(com_find_nj, {kNoGrade});
        inputs::fillGrades(com_find_nj_all, {kNoGrade});
        com_find_nj->setCurrentIndex(0);
        com_find_nj_all->setCurrentIndex(0);
    }
    fillClassCombo();
    com_ggkejc->addItem(kNoSlot);
    com_ggkejc->addItems(fixedlessons::slotChoices(jnall));
    com_ggkejc->setCurrentIndex(0);
    // The editor starts in add mode: no lesson is picked, and setEditing gets false.
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
    // A read-only user prints with the fixed lessons but does not change them.
    if (app::g().readOnly()) {
        for (QWidget* w : {static_cast<QWidget*>(cmd_save), static_cast<QWidget*>(cmd_del),
                           static_cast<QWidget*>(cmd_quxiao)})
            w->hide();
        txt_ggkemc->setEnabled(false);
        com_ggkejc->setEnabled(false);
    }
    resize(1250, 640);
    return true;
}

// ---- class box and preview ----

void FrmPkPrint_kebiaobj::fillClassCombo() {
    db::guard(QStringLiteral("读取班级"), [this] {
        QString nj;
        // Either the placeholder or a grade item that does not parse leaves the grade with no
        // classes; fillClasses then gets -1 and classes_ gets 0.
        if (com_find_nj->currentIndex() <= 0 || !grade::parse(com_find_nj->currentText(), &nj, nullptr)) {
            classes_ = 0;
            printui::fillClasses(com_find_bj, -1);
        } else {
            // A negative count from classCount is clamped to 0, so range checks against classes_
            // then refuse every class.
            classes_ = std::max(0, classprint::classCount(nj.toInt()));
            printui::fillClasses(com_find_bj, classes_);
        }
    });
    // This runs outside the guard, so the preview and the print button still follow the class box
    // after a failed read.
    classChanged();
}

void FrmPkPrint_kebiaobj::clearPreview() {
    cmdbjkb->clear();
    frmbjkb->setTitle(QStringLiteral("班级课程表"));
}

void FrmPkPrint_kebiaobj::classChanged() {
    if (com_find_nj->currentIndex() <= 0) {
        if (!com_find_bj->currentText().isEmpty()) {
            // The blocker keeps clearing the text from firing editTextChanged, which would call
            // classChanged again.
            const QSignalBlocker b(com_find_bj);
            com_find_bj->setEditText(QString());
        }
        clearPreview();
        return;
    }
    const QString text = com_find_bj->currentText().trimmed();
    // Nothing to show for the placeholder or an erased box.
    if (text == kChooseClass || text.isEmpty()) {
        clearPreview();
        return;
    }
    // With classes_ 12, typing "13" warns with "12" and returns early. The earlier class stays in
    // nj_ and bj_, and its preview stays on screen.
    if (text.toInt() > classes_) {
        ui::warning(QStringLiteral("班级超出范围，该年级最大班级为：") + QString::number(classes_),
                    QStringLiteral("警告"));
        return;
    }
    // nj_ and njmc_ are set only after the class has passed its checks, so the preview and the
    // week signal always use the last accepted class.
    grade::parse(com_find_nj->currentText(), &nj_, &njmc_);
    bj_ = text.toInt();
    // With grade item "1.高一" and class "3", the button reads "打印高一(3)班课表".
    cmd_print_kbbj->setText(QStringLiteral("打印") + rawGradeName(com_find_nj->currentText()) + u'(' + text +
                            QStringLiteral(")班课表"));
    db::guard(QStringLiteral("预览班级课表"), [this] { refreshPreview(); });
}

void FrmPkPrint_kebiaobj::refreshPreview() {
    cmdbjkb->clear();
    int lessons = 0;
    const QMap<int, QStringList> bySlot = classprint::preview(nj_.toInt(), bj_, &lessons, printui::shownWeek(com_week_bj));
    for (auto it = bySlot.cbegin(); it != bySlot.cend(); ++it)
        if (slot::valid(it.key())) cmdbjkb->setCaption(it.key(), it.value().join(QLatin1Char('\n')));
    // The title carries the week mark of the chosen week and the lesson count that
    // classprint::preview returns, for example "高一 （3 ）班课程表 …12节".
    frmbjkb->setTitle(njmc_ + QStringLiteral(" （") + QString::number(bj_) + QStringLiteral(" ）班课程表") +
                      twoweek::titleMark(printui::shownWeek(com_week_bj)) + u' ' +
                      QString::number(lessons) + QStringLiteral("节"));
}

void FrmPkPrint_kebiaobj::gradeAllChosen() {
    if (com_find_nj_all->currentIndex() <= 0) {
        // The placeholder puts back the generic label; otherwise the label names the grade and its
        // class count, for example "打印高一年级6个班课表".
        print_kbnj->setText(QStringLiteral("打印年级各班课表"));
        return;
    }
    db::guard(QStringLiteral("读取班级"), [this] {
        QString nj;
        grade::parse(com_find_nj_all->currentText(), &nj, nullptr);
        const int bjn = std::max(0, classprint::classCount(nj.toInt()));
        print_kbnj->setText(QStringLiteral("打印") + rawGradeName(com_find_nj_all->currentText()) +
                            QStringLiteral("年级") + QString::number(bjn) + QStringLiteral("个班课表"));
    });
}

// ---- printing ----

std::optional<FrmPkPrint_kebiaobj::Chosen> FrmPkPrint_kebiaobj::chosenClass() {
    const QString text = com_find_bj->currentText().trimmed();
    if (com_find_nj->currentIndex() <= 0 || text == kChooseClass || text.isEmpty()) {
        ui::warning(QStringLiteral("请先选择年级与班级"), QStringLiteral("警告"));
        return std::nullopt;
    }
    // A class the grade does not have would print an empty timetable under
    // its name.
    if (text.toInt() < 1 || text.toInt() > classes_) {
        ui::warning(QStringLiteral("班级超出范围，该年级最大班级为：") + QString::number(classes_),
                    QStringLiteral("警告"));
        return std::nullopt;
    }
    Chosen c;
    QString nj;
    // The choice is read again from the boxes instead of from nj_ and bj_, so a print always names
    // the class the boxes show, even after a refused preview.
    grade::parse(com_find_nj->currentText(), &nj, &c.njmc);
    c.nj = nj.toInt();
    c.bj = text.toInt();
    return c;
}

std::optional<FrmPkPrint_kebiaobj::Chosen> FrmPkPrint_kebiaobj::chosenGrade() {
    if (com_find_nj_all->currentIndex() <= 0) {
        ui::warning(QStringLiteral("请先选择年级"), QStringLiteral("警告"));
        return std::nullopt;
    }
    Chosen c;
    QString nj;
    grade::parse(com_find_nj_all->currentText(), &nj, &c.njmc);
    c.nj = nj.toInt();
    // A database failure refuses the print just as a grade with no classes does; c.bj then carries
    // the class count, which printGrade uses as the progress total.
    if (!db::guard(QStringLiteral("读取班级"), [&] { c.bj = classprint::classCount(c.nj); })) return std::nullopt;
    if (c.bj <= 0) {
        ui::warning(QStringLiteral("请定义好此年级的班级数"), QStringLiteral("警告"));
        return std::nullopt;
    }
    return c;
}

void FrmPkPrint_kebiaobj::printClass() {
    const auto c = chosenClass();
    if (!c) return;
    // The document counts as one step, and the bar reaches 1 only when printClass reports success.
    // The panel is hidden in either case, and why is shown whenever it is non-empty, whether or
    // not ok is set.
    picLOAD->start(1);
    QString why;
    QStringList written;
    bool ok = false;
    const classprint::Options o = classOptions();
    db::guard(QStringLiteral("打印班级课表"), [&] {
        ok = classprint::printClass(c->nj, c->njmc, c->bj, o, app::g().jnall(), &why, &written);
    });
    if (ok) picLOAD->bar()->setValue(1);
    picLOAD->hide();
    if (!why.isEmpty()) ui::warning(why, QStringLiteral("提示"));
    ui::tellSaved(written);
}

void FrmPkPrint_kebiaobj::printGrade() {
    const auto c = chosenGrade();
    if (!c) return;
    // The total is the grade's number of classes, and the callback forwards each step to the
    // panel.
    picLOAD->start(c->bj);
    QString why;
    QStringList written;
    db::guard(QStringLiteral("打印年级课表"), [&] {
        classprint::printGrade(c->nj, c->njmc, c->bj, gradeOptions(), app::g().jnall(),
                               [this](int j, int n) { picLOAD->progress(j, n); }, &why, &written);
    });
    picLOAD->hide();
    if (!why.isEmpty()) ui::warning(why, QStringLiteral("提示"));
    ui::tellSaved(written);
}

void FrmPkPrint_kebiaobj::pagesOfClass(bool toPdf) {
    const auto c = chosenClass();
    if (!c) return;
    // The class frame's options go with a scope of one class.
    pages(printouts::Scope{c->nj, c->bj}, classOptions(), toPdf);
}

void FrmPkPrint_kebiaobj::pagesOfGrade(bool toPdf) {
    const auto c = chosenGrade();
    if (!c) return;
    // The grade frame's options go with a scope whose class member is left value-initialized.
    pages(printouts::Scope{c->nj, {}}, gradeOptions(), toPdf);
}

classprint::Options FrmPkPrint_kebiaobj::classOptions() const {
    // The fields are, in order: whether to print the fixed lessons, whether to add the teacher
    // list, the remark, and the week chosen in the same frame.
    return {chk_ggk_bj->isChecked(), chk_jsmd_bj->isChecked(), txt_bz_bj->text(), printui::shownWeek(com_week_bj)};
}

classprint::Options FrmPkPrint_kebiaobj::gradeOptions() const {
    return {chk_ggk_all->isChecked(), chk_jsmd_all->isChecked(), txt_bz_all->text(), printui::shownWeek(com_week_all)};
}

void FrmPkPrint_kebiaobj::pages(const printouts::Scope& s, const classprint::Options& o, bool toPdf) {
    pdf::Document doc;
    QString name;
    {
        // The busy cursor is scoped to the build alone, so it ends before the print or save dialog
        // opens. A failed build returns with nothing printed or saved.
        const BusyCursor busy;
        if (!db::guard(QStringLiteral("生成班级课表"), [&] {
                doc = printouts::classes(s, o, app::g().jnall());
                name = printouts::classesName(s, o.week);
            }))
            return;
    }
    if (toPdf) printouts::savePdf(doc, name);
    else printouts::print(doc, name);
}

// ---- fixed-lesson editor ----

void FrmPkPrint_kebiaobj::fillFixedLessonList() {
    // The list is rebuilt from the stored rows each time, and the frame title shows their count.
    lvw_all->clear();
    const QList<fixedlessons::Row> rows = fixedlessons::rows();
    for (const fixedlessons::Row& r : rows) reportlist::add(lvw_all, r.id, {r.mc, QString::number(r.jc)});
    frm_lvw_all->setTitle(QStringLiteral("供打印的固定课程 ") + QString::number(rows.size()) + QStringLiteral(" 个"));
}

void FrmPkPrint_kebiaobj::pickFixedLesson() {
    QTreeWidgetItem* item = lvw_all->currentItem();
    // Nothing is picked when there is no current item or the list is empty.
    if (!item || lvw_all->topLevelItemCount() == 0) return;
    fixedId_ = reportlist::currentId(lvw_all);
    fixedName_ = item->text(1);
    txt_ggkemc->setText(fixedName_);
    // setEditText sets the slot shown in the box directly, so it shows even when it matches none
    // of the slot choices.
    com_ggkejc->setEditText(item->text(2));
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, true);
    // From here on, saving updates fixedId_ instead of adding a new lesson.
    editMode_ = QStringLiteral("updordel");
}

void FrmPkPrint_kebiaobj::resetFixedLessonEditor() {
    // Going back to no pick means fixedId_ 0, an empty editMode_ and the slot placeholder, which
    // is what saveFixedLesson and deleteFixedLesson test for.
    fixedId_ = 0;
    fixedName_.clear();
    txt_ggkemc->clear();
    com_ggkejc->setCurrentIndex(0);
    com_ggkejc->setEditText(kNoSlot);
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
    editMode_.clear();
}

void FrmPkPrint_kebiaobj::saveFixedLesson() {
    const QString mc = txt_ggkemc->text();
    const QString jcText = com_ggkejc->currentText();
    // check returns a reason to refuse the name or slot, measured against the periods per day; in
    // that case nothing is saved.
    if (const auto r = fixedlessons::check(mc, jcText, app::g().jnall())) {
        setupui::refuse(this, *r);
        return;
    }
    db::guard(QStringLiteral("保存固定课程"), [&] {
        // With no lesson picked, saving adds a lesson and clears the two inputs for the next one.
        // After a pick, it updates that lesson and resets the editor.
        if (editMode_.isEmpty() || editMode_ == QLatin1String("add")) {
            fixedlessons::add(mc, jcText.toInt());
            txt_ggkemc->clear();
            com_ggkejc->setCurrentIndex(0);
            com_ggkejc->setEditText(kNoSlot);
            ui::warning(QStringLiteral("新增成功！"));
        } else if (fixedId_ > 0) {
            fixedlessons::update(fixedId_, mc, jcText.toInt());
            resetFixedLessonEditor();
            ui::warning(QStringLiteral("修改成功！"));
        }
        // The list is refilled inside the guard, after either kind of save.
        fillFixedLessonList();
    });
}

void FrmPkPrint_kebiaobj::deleteFixedLesson() {
    // A deletion needs a picked lesson, and the user must confirm it by name before it is removed.
    if (fixedId_ <= 0) {
        ui::warning(QStringLiteral("请先选择固定课程！"));
        return;
    }
    if (!ui::askYesNo(QStringLiteral("确认要删除 ") + fixedName_ + QStringLiteral(" 吗 ？\r\n "))) return;
    db::guard(QStringLiteral("删除固定课程"), [this] {
        // After the removal the list is refilled and the editor reset, so fixedId_ no longer
        // points at the deleted row.
        fixedlessons::remove(fixedId_);
        fillFixedLessonList();
        resetFixedLessonEditor();
    });
}
