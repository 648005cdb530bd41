/*
 * Loads shared libraries at run time and resolves functions in them by name; a failure shows as
 * false or a null pointer, with the reason in ErrorText.
 */
#include "platform/base/dynlib.h"

#include <gtest/gtest.h>

namespace rx::platform {

TEST(DynamicLibrary, MissingLibraryIsAnErrorValue) {
  DynamicLibrary lib;
  EXPECT_FALSE(lib.Load("SDKAudioIDNotInstalled.dll"));
  EXPECT_FALSE(lib.IsLoaded());
  EXPECT_NE(lib.ErrorText().find("SDKAudioIDNotInstalled.dll"), std::string::npos);
  // Resolving without a loaded library gives null instead of crashing.
  EXPECT_EQ(lib.Resolve<void (*)()>("CreateInstance"), nullptr);
  EXPECT_FALSE(lib.ErrorText().empty());
}

TEST(DynamicLibrary, ResolvesEntryPointsByNameAndReportsMissingOnes) {
  DynamicLibrary lib;
  ASSERT_TRUE(lib.Load("libm.so.6")) << lib.ErrorText();
  auto cosine = lib.Resolve<double (*)(double)>("cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(lib.Resolve<void (*)()>("NoSuchEntryPoint"), nullptr);
  EXPECT_NE(lib.ErrorText().find("NoSuchEntryPoint"), std::string::npos);

  // The handle changes owner: the source reads as not loaded, and the new object still resolves.
  DynamicLibrary moved(std::move(lib));
  EXPECT_TRUE(moved.IsLoaded());
  EXPECT_FALSE(lib.IsLoaded());
  EXPECT_NE(moved.Resolve<double (*)(double)>("sin"), nullptr);
}

}  // namespace rx::platform
