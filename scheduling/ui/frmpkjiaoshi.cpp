#include "frmpkjiaoshi.h"

#include "db.h"
#include "inputs.h"
#include "prompt.h"
#include "reportlist.h"
#include "roster.h"
#include "schoolrules.h"
#include "screens.h"
#include "setupwidgets.h"
#include "workbench.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rules = scheduling::rules;

namespace {
const QString kAllSubjects = QStringLiteral("所有学科");
const QString kSameAsAll = QStringLiteral("（同全校）");
}  // namespace

FrmPkJiaoshi::FrmPkJiaoshi(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkJiaoshi"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("教师课时与教研活动设置"));

    // Most lessons a day.
    auto* frm_zd = new QGroupBox(QStringLiteral("教师每天最多上课节数"), this);
    frm_zd->setObjectName(QStringLiteral("frm_zd"));
    txt_all = new QSpinBox(frm_zd);
    txt_all->setObjectName(QStringLiteral("txt_all"));
    txt_all->setRange(0, rules::kMaxDaily);
    txt_all->setSpecialValueText(QStringLiteral("不限"));
    txt_all->setSuffix(QStringLiteral(" 节"));
    cmd_all_save = setupui::button(frm_zd, QStringLiteral("cmd_all_save"), QStringLiteral("保存"));
    com_xk = new QComboBox(frm_zd);
    com_xk->setObjectName(QStringLiteral("com_xk"));
    inputs::noTyping(com_xk);
    lvw_js = new QTreeWidget(frm_zd);
    lvw_js->setObjectName(QStringLiteral("lvw_js"));
    reportlist::setup(lvw_js, {QStringLiteral("jsID"), QStringLiteral("教师"), QStringLiteral("学科"), QStringLiteral("每天最多")});
    lvw_js->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvw_js->setColumnWidth(1, 90);
    lvw_js->setColumnWidth(2, 90);
    lvw_js->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    txt_js = new QSpinBox(frm_zd);
    txt_js->setObjectName(QStringLiteral("txt_js"));
    txt_js->setRange(1, rules::kMaxDaily);
    txt_js->setValue(4);
    txt_js->setSuffix(QStringLiteral(" 节"));
    cmd_js_set = setupui::button(frm_zd, QStringLiteral("cmd_js_set"), QStringLiteral("设置所选教师"));
    cmd_js_clear = setupui::button(frm_zd, QStringLiteral("cmd_js_clear"), QStringLiteral("所选教师同全校"));
    auto* zd = new QGridLayout(frm_zd);
    zd->addWidget(new QLabel(QStringLiteral("全校教师每天最多："), frm_zd), 0, 0);
    zd->addWidget(txt_all, 0, 1);
    zd->addWidget(cmd_all_save, 0, 2);
    zd->addWidget(new QLabel(QStringLiteral("个别教师（可多选）："), frm_zd), 1, 0);
    zd->addWidget(com_xk, 1, 1, 1, 2);
    zd->addWidget(lvw_js, 2, 0, 1, 3);
    zd->addWidget(new QLabel(QStringLiteral("所选教师每天最多："), frm_zd), 3, 0);
    zd->addWidget(txt_js, 3, 1);
    auto* js = new QHBoxLayout;
    js->addWidget(cmd_js_set);
    js->addWidget(cmd_js_clear);
    zd->addLayout(js, 4, 0, 1, 3);

    // Subject meetings.
    auto* frm_jy = new QGroupBox(QStringLiteral("教研活动（该学科的教师在这半天都不排课）"), this);
    frm_jy->setObjectName(QStringLiteral("frm_jy"));
    lvw_jy = new QTreeWidget(frm_jy);
    lvw_jy->setObjectName(QStringLiteral("lvw_jy"));
    lvw_jy->setRootIsDecorated(false);
    lvw_jy->setHeaderLabels({QStringLiteral("学科"), QStringLiteral("时间"), QStringLiteral("教师")});
    lvw_jy->setColumnWidth(0, 90);
    lvw_jy->setColumnWidth(1, 80);
    com_jy_xk = new QComboBox(frm_jy);
    com_jy_xk->setObjectName(QStringLiteral("com_jy_xk"));
    inputs::noTyping(com_jy_xk);
    com_jy_sj = new QComboBox(frm_jy);
    com_jy_sj->setObjectName(QStringLiteral("com_jy_sj"));
    inputs::noTyping(com_jy_sj);
    com_jy_sj->addItem(QStringLiteral("选择时间"));
    for (int d = 1; d <= 5; ++d)
        for (int h = 1; h <= 2; ++h) com_jy_sj->addItem(rules::halfDayText(d * 10 + h), d * 10 + h);
    cmd_jy_add = setupui::button(frm_jy, QStringLiteral("cmd_jy_add"), QStringLiteral("添加教研活动"));
    cmd_jy_del = setupui::button(frm_jy, QStringLiteral("cmd_jy_del"), QStringLiteral("删除所选"));
    auto* jy = new QGridLayout(frm_jy);
    jy->addWidget(new QLabel(QStringLiteral("学科："), frm_jy), 0, 0);
    jy->addWidget(com_jy_xk, 0, 1);
    jy->addWidget(new QLabel(QStringLiteral("时间："), frm_jy), 1, 0);
    jy->addWidget(com_jy_sj, 1, 1);
    auto* jyButtons = new QHBoxLayout;
    jyButtons->addWidget(cmd_jy_add);
    jyButtons->addWidget(cmd_jy_del);
    jy->addLayout(jyButtons, 2, 0, 1, 2);
    jy->addWidget(lvw_jy, 3, 0, 1, 2);

    QGroupBox* Frame5 = setupui::helpFrame(
        this, QStringLiteral("1、“全校教师每天最多”对所有教师有效（不限即不作限制），改后按“保存”；\n"
                             "2、个别教师不同时，在列表中选中（按住 Ctrl 或 Shift 可多选），填好节数后按“设置所选教师”；"
                             "按“所选教师同全校”取消其单独的设置；\n"
                             "3、教研活动：选好学科和半天后按“添加教研活动”，这门学科的所有教师（教师名单中的学科，"
                             "或在某班任教这门学科的）在这半天都不排课，不必为每位教师设置禁止排课时间；\n"
                             "4、这些设置由自动排课遵守，检查会说明因此排不下的课。"));
    Frame5->setFixedWidth(230);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frm_zd, 3);
    layout->addWidget(frm_jy, 2);
    layout->addWidget(Frame5);

    connect(cmd_all_save, &QPushButton::clicked, this, &FrmPkJiaoshi::saveAll);
    connect(com_xk, &QComboBox::currentIndexChanged, this, &FrmPkJiaoshi::fillTeachers);
    connect(cmd_js_set, &QPushButton::clicked, this, [this] { setTeachers(false); });
    connect(cmd_js_clear, &QPushButton::clicked, this, [this] { setTeachers(true); });
    connect(cmd_jy_add, &QPushButton::clicked, this, &FrmPkJiaoshi::addMeeting);
    connect(cmd_jy_del, &QPushButton::clicked, this, &FrmPkJiaoshi::removeMeeting);

    QStringList subjects;
    rules::Options o;
    db::guard(QStringLiteral("读取教师设置"), [&] {
        subjects = scheduling::subjects();
        o = rules::options();
    });
    txt_all->setValue(o.teacherMax);
    com_xk->addItem(kAllSubjects);
    com_xk->addItems(subjects);
    com_jy_xk->addItem(QStringLiteral("选择学科"));
    com_jy_xk->addItems(subjects);
    fillTeachers();
    fillMeetings();
    screens::fitToScreen(this, 1000);
}

void FrmPkJiaoshi::fillTeachers() {
    lvw_js->clear();
    QList<roster::Teacher> teachers;
    QHash<QString, int> own;
    db::guard(QStringLiteral("读取教师"), [&] {
        teachers = com_xk->currentIndex() > 0 ? roster::ofSubject(com_xk->currentText()) : roster::all();
        own = rules::teacherMaxima();
    });
    for (const roster::Teacher& t : teachers)
        reportlist::add(lvw_js, t.id, {t.xm, t.xk, own.contains(t.xm) ? QStringLiteral("%1 节").arg(own[t.xm]) : kSameAsAll});
}

void FrmPkJiaoshi::saveAll() {
    if (!db::guard(QStringLiteral("保存教师每天最多节数"), [&] {
            rules::Options o = rules::options();
            o.teacherMax = txt_all->value();
            rules::saveOptions(o);
        }))
        return;
    ui::information(txt_all->value() ? QStringLiteral("保存成功！全校教师每天最多上 %1 节课。").arg(txt_all->value())
                                     : QStringLiteral("保存成功！全校教师每天上课节数不限。"));
}

void FrmPkJiaoshi::setTeachers(bool clear) {
    const QList<QTreeWidgetItem*> chosen = lvw_js->selectedItems();
    if (chosen.isEmpty()) {
        ui::warning(QStringLiteral("请先在列表中选择教师！"));
        return;
    }
    QHash<QString, int> maxima;
    for (const QTreeWidgetItem* item : chosen) maxima.insert(item->text(1), clear ? 0 : txt_js->value());
    if (!db::guard(QStringLiteral("保存教师每天最多节数"), [&] { rules::saveTeacherMaxima(maxima); })) return;
    for (QTreeWidgetItem* item : chosen) item->setText(3, clear ? kSameAsAll : QStringLiteral("%1 节").arg(txt_js->value()));
}

void FrmPkJiaoshi::fillMeetings() {
    lvw_jy->clear();
    db::guard(QStringLiteral("读取教研活动"), [&] {
        for (const rules::Meeting& m : rules::meetings()) {
            auto* item = new QTreeWidgetItem(lvw_jy, {m.xk, rules::halfDayText(m.halfDay),
                                                      QStringLiteral("%1 位").arg(rules::meetingTeachers(m.xk).size())});
            item->setData(1, Qt::UserRole, m.halfDay);
        }
    });
}

void FrmPkJiaoshi::addMeeting() {
    if (com_jy_xk->currentIndex() <= 0) {
        com_jy_xk->setFocus();
        ui::warning(QStringLiteral("请选择学科！"));
        return;
    }
    if (com_jy_sj->currentIndex() <= 0) {
        com_jy_sj->setFocus();
        ui::warning(QStringLiteral("请选择教研活动的时间！"));
        return;
    }
    const rules::Meeting m{com_jy_xk->currentText(), com_jy_sj->currentData().toInt()};
    if (!db::guard(QStringLiteral("保存教研活动"), [&] { rules::addMeeting(m); })) return;
    fillMeetings();
}

void FrmPkJiaoshi::removeMeeting() {
    QTreeWidgetItem* item = lvw_jy->currentItem();
    if (!item) {
        ui::warning(QStringLiteral("请先在列表中选择要删除的教研活动！"));
        return;
    }
    const rules::Meeting m{item->text(0), item->data(1, Qt::UserRole).toInt()};
    if (!db::guard(QStringLiteral("删除教研活动"), [&] { rules::removeMeeting(m); })) return;
    fillMeetings();
}
