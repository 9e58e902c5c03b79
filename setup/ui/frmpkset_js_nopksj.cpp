#include "frmpkset_js_nopksj.h"

#include "db.h"
#include "inputs.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"
#include "setupwidgets.h"
#include "subjects.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QString kAllSubjects = QStringLiteral("所有学科");
const QString kNoTeacherCaption = QStringLiteral("设置学科禁止排课时间 - 请先从左侧选择学科");

QStringList namesOf(const QList<teacherblocks::Teacher>& teachers) {
    QStringList names;
    for (const teacherblocks::Teacher& t : teachers) names << t.xm;
    return names;
}

QTreeWidget* teacherList(QWidget* parent, const char* name, const QString& tip) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QString::fromUtf8(name));
    reportlist::setup(l, {QStringLiteral("xm_ID"), QStringLiteral("教师"), QStringLiteral("拼音"),
                          QStringLiteral("学科")});
    l->setColumnWidth(1, 76);
    l->setColumnWidth(2, 56);
    l->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    l->setToolTip(tip);
    l->setMinimumWidth(220);
    return l;
}

}  // namespace

FrmPkSet_js_nopksj::FrmPkSet_js_nopksj(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkSet_js_nopksj"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("部分教师禁止排课时间设置 "));

    QLabel* Label2 = setupui::note(
        this, QStringLiteral("Label2"),
        QStringLiteral("注：如左侧列表中没有可供选择的教师，请先录入或导入教师名单（导入各班任课教师名单时，"
                       "也会同时生成教师名单）。"));
    Label2->setStyleSheet(QStringLiteral("color:#b00000;"));

    frm_alljs = new QGroupBox(this);
    frm_alljs->setObjectName(QStringLiteral("frm_alljs"));
    txt_findjs = new QLineEdit(frm_alljs);
    txt_findjs->setObjectName(QStringLiteral("txt_findjs"));
    txt_findjs->setPlaceholderText(QStringLiteral("拼音首字母姓名"));
    txt_findjs->setToolTip(QStringLiteral("查找关键词：拼音首字母、姓名"));
    com_find_xk = new QComboBox(frm_alljs);
    com_find_xk->setObjectName(QStringLiteral("com_find_xk"));
    lvw_alljs = teacherList(frm_alljs, "lvw_alljs", QStringLiteral("双击可移入该行记录"));
    auto* all = new QGridLayout(frm_alljs);
    all->addWidget(txt_findjs, 0, 0);
    all->addWidget(com_find_xk, 0, 1);
    all->addWidget(lvw_alljs, 1, 0, 1, 2);

    cmd_js_to = setupui::button(this, QStringLiteral("cmd_js_to"), QStringLiteral("移入-->"));
    cmd_js_to_all = setupui::button(this, QStringLiteral("cmd_js_to_all"), QStringLiteral("全移入->>"));
    cmd_js_out = setupui::button(this, QStringLiteral("cmd_js_out"), QStringLiteral("<--删除"));
    cmd_js_del = setupui::button(this, QStringLiteral("cmd_js_del"), QStringLiteral("<<-全删除"));
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton* b : {cmd_js_to, cmd_js_to_all, cmd_js_out, cmd_js_del}) moves->addWidget(b);
    moves->addStretch();

    frm_js_sel = new QGroupBox(this);
    frm_js_sel->setObjectName(QStringLiteral("frm_js_sel"));
    lvw_js_sel = teacherList(frm_js_sel, "lvw_js_sel", QStringLiteral("双击可移除该行记录，单击可查看此人禁止排课时间"));
    chk_tongyipk = new QCheckBox(QStringLiteral("将以上教师统一设置禁止排课时间"), frm_js_sel);
    chk_tongyipk->setObjectName(QStringLiteral("chk_tongyipk"));
    lbl_tongyipk = new QLabel(QStringLiteral("注意：如勾选则会删除上面教师原来的禁排时间"), frm_js_sel);
    lbl_tongyipk->setObjectName(QStringLiteral("lbl_tongyipk"));
    lbl_tongyipk->setWordWrap(true);
    lbl_tongyipk->setStyleSheet(QStringLiteral("color:#b00000;"));
    auto* sel = new QVBoxLayout(frm_js_sel);
    sel->addWidget(lvw_js_sel, 1);
    sel->addWidget(chk_tongyipk);
    sel->addWidget(lbl_tongyipk);

    frmgrkb = new BlockGrid(
        this, [this] { return gridReady(); }, [this](int jc, bool block) { return write(jc, block); });
    QGroupBox* Frame5 = setupui::helpFrame(
        this, QStringLiteral("1、本功能适用于少数教师在某些时间不能排课的情况，如学校领导每周二上午听课、周五下午开会，"
                             "则先将这些教师移入右侧名单，再逐一或统一设置他们的禁止排课时间，排课时这些时间会为他们标示出来；\n"
                             "2、可与“学科禁止排课时间设置”配合使用；\n"
                             "3、鼠标左键点击：设置为“不排课”；鼠标右键点击：取消“不排课”。"));

    auto* lists = new QHBoxLayout;
    lists->addWidget(frm_alljs, 1);
    lists->addLayout(moves);
    lists->addWidget(frm_js_sel, 1);
    auto* gridSide = new QVBoxLayout;
    gridSide->addWidget(frmgrkb, 1);
    gridSide->addWidget(Frame5);
    auto* body = new QHBoxLayout;
    body->addLayout(lists, 1);
    body->addLayout(gridSide, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addLayout(body, 1);
    resize(1180, 640);

    connect(txt_findjs, &QLineEdit::textChanged, this, &FrmPkSet_js_nopksj::fillAvailable);
    txt_findjs->installEventFilter(this);
    connect(com_find_xk, &QComboBox::activated, this, &FrmPkSet_js_nopksj::resetSearch);
    connect(lvw_alljs, &QTreeWidget::itemDoubleClicked, this, &FrmPkSet_js_nopksj::moveOne);
    connect(cmd_js_to, &QPushButton::clicked, this, &FrmPkSet_js_nopksj::moveOne);
    connect(cmd_js_to_all, &QPushButton::clicked, this, &FrmPkSet_js_nopksj::moveAll);
    connect(lvw_js_sel, &QTreeWidget::itemClicked, this, &FrmPkSet_js_nopksj::pickSelected);
    reportlist::onKeyUp(lvw_js_sel, [this] { pickSelected(); });
    connect(lvw_js_sel, &QTreeWidget::itemDoubleClicked, this, &FrmPkSet_js_nopksj::removeOne);
    connect(cmd_js_out, &QPushButton::clicked, this, &FrmPkSet_js_nopksj::removeOne);
    connect(cmd_js_del, &QPushButton::clicked, this, &FrmPkSet_js_nopksj::removeAll);
    connect(chk_tongyipk, &QCheckBox::toggled, this, &FrmPkSet_js_nopksj::groupToggled);

    frmgrkb->showPlain();
    frmgrkb->setTitle(kNoTeacherCaption);
    QStringList subjectNames;
    db::guard(QStringLiteral("读取学科"), [&] { subjectNames = subjects::names(); });
    com_find_xk->addItem(kAllSubjects);
    com_find_xk->addItems(subjectNames);
    com_find_xk->setCurrentIndex(0);
    fillAvailable();
    QList<Teacher> stored;
    db::guard(QStringLiteral("读取设置了禁止排课时间的教师"), [&] { stored = teacherblocks::stored(); });
    for (const Teacher& t : stored) addRow(lvw_js_sel, t);
    frm_js_sel->setTitle(QStringLiteral("当前 %1 位设置了禁止排课时间的教师").arg(stored.size()));
    updateGroupBox();
}

bool FrmPkSet_js_nopksj::eventFilter(QObject* o, QEvent* e) {
    // Entering the box starts a new search; coming back to the window (after
    // a message, say) leaves the search as it is.
    if (o == txt_findjs && inputs::enteredByUser(e)) {
        com_find_xk->setCurrentIndex(0);
        resetSearch();
    }
    return QDialog::eventFilter(o, e);
}

FrmPkSet_js_nopksj::Teacher FrmPkSet_js_nopksj::teacherOf(const QTreeWidgetItem* item) {
    return {item->text(1), item->text(2), item->text(3)};
}

void FrmPkSet_js_nopksj::addRow(QTreeWidget* list, const Teacher& t) {
    reportlist::add(list, QString(), {t.xm, t.py, t.xk});
    if (!list->currentItem()) list->setCurrentItem(list->topLevelItem(0));
}

QTreeWidgetItem* FrmPkSet_js_nopksj::chosen(QTreeWidget* list) {
    if (list->topLevelItemCount() == 0) return nullptr;
    return list->currentItem() ? list->currentItem() : list->topLevelItem(0);
}

bool FrmPkSet_js_nopksj::holds(const QTreeWidget* list, const Teacher& t) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (teacherOf(list->topLevelItem(i)) == t) return true;
    return false;
}

bool FrmPkSet_js_nopksj::isListed(const Teacher& t) const { return holds(lvw_js_sel, t); }

QList<FrmPkSet_js_nopksj::Teacher> FrmPkSet_js_nopksj::listed() const {
    QList<Teacher> l;
    for (int i = 0; i < lvw_js_sel->topLevelItemCount(); ++i) l << teacherOf(lvw_js_sel->topLevelItem(i));
    return l;
}

void FrmPkSet_js_nopksj::fillAvailable() {
    const QString search = txt_findjs->text();
    const QString subject = com_find_xk->currentIndex() > 0 ? com_find_xk->currentText() : QString();
    QList<Teacher> found;
    bool hitsStored = false;
    db::guard(QStringLiteral("读取可供选择的教师"), [&] {
        found = teacherblocks::available(search, subject);
        if (found.isEmpty() && !search.isEmpty()) hitsStored = teacherblocks::searchHitsStored(search);
    });
    lvw_alljs->clear();
    for (const Teacher& t : found) addRow(lvw_alljs, t);
    if (hitsStored)
        ui::warning(QStringLiteral("包含关键字【%1】的教师拼音或姓名 已经存在左侧已经设置禁止排课时间的名单中。"
                                   "请从左侧选定此教师进行设置即可")
                        .arg(search),
                    QStringLiteral("警告"));
    frm_alljs->setTitle(QStringLiteral("当前 %1 位可供选择的教师").arg(found.size()));
}

void FrmPkSet_js_nopksj::resetSearch() {
    {
        const QSignalBlocker quiet(txt_findjs);
        txt_findjs->clear();
    }
    fillAvailable();
}

void FrmPkSet_js_nopksj::recaption() {
    frm_alljs->setTitle(QStringLiteral("当前 %1 位可供选择的教师").arg(lvw_alljs->topLevelItemCount()));
    frm_js_sel->setTitle(QStringLiteral("有 %1 位设置了禁止排课时间的教师").arg(lvw_js_sel->topLevelItemCount()));
    if (chk_tongyipk->isChecked())
        frmgrkb->setTitle(QStringLiteral("统一设置 %1 位教师的禁止排课时间").arg(lvw_js_sel->topLevelItemCount()));
}

void FrmPkSet_js_nopksj::updateGroupBox() {
    const bool any = lvw_js_sel->topLevelItemCount() > 0;
    chk_tongyipk->setEnabled(any);
    lbl_tongyipk->setEnabled(any);
    if (!any) chk_tongyipk->setChecked(false);
}

void FrmPkSet_js_nopksj::moveOne() {
    QTreeWidgetItem* item = chosen(lvw_alljs);
    if (!item) return;
    const Teacher t = teacherOf(item);
    if (isListed(t)) {
        ui::show(QStringLiteral("【%1%2】 已在右侧选定列表中！").arg(t.xm, t.xk), QStringLiteral("提示，添加失败"),
                 ui::Icon::None);
        return;
    }
    addRow(lvw_js_sel, t);
    delete item;
    recaption();
    updateGroupBox();
}

void FrmPkSet_js_nopksj::moveAll() {
    if (lvw_alljs->topLevelItemCount() == 0) return;
    for (int i = 0; i < lvw_alljs->topLevelItemCount(); ++i) {
        const Teacher t = teacherOf(lvw_alljs->topLevelItem(i));
        if (!isListed(t)) addRow(lvw_js_sel, t);
    }
    lvw_alljs->clear();
    recaption();
    updateGroupBox();
}

void FrmPkSet_js_nopksj::pickSelected() {
    QTreeWidgetItem* item = lvw_js_sel->currentItem();
    if (!item) return;
    current_ = teacherOf(item);
    frmgrkb->setTitle(current_->xm + QStringLiteral(" - 教师的禁止排课时间"));
    QSet<int> blocked;
    db::guard(QStringLiteral("读取教师禁止排课时间"), [&] { blocked = teacherblocks::blocked(current_->xm); });
    frmgrkb->showBlocked(blocked);
    // Choosing a teacher leaves group mode, which forgets the teacher again.
    if (chk_tongyipk->isChecked()) chk_tongyipk->setChecked(false);
}

void FrmPkSet_js_nopksj::noTeacher() {
    current_.reset();
    frmgrkb->showPlain();
    frmgrkb->setTitle(kNoTeacherCaption);
}

void FrmPkSet_js_nopksj::removeOne() {
    QTreeWidgetItem* item = chosen(lvw_js_sel);
    if (!item) return;
    const Teacher t = teacherOf(item);
    if (!ui::askYesNo(QStringLiteral("确认要删除 %1 教师的“禁止排课时间设置”吗 ？").arg(t.xm))) return;
    if (!db::guard(QStringLiteral("删除教师禁止排课时间"), [&] { teacherblocks::clear({t.xm}); })) return;
    if (!holds(lvw_alljs, t)) addRow(lvw_alljs, t);
    delete item;
    recaption();
    updateGroupBox();
    noTeacher();
}

void FrmPkSet_js_nopksj::removeAll() {
    const int n = lvw_js_sel->topLevelItemCount();
    if (n == 0) return;
    if (!ui::askYesNo(QStringLiteral("确认要删除本栏 %1 位教师的“禁止排课时间设置”吗 ？").arg(n))) return;
    const QList<Teacher> all = listed();
    if (!db::guard(QStringLiteral("删除教师禁止排课时间"), [&] { teacherblocks::clear(namesOf(all)); })) return;
    for (const Teacher& t : all)
        if (!holds(lvw_alljs, t)) addRow(lvw_alljs, t);
    lvw_js_sel->clear();
    recaption();
    updateGroupBox();
    noTeacher();
}

void FrmPkSet_js_nopksj::groupToggled(bool on) {
    const int n = lvw_js_sel->topLevelItemCount();
    if (n == 0) return;
    if (!on) {
        noTeacher();
        ui::warning(QStringLiteral("统一设置已经取消！ 您可以一个教师一个教师逐一进行禁止排课时间设置！\r\n\r\n"
                                   "（如要统一设置，请勾选后再设置）"));
        return;
    }
    if (!ui::askYesNo(QStringLiteral("确认要统一设置以上 %1 位教师的禁止排课时间吗 ？\r\n\r\n"
                                     "注意：如果统一设置，可以提高设置效率，但是也将会删除以上教师原来的禁止排课时间设置"
                                     "（如原来有设置），请慎重！")
                          .arg(n))) {
        chk_tongyipk->setChecked(false);
        return;
    }
    if (!db::guard(QStringLiteral("删除教师原来的禁止排课时间"), [&] { teacherblocks::clear(namesOf(listed())); })) {
        const QSignalBlocker quiet(chk_tongyipk);
        chk_tongyipk->setChecked(false);
        return;
    }
    current_.reset();
    frmgrkb->setTitle(QStringLiteral("统一设置 %1 位教师的禁止排课时间").arg(n));
    frmgrkb->showBlocked({});
}

bool FrmPkSet_js_nopksj::gridReady() {
    if (chk_tongyipk->isChecked() && lvw_js_sel->topLevelItemCount() == 0) {
        ui::warning(QStringLiteral("因您选择了统一设置禁止排课时间，但列表中并无教师，请先从左侧列表中移入教师！"));
        return false;
    }
    if (!chk_tongyipk->isChecked() && !current_) {
        ui::warning(QStringLiteral("请先从左侧选择要限制排课时间的教师！如要统一设置时间，"
                                   "则请先勾选【将以上教师统一设置禁止排课时间】按钮"));
        return false;
    }
    return true;
}

bool FrmPkSet_js_nopksj::write(int jc, bool block) {
    const bool group = chk_tongyipk->isChecked();
    if (group) current_.reset();
    const QList<Teacher> who = group ? listed() : QList<Teacher>{*current_};
    return db::guard(QStringLiteral("保存教师禁止排课时间"), [&] {
        if (block) teacherblocks::block(who, jc);
        else teacherblocks::unblock(namesOf(who), jc);
    });
}
