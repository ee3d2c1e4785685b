// tests/support/ErrorAssert.h
// Checks that an expression raises the framework error of a given class and code.
#pragma once

#include <gtest/gtest.h>

#include "core/UError.h"

// The expression is evaluated and its value discarded. If it returns normally, the test records a
// failure naming the expected class and code. If it throws UError, both values are compared. Any
// other exception passes out of the macro. The do/while(0) wrapper makes the macro a single
// statement.
#define EXPECT_FRAMEWORK_ERROR(expr, cls, code)                                            \
  do {                                                                                      \
    try {                                                                                   \
      (void)(expr);                                                                         \
      ADD_FAILURE() << "expected framework error " << (cls) << "/" << (code) << " from " #expr; \
    } catch (const ::cvs::UError& e) {                                                      \
      EXPECT_EQ(e.Class(), (cls)) << #expr;                                                 \
      EXPECT_EQ(e.Code(), (code)) << #expr;                                                 \
    }                                                                                       \
  } while (0)
