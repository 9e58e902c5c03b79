/*
 * Registers the two 选课走班 dialogs under their menu names, each created with its parent in
 * ModalLoading mode.
 */
#include "frmzb_bianpai.h"
#include "frmzb_xuanke.h"
#include "registerscreens.h"
#include "screens.h"

void registerZoubanScreens() {
    using screens::Mode;
    screens::add(QStringLiteral("munZb_xuanke"), Mode::ModalLoading, [](QWidget* p) { return new FrmZb_xuanke(p); });
    screens::add(QStringLiteral("munZb_bianpai"), Mode::ModalLoading, [](QWidget* p) { return new FrmZb_bianpai(p); });
}
