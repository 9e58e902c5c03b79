#include "frmpk_db_backup.h"

#include "appcontext.h"
#include "db.h"
#include "dbfiles.h"
#include "scratch.h"
#include "notice.h"
#include "prompt.h"
#include "screens.h"
#include "setupwidgets.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kDeleteCaption = QStringLiteral("删除选中的备份文件");

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

void cannotBackUp(const QString& why) {
    ui::warning(QStringLiteral("不能完成数据备份！\r\n\r\n原因：") + why, QStringLiteral("运行错误"));
}

}  // namespace

FrmPk_db_backup::FrmPk_db_backup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPk_db_backup"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("数据库备份"));

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromUtf8(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    lbl_db_info = label("lbl_db_info", QStringLiteral("当前数据库文件信息："));
    lbl_db_info->setStyleSheet(QStringLiteral("QLabel{font-weight:bold;}"));
    lbl_db_lujin = label("lbl_db_lujin", QStringLiteral("文件路径："));
    lbl_db_daxiao = label("lbl_db_daxiao", QStringLiteral("文件大小："));
    lbl_db_xgsj = label("lbl_db_xgsj", QStringLiteral("最后修改时间："));
    lbl_db_lujin->setWordWrap(true);

    Frame1 = new QGroupBox(QStringLiteral("数据库备份"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txt_filename = new QLineEdit(Frame1);
    txt_filename->setObjectName(QStringLiteral("txt_filename"));
    QLabel* Label2 = setupui::note(
        Frame1, QStringLiteral("Label2"),
        QStringLiteral("注：   如果在上面录入名称为“期中考试前的”，则生成的备份文件名为“排课_2013-3-9_期中考试前的”，"
                       "日期自动加在前面；    如果没录入文件名，则仅以当前日期命名。"));
    Label2->setStyleSheet(QStringLiteral("QLabel{color:#0b3d91;}"));
    cmd_backup = setupui::button(Frame1, QStringLiteral("cmd_backup"), QStringLiteral("执行备份数据库"), 34);
    cmd_backup->setMinimumWidth(150);
    auto* f1 = new QGridLayout(Frame1);
    f1->addWidget(new QLabel(QStringLiteral("备份后的文件名："), Frame1), 0, 0);
    f1->addWidget(txt_filename, 0, 1);
    f1->addWidget(cmd_backup, 0, 2);
    f1->addWidget(Label2, 1, 0, 1, 3);
    f1->setColumnStretch(1, 1);

    frm_list = new QGroupBox(this);
    frm_list->setObjectName(QStringLiteral("frm_list"));
    txt_lujin = new QLineEdit(frm_list);
    txt_lujin->setObjectName(QStringLiteral("txt_lujin"));
    txt_lujin->setReadOnly(true);
    lvw_all = new QTreeWidget(frm_list);
    lvw_all->setObjectName(QStringLiteral("lvw_all"));
    lvw_all->setRootIsDecorated(false);
    lvw_all->setUniformRowHeights(true);
    lvw_all->setHeaderLabels({QStringLiteral("行号"), QStringLiteral("存在的数据库备份文件名称"), QStringLiteral("路径")});
    lvw_all->setColumnWidth(0, 70);
    lvw_all->setColumnHidden(2, true);
    lvw_all->header()->setStretchLastSection(true);
    cmd_del = setupui::button(frm_list, QStringLiteral("cmd_del"), kDeleteCaption, 32);
    cmd_del->setMinimumWidth(240);
    auto* f2 = new QGridLayout(frm_list);
    f2->addWidget(new QLabel(QStringLiteral("备份路径："), frm_list), 0, 0);
    f2->addWidget(txt_lujin, 0, 1);
    f2->addWidget(lvw_all, 1, 0, 1, 2);
    auto* del = new QHBoxLayout;
    del->addStretch();
    del->addWidget(cmd_del);
    f2->addLayout(del, 2, 0, 1, 2);

    auto* facts = new QVBoxLayout;
    for (QLabel* l : {lbl_db_info, lbl_db_lujin, lbl_db_daxiao, lbl_db_xgsj}) facts->addWidget(l);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(facts);
    layout->addWidget(Frame1);
    layout->addWidget(frm_list, 1);
    resize(760, 600);

    connect(cmd_backup, &QPushButton::clicked, this, &FrmPk_db_backup::makeBackup);
    screens::enterPresses({txt_filename}, cmd_backup);
    connect(cmd_del, &QPushButton::clicked, this, &FrmPk_db_backup::deleteTicked);
    connect(lvw_all, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        if (column == 0) countTicks();
    });

    showFacts();
    fillBackupList();
}

void FrmPk_db_backup::showFacts() {
    if (const std::optional<db::Server> server = db::server()) {
        lbl_db_info->setText(QStringLiteral("当前数据库信息："));
        lbl_db_lujin->setText(QStringLiteral("数据库：") + server->text() + QStringLiteral("（备份用 pg_dump）"));
        lbl_db_daxiao->hide();
        lbl_db_xgsj->hide();
        return;
    }
    const QFileInfo live(app::databasePath());
    if (!live.isFile() || !live.isReadable()) return;
    lbl_db_lujin->setText(QStringLiteral("文件路径：") + native(live.absoluteFilePath()));
    lbl_db_daxiao->setText(QStringLiteral("文件大小：%1 字节").arg(live.size()));
    lbl_db_xgsj->setText(QStringLiteral("最后修改时间：") +
                         live.lastModified().toString(QStringLiteral("yyyy-M-d H:mm:ss")));
}

void FrmPk_db_backup::fillBackupList() {
    const QSignalBlocker quiet(lvw_all);
    lvw_all->clear();
    const QList<dbfiles::Backup> list = dbfiles::backups();
    int n = 0;
    for (const dbfiles::Backup& b : list) {
        auto* item = new QTreeWidgetItem(lvw_all, {QString::number(++n), b.name, b.path});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    frm_list->setTitle(QStringLiteral("当前存在的数据库备份的文件列表%1个").arg(n));
    txt_lujin->setText(native(scratch::backupFolder()));
    cmd_del->setText(kDeleteCaption);
}

int FrmPk_db_backup::ticked() const {
    int n = 0;
    for (int i = 0; i < lvw_all->topLevelItemCount(); ++i)
        if (lvw_all->topLevelItem(i)->checkState(0) == Qt::Checked) ++n;
    return n;
}

void FrmPk_db_backup::countTicks() { cmd_del->setText(kDeleteCaption + QStringLiteral("（%1）个").arg(ticked())); }

void FrmPk_db_backup::makeBackup() {
    const QString today = dbfiles::dateText(QDate::currentDate());
    const QString label = txt_filename->text();
    if (label.isEmpty() &&
        !ui::askYesNo(QStringLiteral("注意：您没录入文件名，现在想仅以当前日期【%1】来命名 吗？").arg(today)))
        return;
    if (!dbfiles::labelAllowed(label)) {
        cannotBackUp(QStringLiteral("文件名不合法：文件名中不能有 \\ / : * ? \" < > | 、“..”和控制字符，也不能过长。"));
        return;
    }
    const QString target = dbfiles::backupPath(label, QDate::currentDate());
    if (QFileInfo::exists(target)) {
        ui::information(QStringLiteral("备份失败！ \r\n\r\n当前存在文件【%1】，\r\n\r\n请以其他名称来备份").arg(native(target)),
                        QStringLiteral("备份失败"));
        return;
    }
    QString why;
    bool done;
    {
        const BusyCursor busy;
        done = dbfiles::backup(target, &why);
    }
    if (!done) {
        cannotBackUp(why);
        return;
    }
    fillBackupList();
    ui::information(QStringLiteral("数据已备份到  ") + native(target));
    txt_filename->clear();
}

void FrmPk_db_backup::deleteTicked() {
    const int n = ticked();
    if (n == 0) {
        ui::information(QStringLiteral("您没执行任何操作\r\n如要删除文件\r\n"
                                       "请先选定要删除的行,选择方法,在每行前面的复选框中打勾 √\r\n(可多选,多选则批量删除)！"),
                        QStringLiteral("警告"));
        return;
    }
    if (!ui::askYesNo(QStringLiteral("是否要删除选中的 %1 个文件吗？").arg(n))) return;
    if (!ui::askYesNo(QStringLiteral("请再次确认，是否要删除选中的 %1 个文件吗？").arg(n), QStringLiteral("再次确认删除")))
        return;
    for (int i = lvw_all->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = lvw_all->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        if (!QFile::remove(item->text(2))) {
            fillBackupList();
            ui::information(QStringLiteral("删除失败，请确认文件是否存在！"));
            return;
        }
    }
    fillBackupList();
    ui::information(QStringLiteral("删除成功！"));
}
