// A null check on null writes its report to USART0 and stops the main flow
// without touching the null reference. The test that runs this image compares
// the run's serial output with the exact report; the image itself checks the
// line control setting and that the main flow went no further.
#include "hardware/registers.hpp"
#include "runtime/null_check.hpp"
#include "runtime/object.hpp"
#include "tests/support/check.hpp"
#include "tests/support/stop_watch.hpp"

using up_core::up_lang::uc_Object;
using namespace up_nivra::up_hardware;

namespace {

volatile bool reportReturned;

void verdict() {
    CHECK(!reportReturned);
    CHECK_EQUAL(LPC_USART0_LCR.read(), 3);
}

} // namespace

int main() {
    // The line control register leaves reset at 0: the report sets it.
    CHECK(LPC_USART0_LCR.read() != 3);
    test_support::exitWhenMainFlowStops(verdict);
    uc_Object* volatile nothing = nullptr;
    up_core::up_lang::nullCheck(static_cast<uc_Object*>(nothing))->handles = 1;
    reportReturned = true;
    for (;;) __asm__ volatile("");
}
