#include "testmodule.h"

extern "C" __attribute__((visibility("default"))) int testModuleAdd(int a, int b) {
  return a + b;
}

// Make sure the declared type and the definition agree.
[[maybe_unused]] static constexpr TestModuleAddFn kCheckType = testModuleAdd;
