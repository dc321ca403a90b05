// The application object of the test programs: it counts the completions of
// verified updates, as the real application passes them to its window.
#pragma once

namespace Drovik::Test {

int UpdateFinishedCalls();

}  // namespace Drovik::Test
