#include "frmpkbjkebiaolist.h"

#include "appcontext.h"
#include "assignments.h"
#include "db.h"
#include "exports.h"
#include "gradefilter.h"
#include "grids.h"
#include "lookup.h"
#include "notice.h"
#include "printouts.h"
#include "prompt.h"
#include "scheduleboard.h"
#include "screens.h"
#include "slotcode.h"
#include "slotgrid.h"
#include "summary.h"
#include "viewwidgets.h"
#include "workbench.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace views;

namespace {
const QString kGridTitle = QStringLiteral("班级课程表");
const QString kTeachersTitle = QStringLiteral("班级教师列表");
}  // namespace

FrmPkbjkebiaolist* FrmPkbjkebiaolist::create(QWidget* parent) {
    if (!screens::requireGrades()) return nullptr;
    return new FrmPkbjkebiaolist(parent);
}

FrmPkbjkebiaolist::FrmPkbjkebiaolist(QWidget* parent)
    : QWidget(parent), board_(this, QStringLiteral("lvw_xxjs")), periods_(std::clamp(app::g().jnall(), 6, 9)) {
    setObjectName(QStringLiteral("frmPkbjkebiaolist"));
    setWindowTitle(QStringLiteral("各班课表汇总"));

    viewui::ViewToolBar* bar = board_.Toolbar1;
    bar->separator(1);
    QToolButton* printButton = bar->button(4, QStringLiteral("打印…"), QStyle::SP_FileDialogDetailedView);
    QToolButton* pdfButton = bar->button(5, QStringLiteral("导出PDF"), QStyle::SP_FileIcon);
    QToolButton* exportButton = bar->exportButton(6);
    bar->separator(7);
    QToolButton* closeButton = bar->closeButton(9);
    chk_showjsxm = new QCheckBox(QStringLiteral("显示教师姓名"), bar);
    chk_showjsxm->setObjectName(QStringLiteral("chk_showjsxm"));
    bar->addWidget(chk_showjsxm);

    cmdbjkb = new SlotGrid({QStringLiteral("cmdbjkb"), QStringLiteral("cmdbxq"), QStringLiteral("cmdjc"),
                            QStringLiteral("txt_ampmbj")},
                           this);
    cmdbjkb->setPeriods(periods_);
    frmbjkb = boardFrame(QStringLiteral("frmbjkb"), kGridTitle, this, cmdbjkb);
    lvw_bjjs = new QTreeWidget(this);
    lvw_bjjs->setObjectName(QStringLiteral("lvw_bjjs"));
    viewui::setupCentred(lvw_bjjs, {{QStringLiteral("bjjsID")}, {QStringLiteral("学科"), 1000}, {QStringLiteral("姓名"), 1100}});
    frm_lvw_bjjs = boardFrame(QStringLiteral("frm_lvw_bjjs"), kTeachersTitle, this, lvw_bjjs);

    auto* side = new QWidget(this);
    side->setFixedWidth(330);
    auto* left = new QVBoxLayout(side);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(frmbjkb, 3);
    left->addWidget(frm_lvw_bjjs, 2);
    board_.layOut(side);

    connect(exportButton, &QToolButton::clicked, this, &FrmPkbjkebiaolist::exportList);
    connect(printButton, &QToolButton::clicked, this, [this] { pages(false); });
    connect(pdfButton, &QToolButton::clicked, this, [this] { pages(true); });
    connect(closeButton, &QToolButton::clicked, this, [this] { viewui::closeScreen(this); });
    connect(chk_showjsxm, &QCheckBox::clicked, this, [this] { board_.rebuild(); });
    connect(board_.Picture1, &GradeFilter::changed, this, &FrmPkbjkebiaolist::clearClass);
    board_.rows = [this](const Scope& s) {
        const bool names = chk_showjsxm->isChecked();
        const Summary m = summary(s, periods_);
        QList<QStringList> rows;
        rows.reserve(m.classes.size());
        for (int r = 0; r < m.classes.size(); ++r) {
            QStringList cells = viewui::classCells(r + 1, m.classes[r]);
            for (int c = 0; c < m.codes.size(); ++c) cells << m.at(r, c).text(names, QStringLiteral("-"));
            cells << m.classes[r].njmc << QString::number(m.classes[r].bj);
            rows << cells;
        }
        return rows;
    };
    board_.picked = [this] { classPicked(); };
    board_.lost = [this] { clearClass(); };

    QList<viewui::Column> columns;
    for (const QString& h : slotHeaders(periods_)) columns << viewui::Column{h, 1200};
    columns << viewui::Column{QStringLiteral("年级"), 1200} << viewui::Column{QStringLiteral("班级"), 550};
    board_.start(viewui::classColumns(columns));
    resize(1200, 640);
}

void FrmPkbjkebiaolist::clearClass() {
    board_.shown.reset();
    cmdbjkb->clear();
    lvw_bjjs->clear();
    frmbjkb->setTitle(kGridTitle);
    frm_lvw_bjjs->setTitle(kTeachersTitle);
}

void FrmPkbjkebiaolist::classPicked() {
    const ClassRef c = viewui::classOf(board_.list->currentItem());
    board_.shown = c;
    db::guard(QStringLiteral("读取班级课表"), [&] {
        const QList<ClassItem> items = classItems(Kind::Teachers, c.nj, c.bj);
        viewui::fill(lvw_bjjs, viewui::itemRows(items));
        frm_lvw_bjjs->setTitle(viewui::classTitle(c, QStringLiteral("教师"), int(items.size()), QStringLiteral("位")));
        const ClassWeek w = classWeek(c.nj, c.bj);
        for (int jc : slot::all()) cmdbjkb->setCaption(jc, w.captions[scheduling::slotIndex(jc)]);
        frmbjkb->setTitle(scheduling::classGridTitle(c.njmc, QString::number(c.bj), w.lessons));
    });
}

void FrmPkbjkebiaolist::exportList() {
    if (!board_.Picture1->classInRange()) return;
    const bool names = ui::askYesNo(QStringLiteral("选择提示（导出需要您耐心等待一些时间）：\r\n\r\n"
                                                   "1、如果导出的excel中要包含 “ 教师姓名 ”，请按【是】\r\n\r\n"
                                                   "2、不要包含 “ 教师姓名 ”，请按【否】"));
    board_.exportList(
        [&](const auto& hide) { exports::summary(board_.Picture1->scope(), periods_, names, hide); });
}

void FrmPkbjkebiaolist::pages(bool toPdf) {
    if (!board_.Picture1->classInRange()) return;
    const Scope v = board_.Picture1->scope();
    const printouts::Scope s{v.nj, v.bj};
    pdf::Document doc;
    QString name;
    {
        const BusyCursor busy;
        if (!db::guard(QStringLiteral("生成课表汇总"), [&] {
                doc = printouts::school(s, chk_showjsxm->isChecked(), periods_);
                name = exports::summaryName(v);
            }))
            return;
    }
    if (toPdf) printouts::savePdf(doc, name);
    else printouts::print(doc, name);
}
