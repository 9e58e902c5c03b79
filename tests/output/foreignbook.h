#pragma once
// Workbooks for the tests, kept apart from the test classes (moc does not
// read raw string literals).
#include "package.h"

// A workbook as another program might write it: a prefixed namespace, rich
// and phonetic strings, formulas with cached values, sparse rows and cells
// without references, the 1904 date system, custom number formats, a second
// empty sheet.
opc::Package foreignPackage();
