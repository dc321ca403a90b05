// The CPU time of this process's threads one by one, so that a benchmark can
// tell the host's share from the simulated drum's and the link's. Threads are
// told apart by their system ids; those that end are no longer counted.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace Drovik::Bench {

using ThreadIds = std::set<pid_t>;

// A thread's time on a CPU so far: in all, exact to the nanosecond, and in
// its own code (not the kernel's), counted in the system's clock ticks.
struct ThreadTime {
  std::chrono::nanoseconds all{0};
  std::chrono::nanoseconds user{0};
  // Times it went to sleep of its own accord: each one costs a wake after.
  uint64_t wakes = 0;
};

// The threads alive now.
ThreadIds LiveThreads();
// The calling thread's id.
pid_t ThisThread();
// The name the system shows for a thread; empty once it has ended.
std::string ThreadName(pid_t thread);
// By each thread alive now.
std::map<pid_t, ThreadTime> ThreadTimes();

// The threads that appeared between two looks.
ThreadIds Born(const ThreadIds& before, const ThreadIds& after);

// CPU time of named groups of threads between Start and Stop.
class CThreadClock {
 public:
  void Add(const std::string& group, const ThreadIds& threads);
  void Start();
  void Stop();
  ThreadTime Spent(const std::string& group) const;

 private:
  std::map<std::string, ThreadIds> groups_;
  std::map<pid_t, ThreadTime> start_;
  std::map<pid_t, ThreadTime> stop_;
};

}  // namespace Drovik::Bench
