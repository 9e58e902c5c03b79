#include "frmtdk_shezhi.h"

#include "db.h"
#include "prompt.h"
#include "reportlist.h"
#include "screens.h"
#include "tdkwidgets.h"
#include "termcalendar.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tdk;

namespace {
const QString kTitle = QStringLiteral("提示");

QSpinBox* capBox(const QString& name, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(0, 999);
    s->setSpecialValueText(QStringLiteral("不限"));
    s->setSuffix(QStringLiteral(" 节"));
    return s;
}

QString capText(int n) { return n > 0 ? QString::number(n) : QStringLiteral("不限"); }

// Tells the names typed that are not on the roster; true when all are.
bool onRoster(const QStringList& typed) {
    QStringList missing;
    if (!db::guard(QStringLiteral("读取教师名单"), [&] { missing = notOnRoster(typed); })) return false;
    if (missing.isEmpty()) return true;
    ui::warning(QStringLiteral("“%1”不在教师总名单中！").arg(missing.join(QStringLiteral("、"))), kTitle);
    return false;
}
}  // namespace

FrmTdk_shezhi::FrmTdk_shezhi(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTdk_shezhi"));
    setWindowTitle(QStringLiteral("代课设置"));
    screens::ignoreEscape(this);
    db::guard(QStringLiteral("读取调代课设置"), [this] { options_ = Options::load(); });

    // The caps.
    auto* caps = tdkui::frame(QStringLiteral("frm_sx"), QStringLiteral("代课上限（代课与看自习合计；0 为不限）"), this, nullptr);
    spin_zsx = capBox(QStringLiteral("spin_zsx"), caps);
    spin_xqsx = capBox(QStringLiteral("spin_xqsx"), caps);
    spin_zsx->setValue(options_.cap.week);
    spin_xqsx->setValue(options_.cap.term);
    auto* school = new QHBoxLayout;
    school->addWidget(new QLabel(QStringLiteral("全校：每周最多"), caps));
    school->addWidget(spin_zsx);
    school->addSpacing(12);
    school->addWidget(new QLabel(QStringLiteral("每学期最多"), caps));
    school->addWidget(spin_xqsx);
    school->addStretch();
    lvw_sx = tdkui::list(QStringLiteral("lvw_sx"), caps,
                         {QStringLiteral("ID"), QStringLiteral("教师"), QStringLiteral("每周"), QStringLiteral("每学期")}, {90, 70});
    com_sxjs = tdkui::teacherBox(QStringLiteral("com_sxjs"), caps);
    spin_jszsx = capBox(QStringLiteral("spin_jszsx"), caps);
    spin_jsxqsx = capBox(QStringLiteral("spin_jsxqsx"), caps);
    cmd_sxadd = tdkui::button(QStringLiteral("cmd_sxadd"), QStringLiteral("添 加"), caps);
    cmd_sxdel = tdkui::button(QStringLiteral("cmd_sxdel"), QStringLiteral("删除所选"), caps);
    auto* own = new QHBoxLayout;
    own->addWidget(new QLabel(QStringLiteral("个别教师："), caps));
    own->addWidget(com_sxjs);
    own->addWidget(new QLabel(QStringLiteral("每周"), caps));
    own->addWidget(spin_jszsx);
    own->addWidget(new QLabel(QStringLiteral("每学期"), caps));
    own->addWidget(spin_jsxqsx);
    own->addWidget(cmd_sxadd);
    own->addWidget(cmd_sxdel);
    own->addStretch();
    auto* cl = static_cast<QVBoxLayout*>(caps->layout());
    cl->addLayout(school);
    cl->addLayout(own);
    cl->addWidget(lvw_sx, 1);

    never_.names = options_.neverAsk;
    preferred_.names = options_.preferred;
    auto* lists = new QHBoxLayout;
    lists->addWidget(nameList(never_, QStringLiteral("bu"), QStringLiteral("不安排代课的教师（如校领导、兼职教师）")));
    lists->addWidget(nameList(preferred_, QStringLiteral("yx"), QStringLiteral("优先安排代课的教师")));

    // Duty by weekday.
    auto* duty = tdkui::frame(QStringLiteral("frm_zb"), QStringLiteral("值班教师（当天在校，没有课也可安排；姓名之间用顿号隔开）"),
                              this, nullptr);
    auto* df = new QFormLayout;
    for (int d = 1; d <= 5; ++d) {
        QLineEdit*& e = txt_zb[d - 1];
        e = new QLineEdit(options_.duty[d - 1].join(QStringLiteral("、")), duty);
        e->setObjectName(QStringLiteral("txt_zb%1").arg(d));
        df->addRow(timetableDayName(d) + QStringLiteral("："), e);
        connect(e, &QLineEdit::textEdited, this, [this] { dirty_ = true; });
    }
    static_cast<QVBoxLayout*>(duty->layout())->addLayout(df);

    chk_tk = new QCheckBox(QStringLiteral("一键安排时也建议调课（与本班同一周的课对调）"), this);
    chk_tk->setObjectName(QStringLiteral("chk_tk"));
    chk_tk->setChecked(options_.arrangeSwaps);

    cmd_save = tdkui::button(QStringLiteral("cmd_save"), QStringLiteral("保 存"), this);
    cmd_close = tdkui::button(QStringLiteral("cmd_close"), QStringLiteral("关 闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chk_tk);
    buttons->addStretch();
    buttons->addWidget(cmd_save);
    buttons->addWidget(cmd_close);

    auto* left = new QVBoxLayout;
    left->addWidget(caps, 1);
    left->addWidget(duty);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addLayout(lists, 4);
    auto* all = new QVBoxLayout(this);
    all->addLayout(body, 1);
    all->addLayout(buttons);

    for (QSpinBox* s : {spin_zsx, spin_xqsx}) connect(s, &QSpinBox::valueChanged, this, [this] { dirty_ = true; });
    connect(chk_tk, &QCheckBox::toggled, this, [this] { dirty_ = true; });
    connect(cmd_sxadd, &QPushButton::clicked, this, &FrmTdk_shezhi::addCap);
    connect(cmd_sxdel, &QPushButton::clicked, this, &FrmTdk_shezhi::removeCap);
    connect(cmd_save, &QPushButton::clicked, this, [this] {
        if (save()) ui::warning(QStringLiteral("代课设置已保存！"), kTitle);
    });
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::close);
    listCaps();
    dirty_ = false;
    resize(1000, 600);
    screens::fitToScreen(this, 1000);
}

QWidget* FrmTdk_shezhi::nameList(NameList& l, const QString& key, const QString& title) {
    auto* g = tdkui::frame(QStringLiteral("frm_") + key, title, this, nullptr);
    l.list = tdkui::list(QStringLiteral("lvw_") + key, g, {QStringLiteral("ID"), QStringLiteral("教师")}, {});
    l.box = tdkui::teacherBox(QStringLiteral("com_") + key, g);
    l.add = tdkui::button(QStringLiteral("cmd_") + key + QStringLiteral("add"), QStringLiteral("添 加"), g);
    l.remove = tdkui::button(QStringLiteral("cmd_") + key + QStringLiteral("del"), QStringLiteral("删除所选"), g);
    auto* row = new QHBoxLayout;
    row->addWidget(l.box, 1);
    row->addWidget(l.add);
    row->addWidget(l.remove);
    auto* gl = static_cast<QVBoxLayout*>(g->layout());
    gl->addLayout(row);
    gl->addWidget(l.list, 1);
    connect(l.add, &QPushButton::clicked, this, [this, &l] { addName(l); });
    connect(l.box->lineEdit(), &QLineEdit::returnPressed, this, [this, &l] { addName(l); });
    connect(l.remove, &QPushButton::clicked, this, [this, &l] {
        const qint64 i = reportlist::currentId(l.list);
        if (i < 0 || i >= l.names.size()) {
            ui::warning(QStringLiteral("请先在列表中选择要删除的教师！"), kTitle);
            return;
        }
        l.names.removeAt(i);
        dirty_ = true;
        listNames(l);
    });
    listNames(l);
    return g;
}

void FrmTdk_shezhi::listNames(NameList& l) {
    l.list->clear();
    for (int i = 0; i < l.names.size(); ++i) reportlist::add(l.list, i, {l.names[i]});
}

void FrmTdk_shezhi::addName(NameList& l) {
    const QStringList typed = splitNames(l.box->currentText());
    if (typed.isEmpty()) {
        ui::warning(QStringLiteral("请先选择或输入教师姓名！"), kTitle);
        return;
    }
    if (!onRoster(typed)) return;
    for (const QString& xm : typed)
        if (!l.names.contains(xm)) l.names << xm;
    dirty_ = true;
    listNames(l);
    l.box->setCurrentIndex(-1);
    l.box->clearEditText();
}

void FrmTdk_shezhi::listCaps() {
    lvw_sx->clear();
    int i = 0;
    for (auto it = options_.teacherCaps.cbegin(); it != options_.teacherCaps.cend(); ++it, ++i)
        reportlist::add(lvw_sx, i, {it.key(), capText(it->week), capText(it->term)});
}

void FrmTdk_shezhi::addCap() {
    const QStringList typed = splitNames(com_sxjs->currentText());
    if (typed.size() != 1) {
        ui::warning(QStringLiteral("请选择或输入一位教师的姓名！"), kTitle);
        return;
    }
    if (!onRoster(typed)) return;
    options_.teacherCaps.insert(typed[0], {spin_jszsx->value(), spin_jsxqsx->value()});
    dirty_ = true;
    listCaps();
    com_sxjs->setCurrentIndex(-1);
    com_sxjs->clearEditText();
}

void FrmTdk_shezhi::removeCap() {
    const QString xm = reportlist::currentText(lvw_sx, 1);
    if (xm.isEmpty()) {
        ui::warning(QStringLiteral("请先在列表中选择要删除的教师！"), kTitle);
        return;
    }
    options_.teacherCaps.remove(xm);
    dirty_ = true;
    listCaps();
}

Options FrmTdk_shezhi::current() const {
    Options o = options_;
    o.cap = {spin_zsx->value(), spin_xqsx->value()};
    o.neverAsk = never_.names;
    o.preferred = preferred_.names;
    for (int d = 1; d <= 5; ++d) o.duty[d - 1] = splitNames(txt_zb[d - 1]->text());
    o.arrangeSwaps = chk_tk->isChecked();
    return o;
}

bool FrmTdk_shezhi::save() {
    const Options o = current();
    QString why;
    if (!db::guard(QStringLiteral("读取教师名单"), [&] { why = checkOptions(o); })) return false;
    if (!why.isEmpty()) {
        ui::warning(why, kTitle);
        return false;
    }
    if (!db::guard(QStringLiteral("保存调代课设置"), [&] {
            options_ = Options::update([&o](Options& stored) {
                stored.cap = o.cap;
                stored.teacherCaps = o.teacherCaps;
                stored.neverAsk = o.neverAsk;
                stored.preferred = o.preferred;
                stored.duty = o.duty;
                stored.arrangeSwaps = o.arrangeSwaps;
            });
        }))
        return false;
    for (int d = 1; d <= 5; ++d) txt_zb[d - 1]->setText(options_.duty[d - 1].join(QStringLiteral("、")));
    dirty_ = false;
    return true;
}

void FrmTdk_shezhi::closeEvent(QCloseEvent* e) {
    if (dirty_ && ui::askYesNo(QStringLiteral("代课设置已修改，是否保存？"), kTitle) && !save()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
