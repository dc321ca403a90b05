#include "tests/support/pipewire_graph.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace Drovik::Test {
namespace {

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The session manager of a desktop would take the machine's sound cards,
// cameras and Bluetooth devices: a card would then drive the graph at its
// own period, and a test would depend on the machine it runs on. The
// fragment's name sorts after the ones that enable the monitors.
void WriteSessionManagerSettings(const std::string& configHome) {
  const std::filesystem::path root = std::filesystem::path(configHome) / "wireplumber";
  const std::pair<const char*, const char*> fragments[] = {
      {"main.lua.d",
       "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\n"
       "libcamera_monitor.enabled = false\n"},
      {"bluetooth.lua.d", "bluez_monitor.enabled = false\n"},
  };
  for (const auto& [directory, text] : fragments) {
    std::filesystem::create_directories(root / directory);
    std::ofstream(root / directory / "51-drovik-test.lua") << text;
  }
}

}  // namespace

std::optional<std::string> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    if (directory.empty()) continue;
    const std::string candidate = directory + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

CPipeWireGraph::CPipeWireGraph() {
  for (const char* program :
       {"dbus-daemon", "pipewire", "wireplumber", "pw-jack", "pw-cli", "jack_lsp"}) {
    if (!FindOnPath(program)) missing_ += (missing_.empty() ? "" : ", ") + std::string(program);
  }
  if (!missing_.empty()) return;
  pwJack_ = *FindOnPath("pw-jack");

  char directory[] = "/tmp/drovik-pipewire-XXXXXX";
  if (mkdtemp(directory) == nullptr) return;
  directory_ = directory;
  const std::string bus = directory_ + "/bus";
  const std::string busAddress = "unix:path=" + bus;
  // The graph's socket is found through these; the others would send a
  // client to another daemon or change the period the test runs at.
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
           {"XDG_RUNTIME_DIR", directory_.c_str()},
           {"PIPEWIRE_RUNTIME_DIR", directory_.c_str()},
           {"DBUS_SESSION_BUS_ADDRESS", busAddress.c_str()},
           {"PIPEWIRE_REMOTE", nullptr},
           {"PIPEWIRE_LATENCY", nullptr},
           {"PIPEWIRE_QUANTUM", nullptr},
           {"PIPEWIRE_PROPS", nullptr},
           {"JACK_DEFAULT_SERVER", nullptr}}) {
    environment_.push_back(std::make_unique<CScopedVariable>(name, value));
  }
  // The daemons read no settings of the user's and keep no state in the
  // user's home.
  const std::string configHome = "XDG_CONFIG_HOME=" + directory_ + "/config";
  const std::string stateHome = "XDG_STATE_HOME=" + directory_ + "/state";
  WriteSessionManagerSettings(directory_ + "/config");

  bus_ = std::make_unique<CChildProcess>(
      "/usr/bin/env",
      std::vector<std::string>{"dbus-daemon", "--session", "--address=" + busAddress, "--nofork",
                               "--nopidfile"});
  if (!bus_->Started() || !WaitFor([&] { return Exists(bus); }, std::chrono::seconds(20))) return;
  pipewire_ = std::make_unique<CChildProcess>(
      "/usr/bin/env", std::vector<std::string>{configHome, stateHome, "pipewire"});
  // WirePlumber gives up when no graph answers yet.
  if (!pipewire_->Started() ||
      !WaitFor([&] { return Exists(directory_ + "/pipewire-0"); }, std::chrono::seconds(20))) {
    return;
  }
  wireplumber_ = std::make_unique<CChildProcess>(
      "/usr/bin/env", std::vector<std::string>{configHome, stateHome, "wireplumber"});
  ready_ = wireplumber_->Started() && WaitUntilReady();
}

CPipeWireGraph::~CPipeWireGraph() {
  Stop();
  if (!directory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

// Each probe is a client of its own, as the programs under test will be: a
// JACK client through pw-jack, and the list of the graph's clients for the
// session manager, which adds its settings to the graph once it has joined.
bool CPipeWireGraph::WaitUntilReady() {
  return WaitFor(
      [&] {
        CChildProcess jack(pwJack_, {*FindOnPath("jack_lsp")});
        if (jack.Wait(10) != 0) return false;
        CChildProcess clients(*FindOnPath("pw-cli"), {"ls", "Client"});
        return clients.Wait(10) == 0 &&
               clients.Output().find("application.name = \"WirePlumber\"") != std::string::npos;
      },
      std::chrono::seconds(30));
}

// The session manager first, while the graph it talks to is still there;
// the bus last. Each is sent SIGTERM, killed if it outlives a bounded wait,
// and reaped.
void CPipeWireGraph::Stop() {
  wireplumber_.reset();
  pipewire_.reset();
  bus_.reset();
}

std::string CPipeWireGraph::Log() const {
  std::string text;
  const std::pair<const char*, const CChildProcess*> daemons[] = {
      {"dbus-daemon", bus_.get()},
      {"pipewire", pipewire_.get()},
      {"wireplumber", wireplumber_.get()}};
  for (const auto& [name, daemon] : daemons) {
    text += std::string(name) + (daemon == nullptr ? ": not started\n" : ":\n" + daemon->Output());
  }
  if (!missing_.empty()) text += "not on the PATH: " + missing_ + "\n";
  return text;
}

}  // namespace Drovik::Test
