#include "tests/support/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

extern char** environ;

namespace Drovik::Test {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

// The program opens the terminal's far end itself, in a session of its own,
// so that the terminal becomes its controlling one as a login's would; the
// test never holds that end, so that the program's exit shows as the
// output's end.
CPtyProcess::CPtyProcess(const std::string& program, const std::vector<std::string>& args,
                         int columns, int rows) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return;
  char far[128];
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, far, sizeof far) != 0) {
    return;
  }
  const std::string farPath = far;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);

  std::vector<std::string> command = {program};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, farPath.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&files, STDIN_FILENO, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files, STDIN_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  if (posix_spawn(&pid_, argv[0], &files, &attributes, argv.data(), environ) != 0) pid_ = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
}

CPtyProcess::~CPtyProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    if (Wait(20) == -1 && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (master_ >= 0) close(master_);
}

bool CPtyProcess::Read(int milliseconds) {
  if (ended_ || master_ < 0) return false;
  pollfd ready{master_, POLLIN, 0};
  const int polled = poll(&ready, 1, milliseconds);
  if (polled < 0) return errno == EINTR;
  if (polled == 0) return true;
  for (;;) {
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // Linux says EIO once nothing holds the far end any more.
    if (got <= 0) {
      ended_ = true;
      return false;
    }
    output_.append(buffer, static_cast<size_t>(got));
    pollfd more{master_, POLLIN, 0};
    if (poll(&more, 1, 0) <= 0) return true;
  }
}

bool CPtyProcess::WaitForOutput(const std::string& text, int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (output_.find(text) != std::string::npos) return true;
    if (Clock::now() >= end || !Read(std::min(MillisecondsUntil(end), 100))) break;
  }
  return output_.find(text) != std::string::npos;
}

void CPtyProcess::Type(const std::string& text) {
  if (master_ < 0) return;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(master_, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<size_t>(wrote);
  }
}

// The terminal is read all the while: a program whose output nobody reads
// would wait in its writes once the terminal's buffer is full.
int CPtyProcess::Wait(int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (pid_ > 0) {
      int wait = 0;
      if (waitpid(pid_, &wait, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
      }
    }
    if (pid_ <= 0) {
      // What it wrote last may still be on its way through the terminal,
      // whose end shows once it is all read.
      const auto drained = Clock::now() + std::chrono::seconds(5);
      while (!ended_ && Clock::now() < drained && Read(100)) {
      }
      return status_;
    }
    if (Clock::now() >= end) return -1;
    if (!Read(20)) usleep(20000);
  }
}

}  // namespace Drovik::Test
