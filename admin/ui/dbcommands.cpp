#include "dbcommands.h"

#include "appcontext.h"
#include "dbfiles.h"
#include "scratch.h"
#include "mdifrm.h"
#include "notice.h"
#include "prompt.h"
#include "serverdump.h"
#include "serverroles.h"
#include "servermove.h"

#include <QDir>
#include <QFileInfo>

namespace dbcommands {

void restore(QWidget* parent) {
    const QString file = ui::files().openFile(QStringLiteral("数据库还原"), scratch::backupFolder() + QLatin1Char('/'),
                                              QStringLiteral("数据库备份文件 (*.bak);;所有文件 (*)"));
    if (file.isEmpty()) return;
    // On the server nothing is overwritten: the backup goes into a new database.
    const QString question =
        db::onServer()
            ? QStringLiteral("还原时将在服务器上新建一个数据库，放入备份中的数据，所有用户的程序都改用它；"
                             "现在的数据库保留未动，可作退回之用。确定【还原数据库】吗？")
            : QStringLiteral("还原后将覆盖原有数据，确定【还原数据库】吗？？\r\n\r\n"
                             "还原前建议先备份当前数据库，以免发生意外");
    if (!ui::askYesNo(question)) return;
    QString why, kept;
    dbfiles::Outcome outcome;
    {
        const BusyCursor busy;
        outcome = db::onServer() ? serverdump::restore(file, &why, &kept) : dbfiles::restore(file, &why);
    }
    switch (outcome) {
    case dbfiles::Outcome::Invalid:
        ui::warning(QStringLiteral("报错，还原失败！用来还原的备份数据库文件不合法，请确认文件的真实性！\r\n\r\n原因：") + why,
                    QStringLiteral("警告"));
        return;
    case dbfiles::Outcome::Failed:
        ui::warning(QStringLiteral("不能完成数据还原！当前数据库没有任何改动。\r\n\r\n原因：") + why,
                    QStringLiteral("运行错误"));
        return;
    case dbfiles::Outcome::Done:
        break;
    }
    if (kept.isEmpty())
        ui::warning(QStringLiteral("数据已经成功还原！请重新登陆！ "), QStringLiteral("提示"));
    else
        ui::warning(QStringLiteral("数据已经成功还原到服务器上新建的数据库 %1！\r\n\r\n"
                                   "原来的数据库 %2 保留未动，可作退回之用（删除新的数据库，再把各电脑设置中的数据库改回原来的）。"
                                   "其他用户的程序会自动改用还原后的数据库。\r\n\r\n请重新登陆！ ")
                        .arg(db::server() ? db::server()->name : QString(), kept),
                    QStringLiteral("提示"));
    if (auto* main = parent ? qobject_cast<MDIfrm*>(parent->window()) : nullptr) main->returnToLogin();
}

void compact() {
    const QString live = app::databasePath();
    if (!ui::askYesNo(QStringLiteral("确定要压缩数据库吗？？\r\n\r\n （当数据库文件大小为：【%1字节】，如您觉得过大，可压缩数据库）"
                                     "\r\n\r\n注意：压缩数据库文件可能会带来风险，如数据库文件损坏、丢失等情况。"
                                     "压缩之前，请务必先备份好数据库")
                          .arg(QFileInfo(live).size())))
        return;
    if (!QFileInfo::exists(live)) {
        ui::information(QStringLiteral("数据库没有找到！"));
        return;
    }
    qint64 before = 0, after = 0;
    QString why;
    bool compacted;
    {
        const BusyCursor busy;
        compacted = dbfiles::compact(&before, &after, &why);
    }
    if (!compacted) {
        ui::warning(QStringLiteral("压缩失败！数据库文件没有任何改动。\r\n\r\n原因：") + why, QStringLiteral("运行错误"));
        return;
    }
    ui::information(QStringLiteral("压缩成功！\r\n\r\n （压缩后数据库文件大小：【%1字节】） ").arg(after));
}

void exportLocal() {
    const QString file = ui::files().saveFile(QStringLiteral("导出为本地数据库"),
                                              QDir(scratch::backupFolder()).filePath(QStringLiteral("pkmaindata.db")),
                                              QStringLiteral("数据库文件 (*.db);;所有文件 (*)"));
    if (file.isEmpty()) return;
    if (QFileInfo::exists(file)) {
        ui::warning(QStringLiteral("文件已经存在，请换一个文件名：\r\n%1").arg(QDir::toNativeSeparators(file)),
                    QStringLiteral("提示"));
        return;
    }
    QString why;
    bool done;
    {
        const BusyCursor busy;
        done = servermove::exportToFile(file, &why);
    }
    if (!done) {
        ui::warning(QStringLiteral("导出失败！\r\n\r\n原因：") + why, QStringLiteral("运行错误"));
        return;
    }
    ui::information(QStringLiteral("服务器上的数据已导出到本地数据库文件并核对无误：\r\n%1\r\n\r\n"
                                   "把它放到数据文件夹中（名为 pkmaindata.db），不设置服务器时本程序就使用它。")
                        .arg(QDir::toNativeSeparators(file)));
}

void userAccounts() {
    const std::optional<QString> current = serverroles::mark();
    if (current) {
        ui::information(QStringLiteral("本校已经为每个用户建立了数据库账号（学校的标记：%1）。\r\n\r\n"
                                       "各台电脑的设置文件 [database] 中写 roles=%1（不写 user=），"
                                       "登录窗口中的用户名和密码就是连接服务器的账号；只读用户在服务器上也只能读取。\r\n"
                                       "用户管理中新建用户、修改权限或密码时，其账号随之改变。")
                            .arg(*current));
        return;
    }
    // The school's mark: the database's name when it can be one.
    const QString name = db::server() ? db::server()->name : QString();
    const QString mark = serverroles::markProblem(name).isEmpty() ? name : QStringLiteral("school");
    const std::optional<QString> pass = ui::askPassword(
        QStringLiteral("为每个用户建立数据库服务器的账号，服务器将按用户的权限限制其操作（只读用户只能读取），"
                       "并在数据修改记录中记下是谁修改的。\r\n\r\n请输入您（%1）的登录密码：")
            .arg(app::g().gLogin),
        QStringLiteral("用户的数据库账号"));
    if (!pass) return;
    bool done = db::guard(QStringLiteral("建立用户的数据库账号"), [&] {
        const BusyCursor busy;
        serverroles::enable(mark, app::g().gLogin, *pass);
    });
    if (!done) return;
    ui::information(QStringLiteral("已为每个用户建立数据库账号（学校的标记：%1）。您的账号已经可用；"
                                   "其他用户在下次登录本程序时，或在用户管理中设置密码后，有自己的账号。\r\n\r\n"
                                   "然后在各台电脑的设置文件 [database] 中删去 user=，写 roles=%1：登录窗口中的用户名和"
                                   "密码就是连接服务器的账号。数据库的所有者账号只在升级和还原数据库时使用。")
                        .arg(mark));
}

}  // namespace dbcommands
