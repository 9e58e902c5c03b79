#include "testplatform.h"

#include <QtGlobal>

namespace testplatform {

bool hasModes() { return false; }
unsigned modeOf(const QString&) { return 0; }
void setMode(const QString&, unsigned) {}
unsigned setUmask(unsigned) { return 0; }
bool superuser() { return false; }
void becomeNobody() { qFatal("no other identity on Windows"); }
void becomeSuperuser() {}
FileSizeLimit::FileSizeLimit(long long) {}
FileSizeLimit::~FileSizeLimit() = default;
bool FileSizeLimit::available() { return false; }

}  // namespace testplatform
