/*
 * Gathers teachers into two printable lists and prints or exports their timetables, while
 * previewing one teacher's week. The left panel fills lvw_js_nj from a grade, class and subject
 * filter through teacherprint::gradeList. The right side searches the whole school into lvw_alljs
 * through teacherprint::searchSchool, and the user moves rows between lvw_alljs and lvw_js_sel.
 * Rows are read back as teacherprint::Entry values by entryOf, which tells the two list shapes
 * apart by column count, so addEntry and entryOf must keep the same column order. Clicking a row,
 * or releasing a key on it, sets shown_ and redraws the SlotGrid preview for the week in com_week.
 */
#include "frmpkprint_kebiaojs.h"

#include "appcontext.h"
#include "classprint.h"
#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "notice.h"
#include "printouts.h"
#include "printwidgets.h"
#include "screens.h"
#include "prompt.h"
#include "reportlist.h"
#include "slotcode.h"
#include "slotgrid.h"
#include "twoweek.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using teacherprint::Entry;

namespace {

// kNoGrade is item 0 of both grade boxes, so index 0 means that no grade is chosen.
const QString kNoGrade = QStringLiteral("选择年级");
const QString kAllSubjects = QStringLiteral("所有学科");
// The search and remark hints are stored as real box text, not as placeholders, so every reader
// compares the text against them before using it.
const QString kSearchHint = QStringLiteral("拼音首字母姓名");
const QString kRemarkHint = QStringLiteral("如需要备注，请在此输入");
const QString kBySubject = QStringLiteral("按学科排序");
const QString kByName = QStringLiteral("按姓名排序");
const QString kLimited = QStringLiteral("操作受限");

// Builds one of the three teacher lists. With withPy it adds a 拼音 column, giving six columns
// instead of five, and entryOf relies on that count to read rows back. The last setup argument is
// the index of the 年级序号 column in each shape, and column 0, xm_ID, gets no width here.
QTreeWidget* list(QWidget* parent, const QString& name, bool withPy, const QString& tip) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setToolTip(tip);
    if (withPy) {
        reportlist::setup(l, {QStringLiteral("xm_ID"), QStringLiteral("教师"), QStringLiteral("拼音"),
                              QStringLiteral("学科"), QStringLiteral("年级"), QStringLiteral("年级序号")},
                          {5});
        for (auto [c, w] : {std::pair{1, 66}, {2, 50}, {3, 60}, {4, 56}}) l->setColumnWidth(c, w);
    } else {
        reportlist::setup(l, {QStringLiteral("xm_ID"), QStringLiteral("教师"), QStringLiteral("学科"),
                              QStringLiteral("年级"), QStringLiteral("年级序号")},
                          {4});
        for (auto [c, w] : {std::pair{1, 80}, {2, 76}, {3, 70}}) l->setColumnWidth(c, w);
    }
    return l;
}

QLineEdit* remarkBox(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(kRemarkHint, parent);
    e->setObjectName(name);
    return e;
}

// Caption of a print button. For example, countCaption(3) gives 打印本栏3位教师课表. Both print buttons
// start at 0 and are reset after every change to their list.
QString countCaption(int n) { return QStringLiteral("打印本栏") + QString::number(n) + QStringLiteral("位教师课表"); }

// The grade number of a grade box, empty for "选择年级".
QString gradeOf(const QComboBox* box) {
    QString nj;
    // Index 0 is the kNoGrade item and -1 means no item, so only a real grade is parsed. Only the
    // grade-number output of grade::parse is requested.
    if (box->currentIndex() > 0) grade::parse(box->currentText(), &nj, nullptr);
    return nj;
}

}  // namespace

// The constructor sets loaded_ from load(). If load() returned false or did not finish inside
// db::guard, loaded_ stays false, the half-built dialog is deleted and the caller gets null.
FrmPkPrint_kebiaojs* FrmPkPrint_kebiaojs::create(QWidget* parent) {
    auto* w = new FrmPkPrint_kebiaojs(parent);
    if (w->loaded_) return w;
    delete w;
    return nullptr;
}

FrmPkPrint_kebiaojs::FrmPkPrint_kebiaojs(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkPrint_kebiaojs"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("个人课表打印"));

    // The teachers of a grade or class.
    frm_lvw_js_nj = new QGroupBox(QStringLiteral("年级或班级的教师课表打印"), this);
    frm_lvw_js_nj->setObjectName(QStringLiteral("frm_lvw_js_nj"));
    auto* panel = new QGridLayout(frm_lvw_js_nj);
    {
        // The finder creates the grade and class boxes inside panel. Its callback reads classes_
        // each time it is called, so gradeChosen must update classes_ before the class box is
        // used. Only the two boxes are kept once the block ends.
        const printui::ClassFinder finder(frm_lvw_js_nj, panel, [this] { return classes_; });
        com_find_nj = finder.grade;
        com_find_bj = finder.cls;
    }
    com_find_xk = printui::combo(frm_lvw_js_nj, QStringLiteral("com_find_xk"));
    cmd_px = printui::combo(frm_lvw_js_nj, QStringLiteral("cmd_px"));
    cmd_px->setToolTip(QStringLiteral("选择排序字段"));
    frm_js_nj = new QGroupBox(QStringLiteral("教师查询"), frm_lvw_js_nj);
    frm_js_nj->setObjectName(QStringLiteral("frm_js_nj"));
    lvw_js_nj = list(frm_js_nj, QStringLiteral("lvw_js_nj"), false, QStringLiteral("双击可移除该行记录，单击可查看此人课表"));
    cmd_js_out_nj = printui::button(frm_js_nj, QStringLiteral("cmd_js_out_nj"), QStringLiteral("<--移除"));
    bz_nj = remarkBox(frm_js_nj, QStringLiteral("bz_nj"));
    cmd_print_jskb_nj = printui::button(frm_js_nj, QStringLiteral("cmd_print_jskb_nj"), countCaption(0));
    cmd_dayin_jskb_nj = printui::button(frm_js_nj, QStringLiteral("cmd_dayin_jskb_nj"), QStringLiteral("打印…"));
    cmd_pdf_jskb_nj = printui::button(frm_js_nj, QStringLiteral("cmd_pdf_jskb_nj"), QStringLiteral("导出PDF"));
    {
        QGridLayout* g = panel;
        g->addWidget(new QLabel(QStringLiteral("学科："), frm_lvw_js_nj), 2, 0);
        g->addWidget(com_find_xk, 2, 1);
        g->addWidget(cmd_px, 2, 2, 1, 2);
        g->addWidget(frm_js_nj, 3, 0, 1, 4);
        g->setRowStretch(3, 1);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        auto* v = new QVBoxLayout(frm_js_nj);
        v->addWidget(lvw_js_nj, 1);
        v->addWidget(cmd_js_out_nj);
        v->addWidget(bz_nj);
        v->addWidget(cmd_print_jskb_nj);
        auto* h = new QHBoxLayout;
        h->addWidget(cmd_dayin_jskb_nj);
        h->addWidget(cmd_pdf_jskb_nj);
        v->addLayout(h);
    }
    frm_lvw_js_nj->setFixedWidth(330);

    // The school-wide search and the chosen list.
    auto* school = new QGroupBox(QStringLiteral("全校范围内查询打印一个或多个教师课表"), this);
    school->setObjectName(QStringLiteral("frm_school"));
    frm_alljs = new QGroupBox(QStringLiteral("教师查询"), school);
    frm_alljs->setObjectName(QStringLiteral("frm_alljs"));
    txt_findjs = new QLineEdit(kSearchHint, frm_alljs);
    txt_findjs->setObjectName(QStringLiteral("txt_findjs"));
    txt_findjs->setToolTip(QStringLiteral("查找关键词：拼音首字母、姓名"));
    com_find_xk_all = printui::combo(frm_alljs, QStringLiteral("com_find_xk_all"));
    cmd_find_nj_all = printui::combo(frm_alljs, QStringLiteral("cmd_find_nj_all"));
    com_find_bj_all = printui::combo(frm_alljs, QStringLiteral("com_find_bj_all"), true);
    lvw_alljs = list(frm_alljs, QStringLiteral("lvw_alljs"), true, QStringLiteral("双击可移入该行记录，单击可查看此人课表"));
    {
        auto* g = new QGridLayout(frm_alljs);
        g->addWidget(txt_findjs, 0, 0, 1, 2);
        g->addWidget(com_find_xk_all, 0, 2);
        g->addWidget(cmd_find_nj_all, 1, 0, 1, 2);
        g->addWidget(com_find_bj_all, 1, 2);
        g->addWidget(lvw_alljs, 2, 0, 1, 3);
        g->setColumnStretch(0, 1);
    }
    cmd_js_to = printui::button(school, QStringLiteral("cmd_js_to"), QStringLiteral("移入-->"));
    cmd_js_to_all = printui::button(school, QStringLiteral("cmd_js_to_all"), QStringLiteral("全移入->>"));
    cmd_js_out = printui::button(school, QStringLiteral("cmd_js_out"), QStringLiteral("<--移除"));
    cmd_js_del = printui::button(school, QStringLiteral("cmd_js_del"), QStringLiteral("<<-全移除"));
    frm_js_sel = new QGroupBox(QStringLiteral("选定供打印的教师(从左边选择)"), school);
    frm_js_sel->setObjectName(QStringLiteral("frm_js_sel"));
    lvw_js_sel = list(frm_js_sel, QStringLiteral("lvw_js_sel"), true, QStringLiteral("双击可移除该行记录，单击可查看此人课表"));
    bz = remarkBox(frm_js_sel, QStringLiteral("bz"));
    cmd_print_jskb = printui::button(frm_js_sel, QStringLiteral("cmd_print_jskb"), countCaption(0));
    cmd_dayin_jskb = printui::button(frm_js_sel, QStringLiteral("cmd_dayin_jskb"), QStringLiteral("打印…"));
    cmd_pdf_jskb = printui::button(frm_js_sel, QStringLiteral("cmd_pdf_jskb"), QStringLiteral("导出PDF"));
    {
        auto* v = new QVBoxLayout(frm_js_sel);
        v->addWidget(lvw_js_sel, 1);
        v->addWidget(bz);
        v->addWidget(cmd_print_jskb);
        auto* pages = new QHBoxLayout;
        pages->addWidget(cmd_dayin_jskb);
        pages->addWidget(cmd_pdf_jskb);
        v->addLayout(pages);
        auto* moves = new QVBoxLayout;
        moves->addStretch();
        for (QPushButton* b : {cmd_js_to, cmd_js_to_all, cmd_js_out, cmd_js_del}) {
            b->setFixedWidth(84);
            moves->addWidget(b);
        }
        moves->addStretch();
        auto* h = new QHBoxLayout(school);
        h->addWidget(frm_alljs, 1);
        h->addLayout(moves);
        h->addWidget(frm_js_sel, 1);
    }
    for (QPushButton* b : {cmd_print_jskb, cmd_print_jskb_nj}) {
        b->setMinimumHeight(34);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }

    // Preview of one teacher.
    frmgrkb = new QGroupBox(QStringLiteral("个人课程表预览，请先选定教师"), this);
    frmgrkb->setObjectName(QStringLiteral("frmgrkb"));
    cmdgrkb = new SlotGrid({QStringLiteral("cmdgrkb"), QStringLiteral("cmdgrxq"), QStringLiteral("cmdgrjc"),
                            QStringLiteral("txt_ampmgr")},
                           frmgrkb);
    (new QVBoxLayout(frmgrkb))->addWidget(cmdgrkb);
    Label1 = new QLabel(QStringLiteral("使用帮助：双击列表框可删除或移动记录"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color:#0b3d91;"));

    // The week printed and previewed, in a two-week school.
    com_week = printui::weekChoice(this, QStringLiteral("com_week"));

    auto* right = new QVBoxLayout;
    frmgrkb->setMaximumHeight(340);
    right->addWidget(school, 1);
    // weekChoice puts the combo inside a parent widget of its own, and it is that parent that goes
    // into the layout.
    right->addWidget(com_week->parentWidget());
    right->addWidget(frmgrkb);
    right->addWidget(Label1);
    auto* all = new QHBoxLayout(this);
    all->addWidget(frm_lvw_js_nj);
    all->addLayout(right, 1);

    // The progress panel is shown only by print(), which hides it again when it finishes.
    picLOAD = new ProgressPanel(this, QStringLiteral("Label2"), QStringLiteral("正在处理数据，请稍候......"));

    inputs::noTyping(cmd_find_nj_all);
    inputs::digitsOnly(com_find_bj_all, inputs::kChooseClass);
    // The search box and both remark boxes are watched so that gaining focus clears their hint
    // text (see eventFilter).
    for (QWidget* w : {static_cast<QWidget*>(txt_findjs), static_cast<QWidget*>(bz), static_cast<QWidget*>(bz_nj)})
        w->installEventFilter(this);
    // Changing the week only redraws the preview of shown_. The print buttons read the week again
    // when they are pressed.
    connect(com_week, &QComboBox::currentIndexChanged, this, [this] {
        db::guard(QStringLiteral("预览教师课表"), [this] { refreshTeacherPreview(); });
    });
    // Both a click and a key release show the current row, so moving through a list with the arrow
    // keys also updates the preview.
    for (QTreeWidget* l : {lvw_alljs, lvw_js_sel, lvw_js_nj}) {
        reportlist::onKeyUp(l, [this, l] { showEntry(l); });
        connect(l, &QTreeWidget::itemClicked, this, [this, l] { showEntry(l); });
    }
    // A double-click moves a row between the two school-wide lists, while on the panel list it
    // only removes the row.
    connect(lvw_alljs, &QTreeWidget::itemDoubleClicked, this, [this] { moveRight(); });
    connect(lvw_js_sel, &QTreeWidget::itemDoubleClicked, this, [this] { moveLeft(); });
    connect(lvw_js_nj, &QTreeWidget::itemDoubleClicked, this, [this] { removeFromGradeList(); });
    connect(cmd_js_to, &QPushButton::clicked, this, [this] { moveRight(); });
    connect(cmd_js_out, &QPushButton::clicked, this, [this] { moveLeft(); });
    connect(cmd_js_to_all, &QPushButton::clicked, this, [this] { moveAllRight(); });
    connect(cmd_js_del, &QPushButton::clicked, this, [this] { moveAllLeft(); });
    connect(cmd_js_out_nj, &QPushButton::clicked, this, [this] { removeFromGradeList(); });

    // A grade change refills the class box before the list reloads. Class edits, subject choices
    // and order changes reload the list directly.
    connect(com_find_nj, &QComboBox::currentIndexChanged, this, [this] { gradeChosen(); });
    connect(com_find_bj, &QComboBox::editTextChanged, this, [this] { refreshGradeTeacherList(); });
    connect(com_find_xk, &QComboBox::activated, this, [this] { refreshGradeTeacherList(); });
    connect(cmd_px, &QComboBox::currentIndexChanged, this, [this] { refreshGradeTeacherList(); });

    // activated fires only when the user makes a choice, so the index resets in load() and
    // eventFilter never start a search through these connections.
    connect(cmd_find_nj_all, &QComboBox::activated, this, [this] { schoolGradeChosen(); });
    connect(com_find_bj_all, &QComboBox::editTextChanged, this, [this] { searchSchoolTeachers(); });
    connect(txt_findjs, &QLineEdit::textChanged, this, [this] { searchSchoolTeachers(); });
    connect(com_find_xk_all, &QComboBox::activated, this, [this] { schoolSubjectChosen(); });

    const QString emptyChosen =
        QStringLiteral("本栏无教师列表，请先通过查询得出左侧教师列表，然后根据需要将左侧教师移入本栏");
    const QString emptyPanel = QStringLiteral("本栏无教师列表，请先通过查询得出教师列表");
    // [=, this] copies the two message strings into each lambda, because they are locals of the
    // constructor and no longer exist when a button is clicked.
    connect(cmd_print_jskb, &QPushButton::clicked, this, [=, this] { print(lvw_js_sel, bz, emptyChosen); });
    connect(cmd_print_jskb_nj, &QPushButton::clicked, this, [=, this] { print(lvw_js_nj, bz_nj, emptyPanel); });
    connect(cmd_dayin_jskb, &QPushButton::clicked, this, [=, this] { pages(lvw_js_sel, bz, emptyChosen, false); });
    connect(cmd_pdf_jskb, &QPushButton::clicked, this, [=, this] { pages(lvw_js_sel, bz, emptyChosen, true); });
    connect(cmd_dayin_jskb_nj, &QPushButton::clicked, this, [=, this] { pages(lvw_js_nj, bz_nj, emptyPanel, false); });
    connect(cmd_pdf_jskb_nj, &QPushButton::clicked, this, [=, this] { pages(lvw_js_nj, bz_nj, emptyPanel, true); });

    // Loading runs last so that every connection is already in place. load() blocks signals while
    // it fills the boxes and then starts the first searches itself.
    db::guard(QStringLiteral("打开个人课表打印"), [this] { loaded_ = load(); });
}

bool FrmPkPrint_kebiaojs::load() {
    if (!screens::requireGrades()) return false;
    // The preview grid is sized to the period count returned by jnall(), which is also passed to
    // every print call.
    cmdgrkb->setPeriods(app::g().jnall());
    QStringList subjects;
    QSqlQuery q = db::exec(QStringLiteral("select xk from tbxueke order by px"));
    while (q.next()) subjects << q.value(0).toString();
    {
        // Blocking signals stops the fill from running gradeChosen, refreshGradeTeacherList and
        // the school search once for each added item. The calls after this block do that work
        // once.
        const QSignalBlocker a(com_find_xk), b(com_find_xk_all), c(com_find_nj), d(cmd_find_nj_all), e(cmd_px);
        com_find_xk->addItem(kAllSubjects);
        com_find_xk->addItems(subjects);
        // Index -1 leaves the panel subject unset. refreshGradeTeacherList refuses only index 0
        // with no grade, so opening the dialog lists teachers without a warning and with no
        // subject filter.
        com_find_xk->setCurrentIndex(-1);
        com_find_xk_all->addItem(kAllSubjects);
        com_find_xk_all->addItems(subjects);
        com_find_xk_all->setCurrentIndex(0);
        inputs::fillGrades(com_find_nj, {kNoGrade});
        inputs::fillGrades(cmd_find_nj_all, {kNoGrade});
        com_find_nj->setCurrentIndex(0);
        cmd_find_nj_all->setCurrentIndex(0);
        cmd_px->addItems({kBySubject, kByName});
        cmd_px->setCurrentIndex(0);
    }
    // -1 is the value passed to fillClasses wherever no grade is chosen.
    printui::fillClasses(com_find_bj_all, -1);
    searchSchoolTeachers();
    gradeChosen();
    screens::fitToScreen(this, 1300);
    return true;
}

// ---- the grade or class list ----

void FrmPkPrint_kebiaojs::gradeChosen() {
    // classes_ is 0 with no grade and never negative, because max clamps classCount. The class box
    // gets -1 with no grade and the count otherwise, so a grade with no classes gives 0, not -1.
    db::guard(QStringLiteral("读取班级"), [this] {
        const QString nj = gradeOf(com_find_nj);
        classes_ = nj.isEmpty() ? 0 : std::max(0, classprint::classCount(nj.toInt()));
        printui::fillClasses(com_find_bj, nj.isEmpty() ? -1 : classes_);
    });
    // This runs outside the guard, so the list is still refreshed when reading the class count
    // fails.
    refreshGradeTeacherList();
}

void FrmPkPrint_kebiaojs::refreshGradeTeacherList() {
    lvw_js_nj->clear();
    frm_lvw_js_nj->setTitle(QStringLiteral("年级或班级的教师课表打印"));
    // 所有学科 with no grade is refused. The list and title were already reset, so the panel is left
    // empty with its old captions until updateGradeCaptions runs next.
    if (com_find_xk->currentIndex() == 0 && com_find_nj->currentIndex() <= 0) {
        ui::warning(QStringLiteral("请先选择年级！"), kLimited);
        return;
    }
    db::guard(QStringLiteral("查找教师"), [this] {
        teacherprint::Filters f;
        if (com_find_xk->currentIndex() > 0) f.subject = com_find_xk->currentText();
        f.nj = gradeOf(com_find_nj);
        // The class is used as a filter only when a grade is chosen, and it is the box text as
        // typed.
        if (!f.nj.isEmpty()) f.bj = com_find_bj->currentText();
        // Any caption other than the two known ones maps to Order::Grade. After load() fills the
        // box, that happens only if it has no current item.
        const teacherprint::Order order = cmd_px->currentText() == kBySubject ? teacherprint::Order::Subject
                                          : cmd_px->currentText() == kByName  ? teacherprint::Order::Name
                                                                              : teacherprint::Order::Grade;
        listEntries(lvw_js_nj, teacherprint::gradeList(f, order));
    });
    // Captions are updated even if the guard failed, so the count always matches the rows actually
    // shown.
    updateGradeCaptions();
}

void FrmPkPrint_kebiaojs::updateGradeCaptions() {
    const int n = lvw_js_nj->topLevelItemCount();
    frm_js_nj->setTitle(QStringLiteral("相符的有 ") + QString::number(n) + QStringLiteral(" 位"));
    cmd_print_jskb_nj->setText(countCaption(n));
}

// Removing a row only drops it from the panel list; deleting the item takes it out of the tree. A
// new search brings it back.
void FrmPkPrint_kebiaojs::removeFromGradeList() {
    QTreeWidgetItem* item = lvw_js_nj->currentItem();
    if (!item) return;
    delete item;
    updateGradeCaptions();
}

// ---- the school-wide search ----

void FrmPkPrint_kebiaojs::searchSchoolTeachers() {
    db::guard(QStringLiteral("查找教师"), [this] {
        teacherprint::Filters f;
        // The hint text counts as no search text.
        if (txt_findjs->text() != kSearchHint) f.search = txt_findjs->text();
        if (com_find_xk_all->currentIndex() > 0) f.subject = com_find_xk_all->currentText();
        f.nj = gradeOf(cmd_find_nj_all);
        if (!f.nj.isEmpty()) f.bj = com_find_bj_all->currentText();
        listEntries(lvw_alljs, teacherprint::searchSchool(f));
    });
    // The count is read after the guard, so a failed search shows how many rows remain rather than
    // a stale number.
    frm_alljs->setTitle(QStringLiteral("当前 ") + QString::number(lvw_alljs->topLevelItemCount()) +
                        QStringLiteral(" 位"));
}

void FrmPkPrint_kebiaojs::schoolGradeChosen() {
    {
        // The hint is restored with signals blocked so that textChanged does not start a search of
        // its own. One search then runs with all filters in place.
        const QSignalBlocker b(txt_findjs);
        txt_findjs->setText(kSearchHint);
    }
    db::guard(QStringLiteral("读取班级"), [this] {
        const QString nj = gradeOf(cmd_find_nj_all);
        printui::fillClasses(com_find_bj_all, nj.isEmpty() ? -1 : std::max(0, classprint::classCount(nj.toInt())));
    });
    searchSchoolTeachers();
}

void FrmPkPrint_kebiaojs::schoolSubjectChosen() {
    {
        const QSignalBlocker b(txt_findjs);
        txt_findjs->setText(kSearchHint);
    }
    searchSchoolTeachers();
}

// On focus, the search box drops the subject, grade and class filters and its own text, then lists
// the whole school. The remark boxes drop only their hint. The event is always passed on to
// QDialog, so the box still receives focus.
bool FrmPkPrint_kebiaojs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == txt_findjs) {
            // Typing starts a fresh search over the whole school.
            {
                const QSignalBlocker a(com_find_xk_all), b(cmd_find_nj_all), c(com_find_bj_all), d(txt_findjs);
                com_find_xk_all->setCurrentIndex(0);
                // Index 0 is kNoGrade, matching the -1 class fill on the next line.
                cmd_find_nj_all->setCurrentIndex(0);
                printui::fillClasses(com_find_bj_all, -1);
                txt_findjs->clear();
            }
            searchSchoolTeachers();
        } else if (watched == bz || watched == bz_nj) {
            // Only the hint goes; a remark already typed stays.
            auto* box = static_cast<QLineEdit*>(watched);
            if (box->text() == kRemarkHint) box->clear();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the lists ----

void FrmPkPrint_kebiaojs::listEntries(QTreeWidget* l, const QList<Entry>& entries) {
    // Clearing first means the list holds only the given entries, in their given order.
    l->clear();
    for (const Entry& e : entries) addEntry(l, e);
}

// The values fill the columns after xm_ID in order. The panel list has no 拼音 column, so e.py is
// left out. This order must match entryOf.
void FrmPkPrint_kebiaojs::addEntry(QTreeWidget* l, const Entry& e) {
    if (l == lvw_js_nj) reportlist::add(l, 1, {e.xm, e.xk, e.njmc, QString::number(e.nj)});
    else reportlist::add(l, 1, {e.xm, e.py, e.xk, e.njmc, QString::number(e.nj)});
}

// Five columns mean the panel list, so py comes back empty. Otherwise 拼音 sits in column 2 and each
// later field moves one column right. For example, a six-column row [id, name, py, subject, grade
// name, 7] gives {name, py, subject, grade name, 7}. A non-numeric grade cell gives 0 through
// toInt.
Entry FrmPkPrint_kebiaojs::entryOf(const QTreeWidget* l, const QTreeWidgetItem* item) {
    Entry e;
    if (l->columnCount() == 5) {
        e = {item->text(1), QString(), item->text(2), item->text(3), item->text(4).toInt()};
    } else {
        e = {item->text(1), item->text(2), item->text(3), item->text(4), item->text(5).toInt()};
    }
    return e;
}

// Copies the rows in display order, so later clearing of the list does not affect the result.
QList<Entry> FrmPkPrint_kebiaojs::entriesOf(const QTreeWidget* l) const {
    QList<Entry> r;
    for (int i = 0; i < l->topLevelItemCount(); ++i) r << entryOf(l, l->topLevelItem(i));
    return r;
}

// A linear scan with Entry::sameAs that rebuilds an Entry for each row. moveAllRight and
// moveAllLeft call it once for each moved entry.
bool FrmPkPrint_kebiaojs::holds(const QTreeWidget* l, const Entry& e) const {
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (entryOf(l, l->topLevelItem(i)).sameAs(e)) return true;
    return false;
}

void FrmPkPrint_kebiaojs::showEntry(QTreeWidget* l) {
    QTreeWidgetItem* item = l->currentItem();
    // Nothing is shown when there is no current row. shown_ then keeps the teacher that was last
    // previewed.
    if (!item || l->topLevelItemCount() == 0) return;
    // shown_ is kept so that a week change can redraw the same teacher.
    shown_ = entryOf(l, item);
    db::guard(QStringLiteral("预览教师课表"), [this] { refreshTeacherPreview(); });
}

void FrmPkPrint_kebiaojs::refreshTeacherPreview() {
    cmdgrkb->clear();
    // With no teacher chosen yet, the grid stays cleared.
    if (shown_.xm.isEmpty()) return;
    int lessons = 0;
    const int week = printui::shownWeek(com_week);
    // preview fills lessons with the teacher's lesson count and returns caption lines keyed by
    // slot. Keys that slot::valid rejects are skipped, and the lines of one slot are joined with
    // newlines.
    const QMap<int, QStringList> bySlot = teacherprint::preview(shown_.xm, &lessons, week);
    for (auto it = bySlot.cbegin(); it != bySlot.cend(); ++it)
        if (slot::valid(it.key())) cmdgrkb->setCaption(it.key(), it.value().join(QLatin1Char('\n')));
    // For example, the title reads name + 教师课表 + week mark + space + subject + lesson count + 节.
    frmgrkb->setTitle(shown_.xm + QStringLiteral(" 教师课表") + twoweek::titleMark(week) + u' ' + shown_.xk + QString::number(lessons) +
                      QStringLiteral(" 节"));
}

// chosenForPrinting changes only the wording of the chosen list's title. moveRight passes true and
// the other moves pass false.
void FrmPkPrint_kebiaojs::updateCaptions(bool chosenForPrinting) {
    const int chosen = lvw_js_sel->topLevelItemCount();
    frm_alljs->setTitle(QStringLiteral("当前 ") + QString::number(lvw_alljs->topLevelItemCount()) +
                        QStringLiteral(" 位"));
    frm_js_sel->setTitle(QStringLiteral("选定 ") + QString::number(chosen) +
                         (chosenForPrinting ? QStringLiteral(" 位教师") : QStringLiteral(" 位供打印的教师")));
    cmd_print_jskb->setText(countCaption(chosen));
}

void FrmPkPrint_kebiaojs::moveRight() {
    QTreeWidgetItem* item = lvw_alljs->currentItem();
    if (!item) return;
    const Entry e = entryOf(lvw_alljs, item);
    // A teacher already chosen is refused with a notice, and the row stays on the left.
    if (holds(lvw_js_sel, e)) {
        ui::show(QStringLiteral("【") + e.njmc + e.xm + e.xk + QStringLiteral("】 已在右侧选定列表中！"),
                 QStringLiteral("提示，添加失败"), ui::Icon::Warning);
        return;
    }
    addEntry(lvw_js_sel, e);
    // e was copied out of the row, so deleting the row after addEntry is allowed.
    delete item;
    updateCaptions(true);
}

void FrmPkPrint_kebiaojs::moveLeft() {
    QTreeWidgetItem* item = lvw_js_sel->currentItem();
    if (!item) return;
    const Entry e = entryOf(lvw_js_sel, item);
    // A row moved back is added to the search results only if it is missing there, even if it does
    // not match the current search filters.
    if (!holds(lvw_alljs, e)) addEntry(lvw_alljs, e);
    delete item;
    updateCaptions(false);
}

void FrmPkPrint_kebiaojs::moveAllRight() {
    if (lvw_alljs->topLevelItemCount() == 0) return;
    // Each row is copied before the list is cleared. Duplicates are skipped but still leave the
    // left list, because all of it is cleared.
    for (const Entry& e : entriesOf(lvw_alljs))
        if (!holds(lvw_js_sel, e)) addEntry(lvw_js_sel, e);
    lvw_alljs->clear();
    updateCaptions(false);
}

void FrmPkPrint_kebiaojs::moveAllLeft() {
    if (lvw_js_sel->topLevelItemCount() == 0) return;
    // Works like moveAllRight in the other direction: rows already present on the left are not
    // added twice, and the chosen list is emptied.
    for (const Entry& e : entriesOf(lvw_js_sel))
        if (!holds(lvw_alljs, e)) addEntry(lvw_alljs, e);
    lvw_js_sel->clear();
    updateCaptions(false);
}

// ---- printing ----

void FrmPkPrint_kebiaojs::print(QTreeWidget* l, QLineEdit* remark, const QString& emptyText) {
    // Empty lists and lists over teacherprint::kMaxTeachers rows are refused before anything runs.
    // teacherprint::print reports progress as k of n through the callback, writes any message to
    // why and returns the saved path. Both, either or neither may then be shown.
    const QList<Entry> entries = entriesOf(l);
    const int total = int(entries.size());
    if (total == 0) {
        ui::warning(emptyText, kLimited);
        return;
    }
    if (total > teacherprint::kMaxTeachers) {
        ui::warning(QStringLiteral("操作失败！  受数据处理速度的影响，一次最多只能打印 210 名教师的课表，请分批打印"), kLimited);
        return;
    }
    picLOAD->start(total);
    // Text still equal to the hint counts as no remark.
    const QString text = remark->text() == kRemarkHint ? QString() : remark->text();
    QString why, path;
    db::guard(QStringLiteral("打印教师课表"), [&] {
        path = teacherprint::print(entries, text, app::g().jnall(), [this](int k, int n) { picLOAD->progress(k, n); },
                                   &why, printui::shownWeek(com_week));
    });
    // The panel is hidden whether or not the guard succeeded.
    picLOAD->hide();
    if (!why.isEmpty()) ui::warning(why, QStringLiteral("提示"));
    if (!path.isEmpty()) ui::tellSaved({path});
}

// Unlike print(), this has no row limit and no progress panel. The document is built under a busy
// cursor inside db::guard, and a failed guard returns before anything is saved or printed.
void FrmPkPrint_kebiaojs::pages(QTreeWidget* l, QLineEdit* remark, const QString& emptyText, bool toPdf) {
    const QList<Entry> entries = entriesOf(l);
    if (entries.isEmpty()) {
        ui::warning(emptyText, kLimited);
        return;
    }
    const QString text = remark->text() == kRemarkHint ? QString() : remark->text();
    const int week = printui::shownWeek(com_week);
    // doc is assigned inside the guarded lambda, which captures it by reference.
    pdf::Document doc;
    {
        // The busy cursor ends with this block, so it is gone before the save or print step.
        const BusyCursor busy;
        if (!db::guard(QStringLiteral("生成教师课表"), [&] {
                doc = printouts::teachers(printouts::namesOf(entries), text, app::g().jnall(), week);
            }))
            return;
    }
    // The file name is derived from the listed entries and the chosen week.
    if (toPdf) printouts::savePdf(doc, teacherprint::fileName(entries, week));
    else printouts::print(doc, teacherprint::fileName(entries, week));
}
