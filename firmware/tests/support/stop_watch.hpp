#pragma once
// Watching for the main flow to stop for good, which it does by looping in
// _exit after an uncaught throw or a fault report.
namespace test_support {

// From here on, every SysTick exception (the framework's handler still runs
// first) looks at where the main flow was interrupted. Once it has stood in
// _exit for three ticks in a row, `verdict` runs its checks and the image
// exits with the failure count. When the main flow has not stopped after
// `tickLimit` ticks, the image exits as failed.
void exitWhenMainFlowStops(void (*verdict)(), int tickLimit = 30);

} // namespace test_support
