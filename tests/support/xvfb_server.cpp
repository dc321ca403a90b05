/*
 * Starts Xvfb in a child process and learns its display through a pipe. display_ stays empty when
 * pipe, fork or exec fails or no number comes within thirty seconds.
 */
#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace Drovik::Test {
namespace {

// Xvfb writes the display number it took, and a newline, once it accepts
// connections.
std::string ReadDisplayNumber(int fd) {
  // Reads one byte at a time up to the newline; the end of the pipe or the time limit gives an
  // empty number.
  std::string number;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return number;
    number += c;
  }
  return {};
}

}  // namespace

CXvfbServer::CXvfbServer() {
  // Where X servers put their sockets; a bare container may not have it yet.
  if (mkdir("/tmp/.X11-unix", 01777) == 0) chmod("/tmp/.X11-unix", 01777);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(pipeFds[0]);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    // The write end is passed by number, and stays open across exec since the pipe lacks
    // O_CLOEXEC.
    const std::string fd = std::to_string(pipeFds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent drops its write end, so that if the child exits without writing, the read sees the
  // pipe's end at once.
  close(pipeFds[1]);
  if (pid_ > 0) {
    const std::string number = ReadDisplayNumber(pipeFds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  close(pipeFds[0]);
}

CXvfbServer::~CXvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Waits up to 100 times 50 ms, five seconds, before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

}  // namespace Drovik::Test
