#include "frmpkset_kebiaoqianyi.h"

#include "db.h"
#include "grade.h"
#include "inputs.h"
#include "migration.h"
#include "prompt.h"
#include "screens.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace scheduling;

namespace {

const QString kNoSource = QStringLiteral("选择低年级");
const QString kNoTarget = QStringLiteral("选择高年级");

void fill(QComboBox* box, const QString& first, const QList<migration::GradeItem>& grades) {
    box->clear();
    box->addItem(first);
    for (const auto& g : grades) box->addItem(grade::item(g.nj, g.njmc));
    box->setCurrentIndex(0);
}

}  // namespace

FrmPkSet_kebiaoqianyi::FrmPkSet_kebiaoqianyi(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkSet_kebiaoqianyi"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("年级课表升级迁移"));

    auto* Frame2 = new QGroupBox(QStringLiteral("年级课表升级迁移"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    com_find_nj_1 = new QComboBox(Frame2);
    com_find_nj_1->setObjectName(QStringLiteral("com_find_nj_1"));
    com_find_nj_2 = new QComboBox(Frame2);
    com_find_nj_2->setObjectName(QStringLiteral("com_find_nj_2"));
    for (QComboBox* b : {com_find_nj_1, com_find_nj_2}) {
        b->setMinimumWidth(140);
        inputs::noTyping(b);
    }
    cmd_kebiao_qianyi = new QPushButton(QStringLiteral("年级课表升级迁移"), Frame2);
    cmd_kebiao_qianyi->setObjectName(QStringLiteral("cmd_kebiao_qianyi"));
    cmd_kebiao_qianyi->setAutoDefault(false);
    cmd_kebiao_qianyi->setMinimumHeight(34);

    auto* row = new QGridLayout(Frame2);
    row->addWidget(new QLabel(QStringLiteral("将"), Frame2), 1, 0);
    row->addWidget(new QLabel(QStringLiteral("低年级："), Frame2), 0, 1);
    row->addWidget(com_find_nj_1, 1, 1);
    row->addWidget(new QLabel(QStringLiteral("迁移至"), Frame2), 1, 2);
    row->addWidget(new QLabel(QStringLiteral("高年级："), Frame2), 0, 3);
    row->addWidget(com_find_nj_2, 1, 3);
    row->addWidget(cmd_kebiao_qianyi, 1, 4);

    auto* notes = new QLabel(
        QStringLiteral("本【年级课表迁移】功能 在某年级的 课表与任课教师 【变动较少】的情况下适用！\n"
                       "注意，如确定迁移，则会有如下情况：\n"
                       "（1）、会删除目标年级即【高年级】的课表\n"
                       "（2）、会删除目标年级即【高年级】的任课教师\n"
                       "（3）、目标年级即【高年级】的 班级数目 会修改成 【低年级】的个数\n"
                       "（4）、转移成功后，原【低年级】的 课表及任课教师 要以【高年级】的名义查询\n"
                       "（5）、迁移之后，如有个别教师变动，请到相应的功能中修改（如教师姓名修改、课表微调）"),
        this);
    notes->setObjectName(QStringLiteral("Label1"));
    notes->setWordWrap(true);
    notes->setStyleSheet(QStringLiteral("QLabel{color:#a00000;}"));

    auto* all = new QVBoxLayout(this);
    all->addWidget(Frame2);
    all->addWidget(notes);
    connect(cmd_kebiao_qianyi, &QPushButton::clicked, this, &FrmPkSet_kebiaoqianyi::migrate);

    db::guard(QStringLiteral("读取年级"), [this] {
        fillSources();
        fill(com_find_nj_2, kNoTarget, migration::targets());
    });
    setMinimumWidth(640);
}

void FrmPkSet_kebiaoqianyi::fillSources() { fill(com_find_nj_1, kNoSource, migration::sources()); }

void FrmPkSet_kebiaoqianyi::migrate() {
    if (com_find_nj_1->currentIndex() <= 0) {
        com_find_nj_1->setFocus();
        ui::warning(QStringLiteral("选择低年级！"), QStringLiteral("提示"));
        return;
    }
    if (com_find_nj_2->currentIndex() <= 0) {
        com_find_nj_2->setFocus();
        ui::warning(QStringLiteral("选择高年级！"), QStringLiteral("提示"));
        return;
    }
    QString sourceNj, sourceName, targetNj, targetName;
    grade::parse(com_find_nj_1->currentText(), &sourceNj, &sourceName);
    grade::parse(com_find_nj_2->currentText(), &targetNj, &targetName);
    const int source = sourceNj.toInt(), target = targetNj.toInt();
    // One grade under two names (lessons written before a rename) is still
    // one grade: moving it onto itself would delete its whole timetable.
    if (sourceName == targetName || source == target) {
        com_find_nj_2->setFocus();
        ui::warning(QStringLiteral("嘻嘻 ~ 低年级与高年级相同，怎么转移呢？"), QStringLiteral("操作失败"));
        return;
    }
    migration::Facts facts;
    if (!db::guard(QStringLiteral("读取年级课表"), [&] { facts = migration::facts(source, target); })) return;
    const QString description = migration::description(sourceName, targetName, facts);
    if (!ui::askYesNo(migration::firstConfirmation(description), QStringLiteral("第一次迁移确认"))) return;
    if (!ui::askYesNo(migration::secondConfirmation(description), QStringLiteral("第二次迁移确认"))) return;
    if (!db::guard(QStringLiteral("年级课表迁移"),
                   [&] { migration::migrate(source, target, targetName, facts.sourceClasses); }))
        return;
    ui::warning(migration::doneText(sourceName, targetName), QStringLiteral("提示"));
    db::guard(QStringLiteral("读取年级"), [this] { fillSources(); });
}
