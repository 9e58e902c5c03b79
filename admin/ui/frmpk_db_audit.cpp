#include "frmpk_db_audit.h"

#include "audit.h"
#include "db.h"
#include "screens.h"
#include "setupwidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kAll = QStringLiteral("（全部账户）");
}

FrmPk_db_audit::FrmPk_db_audit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPk_db_audit"));
    setWindowTitle(QStringLiteral("数据修改记录"));
    lbl_note = setupui::note(
        this, QStringLiteral("lbl_note"),
        QStringLiteral("数据库服务器记下对学校数据的每一处修改：时间、服务器账户、表和记录。"
                       "各电脑共用一个服务器账户时，这里分不出是哪位用户改的。这里列出最近的 %1 处。")
            .arg(audit::kShown));
    lbl_note->setStyleSheet(QStringLiteral("QLabel{color:#0b3d91;}"));
    cbo_yh = new QComboBox(this);
    cbo_yh->setObjectName(QStringLiteral("cbo_yh"));
    cbo_yh->setMinimumWidth(200);
    lbl_count = new QLabel(this);
    lbl_count->setObjectName(QStringLiteral("lbl_count"));
    lvw_jl = new QTreeWidget(this);
    lvw_jl->setObjectName(QStringLiteral("lvw_jl"));
    lvw_jl->setRootIsDecorated(false);
    lvw_jl->setUniformRowHeights(true);
    lvw_jl->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("服务器账户"), QStringLiteral("表"),
                             QStringLiteral("操作"), QStringLiteral("记录")});
    lvw_jl->setColumnWidth(0, 160);
    lvw_jl->setColumnWidth(1, 140);
    lvw_jl->setColumnWidth(2, 160);
    lvw_jl->setColumnWidth(3, 60);
    lvw_jl->header()->setStretchLastSection(true);
    cmd_refresh = setupui::button(this, QStringLiteral("cmd_refresh"), QStringLiteral("刷新"), 32);
    cmd_close = setupui::button(this, QStringLiteral("cmd_close"), QStringLiteral("关闭"), 32);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("服务器账户："), this));
    top->addWidget(cbo_yh);
    top->addWidget(lbl_count, 1);
    top->addWidget(cmd_refresh);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmd_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_note);
    layout->addLayout(top);
    layout->addWidget(lvw_jl, 1);
    layout->addLayout(bottom);
    resize(820, 560);

    db::guard(QStringLiteral("读取数据修改记录"), [this] {
        cbo_yh->addItem(kAll);
        cbo_yh->addItems(audit::accounts());
    });
    connect(cbo_yh, &QComboBox::currentIndexChanged, this, &FrmPk_db_audit::fill);
    connect(cmd_refresh, &QPushButton::clicked, this, &FrmPk_db_audit::fill);
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::reject);
    fill();
}

void FrmPk_db_audit::fill() {
    lvw_jl->clear();
    db::guard(QStringLiteral("读取数据修改记录"), [this] {
        const QString who = cbo_yh->currentIndex() > 0 ? cbo_yh->currentText() : QString();
        const QList<audit::Change> changes = audit::latest(audit::kShown, who);
        QList<QTreeWidgetItem*> items;
        for (const audit::Change& c : changes)
            items << new QTreeWidgetItem(QStringList{c.at, c.who, c.table, c.op, c.key});
        lvw_jl->addTopLevelItems(items);
        lbl_count->setText(QStringLiteral("共 %1 处").arg(changes.size()));
    });
}
