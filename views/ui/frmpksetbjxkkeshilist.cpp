/*
 * Keeps every class's weekly subject quotas in the same board-plus-AssignPanel layout, with line
 * edits in place of combos. Typed quotas are turned into a count of half lessons by typedHalves,
 * using the two-week alternating setting. add stores whole lessons and a half flag in one
 * transaction. save changes a row's halves by id, and del removes a row by id after a yes/no
 * question. Each change ends with refresh, which relists the panel and rebuilds the board.
 */
#include "frmpksetbjxkkeshilist.h"

#include "assignments.h"
#include "assignpanel.h"
#include "db.h"
#include "exports.h"
#include "gradefilter.h"
#include "matrix.h"
#include "prompt.h"
#include "quotas.h"
#include "reportlist.h"
#include "screens.h"
#include "twoweek.h"
#include "viewwidgets.h"
#include "workbench.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace views;

namespace {
const QString kWord = QStringLiteral("课时");
}

FrmPkSetbjxkkeshilist::FrmPkSetbjxkkeshilist(QWidget* parent)
    : QDialog(parent), board_(this, QStringLiteral("lvw_xxbjxkks")) {
    setObjectName(QStringLiteral("frmPkSetbjxkkeshilist"));
    setWindowTitle(QStringLiteral("各班学科应排课时管理与导入"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    screens::ignoreEscape(this);
    viewui::noteMade(this);

    viewui::ViewToolBar* bar = board_.Toolbar1;
    bar->separator(1);
    QToolButton* exportButton = bar->exportButton(2);
    bar->separator(3);
    QToolButton* importButton = bar->button(4, QStringLiteral("导入Excel"), QStyle::SP_DialogOpenButton);
    QToolButton* closeButton = bar->closeButton(6);

    txt_addxkks = new QLineEdit;
    txt_addxkks->setObjectName(QStringLiteral("txt_addxkks"));
    txt_xkks = new QLineEdit;
    txt_xkks->setObjectName(QStringLiteral("txt_xkks"));
    frm_lvw_bjxkks = new AssignPanel({QStringLiteral("frm_lvw_bjxkks"), QStringLiteral("Frame2"),
                                      QStringLiteral("新增学科或与课时"), QStringLiteral("Frame1"),
                                      QStringLiteral("现有学科及其课时"), QStringLiteral("lvw_bjxkks"),
                                      QStringLiteral("bjxkksID"), QStringLiteral("课时"), kWord,
                                      QStringLiteral("修改课时"), Kind::Quotas, QStringLiteral("学科"),
                                      QStringLiteral("个")},
                                     txt_addxkks, txt_xkks, this);

    board_.layOut(frm_lvw_bjxkks);

    connect(exportButton, &QToolButton::clicked, this, [this] {
        board_.exportList([this](const auto& hide) { exports::quotas(board_.Picture1->scope(), hide); });
    });
    connect(importButton, &QToolButton::clicked, this, [this] {
        viewui::openImport(this, QStringLiteral("munxlsin_xkkeshi"), QStringLiteral("munSetbjxkkeshilist"));
    });
    connect(closeButton, &QToolButton::clicked, this, &QDialog::close);
    board_.rows = [](const Scope& s) {
        return viewui::matrixRows(quotaMatrix(s), [](const QVariant& ks) { return ks.toString(); });
    };
    board_.picked = [this] {
        board_.shown = viewui::classOf(board_.list->currentItem());
        frm_lvw_bjxkks->chooseClass(*board_.shown);
    };
    connect(frm_lvw_bjxkks->list, &QTreeWidget::itemClicked, this, &FrmPkSetbjxkkeshilist::rowPicked);
    reportlist::onKeyUp(frm_lvw_bjxkks->list, [this] { rowPicked(); });
    // The panel's subject step runs directly, because the quota box has no list to refill.
    connect(frm_lvw_bjxkks->com_xk_add, &QComboBox::activated, this, [this] { frm_lvw_bjxkks->subjectChosen(); });
    // textEdited fires only on the user's typing, not on setText, so rows shown by rowPicked are
    // not reported as chosen values.
    connect(txt_addxkks, &QLineEdit::textEdited, this, [this](const QString& t) { frm_lvw_bjxkks->valueChosen(t); });
    // The filter lets a click into the box count as choosing it, as eventFilter below does.
    txt_addxkks->installEventFilter(this);
    connect(frm_lvw_bjxkks->cmd_addxkjs, &QPushButton::clicked, this, &FrmPkSetbjxkkeshilist::add);
    connect(frm_lvw_bjxkks->cmd_del, &QPushButton::clicked, this, &FrmPkSetbjxkkeshilist::del);
    connect(frm_lvw_bjxkks->cmd_save, &QPushButton::clicked, this, &FrmPkSetbjxkkeshilist::save);

    QList<viewui::Column> columns;
    // If reading the subjects fails, the board gets only the class columns and the adding list is
    // not reset.
    db::guard(QStringLiteral("读取学科"), [&] {
        const QStringList subjects = scheduling::subjects();
        for (const QString& xk : subjects) columns << viewui::Column{xk, 800};
        frm_lvw_bjxkks->resetAdd(subjects);
    });
    board_.start(viewui::classColumns(columns));
    screens::fitToScreen(this, 1200);
}

bool FrmPkSetbjxkkeshilist::eventFilter(QObject* watched, QEvent* event) {
    // A click into the quota box counts as choosing it.
    if (watched == txt_addxkks && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        frm_lvw_bjxkks->valueChosen(txt_addxkks->text());
    // The click is reported, not swallowed. Every event still goes on to QDialog::eventFilter.
    return QDialog::eventFilter(watched, event);
}

void FrmPkSetbjxkkeshilist::rowPicked() {
    // When no row is taken, the edit box keeps its text.
    if (frm_lvw_bjxkks->takeRow()) txt_xkks->setText(frm_lvw_bjxkks->row().value);
}

std::optional<int> FrmPkSetbjxkkeshilist::typedHalves(const QString& text) {
    std::optional<int> halves;
    QString why;
    // On a failed database read, nothing is returned and no further warning comes from here. On
    // text that cannot be parsed, why holds the message shown next.
    if (!db::guard(QStringLiteral("读取单双周设置"), [&] { halves = quotas::parseHalves(text, twoweek::alternating(), &why); }))
        return std::nullopt;
    if (!halves) ui::warning(why, QStringLiteral("提示"));
    return halves;
}

void FrmPkSetbjxkkeshilist::add() {
    const auto& c = frm_lvw_bjxkks->chosenClass();
    if (!c) {
        ui::warning(QStringLiteral("操作失败，请先选择班级！"), QStringLiteral("警告"));
        return;
    }
    const QString xk = frm_lvw_bjxkks->subject();
    if (xk.isEmpty()) {
        ui::warning(QStringLiteral("操作失败，请选择学科！"), QStringLiteral("警告"));
        return;
    }
    // The quota is parsed only after the class and subject checks, so a bad entry is not reported
    // while those are missing.
    const std::optional<int> halves = typedHalves(txt_addxkks->text());
    if (!halves) return;
    if (!db::guard(QStringLiteral("新增学科课时"), [&] {
            db::Transaction t;
            // addItem's result receives the half flag inside the same transaction; commit is
            // reached only after both writes. Example: 7 halves stores 3 lessons with the flag set
            // (7 % 2 == 1); 6 halves stores 3 lessons without it.
            twoweek::setHalf(addItem(Kind::Quotas, *c, xk, *halves / 2), *halves % 2 == 1);
            t.commit();
        }))
        return;
    refresh();
    frm_lvw_bjxkks->offerMissing();
    ui::warning(QStringLiteral("操作成功！"), QStringLiteral("提示"));
}

void FrmPkSetbjxkkeshilist::save() {
    const AssignPanel::Row r = frm_lvw_bjxkks->row();
    // The raw text is compared with the listed value before any parsing.
    if (txt_xkks->text() == r.value) {
        ui::warning(QStringLiteral("如要修改，请录入不同的课时！"), QStringLiteral("提示"));
        return;
    }
    const std::optional<int> halves = typedHalves(txt_xkks->text());
    if (!halves) return;
    // Rows without a positive id stop here silently, after a bad entry has already been warned
    // about.
    if (r.id <= 0) return;
    if (!db::guard(QStringLiteral("修改课时"), [&] { quotas::changeHalves(r.id, *halves); })) return;
    // What is stored now is what a further change must differ from.
    frm_lvw_bjxkks->keepValue(twoweek::halvesText(*halves));
    refresh();
    ui::warning(QStringLiteral("修改成功！"), QStringLiteral("提示"));
}

void FrmPkSetbjxkkeshilist::del() {
    if (!frm_lvw_bjxkks->rowChosen()) {
        ui::warning(QStringLiteral("请先选择学科！"), QStringLiteral("提示"));
        return;
    }
    const AssignPanel::Row r = frm_lvw_bjxkks->row();
    // Removal is asked about by subject name and then done by the row's id.
    if (!ui::askYesNo(quotas::removeQuestion(r.xk))) return;
    if (!db::guard(QStringLiteral("删除学科"), [&] { quotas::remove(r.id); })) return;
    frm_lvw_bjxkks->resetEdit();
    frm_lvw_bjxkks->offerMissing();
    refresh();
    ui::warning(QStringLiteral("删除学科成功！"), QStringLiteral("提示"));
}

void FrmPkSetbjxkkeshilist::refresh() {
    // The panel is relisted before the board is rebuilt, so both show the write just made.
    frm_lvw_bjxkks->relist();
    board_.rebuild();
}
