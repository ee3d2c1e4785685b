/*
 * Checks how an error's identity text is built from class, code, an optional extra value and, when
 * raised through ThrowError, the throwing file name and line, and checks the description attached
 * to a class and code.
 */
#include "core/UError.h"

#include <gtest/gtest.h>

#include "support/ErrorAssert.h"

namespace cvs {
namespace {

TEST(UError, IdentityTextForms) {
  UError plain(4, 119, std::nullopt, std::source_location());
  EXPECT_EQ(plain.IdentityText(), "ID 4/119");
  UError withExtra(4, 103, 2, std::source_location());
  EXPECT_EQ(withExtra.IdentityText(), "ID 4/103 [2]");
  try {
    ThrowError(8, 101, -5);
  } catch (const UError& e) {
    EXPECT_EQ(e.IdentityText().rfind("ID 8/101 [-5] @ UError_test.cpp #", 0), 0u)
        << e.IdentityText();
    EXPECT_EQ(e.Description(), "The network address is not valid.");
  }
}

TEST(UError, ThrowErrorCarriesIdentity) {
  EXPECT_FRAMEWORK_ERROR(ThrowError(kErrClassProgram, kErrMissingObject), 1, 2);
}

}  // namespace
}  // namespace cvs
