#include "frmpk_help_liucheng.h"

#include "helpdocs.h"
#include "mdifrm.h"
#include "prompt.h"
#include "screens.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FrmPk_Help_liucheng::FrmPk_Help_liucheng(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPk_Help_liucheng"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("排课简易流程"));

    auto* Label3 = new QLabel(QStringLiteral("排课简易流程如下："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("QLabel{font-size:18px;font-weight:bold;}"));
    auto* Label1 = new QLabel(QStringLiteral("注意：点击以下按钮可直接打开相应的窗口进行各步操作"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("QLabel{color:#d00000;text-decoration:underline;}"));
    auto* Label2 = new QLabel(QStringLiteral("以上只是简易操作流程，详细操作说明请另见菜单【帮助 / 排课软件使用详细帮助】"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("QLabel{color:#0030c0;}"));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->addWidget(Label3);
    layout->addWidget(Label1);
    // A step whose menu item the main window does not offer (the user's role,
    // or a screen not there) is not offered here either.
    const MDIfrm* main = parent ? qobject_cast<const MDIfrm*>(parent->window()) : nullptr;
    for (const helpdocs::Step& step : helpdocs::steps()) {
        auto* b = new QPushButton(step.caption, this);
        b->setObjectName(QStringLiteral("cmd_liucheng_%1").arg(step.index));
        b->setToolTip(QStringLiteral("点击按钮可直接打开相应的窗口进行本步操作"));
        b->setAutoDefault(false);
        b->setMinimumHeight(32);
        b->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:4px 18px 4px 12px;}"));
        if (main)
            for (const QString& item : step.items)
                if (const QAction* a = main->item(item); !a || !a->isEnabled()) b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, [this, i = step.index] { openStep(i); });
        layout->addWidget(b);
    }
    layout->addSpacing(6);
    layout->addWidget(Label2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FrmPk_Help_liucheng::openStep(int index) {
    const helpdocs::Step& step = helpdocs::steps().at(index - 1);
    QString item = step.items.value(0);
    if (step.items.size() > 1 && !ui::askYesNo(step.question, QStringLiteral("提示"))) item = step.items.value(1);
    if (!step.modeless) {
        screens::open(item, this);
        return;
    }
    // Beside the main window: it stays when the step screen is closed.
    QWidget* w = screens::make(item, parentWidget() ? parentWidget() : this);
    if (!w) return;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::NonModal);
    w->show();
}
