#include "frmpk_danweixx.h"

#include "db.h"
#include "names.h"
#include "prompt.h"
#include "screens.h"
#include "setupwidgets.h"
#include "unitinfo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kEdit = QStringLiteral("编  辑");
}

FrmPk_danweixx::FrmPk_danweixx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPk_danweixx"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("单位信息设置"));
    if (parent) setWindowIcon(parent->window()->windowIcon());

    Frame1 = new QGroupBox(QStringLiteral("单位信息"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* form = new QGridLayout(Frame1);
    form->setVerticalSpacing(10);
    const QString labels[4] = {QStringLiteral("单位名称"), QStringLiteral("负 责 人"), QStringLiteral("联系电话"),
                               QStringLiteral("移动电话")};
    const int limits[4] = {50, 10, 30, 30};
    for (int i = 0; i < 4; ++i) {
        Text1[i] = new QLineEdit(Frame1);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setMaxLength(limits[i]);
        form->addWidget(new QLabel(labels[i], Frame1), i, 0);
        form->addWidget(Text1[i], i, 1);
    }
    Text1[0]->setMinimumWidth(300);

    cmdBJ = setupui::button(this, QStringLiteral("cmdBJ"), QStringLiteral("新  增"));
    cmdBC = setupui::button(this, QStringLiteral("cmdBC"), QStringLiteral("保  存"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdBJ, cmdBC}) {
        b->setMinimumWidth(96);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdBJ, &QPushButton::clicked, this, &FrmPk_danweixx::edit);
    connect(cmdBC, &QPushButton::clicked, this, &FrmPk_danweixx::save);
    screens::enterPresses({Text1[0], Text1[1], Text1[2], Text1[3]}, cmdBC);

    std::optional<QStringList> row;
    db::guard(QStringLiteral("读取单位信息"), [&] { row = unitinfo::read(); });
    if (row) {
        for (int i = 0; i < 4; ++i) Text1[i]->setText(row->value(i));
        cmdBJ->setText(kEdit);
    }
    Frame1->setEnabled(false);
    cmdBC->setEnabled(false);
}

void FrmPk_danweixx::edit() {
    Frame1->setEnabled(true);
    cmdBC->setEnabled(true);
    cmdBJ->setEnabled(false);
    Text1[0]->setFocus();
}

void FrmPk_danweixx::save() {
    QStringList values;
    for (QLineEdit* t : Text1) values << t->text();
    if (const auto r = unitinfo::check(values)) {
        setupui::refuse(this, *r);
        return;
    }
    if (!db::guard(QStringLiteral("保存单位信息"), [&] { unitinfo::save(values); })) return;
    for (QLineEdit* t : Text1) t->setText(names::clean(t->text()));  // as stored
    ui::information(QStringLiteral("单位信息已保存！ 下次登录时单位名称生效"));
    Frame1->setEnabled(false);
    cmdBC->setEnabled(false);
    cmdBJ->setEnabled(true);
    cmdBJ->setText(kEdit);
}
