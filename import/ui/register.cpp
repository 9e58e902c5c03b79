#include "importform.h"
#include "registerscreens.h"
#include "screens.h"

void registerImportScreens() {
    using screens::Mode;
    screens::add(QStringLiteral("munxlsin_bjjs"), Mode::Modal, makeClassTeachersImport);
    screens::add(QStringLiteral("munxlsin_xkkeshi"), Mode::Modal, makeQuotasImport);
    screens::add(QStringLiteral("munxlsin_banzhuren"), Mode::Modal, makeHeadTeachersImport);
    screens::add(QStringLiteral("munxlsin_jsmd"), Mode::Modal, makeRosterImport);
}
