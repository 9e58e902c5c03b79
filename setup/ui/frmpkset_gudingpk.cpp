#include "frmpkset_gudingpk.h"

#include "appcontext.h"
#include "db.h"
#include "fixedlessons.h"
#include "names.h"
#include "prompt.h"
#include "screens.h"
#include "setupwidgets.h"
#include "slotcode.h"
#include "slotgrid.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmPkSet_gudingPk::FrmPkSet_gudingPk(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkSet_gudingPk"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("全校固定课设置"));

    auto* Label2 = new QLabel(QStringLiteral("【设置全校固定课】"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setStyleSheet(QStringLiteral("QLabel{font-size:16px;font-weight:bold;color:#0b3d91;}"));

    grid_ = new SlotGrid({QStringLiteral("cmdgrkb"), QStringLiteral("cmdgrxq"), QStringLiteral("cmdgrjc"), QString()},
                         this, [](int, QWidget* parent) {
                             auto* box = new QLineEdit(parent);
                             box->setAlignment(Qt::AlignCenter);
                             QFont f = box->font();
                             f.setBold(true);
                             box->setFont(f);
                             box->setStyleSheet(QStringLiteral("QLineEdit{color:blue;}"));
                             box->setMinimumWidth(90);
                             box->setMinimumHeight(28);
                             return box;
                         });
    for (int p = 1; p <= 9; ++p) {
        grid_->periodLabel(p)->setText(QStringLiteral("第 %1 节").arg(p));
        grid_->periodLabel(p)->setMinimumWidth(56);
    }
    grid_->setPeriods(app::g().jnall());

    cmd_save = setupui::button(this, QStringLiteral("cmd_save"), QStringLiteral("保 存 设 置"), 32);
    cmd_save->setMinimumWidth(200);

    QGroupBox* Frame5 = setupui::helpFrame(
        this, QStringLiteral("1、本功能用于设置全校统一的固定课，如班会课、劳动课等，在相应的格子中录入课程名称后，"
                             "点击“保存设置”即可；\n"
                             "2、设置了固定课后，排课时会提示该时间已有固定课；\n"
                             "3、设置为固定课的时间不能再排其他学科的课；\n"
                             "4、固定课是全校统一的，如各年级不同，可在导出课表后手工修改，或将本软件分别安装在不同的文件夹中使用，"
                             "也可以在课表打印功能中修改固定课；\n"
                             "5、此处的固定课与课表打印中的固定课是同一设置。"));
    Frame5->setFixedWidth(230);

    auto* left = new QVBoxLayout;
    left->addWidget(Label2);
    left->addWidget(grid_);
    left->addWidget(cmd_save, 0, Qt::AlignHCenter);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(Frame5);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmd_save, &QPushButton::clicked, this, &FrmPkSet_gudingPk::save);
    screens::enterPresses({grid_}, cmd_save);  // every lesson box of the grid

    QMap<int, QString> names;
    db::guard(QStringLiteral("读取全校固定课"), [&] { names = fixedlessons::read(); });
    for (auto it = names.cbegin(); it != names.cend(); ++it) grid_->setCaption(it.key(), it.value());
    saved_ = typed();
}

QMap<int, QString> FrmPkSet_gudingPk::typed() const {
    QMap<int, QString> names;
    for (int jc : slot::all()) names.insert(jc, grid_->caption(jc));
    return names;
}

void FrmPkSet_gudingPk::save() {
    const QMap<int, QString> boxes = typed();
    if (const auto r = fixedlessons::check(boxes)) {
        setupui::refuse(this, *r);
        return;
    }
    if (db::guard(QStringLiteral("保存全校固定课"), [&] { fixedlessons::save(boxes); })) {
        for (int jc : slot::all()) grid_->setCaption(jc, names::clean(boxes.value(jc)));  // as stored
        saved_ = typed();
        ui::warning(QStringLiteral("保存成功！"));
    }
}

void FrmPkSet_gudingPk::closeEvent(QCloseEvent* e) {
    // Typed names are kept only by 保存设置: do not lose them unasked.
    if (typed() != saved_ &&
        !ui::askYesNo(QStringLiteral("固定课已修改，但还没有保存。\r\n\r\n确认要不保存而关闭窗口吗？"))) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
