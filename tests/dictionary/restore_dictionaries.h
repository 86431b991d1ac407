// Tests change the process-wide dictionaries; this fixture gives the next test the state a
// freshly loaded library has.
#ifndef VTDIC_TESTS_DICTIONARY_RESTORE_DICTIONARIES_H
#define VTDIC_TESTS_DICTIONARY_RESTORE_DICTIONARIES_H

#include <gtest/gtest.h>

#include "dictionary/library_state.h"

class RestoreDictionaries : public ::testing::Test {
protected:
  void TearDown() override {
    vtdic::UnloadDictionaries();
    ASSERT_EQ(vtdic::LoadDictionaries(), 1u);
  }
};

#endif
