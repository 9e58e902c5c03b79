#pragma once
#include <QString>

namespace app {

// Values shared by every screen for as long as the program runs.
struct Globals {
    QString gJnall;  // periods per day, as read at start-up ("6".."9")
    QString gLogin;  // login of the user
    QString gXm;     // full name of the user
    QString gQx;     // role of the user
    QString gDwmc;   // name of the school

    int jnall() const { return gJnall.toInt(); }
    bool readOnly() const;
};

Globals& g();

inline const QString kRoleAdmin = QStringLiteral("超级管理员");
inline const QString kRoleReadOnly = QStringLiteral("只读用户");

// Where the program keeps its data.
enum class Layout {
    Portable,   // a data folder beside the executable (the build folder, a memory stick)
    Installed,  // the user's data folder (~/.local/share/paike), the program from a package
    Given,      // a data folder named on the command line (--data)
};
Layout layout();
// "便携方式" and where, as the about box and --help tell it.
QString layoutText();

// The folder of the files that ship with the program (xlt, 录入模板, bg,
// help): the executable's folder when they lie beside it, else ../share/paike
// from it (the layout of the package, wherever it is unpacked).
QString programDir();
// The folder of data/, backup_数据库备份 and photos: the executable's folder
// in the portable layout, the user's data folder when installed.
QString workDir();
// The folder of the database and paike.ini.
QString dataDir();
QString databasePath();
// A shipped template by its path below the program's xlt folder
// ("导出模板/导出报表.xltx"; "\\" is taken as "/").
QString xltPath(const QString& below);

// Tests and tools: a program folder holding both the shipped files and the
// data (the portable layout there).
void setProgramDir(const QString& dir);
// The command line's --data: the folder that holds pkmaindata.db. Backups and
// photos go beside it when it is named "data", else into it.
void useDataDir(const QString& dir);

}  // namespace app
