#include "frmpaike.h"

#include "appcontext.h"
#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "prompt.h"
#include "reportlist.h"
#include "slotgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace scheduling;

namespace {

const QString kNoSubject = QStringLiteral("选择学科");
const QString kSearchHint = QStringLiteral("拼音首字母、姓名、学科");

const QString kInstructions = QStringLiteral(
    "1、在“班级查找”中选择班级；\n"
    "2、在“班级教师列表”中选择学科教师；\n"
    "3、在“个人任课表”或“班级课程表”的小方块上【左击为排课】，【右击为取消排课】；\n"
    "4、“已排/应排课时”对照该教师该班已排与应排的课时；\n"
    "5、两者相同为“合格”，不同为“未完成”；\n"
    "6、蓝色小方块表示该班该位置空白；\n"
    "7、排好后按“下一班”，接着排下一个班；\n"
    "8、也可以把一个班的各科都排完，再排下一个班；\n"
    "9、每个小方块都可以左击或右击；\n"
    "10、排课前请先设置好各班课时和禁止排课的位置。");

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

FrmPaike* FrmPaike::create(QWidget* parent) {
    auto* w = new FrmPaike(parent);
    if (w->loaded_) return w;
    delete w;
    return nullptr;
}

FrmPaike::FrmPaike(QWidget* parent) : QDialog(parent), board_(this) {
    setObjectName(QStringLiteral("frmpaike"));
    setWindowTitle(QStringLiteral("松石智能排课软件"));

    frm_bj = new QGroupBox(QStringLiteral("班级查找"), this);
    frm_bj->setObjectName(QStringLiteral("frm_bj"));
    com_find_nj = new QComboBox(frm_bj);
    com_find_nj->setObjectName(QStringLiteral("com_find_nj"));
    com_find_nj->setMinimumWidth(110);
    com_find_bj = new QComboBox(frm_bj);
    com_find_bj->setObjectName(QStringLiteral("com_find_bj"));
    com_find_bj->setEditable(true);
    com_find_bj->setCompleter(nullptr);
    com_find_bj->setInsertPolicy(QComboBox::NoInsert);
    com_find_bj->setMinimumWidth(60);
    cmd_bj_find = button(QStringLiteral("cmd_bj_find"), QStringLiteral(" 查 找 "), frm_bj);
    cmd_bj_first = button(QStringLiteral("cmd_bj_first"), QStringLiteral("首班"), frm_bj);
    cmd_bj_pre = button(QStringLiteral("cmd_bj_pre"), QStringLiteral("上一班"), frm_bj);
    cmd_bj_next = button(QStringLiteral("cmd_bj_next"), QStringLiteral("下一班"), frm_bj);
    cmd_bj_last = button(QStringLiteral("cmd_bj_last"), QStringLiteral("末班"), frm_bj);
    cmd_bj_shang = button(QStringLiteral("cmd_bj_shang"), QStringLiteral("【上 一 个 班】"), this);
    cmd_bj_xia = button(QStringLiteral("cmd_bj_xia"), QStringLiteral("【下 一 个 班】"), this);
    cmd_bj_dqbj = button(QStringLiteral("cmd_bj_dqbj"), QStringLiteral("当前班级"), this);
    cmd_bj_dqbj->setFocusPolicy(Qt::NoFocus);
    board_.currentClass = cmd_bj_dqbj;
    board_.classBoxText = [this] { return com_find_bj->currentText(); };

    frm_sel = new QGroupBox(this);
    frm_sel->setObjectName(QStringLiteral("frm_sel"));

    frm_lvw_alljs = new QGroupBox(QStringLiteral("全校教师"), this);
    frm_lvw_alljs->setObjectName(QStringLiteral("frm_lvw_alljs"));
    com_find_xk = new QComboBox(frm_lvw_alljs);
    com_find_xk->setObjectName(QStringLiteral("com_find_xk"));
    txt_findjs = new QLineEdit(kSearchHint, frm_lvw_alljs);
    txt_findjs->setObjectName(QStringLiteral("txt_findjs"));
    cmd_findjs = button(QStringLiteral("cmd_findjs"), QStringLiteral("重置查找"), frm_lvw_alljs);
    lvw_alljs = new QTreeWidget(frm_lvw_alljs);
    lvw_alljs->setObjectName(QStringLiteral("lvw_alljs"));
    reportlist::setup(lvw_alljs, {QStringLiteral("xm_ID"), QStringLiteral("教师"), QStringLiteral("拼音"),
                                  QStringLiteral("学科")});
    for (auto [c, w] : {std::pair{1, 72}, {2, 56}, {3, 56}}) lvw_alljs->setColumnWidth(c, w);

    frm_caozuo = new QGroupBox(QStringLiteral("操作说明："), this);
    frm_caozuo->setObjectName(QStringLiteral("frm_caozuo"));
    lbl_caozuo = new QLabel(kInstructions, frm_caozuo);
    lbl_caozuo->setObjectName(QStringLiteral("lbl_caozuo"));
    lbl_caozuo->setWordWrap(true);
    lbl_caozuo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    buildLayout();

    inputs::noTyping(com_find_nj);
    inputs::digitsOnly(com_find_bj);
    com_find_xk->installEventFilter(this);
    txt_findjs->installEventFilter(this);
    reportlist::onKeyUp(board_.lvw_bjjs, [this] { teacherFromClass(); });
    reportlist::onKeyUp(board_.lvw_onejs, [this] { classFromTeacher(); });
    reportlist::onKeyUp(lvw_alljs, [this] { teacherFromRoster(); });

    connect(com_find_nj, &QComboBox::currentIndexChanged, this, [this] { gradeChosen(); });
    connect(com_find_bj, &QComboBox::editTextChanged, this, [this] { classChosen(); });
    connect(cmd_bj_find, &QPushButton::clicked, this, [this] { findClass(); });
    connect(cmd_bj_first, &QPushButton::clicked, this, [this] { setClassText(QStringLiteral("1")); });
    connect(cmd_bj_last, &QPushButton::clicked, this, [this] { setClassText(QString::number(maxClass_)); });
    connect(cmd_bj_pre, &QPushButton::clicked, this, [this] { stepClass(-1); });
    connect(cmd_bj_shang, &QPushButton::clicked, this, [this] { stepClass(-1); });
    connect(cmd_bj_next, &QPushButton::clicked, this, [this] { stepClass(1); });
    connect(cmd_bj_xia, &QPushButton::clicked, this, [this] { stepClass(1); });
    connect(board_.lvw_bjjs, &QTreeWidget::itemClicked, this, [this] { teacherFromClass(); });
    connect(board_.lvw_onejs, &QTreeWidget::itemClicked, this, [this] { classFromTeacher(); });
    connect(lvw_alljs, &QTreeWidget::itemClicked, this, [this] { teacherFromRoster(); });
    connect(com_find_xk, &QComboBox::activated, this, [this] { subjectFilter(); });
    connect(txt_findjs, &QLineEdit::textChanged, this, [this](const QString& t) { searchChanged(t); });
    connect(cmd_findjs, &QPushButton::clicked, this, [this] { resetSearch(); });
    connect(board_.cmdbjkb, &SlotGrid::leftPressed, this, [this](int jc) { gridClick(Grid::Class, true, jc); });
    connect(board_.cmdbjkb, &SlotGrid::rightPressed, this, [this](int jc) { gridClick(Grid::Class, false, jc); });
    connect(board_.cmdgrkb, &SlotGrid::leftPressed, this, [this](int jc) { gridClick(Grid::Teacher, true, jc); });
    connect(board_.cmdgrkb, &SlotGrid::rightPressed, this, [this](int jc) { gridClick(Grid::Teacher, false, jc); });

    db::guard(QStringLiteral("打开排课窗口"), [this] { loaded_ = load(); });
}

void FrmPaike::buildLayout() {
    auto* finder = new QGridLayout(frm_bj);
    finder->addWidget(com_find_nj, 0, 0, 1, 2);
    finder->addWidget(com_find_bj, 0, 2);
    finder->addWidget(cmd_bj_find, 0, 3);
    finder->addWidget(cmd_bj_first, 1, 0);
    finder->addWidget(cmd_bj_pre, 1, 1);
    finder->addWidget(cmd_bj_next, 1, 2);
    finder->addWidget(cmd_bj_last, 1, 3);

    auto* sel = new QVBoxLayout(frm_sel);
    sel->addWidget(board_.txt_sel_show);
    sel->addWidget(board_.txt_sel_jskeshi);
    board_.txt_sel_show->setMinimumWidth(300);

    cmd_bj_dqbj->setMinimumSize(220, 64);
    for (QPushButton* b : {cmd_bj_shang, cmd_bj_xia}) {
        b->setMinimumWidth(120);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(frm_bj);
    top->addWidget(frm_sel, 1);
    top->addWidget(cmd_bj_dqbj);

    auto* side = new QVBoxLayout;
    side->addWidget(cmd_bj_shang);
    side->addWidget(cmd_bj_xia);
    auto* grids = new QHBoxLayout;
    grids->addLayout(side);
    grids->addWidget(board_.frmbjkb, 1);
    grids->addWidget(board_.frmgrkb, 1);

    auto* roster = new QGridLayout(frm_lvw_alljs);
    roster->setContentsMargins(4, 4, 4, 4);
    roster->addWidget(com_find_xk, 0, 0);
    roster->addWidget(cmd_findjs, 0, 1);
    roster->addWidget(txt_findjs, 1, 0, 1, 2);
    roster->addWidget(lvw_alljs, 2, 0, 1, 2);
    auto* help = new QVBoxLayout(frm_caozuo);
    help->addWidget(lbl_caozuo);
    frm_caozuo->setMaximumWidth(330);
    QFont small = lbl_caozuo->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    lbl_caozuo->setFont(small);

    for (QWidget* list : {static_cast<QWidget*>(board_.lvw_bjjs), static_cast<QWidget*>(board_.lvw_onejs),
                          static_cast<QWidget*>(lvw_alljs)})
        list->setMinimumHeight(150);
    auto* lists = new QHBoxLayout;
    lists->addWidget(board_.frm_lvw_bjjs, 3);
    lists->addWidget(board_.frm_lvw_onejs, 4);
    lists->addWidget(frm_lvw_alljs, 3);
    lists->addWidget(frm_caozuo, 3);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(grids, 3);
    all->addLayout(lists, 2);
}

bool FrmPaike::load() {
    const QList<Grade> all = grades();
    if (all.isEmpty()) {
        ui::show(QStringLiteral("报错，当前没有设置年级\r\n\r\n注：软件将自动关闭，关闭后，请再次打开本软件，先到 "
                                "“系统设置/年级设置” 菜单中 设置好年级"),
                 QStringLiteral("警告"), ui::Icon::Warning);
        ui::endProgram();
        return false;
    }
    board_.setPeriods(app::g().jnall());
    listRoster(roster::all());
    {
        const QSignalBlocker b(com_find_xk);
        com_find_xk->addItem(kNoSubject);
        com_find_xk->addItems(subjects());
        com_find_xk->setCurrentIndex(0);
    }
    {
        const QSignalBlocker b(com_find_nj);
        for (const Grade& g : all) com_find_nj->addItem(grade::item(g.nj, g.njmc));
        com_find_nj->setCurrentIndex(0);
    }
    gradeChosen();
    // The height follows the periods per day; the lists want some width.
    adjustSize();
    resize(std::max(width(), 1200), height());
    return true;
}

// ---- class finder ----

void FrmPaike::gradeChosen() {
    db::guard(QStringLiteral("选择年级"), [this] {
        QString nj;
        grade::parse(com_find_nj->currentText(), &nj, nullptr);
        const auto g = findGrade(nj);
        maxClass_ = g ? g->bjn : 0;
        {
            const QSignalBlocker b(com_find_bj);
            com_find_bj->clear();
            for (int bj = 1; bj <= maxClass_; ++bj) com_find_bj->addItem(QString::number(bj));
            com_find_bj->setCurrentIndex(-1);
            com_find_bj->setEditText(QString());
        }
    });
    // The class box is empty now: no class is shown until one is chosen.
    classChosen();
}

void FrmPaike::classChosen() {
    db::guard(QStringLiteral("选择班级"), [this] {
        const QString text = com_find_bj->currentText().trimmed();
        const bool number = Selection::isNumber(text);
        if (number && text.toInt() > maxClass_) {
            ui::warning(QStringLiteral("班级超出范围，该年级最大班级为：") + QString::number(maxClass_),
                        QStringLiteral("警告"));
            return;
        }
        grade::parse(com_find_nj->currentText(), &sel_.nj, &sel_.njmc);
        sel_.bj = text;
        if (number) {
            const ClassChoice c = chooseTeacher(sel_.gradeNo(), sel_.classNo(), sel_.xk);
            switch (c.kind) {
            case ClassChoice::Kept:
                sel_.xm = c.xm;
                break;
            case ClassChoice::Switched:
                if (!sel_.xk.isEmpty())
                    ui::show(subjectSwitchText(sel_.xk, c.xk), QStringLiteral("注意"), ui::Icon::Warning);
                sel_.xm = c.xm;
                sel_.xk = c.xk;
                break;
            case ClassChoice::FirstHasNoTeacher:
                // No teacher to keep or switch to: the teacher of another
                // class must not be placed into this one.
                sel_.xm.clear();
                break;
            case ClassChoice::NoTeachers:
                board_.clearTeacherClasses();
                board_.clearGrids();
                board_.lvw_bjjs->clear();
                board_.frmgrkb->setTitle(QStringLiteral(" 无教师任课表"));
                board_.frm_lvw_bjjs->setTitle(QStringLiteral("班级教师列表"));
                board_.frmbjkb->setTitle(QStringLiteral("班级课程表"));
                board_.txt_sel_show->setText(QStringLiteral("当前选中： ") + sel_.xk + QStringLiteral(" ，") + sel_.xm +
                                             QStringLiteral("，无任教班级"));
                sel_.xm.clear();
                ui::show(noTeachersText(sel_.njmc, sel_.bj), QStringLiteral("警告"), ui::Icon::None);
                break;
            }
            if (c.kind != ClassChoice::NoTeachers) {
                board_.listClassTeachers(sel_);
                board_.paintClassGrid(sel_);
                board_.paintTeacherGrid(sel_);
                if (sel_.xm != board_.lastListedTeacher() || sel_.xm.isEmpty()) board_.listTeacherClasses(sel_);
                board_.updateCounters(sel_);
                board_.frmgrkb->setTitle(sel_.xm.isEmpty() ? QStringLiteral("个人课程表")
                                                           : board_.teacherTitle(sel_));
                board_.txt_sel_show->setText(QStringLiteral("当前选中：") + sel_.njmc + u'(' + sel_.bj +
                                             QStringLiteral("）班，") + sel_.xk + QStringLiteral("，") + sel_.xm +
                                             u' ');
            }
        }
        updateSideCaptions();
    });
}

void FrmPaike::updateSideCaptions() {
    if (sel_.bj.isEmpty()) {
        cmd_bj_shang->setText(QStringLiteral("【上 一 个 班】"));
        cmd_bj_xia->setText(QStringLiteral("【下 一 个 班】"));
        return;
    }
    const int bj = sel_.classNo();
    cmd_bj_shang->setText(bj <= 1 ? QStringLiteral("当前为最前一个班\n\n") + sel_.njmc + QStringLiteral(" （1）班")
                                  : QStringLiteral("【上 一 个 班】\n\n") + sel_.njmc + QStringLiteral(" （") +
                                        QString::number(bj - 1) + QStringLiteral("）班"));
    cmd_bj_xia->setText(bj + 1 < maxClass_ ? QStringLiteral("【下 一 个 班】\n\n") + sel_.njmc + QStringLiteral(" （") +
                                                 QString::number(bj + 1) + QStringLiteral("）班")
                                           : QStringLiteral("转到最后一个班\n\n") + sel_.njmc + QStringLiteral(" （") +
                                                 QString::number(maxClass_) + QStringLiteral("）班"));
}

void FrmPaike::findClass() {
    db::guard(QStringLiteral("查找班级"), [this] {
        const QString text = com_find_bj->currentText().trimmed();
        if (!Selection::isNumber(text)) return;
        // A class outside the grade would let lessons be written for a
        // class that does not exist.
        if (text.toInt() < 1 || text.toInt() > maxClass_) {
            ui::warning(QStringLiteral("班级超出范围，该年级最大班级为：") + QString::number(maxClass_),
                        QStringLiteral("警告"));
            return;
        }
        grade::parse(com_find_nj->currentText(), &sel_.nj, &sel_.njmc);
        sel_.bj = text;
        board_.listClassTeachers(sel_);
        board_.paintClassGrid(sel_);
        board_.paintTeacherGrid(sel_);
    });
}

void FrmPaike::setClassText(const QString& text) { com_find_bj->setEditText(text); }

void FrmPaike::stepClass(int delta) {
    const QString text = com_find_bj->currentText().trimmed();
    if (text.isEmpty()) {
        setClassText(QStringLiteral("1"));
        return;
    }
    const int bj = text.toInt();
    if (delta < 0 && bj == 1) return;
    if (delta > 0 && bj == maxClass_) return;
    setClassText(QString::number(bj + delta));
}

void FrmPaike::putIntoFinder(int nj, int bj) {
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

// ---- the three lists ----

QString FrmPaike::selectionText() const {
    return QStringLiteral("当前选中：") + sel_.njmc + u'(' + sel_.bj + QStringLiteral("）班 ，") + sel_.xk +
           QStringLiteral("，") + sel_.xm;
}

void FrmPaike::teacherFromClass() {
    QTreeWidgetItem* item = board_.lvw_bjjs->currentItem();
    if (!item) return;
    db::guard(QStringLiteral("选择教师"), [&] {
        const QString oldXk = sel_.xk;
        sel_ = {item->text(1), item->text(4), item->text(5), item->text(3), item->text(2)};
        board_.listTeacherClasses(sel_);
        board_.updateCounters(sel_);
        board_.paintClassGrid(sel_);
        board_.paintTeacherGrid(sel_);
        if (sel_.xk != oldXk) {
            {
                const QSignalBlocker b(com_find_xk);
                com_find_xk->setCurrentIndex(std::max(0, com_find_xk->findText(sel_.xk)));
            }
            listRoster(roster::ofSubject(sel_.xk));
        }
        txt_findjs->clear();
        board_.frmgrkb->setTitle(sel_.xm.isEmpty() ? QStringLiteral("个人课程表") : board_.teacherTitle(sel_));
        putIntoFinder(sel_.gradeNo(), sel_.classNo());
        board_.txt_sel_show->setText(selectionText());
    });
}

void FrmPaike::classFromTeacher() {
    QTreeWidgetItem* item = board_.lvw_onejs->currentItem();
    if (!item) return;
    db::guard(QStringLiteral("选择班级"), [&] {
        sel_.nj = item->text(1);
        sel_.njmc = item->text(2);
        sel_.bj = item->text(3);
        sel_.xk = item->text(6);
        board_.listClassTeachers(sel_);
        board_.paintClassGrid(sel_);
        board_.paintTeacherGrid(sel_);
        putIntoFinder(sel_.gradeNo(), sel_.classNo());
        board_.txt_sel_show->setText(selectionText());
    });
}

void FrmPaike::teacherFromRoster() {
    QTreeWidgetItem* item = lvw_alljs->currentItem();
    if (!item) return;
    db::guard(QStringLiteral("选择教师"), [&] {
        const QString xm = item->text(1);
        const QString xk = item->text(3);
        const auto first = firstAssignment(xm, xk);
        if (!first) {
            ui::warning(noClassesText(xm, xk), QStringLiteral("提示"));
            return;
        }
        sel_.xm = first->xm;
        sel_.xk = first->xk;
        board_.listTeacherClasses(sel_);
        board_.updateCounters(sel_);
        QTreeWidgetItem* top = board_.lvw_onejs->topLevelItem(0);
        if (!top) return;
        sel_.nj = top->text(1);
        sel_.njmc = top->text(2);
        sel_.bj = top->text(3);
        board_.paintClassGrid(sel_);
        board_.paintTeacherGrid(sel_);
        putIntoFinder(sel_.gradeNo(), sel_.classNo());
        board_.frmgrkb->setTitle(board_.teacherTitle(sel_));
        board_.txt_sel_show->setText(selectionText());
    });
}

// ---- roster list, subject filter and search ----

void FrmPaike::listRoster(const QList<roster::Teacher>& rows) {
    lvw_alljs->clear();
    for (const roster::Teacher& r : rows) reportlist::add(lvw_alljs, r.id, {r.xm, r.py, r.xk});
    frm_lvw_alljs->setTitle(roster::title(int(rows.size())));
}

void FrmPaike::selectNoSubject() {
    const QSignalBlocker b(com_find_xk);
    com_find_xk->setCurrentIndex(0);
}

void FrmPaike::subjectFilter() {
    db::guard(QStringLiteral("按学科查找教师"), [this] {
        if (com_find_xk->currentIndex() > 0) {
            txt_findjs->clear();
            listRoster(roster::ofSubject(com_find_xk->currentText()));
        } else {
            listRoster(roster::all());
        }
    });
}

void FrmPaike::searchChanged(const QString& text) {
    if (text.isEmpty()) return;
    db::guard(QStringLiteral("查找教师"), [&] {
        selectNoSubject();
        const QList<roster::Teacher> rows = roster::search(text);
        listRoster(rows);
        if (rows.size() == 1) {
            lvw_alljs->setCurrentItem(lvw_alljs->topLevelItem(0));
            lvw_alljs->setFocus();
        }
    });
}

void FrmPaike::resetSearch() {
    db::guard(QStringLiteral("查找教师"), [this] {
        txt_findjs->clear();
        selectNoSubject();
        listRoster(roster::all());
    });
}

// ---- events ----

void FrmPaike::gridClick(Grid grid, bool left, int jc) {
    if (!sel_.complete()) return;
    db::guard(left ? QStringLiteral("排课") : QStringLiteral("删除排课"), [&] {
        const bool changed = left ? place(grid, sel_, jc, board_) : remove(grid, sel_, jc, board_);
        if (changed) board_.afterChange(sel_, jc);
    });
}

void FrmPaike::mouseDoubleClickEvent(QMouseEvent* e) {
    QDialog::mouseDoubleClickEvent(e);
    stepClass(1);
}

bool FrmPaike::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == com_find_xk && com_find_xk->currentIndex() == 0) {
            db::guard(QStringLiteral("查找教师"), [this] {
                txt_findjs->clear();
                listRoster(roster::all());
            });
        } else if (watched == txt_findjs) {
            db::guard(QStringLiteral("查找教师"), [this] {
                const bool subjectShown = com_find_xk->currentIndex() != 0;
                const bool hint = txt_findjs->text() == kSearchHint;
                selectNoSubject();
                txt_findjs->clear();
                if (!hint || subjectShown) listRoster(roster::all());
            });
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
