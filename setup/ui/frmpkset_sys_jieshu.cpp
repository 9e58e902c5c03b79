#include "frmpkset_sys_jieshu.h"

#include "datebox.h"
#include "dates.h"
#include "db.h"
#include "periods.h"
#include "prompt.h"
#include "screens.h"
#include "settings.h"
#include "setupwidgets.h"
#include "termcalendar.h"
#include "weekcycle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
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
    layout->addSpacing(8);
    layout->addWidget(makeCycleFrame());
    layout->addWidget(cmd_save_zhouqi);
    setFixedWidth(460);

    connect(cmd_save, &QPushButton::clicked, this, &FrmPkSet_sys_jieshu::save);

    periods::Setting s;
    db::guard(QStringLiteral("读取每天排课节数"), [&] { s = periods::read(); });
    if (!s.found) {
        ui::warning(QStringLiteral("当前还未设置节数，请务必进行设置"));
    } else {
        if (s.lb >= 1 && s.lb <= 4) opt_jieshuPD[s.lb]->setChecked(true);
        current_ = s.jnall;
    }
    showCycle();
}

QGroupBox* FrmPkSet_sys_jieshu::makeCycleFrame() {
    auto* frame = new QGroupBox(QStringLiteral("单双周设置"), this);
    frame->setObjectName(QStringLiteral("frmZhouqi"));
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(24, 12, 24, 12);
    opt_zhouqi_1 = new QRadioButton(QStringLiteral("每周相同（全学期一张课表）"), frame);
    opt_zhouqi_1->setObjectName(QStringLiteral("opt_zhouqi_1"));
    opt_zhouqi_2 = new QRadioButton(QStringLiteral("单双周（单周、双周的课可以不同）"), frame);
    opt_zhouqi_2->setObjectName(QStringLiteral("opt_zhouqi_2"));
    box->addWidget(opt_zhouqi_1);
    box->addWidget(opt_zhouqi_2);

    auto* first = new QHBoxLayout;
    chk_dzrq = new QCheckBox(QStringLiteral("第一个单周是"), frame);
    chk_dzrq->setObjectName(QStringLiteral("chk_dzrq"));
    dt_dzrq = new DateBox(QStringLiteral("dt_dzrq"), frame);
    first->addWidget(chk_dzrq);
    first->addWidget(dt_dzrq);
    first->addWidget(new QLabel(QStringLiteral("所在的周"), frame));
    first->addStretch(1);
    box->addLayout(first);
    box->addWidget(setupui::note(frame, QStringLiteral("lbl_dzrq"),
                                 QStringLiteral("不指定时，本学期第一个上课的周为单周。")));
    chk_zt = new QCheckBox(QStringLiteral("整周放假时单双周暂停（放假的周不算）"), frame);
    chk_zt->setObjectName(QStringLiteral("chk_zt"));
    box->addWidget(chk_zt);

    lbl_tiaoxiu = setupui::note(frame, QStringLiteral("lbl_tiaoxiu"), QString());
    box->addWidget(lbl_tiaoxiu);
    lvw_tiaoxiu = new QTreeWidget(frame);
    lvw_tiaoxiu->setObjectName(QStringLiteral("lvw_tiaoxiu"));
    lvw_tiaoxiu->setHeaderLabels({QStringLiteral("调休上课日"), QStringLiteral("上哪一周的课")});
    lvw_tiaoxiu->setRootIsDecorated(false);
    lvw_tiaoxiu->setMaximumHeight(110);
    lvw_tiaoxiu->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    box->addWidget(lvw_tiaoxiu);

    cmd_save_zhouqi = setupui::button(this, QStringLiteral("cmd_save_zhouqi"), QStringLiteral("保存单双周设置"), 32);
    connect(cmd_save_zhouqi, &QPushButton::clicked, this, &FrmPkSet_sys_jieshu::saveCycle);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{opt_zhouqi_1, opt_zhouqi_2, chk_dzrq})
        connect(b, &QAbstractButton::toggled, this, &FrmPkSet_sys_jieshu::enableCycle);
    return frame;
}

void FrmPkSet_sys_jieshu::showCycle() {
    weekcycle::Setting s;
    tdk::Calendar calendar;
    db::guard(QStringLiteral("读取单双周设置"), [&] {
        s = weekcycle::read();
        calendar = tdk::Calendar::load();
    });
    (s.cycle.alternating ? opt_zhouqi_2 : opt_zhouqi_1)->setChecked(true);
    chk_dzrq->setChecked(s.cycle.firstOdd.isValid());
    dt_dzrq->setDate(s.cycle.firstOdd);
    chk_zt->setChecked(s.cycle.pause);
    lvw_tiaoxiu->clear();
    makeUpWeeks_.clear();
    for (const tdk::SpecialDay& d : calendar.days()) {
        if (d.kind != tdk::SpecialDay::MakeUp) continue;
        tdk::SpecialDay plain = d;
        plain.week = twoweek::Every;
        auto* item = new QTreeWidgetItem(lvw_tiaoxiu, {tdk::specialText(plain)});
        auto* week = new QComboBox(lvw_tiaoxiu);
        week->setObjectName(QStringLiteral("com_tiaoxiu_%1").arg(d.date.toString(QStringLiteral("yyyyMMdd"))));
        week->addItems({QStringLiteral("所在的周"), twoweek::name(twoweek::Odd), twoweek::name(twoweek::Even)});
        week->setCurrentIndex(s.makeUp.value(d.date, twoweek::Every));
        lvw_tiaoxiu->setItemWidget(item, 1, week);
        makeUpWeeks_ << std::pair{d.date, week};
    }
    lbl_tiaoxiu->setText(makeUpWeeks_.isEmpty() ? QStringLiteral("校历中没有调休上课日。")
                                                 : QStringLiteral("调休上课日按哪一周的课表上课（默认为它所在的周）："));
    lvw_tiaoxiu->setVisible(!makeUpWeeks_.isEmpty());
    enableCycle();
}

void FrmPkSet_sys_jieshu::enableCycle() {
    const bool on = opt_zhouqi_2->isChecked();
    chk_dzrq->setEnabled(on);
    dt_dzrq->setEnabled(on && chk_dzrq->isChecked());
    chk_zt->setEnabled(on);
    lvw_tiaoxiu->setEnabled(on);
}

void FrmPkSet_sys_jieshu::saveCycle() {
    weekcycle::Setting s;
    s.cycle.alternating = opt_zhouqi_2->isChecked();
    if (s.cycle.alternating && chk_dzrq->isChecked()) {
        if (!dt_dzrq->date().isValid()) {
            ui::warning(QStringLiteral("请输入第一个单周中的一天（如 2026-09-07）！"));
            dt_dzrq->edit()->setFocus();
            return;
        }
        s.cycle.firstOdd = dt_dzrq->date();
    }
    s.cycle.pause = s.cycle.alternating && chk_zt->isChecked();
    for (const auto& [date, week] : makeUpWeeks_) s.makeUp.insert(date, s.cycle.alternating ? week->currentIndex() : 0);
    bool saved = false;
    QStringList way;
    if (!db::guard(QStringLiteral("保存单双周设置"), [&] { saved = weekcycle::save(s, &way); })) return;
    if (!saved) {
        const bool exportList = ui::askAboutList(
            QStringLiteral("不能改成每周相同：课表中还有单周或双周的课，或应排课时中还有半节课（共 %1 处，见下表）。\r\n\r\n"
                           "请先删除这些课或改成每周上的课，并把半节的应排课时改成整数，再改成每周相同。\r\n\r\n"
                           "要把这个列表导出为 Excel 文件吗？")
                .arg(way.size()),
            QStringLiteral("提示 - 单双周"), way);
        showCycle();
        if (exportList) exportInTheWay(way);
        return;
    }
    ui::information(s.cycle.alternating ? QStringLiteral("单双周设置已保存：本校按单周、双周两张课表上课。")
                                        : QStringLiteral("单双周设置已保存：本校每周课表相同。"));
}

void FrmPkSet_sys_jieshu::exportInTheWay(const QStringList& lines) {
    const QString path = ui::files().saveFile(
        QStringLiteral("导出单双周的课和半节课时"),
        QDir(settings::outputFolder()).filePath(QStringLiteral("单双周的课和半节课时_%1.xlsx").arg(dates::iso(QDate::currentDate()))),
        QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty()) return;
    if (QFileInfo::exists(path)) {
        ui::warning(QStringLiteral("文件已经存在，请换一个文件名：\r\n%1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    QString why;
    if (!weekcycle::writeInTheWay(lines, path, &why)) {
        ui::warning(QStringLiteral("导出失败！\r\n\r\n原因：") + why);
        return;
    }
    ui::tellSaved({path});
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
