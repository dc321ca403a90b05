/*
 * Starts a program with posix_spawn, with its stdout and stderr in one log file and its stdin on
 * /dev/null. Wait polls for the end without blocking, Stop escalates from SIGTERM to SIGKILL, and
 * Output reads the log file afresh each time. The destructor stops the child before deleting the
 * log.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace Drovik::Test {

CChildProcess::CChildProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& extraEnvironment) {
  static int number = 0;
  // The pid keeps log paths of concurrent test programs apart, and the counter keeps apart the
  // children of one program.
  logPath_ = "/tmp/drovik-child-" + std::to_string(getpid()) + "-" + std::to_string(++number);
  // posix_spawn takes non-const char pointers. The strings they point into outlive the call.
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
  for (const auto& entry : extraEnvironment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The log is opened on stdout first, and only then copied onto stderr, so both write to the same
  // file.
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, logPath_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // posix_spawn does no PATH search, so program must be a path. On failure pid_ is -1, Started is
  // false, and Stop returns the initial status_ of -1.
  if (posix_spawn(&pid_, program.c_str(), &files, nullptr, argv.data(), envp.data()) != 0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&files);
}

CChildProcess::~CChildProcess() {
  Stop();
  std::remove(logPath_.c_str());
}

int WaitForChild(pid_t& pid, int& status, int seconds) {
  // Once the child is reaped, pid is -1 and the saved status is returned again.
  if (pid <= 0) return status;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int wait = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &wait, WNOHANG) == pid) {
      pid = -1;
      // A child ended by a signal also yields -1, like a time-out, but in that case pid is reaped
      // and set to -1.
      status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

int CChildProcess::Wait(int seconds) {
  return WaitForChild(pid_, status_, seconds);
}

void CChildProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int CChildProcess::Stop() {
  if (pid_ <= 0) return status_;
  kill(pid_, SIGTERM);
  // pid_ <= 0 covers a child that ended by a signal after SIGTERM. Wait gave -1 there, but the
  // child is reaped and needs no SIGKILL.
  if (Wait(20) != -1 || pid_ <= 0) return status_;
  kill(pid_, SIGKILL);
  // A blocking wait after SIGKILL reaps the child, so no process is left behind.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return -1;
}

std::string CChildProcess::Output() const {
  // Read afresh on every call, so it works while the child runs and after Stop, until the
  // destructor removes the file.
  return FileText(logPath_);
}

}  // namespace Drovik::Test
