// What the image library's native tests share: the text of an error chain,
// and a started library with a resource list for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "imagelib/tov.h"

namespace fixtures {

// The chain as "operation: reason" lines, failure first; frees the chain.
inline std::string take_text(tov_Error* chain) {
  std::string text;
  for (const tov_Error* e = chain; e != nullptr; e = e->next) {
    if (!text.empty()) text += '\n';
    text += std::string(tov_ErrorOperation(e)) + ": " + tov_ErrorReason(e);
  }
  tov_ErrorFree(chain);
  return text;
}

// The library started and a resource list made before each test; the list
// released (everything on it, for the leak checker to see) and the library
// stopped after it, no failure of the seam left armed.
class StartedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tov_Initialise(), nullptr);
    ASSERT_EQ(tov_ResourcesNew(&list, 0), nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(tov_ResourcesFree(&list), nullptr);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(tov_Exit(), nullptr);
    tov__InjectFailure(nullptr);
  }
  tov_Resources* list = nullptr;
};

}  // namespace fixtures
