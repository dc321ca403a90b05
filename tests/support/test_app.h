// The application object of the test programs: it counts how updates ended,
// verified or failed, as the real application passes that to its window.
#pragma once

namespace Drovik::Test {

int UpdateFinishedCalls();
int UpdateFailedCalls();

}  // namespace Drovik::Test
