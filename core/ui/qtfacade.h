#pragma once

// Installs the real message boxes, file dialogs, external opener, program
// end and wait cursor behind the facades of prompt.h.
void installQtFacades();
