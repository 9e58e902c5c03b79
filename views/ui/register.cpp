#include "frmpkbjkebiaolist.h"
#include "frmpkkbview.h"
#include "frmpknjjs_view.h"
#include "frmpksetbjjslist.h"
#include "frmpksetbjxkkeshilist.h"
#include "frmpksetbjxkkeshiview.h"
#include "registerscreens.h"
#include "screens.h"

void registerViewScreens() {
    using screens::Mode;
    screens::add(QStringLiteral("munPkkbview"), Mode::Modal, [](QWidget* p) { return FrmPkkbview::create(p); });
    screens::add(QStringLiteral("munSetbjkebiaolist"), Mode::ChildLoading,
                 [](QWidget* p) { return FrmPkbjkebiaolist::create(p); });
    screens::add(QStringLiteral("munSetbjjslist"), Mode::ChildLoading,
                 [](QWidget* p) { return new FrmPkSetbjjslist(p); });
    screens::add(QStringLiteral("munnjjs_view"), Mode::ModalLoading, [](QWidget* p) { return new FrmPknjjs_view(p); });
    screens::add(QStringLiteral("munSetbjxkkeshiView"), Mode::ModalLoading,
                 [](QWidget* p) { return new FrmPkSetbjxkkeshiView(p); });
    screens::add(QStringLiteral("munSetbjxkkeshilist"), Mode::ModalLoading,
                 [](QWidget* p) { return new FrmPkSetbjxkkeshilist(p); });
}
