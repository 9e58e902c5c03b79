#include "frmpaike.h"
#include "registerscreens.h"
#include "screens.h"

void registerSchedulingScreens() {
    screens::add(QStringLiteral("munPaike"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return FrmPaike::create(parent); });
}
