#include "frmpaike.h"
#include "frmpkauto.h"
#include "frmpk_jsweitiao.h"
#include "frmpkset_kebiaoqianyi.h"
#include "registerscreens.h"
#include "screens.h"

void registerSchedulingScreens() {
    screens::add(QStringLiteral("munPaike"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return FrmPaike::create(parent); });
    screens::add(QStringLiteral("munPkAuto"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return FrmPkAuto::create(parent); });
    screens::add(QStringLiteral("munSet_bjjsweitiao"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return FrmPk_jsweitiao::create(parent); });
    screens::add(QStringLiteral("munSet_kebiaoqianyi"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return new FrmPkSet_kebiaoqianyi(parent); });
}
