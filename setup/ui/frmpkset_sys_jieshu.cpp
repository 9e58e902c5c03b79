#include "frmpkset_sys_jieshu.h"

#include "db.h"
#include "periods.h"
#include "prompt.h"
#include "screens.h"
#include "setupwidgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FrmPkSet_sys_jieshu::FrmPkSet_sys_jieshu(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkSet_sys_jieshu"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("每天排课节数设置"));

    auto* Frame1 = new QGroupBox(QStringLiteral("每天排课节数设置"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* options = new QVBoxLayout(Frame1);
    options->setSpacing(10);
    options->setContentsMargins(24, 16, 24, 16);
    for (const periods::Option& o : periods::options()) {
        auto* b = new QRadioButton(periods::caption(o), Frame1);
        b->setObjectName(QStringLiteral("opt_jieshuPD_%1").arg(o.lb));
        opt_jieshuPD[o.lb] = b;
        options->addWidget(b);
    }

    cmd_save = setupui::button(this, QStringLiteral("cmd_save"), QStringLiteral("保 存 设 置"), 32);

    QLabel* Label1 = setupui::note(
        this, QStringLiteral("Label1"),
        QStringLiteral("注：如节数由更多改成更少的，则会删除原多余的排课记录。如之前设置为9节，而现在改成了7节，"
                       "系统会自动删除第8、第9节的排课记录。"));
    Label1->setStyleSheet(QStringLiteral("color:#b00000;"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(cmd_save);
    layout->addWidget(Label1);
    setFixedWidth(420);

    connect(cmd_save, &QPushButton::clicked, this, &FrmPkSet_sys_jieshu::save);

    periods::Setting s;
    db::guard(QStringLiteral("读取每天排课节数"), [&] { s = periods::read(); });
    if (!s.found) {
        ui::warning(QStringLiteral("当前还未设置节数，请务必进行设置"));
    } else {
        if (s.lb >= 1 && s.lb <= 4) opt_jieshuPD[s.lb]->setChecked(true);
        current_ = s.jnall;
    }
}

int FrmPkSet_sys_jieshu::chosen() const {
    for (int i = 1; i <= 4; ++i)
        if (opt_jieshuPD[i]->isChecked()) return i;
    return 0;
}

void FrmPkSet_sys_jieshu::save() {
    const int lb = chosen();
    if (lb == 0) {
        ui::warning(QStringLiteral("操作失败，选择一种排课节数！"));
        return;
    }
    if (!ui::askYesNo(QStringLiteral("确认要 更改每天排课节数 吗 ？\r\n\r\n（本次为第一次确认）\r\n\r\n"
                                     "注意：如果按“是”，则进入第二次确认操作！"),
                      QStringLiteral("第一次确认")))
        return;
    if (!ui::askYesNo(QStringLiteral("确认要 更改每天排课节数 吗 ？\r\n\r\n（本次为第二次确认，也是最后一次确认）\r\n\r\n"
                                     "注意：如果按“是”，则将会立即执行更改操作！"),
                      QStringLiteral("第二次清空确认")))
        return;
    const int n = periods::options().at(lb - 1).jnall;
    if (n == current_) {
        ui::warning(QStringLiteral("操作失败\r\n\r\n之前一天排课节数为“一天%1节” ，如果要改变一天的节数，请选择不同的情况！")
                        .arg(current_));
        return;
    }
    if (!db::guard(QStringLiteral("保存每天排课节数"), [&] { periods::save(lb); })) return;
    ui::warning(QStringLiteral("操作成功！\r\n\r\n提示：因为一天排课节数由“一天%1节” 修改成了 “一天%2节”，\r\n\r\n"
                               "为使设置生效，本软件将会自动关闭，您需要在关闭后重新打开本软件，登录后才能进行排课等操作！")
                    .arg(current_)
                    .arg(n));
    accept();
    ui::endProgram();
}
