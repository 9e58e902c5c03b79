#pragma once
#include <QString>

// Program settings kept in data/paike.ini beside the database. Every value has
// a default, so the file need not exist.
namespace settings {

// Password of the administrator account of a new database; the login window
// offers it while the administrator still has it.
QString defaultPassword();
inline const QString kDefaultLogin = QStringLiteral("admin");

// Folder that finished spreadsheets and documents are written to before the
// desktop opens them: output/folder of the settings file, else 排课导出 in the
// system's temporary folder.
QString outputFolder();

// PBKDF2 iterations for newly stored passwords (never below 100000).
int passwordIterations();

}  // namespace settings
