/*
 * Shows, without editing, how many lessons each class has placed against each subject's quota. The
 * board's matrix cells show every Check as text joined with '/'. A read-only example on the
 * toolbar explains that format. Picking a class fills the side list from quotaChecks and titles
 * its frame with the number of subjects that have a quota.
 */
#include "frmpksetbjxkkeshiview.h"

#include "db.h"
#include "exports.h"
#include "gradefilter.h"
#include "lookup.h"
#include "matrix.h"
#include "scheduleboard.h"
#include "screens.h"
#include "viewwidgets.h"
#include "workbench.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

using namespace views;

FrmPkSetbjxkkeshiView::FrmPkSetbjxkkeshiView(QWidget* parent)
    : QDialog(parent), board_(this, QStringLiteral("lvw_xxbjxkks")) {
    setObjectName(QStringLiteral("frmPkSetbjxkkeshiView"));
    setWindowTitle(QStringLiteral("各班各学科已排课时查看"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    screens::ignoreEscape(this);

    viewui::ViewToolBar* bar = board_.Toolbar1;
    bar->separator(1);
    QToolButton* exportButton = bar->exportButton(6);
    bar->separator(7);
    QToolButton* closeButton = bar->closeButton(9);
    Text1 = new QLineEdit(QStringLiteral("示例：“5 / 6 / 否”(实排课时 / 应排课时 / 合格与否)"), bar);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFrame(false);
    // The minimum width comes from the font's measure of the example, plus 12, so the whole
    // explanation stays visible on the toolbar.
    Text1->setMinimumWidth(Text1->fontMetrics().horizontalAdvance(Text1->text()) + 12);
    bar->addWidget(Text1);

    lvw_bjxkks = new QTreeWidget(this);
    lvw_bjxkks->setObjectName(QStringLiteral("lvw_bjxkks"));
    viewui::setupCentred(lvw_bjxkks, {{QStringLiteral("bjxkksID")},
                                      {QStringLiteral("学科"), 1000},
                                      {QStringLiteral("教师"), 850},
                                      {QStringLiteral("实排"), 550},
                                      {QStringLiteral("应排"), 550},
                                      {QStringLiteral("正确"), 550}});
    frm_lvw_bjxkks = boardFrame(QStringLiteral("frm_lvw_bjxkks"), QStringLiteral("班级学科已排/应排课时"), this, lvw_bjxkks);
    // The side list keeps a fixed width, so the class matrix takes any extra room.
    frm_lvw_bjxkks->setFixedWidth(260);

    board_.layOut(frm_lvw_bjxkks);

    connect(exportButton, &QToolButton::clicked, this, [this] {
        db::guard(QStringLiteral("导出各班各科实际排课课时"), [this] { exports::checks(board_.Picture1->scope()); });
    });
    connect(closeButton, &QToolButton::clicked, this, &QDialog::close);
    board_.rows = [](const Scope& s) {
        // The '/' separator gives cells in the same placed / quota / ok form as the toolbar
        // example.
        return viewui::matrixRows(checkMatrix(s), [](const Check& c) { return c.text(u'/'); });
    };
    board_.picked = [this] { classPicked(); };

    QList<viewui::Column> columns;
    db::guard(QStringLiteral("读取学科"), [&] {
        for (const QString& xk : scheduling::subjects()) columns << viewui::Column{xk, 850};
    });
    board_.start(viewui::classColumns(columns));
    screens::fitToScreen(this, 1200);
}

void FrmPkSetbjxkkeshiView::classPicked() {
    const ClassRef c = viewui::classOf(board_.list->currentItem());
    // shown is set before the read, so the board records the class even when reading its checks
    // fails.
    board_.shown = c;
    db::guard(QStringLiteral("读取班级课时"), [&] {
        const QList<QuotaCheck> rows = quotaChecks(c.nj, c.bj);
        QList<QStringList> cells;
        // The cells run id, subject, teacher, placed, quota and check. The last holds 否 only when
        // the check fails, so failing rows stand out.
        for (const QuotaCheck& q : rows)
            cells << QStringList{QString::number(q.id), q.xk,         q.xm, q.check.placed,
                                 q.ks,                   q.check.ok() ? QString() : QStringLiteral("否")};
        viewui::fill(lvw_bjxkks, cells);
        // The count in the title is the number of rows returned for the class, that is, the
        // subjects with a quota set.
        frm_lvw_bjxkks->setTitle(viewui::classTitle(c, QStringLiteral("已设应排"), int(rows.size()),
                                                    QStringLiteral("个学科的课时")));
    });
}
