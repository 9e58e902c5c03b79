#include "frmpkprint_kebiaobj.h"
#include "frmpkprint_kebiaojs.h"
#include "frmpkprint_quanxiao.h"
#include "frmpkpublish_rili.h"
#include "frmpkpublish_web.h"
#include "registerscreens.h"
#include "screens.h"

void registerOutputScreens() {
    using screens::Mode;
    screens::add(QStringLiteral("munPrint_kebiaobj"), Mode::Modal,
                 [](QWidget* p) { return FrmPkPrint_kebiaobj::create(p); });
    screens::add(QStringLiteral("munPrint_kebiaojs"), Mode::Modal,
                 [](QWidget* p) { return FrmPkPrint_kebiaojs::create(p); });
    screens::add(QStringLiteral("munPrint_quanxiao"), Mode::Modal,
                 [](QWidget* p) { return FrmPkPrint_quanxiao::create(p); });
    screens::add(QStringLiteral("munPrint_web"), Mode::Modal, [](QWidget* p) { return new FrmPkPublish_web(p); });
    screens::add(QStringLiteral("munPrint_rili"), Mode::Modal, [](QWidget* p) { return new FrmPkPublish_rili(p); });
}
