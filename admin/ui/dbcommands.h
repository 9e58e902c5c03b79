#pragma once

class QWidget;

// The restore, compaction and export commands of the menu 数据库管理.
namespace dbcommands {

// Asks for a backup, checks it and puts it in place of the live database;
// then the main window (parent's window) is closed through its exit
// confirmation for the user to log in again.
void restore(QWidget* parent);
// Compacts the live database after a question, telling the sizes.
void compact();
// 导出为本地数据库: the school on the server into a new database file the
// clerk names (to take a copy home); the program stays on the server.
void exportLocal();

// 用户的数据库账号: on the server, gives every program user a server role of
// their own (asks the logged-in user's password), or tells how it is used.
void userAccounts();

}  // namespace dbcommands
