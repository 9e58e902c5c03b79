#include "frmpkset_jsmd.h"

#include "db.h"
#include "inputs.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"
#include "setupwidgets.h"
#include "subjects.h"
#include "appcontext.h"
#include "xlsxexport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kNoSubject = QStringLiteral("选择学科");
const QString kSearchHint = QStringLiteral("拼音首字母、姓名、学科");
const QString kImportScreen = QStringLiteral("munxlsin_jsmd");

// List columns: 行号 (with the check box), the hidden ID, 教师, 拼音, 学科.
enum Column { kRowNo, kId, kName, kInitials, kSubject };

}  // namespace

FrmPkSet_jsmd::FrmPkSet_jsmd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkSet_jsmd"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("教师总名单（基础名单）管理"));

    // ---- tool bar ----
    auto* Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Toolbar1->setIconSize(QSize(20, 20));
    auto tool = [&](int index, const QString& caption, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(Toolbar1);
        b->setObjectName(QStringLiteral("Toolbar1_%1").arg(index));
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        Toolbar1->addWidget(b);
        return b;
    };
    Toolbar1->addSeparator()->setObjectName(QStringLiteral("Toolbar1_1"));
    QToolButton* exportButton = tool(2, QStringLiteral("导出Excel"), QStyle::SP_DialogSaveButton);
    import_ = tool(3, QStringLiteral("导入Excel"), QStyle::SP_DialogOpenButton);
    Toolbar1->addSeparator()->setObjectName(QStringLiteral("Toolbar1_4"));
    QToolButton* deleteChecked = tool(5, QStringLiteral("删除所选"), QStyle::SP_TrashIcon);
    Toolbar1->addSeparator();
    Check_listview_select = new QCheckBox(QStringLiteral("选择"), Toolbar1);
    Check_listview_select->setObjectName(QStringLiteral("Check_listview_select"));
    Toolbar1->addWidget(Check_listview_select);
    // The roster import is its own screen; until it exists the button rests.
    import_->setEnabled(screens::has(kImportScreen));

    // ---- the roster list ----
    frm_lvw_alljs = new QGroupBox(this);
    frm_lvw_alljs->setObjectName(QStringLiteral("frm_lvw_alljs"));
    txt_findjs = new QLineEdit(kSearchHint, frm_lvw_alljs);
    txt_findjs->setObjectName(QStringLiteral("txt_findjs"));
    txt_findjs->setToolTip(QStringLiteral("查找关键词：拼音首字母、姓名、学科"));
    com_find_xk = new QComboBox(frm_lvw_alljs);
    com_find_xk->setObjectName(QStringLiteral("com_find_xk"));
    com_find_xk->setMinimumWidth(110);
    cmd_findjs = setupui::button(frm_lvw_alljs, QStringLiteral("cmd_findjs"), QStringLiteral("重置查找"), 26);
    lvw_alljs = new QTreeWidget(frm_lvw_alljs);
    lvw_alljs->setObjectName(QStringLiteral("lvw_alljs"));
    reportlist::setup(lvw_alljs, {QStringLiteral("行号"), QStringLiteral("xm_ID"), QStringLiteral("教师"),
                                  QStringLiteral("拼音"), QStringLiteral("学科")},
                      {kId});
    lvw_alljs->setColumnHidden(kRowNo, false);
    lvw_alljs->setColumnWidth(kRowNo, 80);
    lvw_alljs->setColumnWidth(kName, 130);
    lvw_alljs->setColumnWidth(kInitials, 90);
    lvw_alljs->header()->setStretchLastSection(true);
    auto* listBox = new QGridLayout(frm_lvw_alljs);
    listBox->addWidget(txt_findjs, 0, 0);
    listBox->addWidget(com_find_xk, 0, 1);
    listBox->addWidget(cmd_findjs, 0, 2);
    listBox->addWidget(lvw_alljs, 1, 0, 1, 3);

    // ---- one teacher ----
    Frame1 = new QGroupBox(QStringLiteral("教师新增、修改、删除"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txtxm = new QLineEdit(Frame1);
    txtxm->setObjectName(QStringLiteral("txtxm"));
    txtpy = new QLineEdit(Frame1);
    txtpy->setObjectName(QStringLiteral("txtpy"));
    txtpy->setContextMenuPolicy(Qt::NoContextMenu);
    txtpy->setAcceptDrops(false);
    com_xk = new QComboBox(Frame1);
    com_xk->setObjectName(QStringLiteral("com_xk"));
    com_xk->setEditable(true);
    com_xk->setInsertPolicy(QComboBox::NoInsert);
    cmd_save = setupui::button(Frame1, QStringLiteral("cmd_save"), QString());
    cmd_del = setupui::button(Frame1, QStringLiteral("cmd_del"), QStringLiteral("删除"));
    cmd_quxiao = setupui::button(Frame1, QStringLiteral("cmd_quxiao"), QStringLiteral("取消"));
    auto* form = new QGridLayout(Frame1);
    form->addWidget(new QLabel(QStringLiteral("姓名"), Frame1), 0, 0);
    form->addWidget(txtxm, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("拼音"), Frame1), 1, 0);
    form->addWidget(txtpy, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("自动生成"), Frame1), 1, 2);
    form->addWidget(new QLabel(QStringLiteral("学科"), Frame1), 2, 0);
    form->addWidget(com_xk, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_save);
    buttons->addWidget(cmd_del);
    buttons->addWidget(cmd_quxiao);
    form->addLayout(buttons, 3, 0, 1, 3);
    form->setColumnStretch(1, 1);

    // ---- in bulk ----
    Frame4 = new QGroupBox(QStringLiteral("基础名单批量获取或清除"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    lbl_jsmd_frombjjs = new QLabel(Frame4);
    lbl_jsmd_frombjjs->setObjectName(QStringLiteral("lbl_jsmd_frombjjs"));
    cmd_getmd_frombjjs = setupui::button(Frame4, QStringLiteral("cmd_getmd_frombjjs"), QStringLiteral("从班级任课教师名单中获取"));
    lbl_jsmd_weirenke = new QLabel(Frame4);
    lbl_jsmd_weirenke->setObjectName(QStringLiteral("lbl_jsmd_weirenke"));
    cmd_del_nobjjs = setupui::button(Frame4, QStringLiteral("cmd_del_nobjjs"), QStringLiteral("删除未任课的教师名单"));
    auto* bulk = new QVBoxLayout(Frame4);
    bulk->addWidget(lbl_jsmd_frombjjs);
    bulk->addWidget(cmd_getmd_frombjjs);
    bulk->addSpacing(8);
    bulk->addWidget(lbl_jsmd_weirenke);
    bulk->addWidget(cmd_del_nobjjs);

    QLabel* Label5 = setupui::note(
        this, QStringLiteral("Label5"),
        QStringLiteral("说明：\n1、教师总名单可以逐个录入，也可以从Excel文件批量导入，"
                       "或从已导入的班级任课教师名单中获取；\n"
                       "2、总名单只用于查询和修改，排课以班级任课教师名单为准；\n"
                       "3、多余的、没有任课的教师可以用“删除未任课的教师名单”删除。"));

    auto* side = new QWidget(this);
    side->setMaximumWidth(440);
    auto* right = new QVBoxLayout(side);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(Frame1);
    right->addWidget(Frame4);
    right->addWidget(Label5);
    right->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(frm_lvw_alljs, 3);
    body->addWidget(side, 2);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Toolbar1);
    all->addLayout(body, 1);
    resize(920, 640);

    // ---- events ----
    connect(exportButton, &QToolButton::clicked, this, &FrmPkSet_jsmd::exportList);
    connect(import_, &QToolButton::clicked, this, &FrmPkSet_jsmd::importList);
    connect(deleteChecked, &QToolButton::clicked, this, &FrmPkSet_jsmd::delChecked);
    connect(Check_listview_select, &QCheckBox::toggled, this, &FrmPkSet_jsmd::invertChecks);
    connect(lvw_alljs, &QTreeWidget::itemClicked, this, &FrmPkSet_jsmd::pick);
    reportlist::onKeyUp(lvw_alljs, [this] { pick(); });
    connect(txt_findjs, &QLineEdit::textChanged, this, &FrmPkSet_jsmd::searchChanged);
    connect(com_find_xk, &QComboBox::activated, this, &FrmPkSet_jsmd::subjectChosen);
    connect(cmd_findjs, &QPushButton::clicked, this, &FrmPkSet_jsmd::resetSearch);
    connect(cmd_save, &QPushButton::clicked, this, &FrmPkSet_jsmd::save);
    screens::enterPresses({txtxm, txtpy, com_xk}, cmd_save);
    connect(cmd_del, &QPushButton::clicked, this, &FrmPkSet_jsmd::del);
    connect(cmd_quxiao, &QPushButton::clicked, this, &FrmPkSet_jsmd::cancel);
    connect(cmd_getmd_frombjjs, &QPushButton::clicked, this, &FrmPkSet_jsmd::takeFromAssignments);
    connect(cmd_del_nobjjs, &QPushButton::clicked, this, &FrmPkSet_jsmd::purge);
    txtpy->installEventFilter(this);
    txt_findjs->installEventFilter(this);
    com_find_xk->installEventFilter(this);

    // ---- load ----
    QStringList names;
    db::guard(QStringLiteral("读取学科"), [&] { names = subjects::names(); });
    for (QComboBox* box : {com_find_xk, com_xk}) {
        const QSignalBlocker b(box);
        box->addItem(kNoSubject);
        box->addItems(names);
    }
    selectNoSubject();
    com_xk->setCurrentIndex(-1);
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
    fillAll();
    // Typing starts in the name box; the search box keeps its hint until entered.
    txtxm->setFocus();
}

// ---- the list ----

void FrmPkSet_jsmd::fill(const QList<roster::Teacher>& rows) {
    lvw_alljs->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const roster::Teacher& t = rows[i];
        auto* item = new QTreeWidgetItem(QStringList{QString::number(i + 1), QString::number(t.id), t.xm, t.py, t.xk});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(kRowNo, Qt::Unchecked);
        items << item;
    }
    lvw_alljs->addTopLevelItems(items);
    frm_lvw_alljs->setTitle(roster::title(int(rows.size())));
    counters();
}

void FrmPkSet_jsmd::fillAll() {
    db::guard(QStringLiteral("读取教师名单"), [this] { fill(roster::all()); });
}

void FrmPkSet_jsmd::counters() {
    db::guard(QStringLiteral("统计教师"), [this] {
        lbl_jsmd_weirenke->setText(roster::withoutClassesText(roster::withoutClasses()));
        lbl_jsmd_frombjjs->setText(roster::obtainableText(roster::obtainable()));
    });
}

void FrmPkSet_jsmd::invertChecks() {
    for (int i = 0; i < lvw_alljs->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvw_alljs->topLevelItem(i);
        item->setCheckState(kRowNo, item->checkState(kRowNo) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

// ---- one teacher ----

void FrmPkSet_jsmd::pick() {
    const QTreeWidgetItem* item = lvw_alljs->currentItem();
    if (lvw_alljs->topLevelItemCount() == 0 || !item) return;
    id_ = item->text(kId).toLongLong();
    name_ = item->text(kName);
    txtxm->setText(name_);
    txtpy->setText(item->text(kInitials));
    com_xk->setCurrentText(item->text(kSubject));
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, true);
}

void FrmPkSet_jsmd::cancel() {
    Check_listview_select->setChecked(false);
    id_ = 0;
    name_.clear();
    txtxm->clear();
    txtpy->clear();
    com_xk->setCurrentIndex(-1);
    com_xk->setEditText(QString());
    setupui::setEditing(cmd_save, cmd_del, cmd_quxiao, false);
}

void FrmPkSet_jsmd::save() {
    Check_listview_select->setChecked(false);
    const QString xm = txtxm->text();
    QString xk = com_xk->currentText();
    if (xk == kNoSubject) xk.clear();  // the first entry only invites a choice
    if (auto r = roster::check(xm, xk)) {
        setupui::refuse(this, *r);
        return;
    }
    const bool editing = id_ > 0;
    std::optional<Refusal> refused;
    if (!db::guard(editing ? QStringLiteral("保存教师修改") : QStringLiteral("保存新增教师"),
                   [&] { refused = editing ? roster::update(id_, xm, xk) : roster::add(xm, xk); }))
        return;
    if (refused) {
        setupui::refuse(this, *refused);
        return;
    }
    txtxm->clear();
    txtpy->clear();
    com_xk->setCurrentIndex(-1);
    com_xk->setEditText(QString());
    if (editing) {
        cancel();
        ui::warning(QStringLiteral("修改成功！（并同步更新了与该教师的相关数据）"));
    } else {
        ui::warning(QStringLiteral("新增成功！"));
    }
    fillAll();
    setSearchText(QString());
    selectNoSubject();
}

void FrmPkSet_jsmd::del() {
    Check_listview_select->setChecked(false);
    if (id_ <= 0) {
        ui::warning(QStringLiteral("请先选择教师！"));
        return;
    }
    if (!ui::askYesNo(QStringLiteral("确认要删除 %1 吗 ？\r\n ").arg(name_))) return;
    if (!db::guard(QStringLiteral("删除教师"), [&] { roster::remove(id_); })) return;
    fillAll();
    cancel();
}

// ---- in bulk ----

void FrmPkSet_jsmd::delChecked() {
    QList<qint64> ids;  // from the last row to the first
    for (int i = lvw_alljs->topLevelItemCount() - 1; i >= 0; --i)
        if (lvw_alljs->topLevelItem(i)->checkState(kRowNo) == Qt::Checked)
            ids << lvw_alljs->topLevelItem(i)->text(kId).toLongLong();
    if (ids.isEmpty()) {
        ui::show(QStringLiteral("您没执行任何操作\r\n如要删除记录\r\n请先选定要删除的行,选择方法,在每行前面的复选框中打勾 √\r\n"
                                "(可多选,多选则批量删除)！"),
                 QStringLiteral("警告"), ui::Icon::Information);
        return;
    }
    const QString n = QString::number(ids.size());
    if (!ui::askYesNo(QStringLiteral("是否要删除选中的 ") + n + QStringLiteral(" 条记录吗？"))) return;
    if (!ui::askYesNo(QStringLiteral("请再次确认，是否要删除选中的 ") + n + QStringLiteral(" 条记录吗？"),
                      QStringLiteral("再次确认删除")))
        return;
    if (!db::guard(QStringLiteral("删除所选教师"), [&] { roster::remove(ids); })) return;
    // The marks go with the rows: the box is cleared before the list is new.
    Check_listview_select->setChecked(false);
    fillAll();
    cancel();
    ui::information(QStringLiteral("记录删除成功！"));
}

void FrmPkSet_jsmd::takeFromAssignments() {
    int n = 0;
    if (!db::guard(QStringLiteral("从班级任课教师名单中获取教师"), [&] { n = roster::takeFromAssignments(); })) return;
    fillAll();
    ui::warning(QStringLiteral("成功新增了 %1 位教师！").arg(n));
}

void FrmPkSet_jsmd::purge() {
    if (!ui::askYesNo(QStringLiteral("确认要删除未任课的教师吗 ？\r\n "))) return;
    int n = 0;
    if (!db::guard(QStringLiteral("删除未任课的教师"), [&] { n = roster::purgeWithoutClasses(); })) return;
    fillAll();
    ui::warning(QStringLiteral("成功删除了 %1 位未任课的教师！").arg(n));
}

void FrmPkSet_jsmd::exportList() {
    const int rows = lvw_alljs->topLevelItemCount();
    if (rows == 0) {
        ui::information(QStringLiteral("当前无人员记录，不必导出！"));
        return;
    }
    xlsx::TemplateExport x;
    if (!x.open(app::xltPath(roster::kExportTemplate))) return;
    x.cells(1, 1, {QStringLiteral("姓名"), QStringLiteral("学科")});
    for (int k = 0; k < rows; ++k) {
        const QTreeWidgetItem* item = lvw_alljs->topLevelItem(k);
        x.cells(k + 2, 1, {item->text(kName), item->text(kSubject)});
    }
    x.finish(QStringLiteral("教师基础名单"));
}

void FrmPkSet_jsmd::importList() {
    screens::open(kImportScreen, this);
    fillAll();
}

// ---- search and filter ----

void FrmPkSet_jsmd::setSearchText(const QString& text) {
    const QSignalBlocker b(txt_findjs);
    txt_findjs->setText(text);
}

void FrmPkSet_jsmd::selectNoSubject() {
    const QSignalBlocker b(com_find_xk);
    com_find_xk->setCurrentIndex(0);
}

void FrmPkSet_jsmd::searchChanged(const QString& text) {
    if (text.isEmpty()) return;
    Check_listview_select->setChecked(false);
    selectNoSubject();
    QList<roster::Teacher> rows;
    if (!db::guard(QStringLiteral("查找教师"), [&] { rows = roster::search(text); })) return;
    fill(rows);
    cancel();
    if (rows.size() == 1) {
        lvw_alljs->setCurrentItem(lvw_alljs->topLevelItem(0));
        lvw_alljs->setFocus();
    }
}

void FrmPkSet_jsmd::searchEntered() {
    Check_listview_select->setChecked(false);
    selectNoSubject();
    const bool hint = txt_findjs->text() == kSearchHint;
    setSearchText(QString());
    if (!hint) fillAll();
    cancel();
}

void FrmPkSet_jsmd::subjectChosen() {
    Check_listview_select->setChecked(false);
    if (com_find_xk->currentIndex() > 0) {
        const QString xk = com_find_xk->currentText();
        db::guard(QStringLiteral("按学科查找教师"), [&] { fill(roster::ofSubject(xk)); });
        setSearchText(QString());
    } else {
        fillAll();
    }
    cancel();
}

void FrmPkSet_jsmd::resetSearch() {
    Check_listview_select->setChecked(false);
    selectNoSubject();
    setSearchText(QString());
    fillAll();
    cancel();
}

bool FrmPkSet_jsmd::eventFilter(QObject* o, QEvent* e) {
    if (o == txtpy && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool typing = !k->text().isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
        if (typing && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) {
            ui::warning(QStringLiteral("拼音首字母不必手工录入，在新增或修改后自动生成"), QStringLiteral("警告"));
            return true;
        }
    } else if (o == txt_findjs && inputs::enteredByUser(e)) {
        searchEntered();
    } else if (o == com_find_xk && inputs::enteredByUser(e) && com_find_xk->currentIndex() == 0) {
        Check_listview_select->setChecked(false);
        setSearchText(QString());
        fillAll();
        cancel();
    }
    return QDialog::eventFilter(o, e);
}
