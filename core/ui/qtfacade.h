#pragma once

// Installs the real message boxes, file dialogs, external opener and program
// end behind the facades of prompt.h.
void installQtFacades();
