#include "frmpk_danweixx.h"
#include "frmpkset_gudingpk.h"
#include "frmpkset_initialize.h"
#include "frmpkset_jsmd.h"
#include "frmpkset_js_nopksj.h"
#include "frmpkset_nianji.h"
#include "frmpkset_output.h"
#include "frmpkset_sys_jieshu.h"
#include "frmpkset_zuoxi.h"
#include "frmpksetxuke.h"
#include "registerscreens.h"
#include "screens.h"

void registerSetupScreens() {
    using screens::Mode;
    screens::add(QStringLiteral("munSet_sys_jieshu"), Mode::Modal,
                 [](QWidget* p) { return new FrmPkSet_sys_jieshu(p); });
    screens::add(QStringLiteral("munSet_zuoxi"), Mode::Modal, [](QWidget* p) { return new FrmPkSet_zuoxi(p); });
    screens::add(QStringLiteral("munSet_nianji"), Mode::Modal, [](QWidget* p) { return new FrmPkSet_nianji(p); });
    screens::add(QStringLiteral("munSetXuke"), Mode::Modal, [](QWidget* p) { return new FrmPkSetXuke(p); });
    screens::add(QStringLiteral("munSet_jsnopksj"), Mode::Modal, [](QWidget* p) { return new FrmPkSet_js_nopksj(p); });
    screens::add(QStringLiteral("munSet_gudingPk"), Mode::Modal, [](QWidget* p) { return new FrmPkSet_gudingPk(p); });
    screens::add(QStringLiteral("munSet_danweixx"), Mode::Modal, [](QWidget* p) { return new FrmPk_danweixx(p); });
    screens::add(QStringLiteral("munSet_output"), Mode::Modal, [](QWidget* p) { return new FrmPkSet_output(p); });
    screens::add(QStringLiteral("munSetjsmd"), Mode::Modal, [](QWidget* p) { return new FrmPkSet_jsmd(p); });
    screens::add(QStringLiteral("munSet_initialize"), Mode::Modal, [](QWidget* p) { return new FrmPkSet_initialize(p); });
}
