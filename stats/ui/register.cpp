#include "frmpksetks_count.h"
#include "frmpksetks_count_view.h"
#include "registerscreens.h"
#include "screens.h"

void registerStatsScreens() {
    screens::add(QStringLiteral("munSetks_count"), screens::Mode::Modal,
                 [](QWidget* parent) -> QWidget* { return new FrmPkSetks_count(parent); });
    screens::add(QStringLiteral("munSetks_view"), screens::Mode::ModalLoading,
                 [](QWidget* parent) -> QWidget* { return new FrmPkSetks_count_view(parent); });
}
