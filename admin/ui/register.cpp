#include "dbcommands.h"
#include "frmabout.h"
#include "frmpk_db_audit.h"
#include "frmpk_db_backup.h"
#include "frmpk_db_server.h"
#include "frmpk_help_liucheng.h"
#include "frmpkset_user.h"
#include "frmpkset_user_pwd_upd.h"
#include "helpdocs.h"
#include "login.h"
#include "serverroles.h"
#include "registerscreens.h"
#include "screens.h"

void registerAdminScreens() {
    using screens::Mode;
    login::setAfterLogin([](const login::Account& a, const QString& pass) { serverroles::afterLogin(a.login, a.qx, pass); });
    screens::add(QStringLiteral("munDLYHGL"), Mode::Modal, [](QWidget* p) { return new FrmPkSet_User(p); });
    screens::add(QStringLiteral("munMMXG"), Mode::Modal, [](QWidget* p) { return new FrmPkSet_User_pwd_upd(p); });
    screens::add(QStringLiteral("munSJBF"), Mode::Modal, [](QWidget* p) { return new FrmPk_db_backup(p); });
    screens::add(QStringLiteral("munSJHY"), Mode::Command, [](QWidget* p) -> QWidget* {
        dbcommands::restore(p);
        return nullptr;
    });
    screens::add(QStringLiteral("munSJyasuo"), Mode::Command, [](QWidget*) -> QWidget* {
        dbcommands::compact();
        return nullptr;
    });
    screens::add(QStringLiteral("munSJZH"), Mode::Command, [](QWidget*) -> QWidget* {
        dbcommands::userAccounts();
        return nullptr;
    });
    screens::add(QStringLiteral("munSJJL"), Mode::Modal, [](QWidget* p) { return new FrmPk_db_audit(p); });
    screens::add(QStringLiteral("munSJServer"), Mode::Modal, [](QWidget* p) { return new FrmPk_db_server(p); });
    screens::add(QStringLiteral("munSJLocal"), Mode::Command, [](QWidget*) -> QWidget* {
        dbcommands::exportLocal();
        return nullptr;
    });
    screens::add(QStringLiteral("munHelp_liucheng"), Mode::Modeless,
                 [](QWidget* p) { return new FrmPk_Help_liucheng(p); });
    screens::add(QStringLiteral("munXTBZ"), Mode::Command, [](QWidget*) -> QWidget* {
        helpdocs::openInBrowser(helpdocs::frontPage());
        return nullptr;
    });
    screens::add(QStringLiteral("munGY"), Mode::Modal, [](QWidget* p) { return new FrmAbout(p); });
}
