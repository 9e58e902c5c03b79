#include "frmpaike.h"
#include "frmpkauto.h"
#include "frmpkchangdi.h"
#include "frmpkclash.h"
#include "frmpkheban.h"
#include "frmpkjiaoshi.h"
#include "frmpkliantang.h"
#include "frmpk_jsweitiao.h"
#include "frmpkset_kebiaoqianyi.h"
#include "registerscreens.h"
#include "screens.h"

void registerSchedulingScreens() {
    screens::add(QStringLiteral("munPaike"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return FrmPaike::create(parent); });
    screens::add(QStringLiteral("munPkAuto"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return FrmPkAuto::create(parent); });
    screens::add(QStringLiteral("munPkClash"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return new FrmPkClash(parent); });
    screens::add(QStringLiteral("munPkLiantang"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return new FrmPkLiantang(parent); });
    screens::add(QStringLiteral("munPkHeban"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return new FrmPkHeban(parent); });
    screens::add(QStringLiteral("munPkChangdi"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return new FrmPkChangdi(parent); });
    screens::add(QStringLiteral("munPkJiaoshi"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return new FrmPkJiaoshi(parent); });
    screens::add(QStringLiteral("munSet_bjjsweitiao"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return FrmPk_jsweitiao::create(parent); });
    screens::add(QStringLiteral("munSet_kebiaoqianyi"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return new FrmPkSet_kebiaoqianyi(parent); });
}
