#pragma once

// Installs the real message boxes, file dialogs, external opener, program
// end and wait cursor behind the facades of prompt.h.
void installQtFacades();

namespace ui {
class Printing;
}
// The system's printing with its preview, as installQtFacades() installs it.
ui::Printing& systemPrinting();
