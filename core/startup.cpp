#include "startup.h"

#include "appcontext.h"
#include "db.h"
#include "prompt.h"
#include "schema.h"

#include <QDir>
#include <QFileInfo>

namespace startup {

QString lockPath() { return QDir(app::dataDir()).filePath(QStringLiteral("pkmaindata.lock")); }

std::unique_ptr<QLockFile> run() {
    const QString path = app::databasePath();
    QString why;
    if (!QFileInfo::exists(path) && !schema::createDatabase(path, &why)) {
        ui::show(QStringLiteral("无法创建数据库文件：\r\n%1\r\n\r\n%2").arg(path, why), QStringLiteral("错误！"),
                 ui::Icon::Critical);
        return nullptr;
    }
    if (!db::open(path, &why)) {
        ui::show(QStringLiteral("无法打开数据库文件：\r\n%1\r\n\r\n%2").arg(path, why), QStringLiteral("错误！"),
                 ui::Icon::Critical);
        return nullptr;
    }
    why = schema::verify(db::connection());
    if (!why.isEmpty()) {
        db::close();
        ui::show(QStringLiteral("数据库文件不完整或已损坏，程序无法运行：\r\n%1\r\n\r\n%2").arg(path, why),
                 QStringLiteral("错误！"), ui::Icon::Critical);
        return nullptr;
    }

    QVariant jnall;
    const bool read = db::guard(QStringLiteral("读取每天排课节数"), [&] {
        jnall = db::value(QStringLiteral("select jnall from tb_set_sys_jieshu"));
    });
    if (!read) return nullptr;
    if (!jnall.isValid() || jnall.isNull()) {
        ui::warning(QStringLiteral("当前还未设置一天排课的节数，请先进行设置！"), QStringLiteral("提示"));
        return nullptr;
    }
    app::g().gJnall = jnall.toString();

    auto lock = std::make_unique<QLockFile>(lockPath());
    lock->setStaleLockTime(0);  // stale only when its process is gone
    if (!lock->tryLock(0)) {
        ui::show(QStringLiteral("程序已经运行！"), QStringLiteral("错误！"), ui::Icon::Critical);
        return nullptr;
    }

    QDir dir(app::programDir());
    dir.mkpath(QStringLiteral("backup_数据库备份"));
    dir.mkpath(QStringLiteral("photos"));
    return lock;
}

}  // namespace startup
