#include "tests/cli/updater_process.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <thread>

#include "image/embedded_resources.h"

namespace Drovik::Test {
namespace {

std::string ErrorPath() {
  static int number = 0;
  return "/tmp/drovik-update-stderr-" + std::to_string(getpid()) + "-" + std::to_string(++number);
}

}  // namespace

// env sets the variables (replacing the test's own, and leaving out those
// that would choose the ports, the timing or the yes to a stand-in image
// behind the test's back); the shell gives standard error a file of its own.
// Each becomes the next program, so that the pid the test holds is
// drovik-update's.
CUpdaterProcess::CUpdaterProcess(const std::vector<std::string>& args,
                                 const std::vector<std::string>& environment,
                                 const std::string& program)
    : errorPath_(ErrorPath()) {
  std::vector<std::string> command = {"-u", "DROVIK_MIDI_API",       "-u", "DROVIK_MIDI_IN",
                                      "-u", "DROVIK_MIDI_OUT",       "-u", "DROVIK_TIME_SCALE",
                                      "-u", "DROVIK_ALLOW_STAND_IN", "-u", "DROVIK_SIM_LINK"};
  command.insert(command.end(), environment.begin(), environment.end());
  command.push_back("DROVIK_TEST_STDERR=" + errorPath_);
  command.insert(command.end(),
                 {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$DROVIK_TEST_STDERR\"", program});
  command.insert(command.end(), args.begin(), args.end());
  child_ = std::make_unique<CChildProcess>("/usr/bin/env", command);
}

CUpdaterProcess::~CUpdaterProcess() {
  child_.reset();
  std::remove(errorPath_.c_str());
}

std::string CUpdaterProcess::Errors() const {
  // The MIDI library says so itself, before the program can take its words,
  // when a JACK client cannot open on a server too busy to answer in time;
  // the program then finds the ports again, and says what it says, which is
  // what the tests compare.
  static const std::regex library(
      R"(\n?Midi(In|Out)Jack::initialize: JACK server not running\?\n\n?)");
  // The JACK library keeps its clients' metadata in one database for the
  // whole machine, whose own library prints to standard error when clients
  // of the test runs beside this one open it at the same moment.
  static const std::regex database(R"(BDB[0-9]+ [^\n]*\n)");
  return std::regex_replace(std::regex_replace(FileText(errorPath_), library, ""), database, "");
}

bool CUpdaterProcess::WaitForOutput(const std::string& text, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (Output().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string TimeScaleNotice(const std::string& factor) {
  return "drovik-update: DROVIK_TIME_SCALE=" + factor +
         ": every time-out and pause is divided by " + factor + " (for tests only)\n";
}

std::string OsToInstallLine() {
  return Firmware::IsStandInImage()
             ? "OS to install: v1.24 (stand-in image for testing, not the drum maker's OS)"
             : "OS to install: v1.24";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

}  // namespace Drovik::Test
