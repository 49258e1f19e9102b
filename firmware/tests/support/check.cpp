#include "tests/support/check.hpp"

namespace test_support {

int failures = 0;

} // namespace test_support
