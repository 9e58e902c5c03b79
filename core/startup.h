#pragma once
#include <QLockFile>
#include <QString>

#include <memory>

namespace startup {

// The start-up steps before the login window: open (or on first start create)
// the database, read the periods per day into gJnall, refuse a second running
// instance, create the folders backup_数据库备份 and photos. Every refusal is
// shown through the message facade. On success the returned lock must be kept
// until the program ends; on failure it is null and the program ends.
std::unique_ptr<QLockFile> run();

// The lock file that marks a running instance (released by the system when
// the process dies, so a crash never leaves it stuck).
QString lockPath();

}  // namespace startup
