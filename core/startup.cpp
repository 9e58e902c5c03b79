#include "startup.h"

#include "appcontext.h"
#include "db.h"
#include "dialect.h"
#include "filewrite.h"
#include "folders.h"
#include "handover.h"
#include "login.h"
#include "prompt.h"
#include "reconnect.h"
#include "schema.h"
#include "scratch.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace startup {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

void fatal(const QString& text) { ui::show(text, QStringLiteral("错误！"), ui::Icon::Critical); }

void noAccess(const QString& folder) {
    fatal(QStringLiteral("没有访问文件夹“%1”的权限，程序无法运行。\r\n\r\n请为该文件夹开放读写权限后再启动程序。")
              .arg(native(folder)));
}

void inUse(const QString& where, const QString& why) {
    ui::show(QStringLiteral("数据库正被其他程序使用，暂时无法打开：\r\n%1\r\n\r\n请关闭使用它的程序，或稍后再试。"
                            "数据库没有任何改动。\r\n\r\n%2")
                 .arg(where, why),
             QStringLiteral("提示"), ui::Icon::Warning);
}

void damaged(const QString& path, const QString& why) {
    fatal(QStringLiteral("数据库文件不完整或已损坏，程序无法运行：\r\n%1\r\n\r\n%2").arg(native(path), why));
}

// The server whose login waits for the login window's user.
std::optional<db::Server>& pendingServer() {
    static std::optional<db::Server> s;
    return s;
}

bool& writableData() {
    static bool w = true;
    return w;
}

bool begin(std::optional<db::Server> server, bool dataWritable, bool* readOnly, bool connected = false);

bool isBusy(int code) { return code == db::Busy || code == db::Locked; }

void missingPeriods() {
    ui::warning(QStringLiteral("当前还未设置一天排课的节数，请先进行设置！"), QStringLiteral("提示"));
}

}  // namespace

Instance::Instance() = default;
Instance::~Instance() = default;

QString lockPath() { return QDir(app::dataDir()).filePath(QStringLiteral("pkmaindata.lock")); }

bool connect(db::Server server, QString* why) {
    bool needsPassword = false;
    QString reason;
    for (int tries = 0;; ++tries) {
        if (db::openServer(server, &reason, &needsPassword)) {
            // A school restored by another clerk lives on in a new database.
            if (handover::follow(&reason) != handover::Followed::Failed) return true;
            db::close();
            break;
        }
        if (!needsPassword || tries == 3) break;
        const std::optional<QString> password = ui::askPassword(
            QStringLiteral("%1连接%2需要密码：").arg(tries > 0 ? QStringLiteral("密码不对。") : QString(), server.text()),
            QStringLiteral("数据库服务器的密码"));
        if (!password) break;
        server.password = *password;
    }
    if (why) *why = reason;
    return false;
}

std::unique_ptr<Instance> run() {
    const QString data = app::dataDir();
    const QString path = app::databasePath();
    auto instance = std::make_unique<Instance>();

    // The program's own folders only their owner may enter (staff data,
    // password hashes, backups); older versions made them for all to read.
    if (app::layout() == app::Layout::Installed)
        for (const QString& folder : {app::workDir(), data, scratch::backupFolder()}) folders::keepPrivate(folder);
    if (!QFileInfo::exists(data) && !folders::makePrivate(data)) {
        noAccess(app::workDir());
        return nullptr;
    }
    // A server named in the settings that cannot be used must not send the
    // clerk to the local file instead: its data would be another's.
    QString problem;
    const std::optional<db::Server> server = settings::databaseServer(&problem);
    if (!problem.isEmpty()) {
        fatal(problem + QStringLiteral("\r\n\r\n请改正设置文件后再启动程序。"));
        return nullptr;
    }
    // One running instance on a file: the data folder is locked for the
    // program's life. On a server several windows may work at once.
    instance->lock = std::make_unique<folders::Lock>(data);
    const bool held = instance->lock->state() == folders::Lock::State::Held;
    switch (instance->lock->state()) {
    case folders::Lock::State::Held: break;
    case folders::Lock::State::HeldElsewhere:
        if (server) break;
        ui::show(QStringLiteral("程序已经运行！"), QStringLiteral("错误！"), ui::Icon::Critical);
        return nullptr;
    case folders::Lock::State::NoAccess:
        noAccess(data);
        return nullptr;
    }
    const bool dataWritable = folders::canWriteIn(data);
    if (dataWritable && held) {
        QFile::remove(lockPath());
        scratch::removeLeftovers();  // of a run killed in a backup, restore or compaction
    }

    instance->dataWritable = dataWritable;
    // Each user logging in with a server role of their own: the login window
    // connects (loginToServer), then the rest of the start follows there.
    if (server && !server->roles.isEmpty()) {
        pendingServer() = *server;
        return instance;
    }
    if (!begin(server, dataWritable, &instance->readOnly)) return nullptr;
    return instance;
}

bool pendingLogin() { return pendingServer().has_value(); }

void logOutOfServer() {
    const std::optional<db::Server> live = db::server();
    if (!live || live->roles.isEmpty()) return;
    db::close();
    db::Server again = *live;
    again.user.clear();
    again.password.clear();
    pendingServer() = again;
}

std::optional<bool> loginToServer(const QString& user, const QString& pass, QString* why) {
    if (!pendingServer()) return true;
    db::Server server = *pendingServer();
    server.user = login::serverRole(server.roles, user);
    server.password = pass;
    bool needsPassword = false;
    QString reason;
    if (!db::openServer(server, &reason, &needsPassword)) {
        if (why) *why = reason;
        // No such user, or not their password: a server that asks every role
        // for its password tells neither; one that trusts some says the role
        // does not exist (in English or in Chinese).
        if (needsPassword || reason.contains(QLatin1String("does not exist")) || reason.contains(QStringLiteral("不存在")))
            return false;
        return std::nullopt;
    }
    const handover::Followed followed = handover::follow(&reason);
    if (followed == handover::Followed::Failed) {
        db::close();
        if (why) *why = reason;
        return std::nullopt;
    }
    pendingServer().reset();
    bool readOnly = false;
    if (!begin(db::server(), writableData(), &readOnly, true)) {
        if (why) why->clear();  // told already
        return std::nullopt;
    }
    return true;
}

namespace {

bool begin(std::optional<db::Server> server, bool dataWritable, bool* readOnly, bool connected) {
    const QString path = app::databasePath();
    writableData() = dataWritable;
    QString where = server ? server->text() : native(path);
    QString why;
    if (server) {
        if (!connected && !connect(*server, &why)) {
            fatal(QStringLiteral("无法连接数据库服务器，程序无法运行：\r\n%1").arg(why));
            return false;
        }
        handover::watch();
        reconnect::watch();
        where = db::server()->text();
        // An empty database on the server becomes a new school, as a missing file does.
        if (dialect::isEmpty(db::connection()) && !schema::createOnServer(&why)) {
            db::close();
            fatal(QStringLiteral("无法在%1中建立数据表：\r\n\r\n%2").arg(where, why));
            return false;
        }
    } else {
        // A 0-byte file is what an interrupted first start of older versions
        // left: it holds nothing, so it counts as no database.
        const QFileInfo file(path);
        const bool empty = file.exists() && file.isFile() && file.size() == 0;
        if (!file.exists() || empty) {
            if (empty && !QFile::remove(path))
                why = QStringLiteral("没有在文件夹“%1”中写入的权限。").arg(native(app::dataDir()));
            if (!why.isEmpty() || !schema::createDatabase(path, &why)) {
                fatal(QStringLiteral("无法创建数据库文件：\r\n%1\r\n\r\n%2").arg(native(path), why));
                return false;
            }
        }
        why = schema::checkFile(path);
        if (!why.isEmpty()) {
            damaged(path, why);
            return false;
        }
        // Without a writable folder the engine cannot keep its journal: read only.
        if (!db::open(path, &why, !dataWritable)) {
            fatal(QStringLiteral("无法打开数据库文件：\r\n%1\r\n\r\n%2").arg(native(path), why));
            return false;
        }
    }
    auto unusable = [&](const QString& reason) {
        if (server) fatal(QStringLiteral("%1不能作为排课软件的数据库使用：\r\n\r\n%2").arg(where, reason));
        else damaged(path, reason);
    };
    int code = 0;
    why = schema::verify(db::connection(), &code);
    if (!why.isEmpty()) {
        // A newer program's file is left as it is: this one could spoil it.
        const bool newer = !isBusy(code) && !schema::newerVersion(db::connection()).isEmpty();
        db::close();
        if (isBusy(code)) inUse(where, why);
        else if (newer)
            fatal(QStringLiteral("数据库是较新版本的排课软件建立的，本程序不能使用：\r\n%1\r\n\r\n%2\r\n\r\n"
                                 "数据库没有任何改动。")
                      .arg(where, why));
        else unusable(why);
        return false;
    }

    int periods = 0;
    try {
        periods = schema::periodsPerDay();
    } catch (const db::Error& e) {
        db::close();
        if (isBusy(e.code)) inUse(where, e.message);
        else unusable(e.message);
        return false;
    }
    if (!periods) {
        missingPeriods();
        return false;
    }
    app::g().gJnall = QString::number(periods);
    // What a run killed while writing a finished file left in the output
    // folder (it may be shared: only what no writer holds goes).
    if (const QString output = settings::outputFolder(); QFileInfo(output).isDir()) files::removeLeftovers(output);

    // With a role of their own the user may not change the tables: the
    // owner's account brings the database up to date first.
    if (server && !server->roles.isEmpty() && schema::version() < schema::kVersion) {
        db::close();
        fatal(QStringLiteral("%1需要升级到本程序的版本，只有数据表的所有者才能升级：请先在设置文件 [database] 中"
                             "写所有者的账号（user=）启动一次程序。\r\n\r\n数据库没有任何改动。")
                  .arg(where));
        return false;
    }
    *readOnly = (!server && !dataWritable) || db::isReadOnly();
    if (!*readOnly) db::guard(QStringLiteral("更新教师的拼音首字母"), [] { schema::upgrade(); });

    // What works only in part is told in one message; the program goes on.
    QStringList notes;
    // A reader's own role says so without a note: the program shows them as 只读用户 anyway.
    if (*readOnly && !(server && !server->roles.isEmpty()))
        notes << (server ? QStringLiteral("%1只允许读取，程序只能查看数据，不能保存修改。").arg(where)
                         : QStringLiteral("数据库文件“%1”%2，程序只能查看数据，不能保存修改。")
                               .arg(native(path), dataWritable ? QStringLiteral("是只读的")
                                                               : QStringLiteral("所在的文件夹不能写入")));
    QStringList missing;
    for (const QString& folder : {scratch::backupFolder(), QDir(app::workDir()).filePath(QStringLiteral("photos"))})
        if (!folders::makePrivate(folder)) missing << QFileInfo(folder).fileName();
    if (!missing.isEmpty())
        notes << QStringLiteral("无法在文件夹“%1”中创建文件夹 %2（没有写入权限），数据库备份将无法进行。")
                     .arg(native(app::workDir()), missing.join(QStringLiteral("、")));
    notes << settings::problems();
    if (!notes.isEmpty()) ui::warning(notes.join(QStringLiteral("\r\n\r\n")), QStringLiteral("提示"));
    return true;
}

}  // namespace


}  // namespace startup
