#include "frmpkset_output.h"

#include "folders.h"
#include "prompt.h"
#include "screens.h"
#include "settings.h"
#include "setupwidgets.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("提示");
}

FrmPkSet_output::FrmPkSet_output(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPkSet_output"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("输出文件夹设置"));
    if (parent) setWindowIcon(parent->window()->windowIcon());

    auto* note = new QLabel(QStringLiteral("导出的表格（.xlsx）、生成的课表文档（.docx、PDF）、网页课表、日历和录入模板的副本都保存在下面的文件夹中；"
                                           "每次保存后都会提示文件名，并可直接打开文件或所在文件夹。"),
                            this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    txt_folder = new QLineEdit(this);
    txt_folder->setObjectName(QStringLiteral("txt_folder"));
    txt_folder->setReadOnly(true);
    txt_folder->setMinimumWidth(480);

    cmd_change = setupui::button(this, QStringLiteral("cmd_change"), QStringLiteral("更改文件夹…"));
    cmd_default = setupui::button(this, QStringLiteral("cmd_default"), QStringLiteral("恢复默认"));
    cmd_open = setupui::button(this, QStringLiteral("cmd_open"), QStringLiteral("打开文件夹"));
    cmd_close = setupui::button(this, QStringLiteral("cmd_close"), QStringLiteral("关  闭"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmd_change, cmd_default, cmd_open}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmd_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(txt_folder);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmd_change, &QPushButton::clicked, this, &FrmPkSet_output::change);
    connect(cmd_default, &QPushButton::clicked, this, &FrmPkSet_output::restoreDefault);
    connect(cmd_open, &QPushButton::clicked, this, &FrmPkSet_output::openFolder);
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::close);
    showFolder();
}

void FrmPkSet_output::showFolder() {
    const QString dir = settings::outputFolder();
    txt_folder->setText(QDir::toNativeSeparators(dir));
    txt_folder->setCursorPosition(0);
    cmd_default->setEnabled(QDir(dir) != QDir(settings::defaultOutputFolder()));
}

void FrmPkSet_output::change() {
    const QString dir = ui::files().existingDirectory(QStringLiteral("选择输出文件夹"), settings::outputFolder());
    if (dir.isEmpty()) return;
    if (!folders::canWriteIn(dir)) {
        ui::warning(QStringLiteral("不能在这个文件夹中保存文件，请另选一个：\n%1").arg(QDir::toNativeSeparators(dir)),
                    kTitle);
        return;
    }
    QString why;
    if (!settings::setOutputFolder(dir, &why)) {
        ui::warning(why, kTitle);
        return;
    }
    showFolder();
    ui::information(QStringLiteral("输出文件夹已改为：\n%1").arg(QDir::toNativeSeparators(dir)), kTitle);
}

void FrmPkSet_output::restoreDefault() {
    QString why;
    if (!settings::setOutputFolder({}, &why)) {
        ui::warning(why, kTitle);
        return;
    }
    showFolder();
}

void FrmPkSet_output::openFolder() {
    const QString dir = settings::outputFolder();
    if (!QDir().mkpath(dir)) {
        ui::warning(QStringLiteral("无法创建文件夹：\n%1").arg(QDir::toNativeSeparators(dir)), kTitle);
        return;
    }
    if (!ui::launcher().openFile(dir))
        ui::warning(QStringLiteral("系统无法打开文件夹：\n%1").arg(QDir::toNativeSeparators(dir)), kTitle);
}
