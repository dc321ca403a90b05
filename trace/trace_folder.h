// The folder the kept traces live in, shared by every run of both programs,
// several of which may run at once. Each run touches only its own files, and
// another's only once that run's process is gone. Names sort by age:
//
//   running-<pid>[-<n>].trace                      a run whose update has not started
//   update-<start, UTC>-<pid>[-<n>].trace          a run that started an update
//                                                  e.g. update-20261216T231500Z-4711.trace
//   last-update.trace -> update-....trace          the newest update that is over
//
// <n> tells apart the runs one process makes in the same second.
#pragma once

#include <cstddef>
#include <string>

namespace Drovik::TraceFiles {

// How many runs' traces stay.
constexpr size_t kKept = 10;

// The folder and its parents made, for the user alone: a trace names the
// user's devices. A folder of the user's made readable to others, as earlier
// versions made it, is closed. False when it cannot be made.
bool Prepare(const std::string& folder);
// Removes the files of runs whose update never started and whose process is
// gone.
void RemoveStale(const std::string& folder);
// A new empty file for this process's run, readable by the user alone; its
// path, or empty when none can be made.
std::string CreateRunFile(const std::string& folder);
// The run's file takes its kept name, start being the run's start as
// "20261216T231500Z"; the new path, or empty when it cannot be renamed.
std::string KeepRunFile(const std::string& path, const std::string& folder,
                        const std::string& start);
// Removes the oldest kept traces beyond kKept, but never one whose process
// still runs, nor the one last-update.trace names.
void RemoveOldest(const std::string& folder);
// last-update.trace names file (a name in folder) unless it names a newer
// update already: a link, or a copy where the folder takes no link.
void MakeLast(const std::string& folder, const std::string& file);

}  // namespace Drovik::TraceFiles
