#include "frmpkpublish_web.h"

#include "appcontext.h"
#include "db.h"
#include "folders.h"
#include "notice.h"
#include "printwidgets.h"
#include "prompt.h"
#include "publishchanges.h"
#include "screens.h"
#include "settings.h"
#include "webpublish.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmPkPublish_web::FrmPkPublish_web(QWidget* parent) : QDialog(parent), dir_(settings::outputFolder()) {
    setObjectName(QStringLiteral("frmPkPublish_web"));
    screens::ignoreEscape(this);
    setWindowTitle(QStringLiteral("发布网页课表"));

    auto* note = new QLabel(
        QStringLiteral("把全校的课表做成一组网页：目录页 index.html 可按班级、教师姓名或拼音首字母查找，"
                       "每个班级、每位教师各有一页，手机上也能看清。网页不需要联网，也不依赖其他文件，"
                       "可以直接打开，也可以复制到U盘或学校的网站上。\n\n网页课表保存在下面的文件夹中（每次发布新建一个文件夹）："),
        this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    note->setMinimumWidth(520);
    txt_folder = new QLineEdit(QDir::toNativeSeparators(dir_), this);
    txt_folder->setObjectName(QStringLiteral("txt_folder"));
    txt_folder->setReadOnly(true);
    cmd_change = printui::button(this, QStringLiteral("cmd_change"), QStringLiteral("更改文件夹…"));
    cmd_publish = printui::button(this, QStringLiteral("cmd_publish"), QStringLiteral("发布网页课表"));
    cmd_close = printui::button(this, QStringLiteral("cmd_close"), QStringLiteral("关  闭"));
    cmd_publish->setMinimumHeight(34);
    QFont f = cmd_publish->font();
    f.setBold(true);
    cmd_publish->setFont(f);

    auto* folder = new QHBoxLayout;
    folder->addWidget(txt_folder, 1);
    folder->addWidget(cmd_change);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_publish);
    buttons->addStretch();
    buttons->addWidget(cmd_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(folder);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmd_change, &QPushButton::clicked, this, &FrmPkPublish_web::change);
    connect(cmd_publish, &QPushButton::clicked, this, &FrmPkPublish_web::publish);
    connect(cmd_close, &QPushButton::clicked, this, &QDialog::close);
}

void FrmPkPublish_web::change() {
    const QString dir = ui::files().existingDirectory(QStringLiteral("选择保存网页课表的文件夹"), dir_);
    if (dir.isEmpty()) return;
    if (!folders::canWriteIn(dir)) {
        ui::warning(QStringLiteral("不能在这个文件夹中保存文件，请另选一个：\n%1").arg(QDir::toNativeSeparators(dir)));
        return;
    }
    dir_ = dir;
    txt_folder->setText(QDir::toNativeSeparators(dir));
    txt_folder->setCursorPosition(0);
}

void FrmPkPublish_web::publish() {
    QString why, index;
    {
        const BusyCursor busy;
        db::guard(QStringLiteral("发布网页课表"), [&] { index = tdk::publishWeb(dir_, app::g().jnall(), &why); });
    }
    if (index.isEmpty()) {
        if (!why.isEmpty()) ui::warning(QStringLiteral("网页课表没有发布，没有留下任何文件。\n\n原因：") + why);
        return;
    }
    ui::tellSaved({index});
}
