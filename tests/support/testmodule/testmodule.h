// Entry points of the test module, shared by the module and the tests that load it.
#ifndef VTDIC_TEST_MODULE_H
#define VTDIC_TEST_MODULE_H

#define VTDIC_TEST_MODULE_NAME "VTTEST14M"

// "testModuleAdd": the sum of its arguments.
using TestModuleAddFn = int (*)(int, int);

#endif
