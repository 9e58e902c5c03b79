#include "frmpkset_zuoxi.h"

#include "appcontext.h"
#include "belltimes.h"
#include "db.h"
#include "prompt.h"
#include "screens.h"
#include "setupwidgets.h"
#include "slotcode.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
const QString kFormat = QStringLiteral("HH:mm");

QTimeEdit* timeBox(QWidget* parent, const QString& name) {
    auto* t = new QTimeEdit(parent);
    t->setObjectName(name);
    t->setDisplayFormat(kFormat);
    t->setMinimumWidth(90);
    return t;
}
}  // namespace

FrmPkSet_zuoxi::FrmPkSet_zuoxi(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkSet_zuoxi"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("作息时间设置"));
    if (parent) setWindowIcon(parent->window()->windowIcon());

    const int jnall = std::clamp(app::g().jnall(), 1, 9);
    const int morning = slot::morningPeriods(jnall);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("节次"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("上课时间"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("下课时间"), this), 0, 2);
    int row = 1;
    for (int p = 1; p <= jnall; ++p) {
        if (p == morning + 1) {
            auto* noon = new QLabel(QStringLiteral("—— 午　休 ——"), this);
            noon->setObjectName(QStringLiteral("txt_ampm"));
            noon->setAlignment(Qt::AlignCenter);
            noon->setStyleSheet(QStringLiteral("color:#666;"));
            grid->addWidget(noon, row++, 0, 1, 3);
        }
        auto* label = new QLabel(QStringLiteral("第%1节（%2）").arg(p).arg(p <= morning ? QStringLiteral("上午")
                                                                                        : QStringLiteral("下午")),
                                 this);
        kssj << timeBox(this, QStringLiteral("kssj%1").arg(p));
        jssj << timeBox(this, QStringLiteral("jssj%1").arg(p));
        grid->addWidget(label, row, 0);
        grid->addWidget(kssj.last(), row, 1);
        grid->addWidget(jssj.last(), row, 2);
        ++row;
    }

    auto* note = setupui::note(this, QStringLiteral("Label1"),
                               QStringLiteral("每节课的上课、下课时间。打印的课表在节次旁注明时间，"
                                              "网页课表和教师日历也按这里的时间。"));
    cmd_save = setupui::button(this, QStringLiteral("cmd_save"), QStringLiteral("保  存"));
    cmd_default = setupui::button(this, QStringLiteral("cmd_default"), QStringLiteral("恢复默认时间"));
    cmd_close = setupui::button(this, QStringLiteral("cmd_close"), QStringLiteral("关  闭"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_save);
    buttons->addWidget(cmd_default);
    buttons->addStretch();
    buttons->addWidget(cmd_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmd_save, &QPushButton::clicked, this, &FrmPkSet_zuoxi::save);
    connect(cmd_default, &QPushButton::clicked, this, [this] { fill(true); });
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::close);
    fill(false);
}

void FrmPkSet_zuoxi::fill(bool defaults) {
    const int jnall = int(kssj.size());
    QList<belltimes::Period> times;
    if (defaults) times = belltimes::defaults(jnall);
    else if (!db::guard(QStringLiteral("读取作息时间"), [&] { times = belltimes::read(jnall); })) return;
    for (const belltimes::Period& p : times) {
        kssj[p.period - 1]->setTime(p.start);
        jssj[p.period - 1]->setTime(p.end);
    }
}

void FrmPkSet_zuoxi::save() {
    QList<belltimes::Period> times;
    for (int i = 0; i < kssj.size(); ++i) times << belltimes::Period{i + 1, kssj[i]->time(), jssj[i]->time()};
    if (const auto r = belltimes::check(times)) {
        setupui::refuse(this, *r);
        return;
    }
    if (db::guard(QStringLiteral("保存作息时间"), [&] { belltimes::save(times); }))
        ui::information(QStringLiteral("作息时间已保存！"));
}
