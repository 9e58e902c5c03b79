#include "frmpkliantang.h"

#include "appcontext.h"
#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "prompt.h"
#include "screens.h"
#include "setupwidgets.h"
#include "slotcode.h"
#include "workbench.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rules = scheduling::rules;

namespace {

// Cells take one digit, typed as anywhere else in the program.
class DigitDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QLineEdit(parent);
        box->setMaxLength(1);
        box->setAlignment(Qt::AlignCenter);
        inputs::digitsOnly(box);
        return box;
    }
};

}  // namespace

FrmPkLiantang::FrmPkLiantang(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkLiantang"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("连堂课设置"));

    // Grades by subjects.
    auto* frm_nj = new QGroupBox(QStringLiteral("各年级每周的连堂次数（一次连堂 = 同一个半天里相连的两节课）"), this);
    frm_nj->setObjectName(QStringLiteral("frm_nj"));
    tbl_liantang = new QTableWidget(frm_nj);
    tbl_liantang->setObjectName(QStringLiteral("tbl_liantang"));
    tbl_liantang->setItemDelegate(new DigitDelegate(tbl_liantang));
    tbl_liantang->setSelectionMode(QAbstractItemView::SingleSelection);
    tbl_liantang->horizontalHeader()->setDefaultSectionSize(64);
    tbl_liantang->verticalHeader()->setDefaultSectionSize(26);
    tbl_liantang->setMinimumHeight(190);
    auto* nj = new QVBoxLayout(frm_nj);
    nj->addWidget(tbl_liantang);

    // Single classes.
    auto* frm_bj = new QGroupBox(QStringLiteral("个别班级单独设置（优先于年级的设置）"), this);
    frm_bj->setObjectName(QStringLiteral("frm_bj"));
    com_find_nj = new QComboBox(frm_bj);
    com_find_nj->setObjectName(QStringLiteral("com_find_nj"));
    inputs::noTyping(com_find_nj);
    com_find_bj = new QComboBox(frm_bj);
    com_find_bj->setObjectName(QStringLiteral("com_find_bj"));
    inputs::noTyping(com_find_bj);
    com_xk = new QComboBox(frm_bj);
    com_xk->setObjectName(QStringLiteral("com_xk"));
    inputs::noTyping(com_xk);
    txt_ts = new QSpinBox(frm_bj);
    txt_ts->setObjectName(QStringLiteral("txt_ts"));
    txt_ts->setRange(0, 4);
    txt_ts->setSuffix(QStringLiteral(" 次"));
    cmd_bj_set = setupui::button(frm_bj, QStringLiteral("cmd_bj_set"), QStringLiteral("设置该班"));
    cmd_bj_del = setupui::button(frm_bj, QStringLiteral("cmd_bj_del"), QStringLiteral("删除所选"));
    lvw_bj = new QTreeWidget(frm_bj);
    lvw_bj->setObjectName(QStringLiteral("lvw_bj"));
    lvw_bj->setRootIsDecorated(false);
    lvw_bj->setHeaderLabels({QStringLiteral("班级"), QStringLiteral("学科"), QStringLiteral("每周连堂")});
    lvw_bj->setColumnWidth(0, 120);
    lvw_bj->setMinimumHeight(120);
    auto* bj = new QGridLayout(frm_bj);
    bj->addWidget(new QLabel(QStringLiteral("年级："), frm_bj), 0, 0);
    bj->addWidget(com_find_nj, 0, 1);
    bj->addWidget(new QLabel(QStringLiteral("班级："), frm_bj), 0, 2);
    bj->addWidget(com_find_bj, 0, 3);
    bj->addWidget(new QLabel(QStringLiteral("学科："), frm_bj), 1, 0);
    bj->addWidget(com_xk, 1, 1);
    bj->addWidget(new QLabel(QStringLiteral("每周连堂："), frm_bj), 1, 2);
    bj->addWidget(txt_ts, 1, 3);
    auto* bjButtons = new QHBoxLayout;
    bjButtons->addWidget(cmd_bj_set);
    bjButtons->addWidget(cmd_bj_del);
    bj->addLayout(bjButtons, 2, 0, 1, 4);
    bj->addWidget(lvw_bj, 3, 0, 1, 4);

    // Breaks a double never spans.
    auto* frm_kj = new QGroupBox(QStringLiteral("连堂课不跨过的课间（午休总是不跨过）"), this);
    frm_kj->setObjectName(QStringLiteral("frm_kj"));
    auto* kj = new QHBoxLayout(frm_kj);
    const int periods = app::g().jnall() >= 6 ? app::g().jnall() : 8;
    for (int p = 1; p <= 8; ++p) {
        chk_kj[size_t(p - 1)] = new QCheckBox(QStringLiteral("第%1、%2节之间").arg(p).arg(p + 1), frm_kj);
        chk_kj[size_t(p - 1)]->setObjectName(QStringLiteral("chk_kj_%1").arg(p));
        kj->addWidget(chk_kj[size_t(p - 1)]);
        if (p >= periods) chk_kj[size_t(p - 1)]->hide();
        if (p == slot::morningPeriods(periods)) {
            chk_kj[size_t(p - 1)]->setChecked(true);
            chk_kj[size_t(p - 1)]->setEnabled(false);
            chk_kj[size_t(p - 1)]->setText(QStringLiteral("第%1、%2节之间（午休）").arg(p).arg(p + 1));
        }
    }
    kj->addStretch(1);

    cmd_save = setupui::button(this, QStringLiteral("cmd_save"), QStringLiteral("保 存 设 置"), 32);
    cmd_save->setMinimumWidth(200);

    QGroupBox* Frame5 = setupui::helpFrame(
        this, QStringLiteral("1、在表格中为各年级的学科填上每周的连堂次数（0 到 4，空着为没有连堂），"
                             "如语文每周一次连堂用于作文，物理每周一次连堂用于实验；\n"
                             "2、个别班级不同时，在下面选好班级、学科和次数后按“设置该班”，该班就按这里的次数"
                             "（设为 0 次即该班不排连堂）；\n"
                             "3、连堂课是同一个半天里相连的两节，不跨过午休，也不跨过下面勾选的课间（如第2、3节之间的大课间）；\n"
                             "4、一次连堂占两节应排课时；自动排课一定按这里的次数排连堂，排不开的会在检查中说明；\n"
                             "5、改好后按“保存设置”。"));
    Frame5->setFixedWidth(230);

    auto* left = new QVBoxLayout;
    left->addWidget(frm_nj, 3);
    left->addWidget(frm_bj, 2);
    left->addWidget(frm_kj);
    left->addWidget(cmd_save, 0, Qt::AlignHCenter);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(Frame5);

    connect(com_find_nj, &QComboBox::currentIndexChanged, this, &FrmPkLiantang::gradeChosen);
    connect(cmd_bj_set, &QPushButton::clicked, this, &FrmPkLiantang::setClass);
    connect(cmd_bj_del, &QPushButton::clicked, this, &FrmPkLiantang::removeClass);
    connect(cmd_save, &QPushButton::clicked, this, &FrmPkLiantang::save);
    fill();
    screens::fitToScreen(this, 1000);
}

void FrmPkLiantang::fill() {
    QList<scheduling::Grade> grades;
    rules::Options options;
    db::guard(QStringLiteral("读取连堂课设置"), [&] {
        grades = scheduling::grades();
        subjects_ = scheduling::subjects();
        saved_ = rules::doubles();
        options = rules::options();
    });
    grades_.clear();
    tbl_liantang->clear();
    tbl_liantang->setRowCount(int(grades.size()));
    tbl_liantang->setColumnCount(int(subjects_.size()));
    tbl_liantang->setHorizontalHeaderLabels(subjects_);
    QStringList names;
    for (const scheduling::Grade& g : grades) {
        grades_ << g.nj;
        names << g.njmc;
    }
    tbl_liantang->setVerticalHeaderLabels(names);
    lvw_bj->clear();
    for (int r = 0; r < grades_.size(); ++r)
        for (int c = 0; c < subjects_.size(); ++c) {
            auto* cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignCenter);
            tbl_liantang->setItem(r, c, cell);
        }
    for (const rules::Double& d : saved_) {
        if (d.bj == 0) {
            const int r = int(grades_.indexOf(d.nj)), c = int(subjects_.indexOf(d.xk));
            if (r >= 0 && c >= 0 && d.count > 0) tbl_liantang->item(r, c)->setText(QString::number(d.count));
            continue;
        }
        const int r = int(grades_.indexOf(d.nj));
        auto* item = new QTreeWidgetItem(lvw_bj, {QStringLiteral("%1（%2）班").arg(r >= 0 ? names[r] : QString::number(d.nj)).arg(d.bj),
                                                  d.xk, QStringLiteral("%1 次").arg(d.count)});
        item->setData(0, Qt::UserRole, d.nj);
        item->setData(1, Qt::UserRole, d.bj);
        item->setData(2, Qt::UserRole, d.count);
    }
    saved_ = shown();
    for (int p = 1; p <= 8; ++p)
        if (chk_kj[size_t(p - 1)]->isEnabled()) chk_kj[size_t(p - 1)]->setChecked(options.borders >> (p - 1) & 1);
    savedBorders_ = shownBorders();

    inputs::fillGrades(com_find_nj, {QStringLiteral("选择年级")});
    com_xk->clear();
    com_xk->addItem(QStringLiteral("选择学科"));
    com_xk->addItems(subjects_);
    gradeChosen();
}

void FrmPkLiantang::gradeChosen() {
    com_find_bj->clear();
    com_find_bj->addItem(QStringLiteral("选择班级"));
    QString nj, njmc;
    if (com_find_nj->currentIndex() <= 0 || !grade::parse(com_find_nj->currentText(), &nj, &njmc)) return;
    std::optional<scheduling::Grade> g;
    db::guard(QStringLiteral("读取年级"), [&] { g = scheduling::findGrade(nj); });
    if (!g) return;
    for (int b = 1; b <= g->bjn; ++b) com_find_bj->addItem(QStringLiteral("%1（%2）班").arg(g->njmc).arg(b), b);
}

void FrmPkLiantang::setClass() {
    QString nj, njmc;
    if (com_find_nj->currentIndex() <= 0 || !grade::parse(com_find_nj->currentText(), &nj, &njmc)) {
        com_find_nj->setFocus();
        ui::warning(QStringLiteral("请选择年级！"));
        return;
    }
    if (com_find_bj->currentIndex() <= 0) {
        com_find_bj->setFocus();
        ui::warning(QStringLiteral("请选择班级！"));
        return;
    }
    if (com_xk->currentIndex() <= 0) {
        com_xk->setFocus();
        ui::warning(QStringLiteral("请选择学科！"));
        return;
    }
    const int bj = com_find_bj->currentData().toInt();
    const QString xk = com_xk->currentText();
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < lvw_bj->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = lvw_bj->topLevelItem(i);
        if (it->data(0, Qt::UserRole).toInt() == nj.toInt() && it->data(1, Qt::UserRole).toInt() == bj && it->text(1) == xk)
            item = it;
    }
    if (!item) item = new QTreeWidgetItem(lvw_bj);
    item->setText(0, com_find_bj->currentText());
    item->setText(1, xk);
    item->setText(2, QStringLiteral("%1 次").arg(txt_ts->value()));
    item->setData(0, Qt::UserRole, nj.toInt());
    item->setData(1, Qt::UserRole, bj);
    item->setData(2, Qt::UserRole, txt_ts->value());
    lvw_bj->setCurrentItem(item);
}

void FrmPkLiantang::removeClass() {
    if (QTreeWidgetItem* item = lvw_bj->currentItem()) delete item;
    else ui::warning(QStringLiteral("请先在列表中选择要删除的班级！"));
}

QList<rules::Double> FrmPkLiantang::shown() const {
    QList<rules::Double> rows;
    for (int r = 0; r < grades_.size(); ++r)
        for (int c = 0; c < subjects_.size(); ++c) {
            const int n = tbl_liantang->item(r, c)->text().toInt();
            if (n > 0) rows << rules::Double{grades_[r], 0, subjects_[c], n};
        }
    for (int i = 0; i < lvw_bj->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lvw_bj->topLevelItem(i);
        rows << rules::Double{it->data(0, Qt::UserRole).toInt(), it->data(1, Qt::UserRole).toInt(), it->text(1),
                              it->data(2, Qt::UserRole).toInt()};
    }
    return rows;
}

int FrmPkLiantang::shownBorders() const {
    int borders = 0;
    for (int p = 1; p <= 8; ++p)
        if (chk_kj[size_t(p - 1)]->isEnabled() && chk_kj[size_t(p - 1)]->isChecked()) borders |= 1 << (p - 1);
    return borders;
}

bool FrmPkLiantang::save() {
    const QList<rules::Double> rows = shown();
    QString refusal;
    if (!db::guard(QStringLiteral("检查连堂课设置"), [&] { refusal = rules::doublesRefusal(rows); })) return false;
    if (!refusal.isEmpty()) {
        ui::warning(refusal);
        return false;
    }
    const bool done = db::guard(QStringLiteral("保存连堂课设置"), [&] {
        db::Transaction t;
        rules::saveDoubles(rows);
        rules::Options o = rules::options();
        o.borders = shownBorders();
        rules::saveOptions(o);
        t.commit();
    });
    if (!done) return false;
    saved_ = rows;
    savedBorders_ = shownBorders();
    ui::information(QStringLiteral("保存成功！"));
    return true;
}

void FrmPkLiantang::closeEvent(QCloseEvent* e) {
    if ((shown() != saved_ || shownBorders() != savedBorders_) &&
        !ui::askYesNo(QStringLiteral("连堂课设置已修改，但还没有保存。\r\n\r\n确认要不保存而关闭窗口吗？"))) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
