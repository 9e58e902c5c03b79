#include "frmpkprint_kebiaobj.h"
#include "frmpkprint_kebiaojs.h"
#include "registerscreens.h"
#include "screens.h"

void registerOutputScreens() {
    using screens::Mode;
    screens::add(QStringLiteral("munPrint_kebiaobj"), Mode::Modal,
                 [](QWidget* p) { return FrmPkPrint_kebiaobj::create(p); });
    screens::add(QStringLiteral("munPrint_kebiaojs"), Mode::Modal,
                 [](QWidget* p) { return FrmPkPrint_kebiaojs::create(p); });
}
