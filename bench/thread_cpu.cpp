#include "bench/thread_cpu.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace Drovik::Bench {
namespace {

std::string TaskFile(pid_t thread, const char* name) {
  return "/proc/self/task/" + std::to_string(thread) + "/" + name;
}

// The first field of schedstat is the time on a CPU in nanoseconds, exact
// where the clock ticks of stat round to 10 ms.
bool AllTime(pid_t thread, std::chrono::nanoseconds& spent) {
  std::ifstream file(TaskFile(thread, "schedstat"));
  long long nanoseconds = 0;
  if (!(file >> nanoseconds)) return false;
  spent = std::chrono::nanoseconds(nanoseconds);
  return true;
}

// The 14th field of stat, the time in user mode; the name in the second may
// hold spaces, so the fields are counted from the bracket that closes it.
bool UserTime(pid_t thread, std::chrono::nanoseconds& spent) {
  std::ifstream file(TaskFile(thread, "stat"));
  std::string line;
  std::getline(file, line);
  const size_t name = line.rfind(')');
  if (name == std::string::npos) return false;
  std::istringstream fields(line.substr(name + 1));
  std::string field;
  for (int i = 3; i < 14; ++i) fields >> field;
  long long ticks = 0;
  if (!(fields >> ticks)) return false;
  spent = std::chrono::nanoseconds(ticks * 1000000000LL / sysconf(_SC_CLK_TCK));
  return true;
}

// voluntary_ctxt_switches in status: the thread blocked, and was woken.
bool Wakes(pid_t thread, uint64_t& wakes) {
  std::ifstream file(TaskFile(thread, "status"));
  std::string line;
  const std::string key = "voluntary_ctxt_switches:";
  while (std::getline(file, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    wakes = std::stoull(line.substr(key.size()));
    return true;
  }
  return false;
}

}  // namespace

ThreadIds LiveThreads() {
  ThreadIds threads;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return threads;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') threads.insert(static_cast<pid_t>(std::stol(entry->d_name)));
  }
  closedir(tasks);
  return threads;
}

pid_t ThisThread() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

std::string ThreadName(pid_t thread) {
  std::ifstream file(TaskFile(thread, "comm"));
  std::string name;
  std::getline(file, name);
  return name;
}

std::map<pid_t, ThreadTime> ThreadTimes() {
  std::map<pid_t, ThreadTime> times;
  for (const pid_t thread : LiveThreads()) {
    ThreadTime time;
    if (AllTime(thread, time.all) && UserTime(thread, time.user) && Wakes(thread, time.wakes)) {
      times[thread] = time;
    }
  }
  return times;
}

ThreadIds Born(const ThreadIds& before, const ThreadIds& after) {
  ThreadIds born;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::inserter(born, born.end()));
  return born;
}

void CThreadClock::Add(const std::string& group, const ThreadIds& threads) {
  groups_[group].insert(threads.begin(), threads.end());
}

void CThreadClock::Start() {
  start_ = ThreadTimes();
}

void CThreadClock::Stop() {
  stop_ = ThreadTimes();
}

// A thread seen at only one of the two looks counts for nothing.
ThreadTime CThreadClock::Spent(const std::string& group) const {
  ThreadTime spent;
  const auto found = groups_.find(group);
  if (found == groups_.end()) return spent;
  for (const pid_t thread : found->second) {
    const auto start = start_.find(thread);
    const auto stop = stop_.find(thread);
    if (start == start_.end() || stop == stop_.end()) continue;
    spent.all += stop->second.all - start->second.all;
    spent.user += stop->second.user - start->second.user;
    spent.wakes += stop->second.wakes - start->second.wakes;
  }
  return spent;
}

}  // namespace Drovik::Bench
