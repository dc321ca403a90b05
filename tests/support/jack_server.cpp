/*
 * Runs jackd on the dummy backend as a child process, with its stdout and stderr in a log under
 * /tmp, and points JACK_DEFAULT_SERVER at it once it has spawned. The constructor then probes with
 * a client until the server accepts one, exits, or 20 seconds pass. The destructor sends SIGTERM
 * and falls back to SIGKILL. JackDriver and PortNamed serve tests that use such a server.
 */
#include "tests/support/jack_server.h"

#include "midi/driver/rtmidi_driver.h"
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace Drovik::Test {
namespace {

void Quiet(const char*) {}

int NextServerNumber() {
  static int number = 0;
  return ++number;
}

}  // namespace

// NextServerNumber counts from 1 within the process, and the pid keeps names apart across test
// processes: pid 4242 with its second server gives "drovik-test-4242-2".
CJackServer::CJackServer(int period, int rate) : period_(period), rate_(rate) {
  name_ = "drovik-test-" + std::to_string(getpid()) + "-" + std::to_string(NextServerNumber());
  logPath_ = "/tmp/" + name_ + ".log";
  // These strings must outlive args, which points into them until posix_spawnp returns.
  const std::string periodText = std::to_string(period), rateText = std::to_string(rate);
  std::vector<const char*> args = {"jackd", "-n", name_.c_str(),    "-S", "-d",
                                   "dummy", "-r", rateText.c_str(), "-p", periodText.c_str(),
                                   nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, logPath_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const int error =
      posix_spawnp(&pid_, "jackd", &files, nullptr, const_cast<char* const*>(args.data()), environ);
  posix_spawn_file_actions_destroy(&files);
  // On failure no server exists: pid_ is -1 and ready_ stays false, so the destructor signals
  // nothing.
  if (error != 0) {
    pid_ = -1;
    return;
  }
  setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  ready_ = WaitUntilAccepting();
}

CJackServer::~CJackServer() {
  unsetenv("JACK_DEFAULT_SERVER");
  // pid_ is also -1 when the server died while starting, since WaitUntilAccepting has already
  // reaped it.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // 100 polls of 50 ms give about five seconds before SIGKILL. The log is removed only on this
  // clean exit.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      std::remove(logPath_.c_str());
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool CJackServer::WaitUntilAccepting() {
  jack_set_error_function(&Quiet);
  jack_set_info_function(&Quiet);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    jack_status_t status;
    // JackNoStartServer keeps libjack from starting a server itself while this one is not yet up.
    jack_client_t* client = jack_client_open(
        "drovik-test-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
        &status, name_.c_str());
    if (client != nullptr) {
      jack_client_close(client);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string CJackServer::Log() const {
  return FileText(logPath_);
}

std::shared_ptr<Efra::MIDI::Driver::IDriver> JackDriver(const std::string& clientName,
                                                        const std::string& published) {
  Efra::MIDI::Driver::RtMidiOptions options;
  options.api = Efra::MIDI::Driver::ServerApi::Jack;
  options.clientName = clientName;
  options.publishedName = published;
  return std::make_shared<Efra::MIDI::Driver::CRtMidiDriver>(options);
}

std::string PortNamed(const std::vector<std::string>& names, const std::string& port) {
  const std::string suffix = ":" + port;
  for (const auto& name : names) {
    // The name must end in ":port" with something before it. For port "out", "synth:out" matches,
    // while ":out" and "synth:output" do not; the first match wins.
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), std::string::npos, suffix) == 0) {
      return name;
    }
  }
  return {};
}

}  // namespace Drovik::Test
