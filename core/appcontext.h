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

// The program folder is the executable's folder; tests may point it elsewhere.
QString programDir();
void setProgramDir(const QString& dir);
QString dataDir();
QString databasePath();
// A shipped template by its path below the program's xlt folder
// ("导出模板/导出报表.xltx"; "\\" is taken as "/").
QString xltPath(const QString& below);

}  // namespace app
