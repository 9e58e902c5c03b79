#include "sampleschool.h"

namespace sample {
Size small() { return {}; }
Size large() { return {6, 25, 15, 400, 1.0, 20261213}; }
void build(const Size&) {}
}  // namespace sample
