#pragma once
// Checks of target test images: each failed check prints its place and
// condition; finish() exits with the number of failures.
#include "tests/support/semihosting.hpp"

namespace test_support {

extern int failures;

inline void check(bool ok, const char* what) {
    if (ok) return;
    ++failures;
    print("FAIL ");
    print(what);
    print("\n");
}

inline void checkEqual(long actual, long expected, const char* what) {
    if (actual == expected) return;
    check(false, what);
    print("  got ");
    printNumber(actual);
    print(", expected ");
    printNumber(expected);
    print("\n");
}

[[noreturn]] inline void finish() {
    print(failures == 0 ? "all checks passed\n" : "checks failed\n");
    exitWith(failures);
}

} // namespace test_support

#define TEST_STRINGIZE2(x) #x
#define TEST_STRINGIZE(x) TEST_STRINGIZE2(x)
#define TEST_PLACE __FILE__ ":" TEST_STRINGIZE(__LINE__) ": "
#define CHECK(condition) ::test_support::check((condition), TEST_PLACE #condition)
#define CHECK_EQUAL(actual, expected)                                                                        \
    ::test_support::checkEqual(long(actual), long(expected), TEST_PLACE #actual " == " #expected)
