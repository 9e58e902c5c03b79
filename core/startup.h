#pragma once
#include "db.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform {
class FolderLock;
}

namespace startup {

// The start-up steps before the login window: claim the program's data folder
// (one running instance), remove what a killed run left of its scratch
// files, open (or on first start create) the database and check it (a file
// of a newer program is refused untouched), read the periods per day into
// gJnall, bring older database
// contents up to date, create the folders backup_数据库备份 and photos, and
// tell in one message what only works read-only. Every refusal is shown
// through the message facade. On success the returned instance must be kept
// until the program ends; on failure it is null and the program ends.
struct Instance {
    std::unique_ptr<platform::FolderLock> lock;  // released by the system when the process ends
    bool readOnly = false;                // the database can be read but not written
    bool dataWritable = true;             // the data folder can be written
    Instance();
    ~Instance();
};
std::unique_ptr<Instance> run();

// Opens the shared connection on a server database, asking the clerk for the
// password (through the message facade) while the server wants one and the
// clerk gives one; the password given stays with the connection
// (db::server()) for the program's run. A database replaced by a restore is
// left for the one that replaced it (handover::follow). False with the
// reason.
bool connect(db::Server server, QString* why);

// Whether the database waits for the login window's user: each program user
// logs in to the server with a role of their own ([database] roles=).
bool pendingLogin();
// The login window's user connects with their role and password, and the
// start goes on as run() does for the other databases. True when connected
// (or nothing was pending); false when the server refused the name and
// password (*why tells the server's words); nullopt when the program cannot
// go on (*why the reason, or empty when a message told it already).
std::optional<bool> loginToServer(const QString& user, const QString& password, QString* why);
// Before another user logs in (重新登录): the connection of the user's role
// is closed and the login window connects again.
void logOutOfServer();

// A lock file left by earlier versions of the program (no longer used; removed
// at start-up when it can be).
QString lockPath();

}  // namespace startup
