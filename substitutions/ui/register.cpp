/*
 * Registers each daily-changes screen with the screens registry under its menu name, with the mode
 * it opens in and a factory that builds the form on the parent it is given. screens::open finds a
 * screen by that name, as inTerm in tdkwidgets.cpp does for munTdk_xiaoli.
 */
#include "frmtdk_anpai.h"
#include "frmtdk_jilu.h"
#include "frmtdk_qingjia.h"
#include "frmtdk_shezhi.h"
#include "frmtdk_tongji.h"
#include "frmtdk_tongzhi.h"
#include "frmtdk_xiaoli.h"
#include "registerscreens.h"
#include "screens.h"

void registerSubstitutionScreens() {
    using screens::Mode;
    // Each lambda builds a new form on each call; the registry decides, by the mode, how the form
    // is shown.
    screens::add(QStringLiteral("munTdk_xiaoli"), Mode::Modal, [](QWidget* p) { return new FrmTdk_xiaoli(p); });
    screens::add(QStringLiteral("munTdk_shezhi"), Mode::Modal, [](QWidget* p) { return new FrmTdk_shezhi(p); });
    screens::add(QStringLiteral("munTdk_qingjia"), Mode::ModalLoading, [](QWidget* p) { return new FrmTdk_qingjia(p); });
    screens::add(QStringLiteral("munTdk_anpai"), Mode::ModalLoading, [](QWidget* p) { return new FrmTdk_anpai(p); });
    screens::add(QStringLiteral("munTdk_jilu"), Mode::ModalLoading, [](QWidget* p) { return new FrmTdk_jilu(p); });
    screens::add(QStringLiteral("munTdk_tongzhi"), Mode::Modal, [](QWidget* p) { return new FrmTdk_tongzhi(p); });
    screens::add(QStringLiteral("munTdk_tongji"), Mode::ModalLoading, [](QWidget* p) { return new FrmTdk_tongji(p); });
}
