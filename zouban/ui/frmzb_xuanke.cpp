/*
 * Lets a clerk pick a grade, switch 走班 on or off for it, edit and save its settings, import its
 * students' choices, and see the count per combination beside the student list. gradeChosen is the
 * hub: it reads the grade's settings, mirrors them into the controls (defaults when the grade does
 * not walk), enables the settings frame, import and export only when settings exist, and ends by
 * calling list to refill both lists. walkToggled, save and importChoices write through store and
 * then refresh through gradeChosen or list. Store reads and writes run inside db::guard, whose
 * result save uses to decide whether to relist.
 */
#include "frmzb_xuanke.h"

#include "choiceimport.h"
#include "db.h"
#include "grade.h"
#include "importform.h"
#include "inputs.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"
#include "store.h"
#include "zbwidgets.h"
#include "zbexports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace zouban;

namespace {

// When none is given, the box shows that text in place of its minimum, so for spin_zx and spin_js
// a value of 0 reads as 不限.
QSpinBox* spin(const QString& name, int from, int to, QWidget* parent, const QString& none = {}) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(from, to);
    if (!none.isEmpty()) s->setSpecialValueText(none);
    return s;
}

// Creates a named list whose columns come from reportlist::setup with the given headers.
QTreeWidget* reportList(const QString& name, const QStringList& headers, QWidget* parent) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(name);
    reportlist::setup(l, headers);
    return l;
}

}  // namespace

FrmZb_xuanke::FrmZb_xuanke(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZb_xuanke"));
    setWindowTitle(QStringLiteral("学生选科"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    screens::ignoreEscape(this);

    com_nj = new QComboBox(this);
    com_nj->setObjectName(QStringLiteral("com_nj"));
    inputs::noTyping(com_nj);
    chk_zb = new QCheckBox(QStringLiteral("本年级选课走班"), this);
    chk_zb->setObjectName(QStringLiteral("chk_zb"));

    frm_sz = new QGroupBox(QStringLiteral("走班设置"), this);
    frm_sz->setObjectName(QStringLiteral("frm_sz"));
    com_ms = new QComboBox(frm_sz);
    com_ms->setObjectName(QStringLiteral("com_ms"));
    // Each item carries its Model as int data, so gradeChosen selects with findData and save reads
    // currentData; the display order can change without breaking either.
    for (Model m : {Model::FirstPlusTwo, Model::ThreeOfSix, Model::ThreeOfSeven}) com_ms->addItem(modelName(m), int(m));
    com_fs = new QComboBox(frm_sz);
    com_fs->setObjectName(QStringLiteral("com_fs"));
    // Index 0 is 大走班 and index 1 is 定二走一; gradeChosen and save map keepTwo to exactly these
    // indexes.
    com_fs->addItems({QStringLiteral("大走班（选考科目都走班）"), QStringLiteral("定二走一（本班最多人选的两科留在行政班）")});
    // The lower limit may be set above the upper limit (up to 60 against a capacity that can be as
    // low as 5), so save refuses that pair rather than the spin boxes.
    spin_rl = spin(QStringLiteral("spin_rl"), 5, 80, frm_sz);
    spin_zx = spin(QStringLiteral("spin_zx"), 0, 60, frm_sz, QStringLiteral("不限"));
    spin_js = spin(QStringLiteral("spin_js"), 0, 200, frm_sz, QStringLiteral("不限"));
    spin_sd = spin(QStringLiteral("spin_sd"), 1, 9, frm_sz);
    spin_ks1 = spin(QStringLiteral("spin_ks1"), 1, 10, frm_sz);
    spin_ks2 = spin(QStringLiteral("spin_ks2"), 1, 10, frm_sz);
    chk_xk = new QCheckBox(QStringLiteral("学考科目也分教学班走班"), frm_sz);
    chk_xk->setObjectName(QStringLiteral("chk_xk"));
    cmd_save = zbui::button(QStringLiteral("cmd_save"), QStringLiteral("保存设置"), frm_sz);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("选科模式："), com_ms);
    form->addRow(QStringLiteral("走班方式："), com_fs);
    form->addRow(QStringLiteral("教学班人数上限："), spin_rl);
    form->addRow(QStringLiteral("教学班人数下限："), spin_zx);
    auto* form2 = new QFormLayout;
    form2->addRow(QStringLiteral("每个时段可用教室："), spin_js);
    form2->addRow(QStringLiteral("每类走班时段最多："), spin_sd);
    form2->addRow(QString(), chk_xk);
    auto* form3 = new QFormLayout;
    form3->addRow(QStringLiteral("选考时段每周节数："), spin_ks1);
    form3->addRow(QStringLiteral("学考时段每周节数："), spin_ks2);
    form3->addRow(QString(), cmd_save);
    auto* sz = new QHBoxLayout(frm_sz);
    sz->addLayout(form);
    sz->addSpacing(24);
    sz->addLayout(form2);
    sz->addSpacing(24);
    sz->addLayout(form3);
    sz->addStretch();

    cmd_import = zbui::button(QStringLiteral("cmd_import"), QStringLiteral("导入学生选科"), this);
    cmd_export = zbui::button(QStringLiteral("cmd_export"), QStringLiteral("导出组合人数"), this);
    cmd_close = zbui::button(QStringLiteral("cmd_close"), QStringLiteral("关闭本窗口"), this);

    lvw_zh = reportList(QStringLiteral("lvw_zh"), {QStringLiteral("ID"), QStringLiteral("选科组合"), QStringLiteral("科目"),
                                             QStringLiteral("人数"), QStringLiteral("占比")},
                  this);
    frm_lvw_zh = zbui::frame(QStringLiteral("frm_lvw_zh"), QStringLiteral("各选科组合人数"), lvw_zh, this);
    lvw_xs = reportList(QStringLiteral("lvw_xs"), {QStringLiteral("ID"), QStringLiteral("学号"), QStringLiteral("姓名"),
                                             QStringLiteral("行政班"), QStringLiteral("选科组合"), QStringLiteral("选考科目")},
                  this);
    lvw_zh->setColumnWidth(1, 80);
    lvw_zh->setColumnWidth(2, 150);
    lvw_zh->setColumnWidth(3, 60);
    lvw_xs->setColumnWidth(1, 100);
    lvw_xs->setColumnWidth(2, 80);
    lvw_xs->setColumnWidth(3, 70);
    lvw_xs->setColumnWidth(4, 80);
    lvw_xs->setColumnWidth(5, 170);
    frm_lvw_xs = zbui::frame(QStringLiteral("frm_lvw_xs"), QStringLiteral("学生名单"), lvw_xs, this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("年级："), this));
    top->addWidget(com_nj);
    top->addWidget(chk_zb);
    top->addStretch();
    top->addWidget(cmd_import);
    top->addWidget(cmd_export);
    top->addWidget(cmd_close);
    auto* lists = new QHBoxLayout;
    lists->addWidget(frm_lvw_zh, 2);
    lists->addWidget(frm_lvw_xs, 3);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(frm_sz);
    all->addLayout(lists, 1);

    inputs::fillGrades(com_nj, {QStringLiteral("选择年级")});
    // showGrade sets the picker with its signals blocked, so this connection does not fire for the
    // first grade shown; gradeChosen is called explicitly at the end of the constructor.
    connect(com_nj, &QComboBox::currentIndexChanged, this, &FrmZb_xuanke::gradeChosen);
    connect(chk_zb, &QCheckBox::toggled, this, &FrmZb_xuanke::walkToggled);
    connect(cmd_save, &QPushButton::clicked, this, &FrmZb_xuanke::save);
    connect(cmd_import, &QPushButton::clicked, this, &FrmZb_xuanke::importChoices);
    // Refuses when the combination list is empty; the exported file's path is not used here.
    connect(cmd_export, &QPushButton::clicked, this, [this] {
        if (lvw_zh->topLevelItemCount() == 0) {
            ui::warning(QStringLiteral("列表中没有数据，不必导出！"));
            return;
        }
        db::guard(QStringLiteral("导出选科组合人数"), [this] { exports::combos(grade()); });
    });
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::close);
    // The first grade that walks, if any.
    db::guard(QStringLiteral("读取走班年级"), [&] {
        const QList<int> walking = store::walkingGrades();
        if (!walking.isEmpty()) zbui::showGrade(com_nj, walking.first());
    });
    // Runs whether or not a walking grade was found, so the controls and lists always start in
    // step with the picker.
    gradeChosen();
    lvw_xs->setMinimumHeight(360);
    screens::fitToScreen(this, 1100);
}

// 0 when the picker's text is not a grade, which every caller treats as nothing chosen.
int FrmZb_xuanke::grade() const { return zbui::gradeOf(com_nj); }

void FrmZb_xuanke::gradeChosen() {
    const int nj = grade();
    std::optional<Settings> o;
    if (nj > 0) db::guard(QStringLiteral("读取走班设置"), [&] { o = store::gradeSettings(nj); });
    {
        // Blocked so that setting the box from the store does not call walkToggled, which would
        // save the settings or delete the grade.
        const QSignalBlocker block(chk_zb);
        chk_zb->setChecked(o.has_value());
    }
    chk_zb->setEnabled(nj > 0);
    // A grade that does not walk still shows default values, but the frame holding them is
    // disabled below.
    const Settings s = o.value_or(Settings{});
    com_ms->setCurrentIndex(com_ms->findData(int(s.model)));
    com_fs->setCurrentIndex(s.keepTwo ? 1 : 0);
    spin_rl->setValue(s.capacity);
    spin_zx->setValue(s.minSize);
    spin_js->setValue(s.rooms);
    spin_sd->setValue(s.maxBlocks);
    spin_ks1->setValue(s.hoursChosen);
    spin_ks2->setValue(s.hoursOther);
    chk_xk->setChecked(s.otherWalks);
    frm_sz->setEnabled(o.has_value());
    cmd_import->setEnabled(o.has_value());
    cmd_export->setEnabled(o.has_value());
    list();
}

// Turning on saves the controls' current values (the defaults gradeChosen showed) as the grade's
// settings, then re-reads. If save refuses, no settings are stored and gradeChosen unchecks the
// box again.
void FrmZb_xuanke::walkToggled(bool on) {
    const int nj = grade();
    if (nj <= 0) return;
    if (on) {
        frm_sz->setEnabled(true);
        save();
        gradeChosen();
        return;
    }
    // Turning off asks only when students have been imported; declining re-checks the box with
    // signals blocked, so this slot is not re-entered.
    int students = 0;
    db::guard(QStringLiteral("读取学生"), [&] { students = int(store::students(nj).size()); });
    if (students > 0 &&
        !ui::askYesNo(QStringLiteral("本年级已导入 %1 名学生的选科。取消走班将删除这些学生、他们的选科和本年级的教学班。\n\n确定取消走班吗？")
                          .arg(students))) {
        const QSignalBlocker block(chk_zb);
        chk_zb->setChecked(true);
        return;
    }
    db::guard(QStringLiteral("取消走班"), [&] { store::removeGrade(nj); });
    // Re-reads the store, so the check box and frame end up matching what is actually stored.
    gradeChosen();
}

// Builds the settings from the controls, then checks them in order: the lower limit against the
// upper limit, then every imported student's choices against the chosen model. For example, an
// upper limit of 45 with a lower limit of 50 is refused; a lower limit of 0 (不限) always passes.
void FrmZb_xuanke::save() {
    const int nj = grade();
    if (nj <= 0) return;
    Settings s;
    s.model = Model(com_ms->currentData().toInt());
    s.keepTwo = com_fs->currentIndex() == 1;
    s.capacity = spin_rl->value();
    s.minSize = spin_zx->value();
    s.rooms = spin_js->value();
    s.maxBlocks = spin_sd->value();
    s.hoursChosen = spin_ks1->value();
    s.hoursOther = spin_ks2->value();
    s.otherWalks = chk_xk->isChecked();
    if (s.minSize > s.capacity) {
        ui::warning(QStringLiteral("教学班人数下限不能大于上限！"));
        return;
    }
    QList<Student> students;
    db::guard(QStringLiteral("读取学生"), [&] { students = store::students(nj); });
    // Stops at the first student whose choices do not fit the new model and names that student's
    // number and combination, so a model change can never leave invalid choices stored.
    for (const Student& st : students)
        if (!choiceProblem(s.model, st.chosen).isEmpty()) {
            ui::warning(QStringLiteral("已导入的学生选科不符合%1（如学号 %2：%3），不能改为这种选科模式！")
                            .arg(modelName(s.model), st.number, comboName(s.model, st.chosen)));
            return;
        }
    // Relists only when the write succeeded, since the counts per combination depend on the model.
    if (db::guard(QStringLiteral("保存走班设置"), [&] { store::saveGradeSettings(nj, s); })) list();
}

void FrmZb_xuanke::importChoices() {
    const int nj = grade();
    if (nj <= 0) return;
    ImportScreen screen;
    screen.form = QStringLiteral("frmZb_xuanke_xls_in");
    screen.caption = QStringLiteral("Excel学生选科导入（%1）").arg(com_nj->currentText());
    screen.templateFile = kChoicesTemplate;
    screen.rules = {QStringLiteral("1、表头：学号、姓名、行政班，以及首选科目、再选科目1、再选科目2（3+3 可写选科1～选科3，或一列“选科组合”如“物化生”）；"),
                    QStringLiteral("2、行政班写班号（如 3 或 高一(3)）；科目可写全称或简称，分层教学在科目后加 A 或 B（如“化学A”）；"),
                    QStringLiteral("3、导入将替换本年级原有的学生名单；表中有任何问题都不会导入，问题逐条列在下方。")};
    // nj is captured by value, so the import targets the grade shown when the dialog opened,
    // whatever the picker does later.
    screen.run = [nj](const QString& path, const imports::Remark& remark) { return zouban::importChoices(path, nj, remark); };
    auto* dialog = new ImportForm(screen, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
    // Relists whether or not the import wrote anything; exec is modal, so this runs after the
    // import dialog closes.
    list();
}

void FrmZb_xuanke::list() {
    // Cleared first, so a grade that does not walk, or a failed read, leaves both lists empty
    // under plain titles.
    lvw_zh->clear();
    lvw_xs->clear();
    const int nj = grade();
    std::optional<Settings> o;
    QList<Student> students;
    if (nj > 0)
        db::guard(QStringLiteral("读取学生选科"), [&] {
            o = store::gradeSettings(nj);
            students = store::students(nj);
        });
    if (!o) {
        frm_lvw_zh->setTitle(QStringLiteral("各选科组合人数"));
        frm_lvw_xs->setTitle(QStringLiteral("学生名单"));
        return;
    }
    const QList<ComboCount> counts = countCombos(o->model, students);
    for (int i = 0; i < counts.size(); ++i)
        reportlist::add(lvw_zh, i, {counts[i].combo, counts[i].subjects.join(QStringLiteral("、")), QString::number(counts[i].students),
                                    QStringLiteral("%1%").arg(100.0 * counts[i].students / students.size(), 0, 'f', 1)});
    for (int i = 0; i < students.size(); ++i) {
        const Student& s = students[i];
        QStringList chosen;
        // Each subject is followed by its layer when one is stored, so 化学 with layer A shows as
        // "化学A"; a subject without a layer adds an empty string.
        for (const QString& subject : s.chosen) chosen << subject + s.layer.value(subject);
        reportlist::add(lvw_xs, i, {s.number, s.name, QStringLiteral("%1班").arg(s.classNo), comboName(o->model, s.chosen),
                                    chosen.join(QStringLiteral("、"))});
    }
    frm_lvw_zh->setTitle(QStringLiteral("各选科组合人数（%1 种组合）").arg(counts.size()));
    frm_lvw_xs->setTitle(QStringLiteral("学生名单（%1 人，%2）").arg(students.size()).arg(modelName(o->model)));
}
