/*
 * Runs drovik-update under /usr/bin/env with its standard output on a pipe shrunk to one page, its
 * errors in a file of its own, and no input. ReadLine pulls the pipe in small pieces until a whole
 * line or a deadline. It keeps finished lines in lines_ and a partial one in pending_, and
 * ReadUntil and Finish build on it. The destructor kills and reaps the child, closes the pipe and
 * deletes the error file.
 */
#include "tests/cli/piped_update.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "tests/support/child_process.h"

// posix_spawn hands the test's own environment to env.
extern char** environ;

namespace Drovik::Test {
namespace {

using Clock = std::chrono::steady_clock;

// One page, the least a pipe holds.
constexpr int kPipeSize = 4096;
// Small reads, so that little of the output waits in the test unseen.
constexpr size_t kReadSize = 64;

// The process id and a counter give each instance its own file: the second one in process 500 ends
// in "-500-2".
std::string ErrorPath() {
  static int number = 0;
  return "/tmp/drovik-update-piped-stderr-" + std::to_string(getpid()) + "-" +
         std::to_string(++number);
}

double Now() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace

// As CUpdaterProcess: env leaves out the variables that would choose ports,
// timing or a yes behind the test's back.
CPipedUpdate::CPipedUpdate(const std::vector<std::string>& args,
                           const std::vector<std::string>& environment)
    : errorPath_(ErrorPath()) {
  int fds[2];
  // O_CLOEXEC keeps both ends out of other children. The dup2 in the spawned child gives a copy
  // without that flag, so its standard output stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  out_ = fds[0];
  // F_SETPIPE_SZ returns the size it actually set, which can be rounded up. Only exactly one page
  // is accepted; otherwise nothing is spawned, and reads meet end of file at once.
  if (fcntl(fds[1], F_SETPIPE_SZ, kPipeSize) != kPipeSize) {
    close(fds[1]);
    return;
  }
  // env -u drops these from the inherited environment before the caller's NAME=value settings are
  // applied.
  std::vector<std::string> command = {"/usr/bin/env",      "-u", "DROVIK_MIDI_API",       "-u",
                                      "DROVIK_MIDI_IN",    "-u", "DROVIK_MIDI_OUT",       "-u",
                                      "DROVIK_TIME_SCALE", "-u", "DROVIK_ALLOW_STAND_IN", "-u",
                                      "DROVIK_SIM_LINK"};
  command.insert(command.end(), environment.begin(), environment.end());
  command.push_back(DROVIK_UPDATE_PATH);
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errorPath_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // posix_spawn returns an error number. A pid_ of -1 makes Signal and the destructor leave it
  // alone.
  if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&files);
  // Only once the parent's write end is closed does end of file reach the reader when the child's
  // output closes.
  close(fds[1]);
}

CPipedUpdate::~CPipedUpdate() {
  if (pid_ > 0) {
    // Killing and then reaping the child leaves no child process behind the test.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseOutput();
  std::remove(errorPath_.c_str());
}

bool CPipedUpdate::ReadLine(double deadline) {
  while (true) {
    const size_t end = pending_.find('\n');
    // A whole line that is already buffered is returned before anything more is read.
    if (end != std::string::npos) {
      lines_.push_back(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      return true;
    }
    const double left = deadline - Now();
    if (out_ < 0 || left <= 0) return false;
    pollfd ready{out_, POLLIN, 0};
    // The remaining time, rounded down to milliseconds plus one, never asks poll for 0 while time
    // is left: 0.0004 s gives 1 ms. On a timeout or an interrupted poll, the loop checks the
    // deadline again.
    if (poll(&ready, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buffer[kReadSize];
    const ssize_t size = read(out_, buffer, sizeof buffer);
    // End of file or a read error ends reading. A tail with no line end stays in pending_ and
    // never becomes a line.
    if (size <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(size));
  }
}

bool CPipedUpdate::ReadUntil(const std::string& text, int seconds) {
  const double deadline = Now() + seconds;
  while (ReadLine(deadline)) {
    // Each successful ReadLine adds one line, so only the newest one is checked.
    if (lines_.back().find(text) != std::string::npos) return true;
  }
  return false;
}

int CPipedUpdate::Finish(int seconds) {
  const double deadline = Now() + seconds;
  while (ReadLine(deadline)) {
  }
  // The time left is truncated, and one second is added, so the wait always gets at least one
  // second: 0.5 s past the deadline still waits 1 s.
  return Wait(static_cast<int>(deadline - Now()) + 1);
}

void CPipedUpdate::CloseOutput() {
  if (out_ >= 0) close(out_);
  // -1 marks the pipe as closed, so a second call or the destructor does not close it again.
  out_ = -1;
}

void CPipedUpdate::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int CPipedUpdate::Wait(int seconds) {
  return WaitForChild(pid_, status_, seconds);
}

std::string CPipedUpdate::Errors() const {
  return FileText(errorPath_);
}

}  // namespace Drovik::Test
