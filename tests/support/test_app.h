// The application object of the test programs: it counts how updates ended,
// verified or failed, as the real application passes that to its window.
#pragma once

#include <functional>

namespace Drovik::Test {

int UpdateFinishedCalls();
int UpdateFailedCalls();

// Where the console test programs' application object passes the end of an
// update on, after counting it, as drovik-update's passes it to its run;
// empty for nowhere.
void SetUpdateEndHook(std::function<void(bool finished)> hook);

}  // namespace Drovik::Test
