// The CPU time of this process's threads one by one, so that a benchmark can
// tell the host's share from the simulated drum's and the link's. Threads are
// told apart by their system ids; those that end are no longer counted.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <set>
#include <string>

namespace Drovik::Bench {

using ThreadIds = std::set<pid_t>;

// The threads alive now.
ThreadIds LiveThreads();
// The calling thread's id.
pid_t ThisThread();
// The name the system shows for a thread; empty once it has ended.
std::string ThreadName(pid_t thread);
// Time spent on a CPU so far, by each thread alive now.
std::map<pid_t, std::chrono::nanoseconds> ThreadTimes();

// The threads that appeared between two looks.
ThreadIds Born(const ThreadIds& before, const ThreadIds& after);

// CPU time of named groups of threads between Start and Stop.
class CThreadClock {
 public:
  void Add(const std::string& group, const ThreadIds& threads);
  void Start();
  void Stop();
  std::chrono::nanoseconds Spent(const std::string& group) const;

 private:
  std::map<std::string, ThreadIds> groups_;
  std::map<pid_t, std::chrono::nanoseconds> start_;
  std::map<pid_t, std::chrono::nanoseconds> stop_;
};

}  // namespace Drovik::Bench
