// Keeping the machine awake while an update runs.
#pragma once

// false: keep the machine from sleeping or idling into sleep from now on;
// true: withdraw that. Goes on quietly where the system offers no way to ask.
void AllowSystemSleep(bool allow);
// False from AllowSystemSleep(false) to AllowSystemSleep(true).
bool SystemSleepAllowed();
