// drovik-update as a program: how it ends for each kind of start, and a whole
// update of the built-in simulated drum with the time constants scaled down.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "image/embedded_resources.h"
#include "tests/cli/updater_process.h"

namespace Drovik::Test {
namespace {

// What the window's status line shows during a whole update of the simulated
// drum, which runs OS 1.20 build 101 and has a display.
const std::vector<std::string> kUpdateTexts = {
    OsToInstallLine(),
    "Your current OS is v1.20.",
    "Rebooting to update mode...",
    "Freeing space...",
    "Sending update...",
    "Sending update...",
    "Restarting...",
    "Waiting for reboot to complete...",
    "Update completed successfully.",
};

// A log's line taken apart: "[  12.3s] sending 40% 17.1 kB/s, 0:21 left" is
// at 12.3 s, the phase "sending" at 40 %; a line without a time is none of
// the log's own (the summary).
struct LogEntry {
  double seconds = -1;
  std::string text;
  std::string phase;  // for a phase or progress line
  int percent = -1;
};

const char* const kPhaseNames[] = {"connecting", "rebooting", "erasing", "sending",
                                   "restarting", "verifying", "done",    "failed"};

std::vector<LogEntry> Log(const std::string& output) {
  std::vector<LogEntry> entries;
  for (const auto& line : Lines(output)) {
    LogEntry entry;
    int used = 0;
    if (std::sscanf(line.c_str(), "[%lfs] %n", &entry.seconds, &used) != 1 || used == 0) {
      entry.seconds = -1;
      entry.text = line;
      entries.push_back(entry);
      continue;
    }
    entry.text = line.substr(static_cast<size_t>(used));
    for (const char* phase : kPhaseNames) {
      const std::string name = phase;
      if (entry.text == name || entry.text.rfind(name + " ", 0) == 0) {
        entry.phase = name;
        std::sscanf(entry.text.c_str() + name.size(), " %d%%", &entry.percent);
      }
    }
    entries.push_back(entry);
  }
  return entries;
}

// The log's texts: neither a phase nor the ports nor the summary.
std::vector<std::string> Texts(const std::string& output) {
  std::vector<std::string> texts;
  for (const LogEntry& entry : Log(output)) {
    if (entry.seconds >= 0 && entry.phase.empty() && entry.text.rfind("Ports: ", 0) != 0) {
      texts.push_back(entry.text);
    }
  }
  return texts;
}

// The output without the log's times, as the lines read.
std::string Untimed(const std::string& output) {
  std::string text;
  for (const LogEntry& entry : Log(output)) text += entry.text + "\n";
  return text;
}

size_t CountEnding(const std::vector<std::string>& lines, const std::string& direction,
                   const std::string& name) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
    return line.find(" " + direction + " F0 ") != std::string::npos && line.size() > name.size() &&
           line.compare(line.size() - name.size(), std::string::npos, name) == 0;
  }));
}

TEST(DrovikUpdate, UpdatesTheSimulatedDrum) {
  const std::string trace = "/tmp/drovik-update-trace-" + std::to_string(getpid()) + ".txt";
  CUpdaterProcess update({"--simulate", "--trace", trace}, {"DROVIK_TIME_SCALE=20"});
  ASSERT_TRUE(update.Started());
  const int status = update.Wait(100);
  std::ifstream file(trace);
  // The head, the frames, and apart from them the states the two machines entered.
  std::vector<std::string> head, lines, states;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("# ", 0) == 0) {
      head.push_back(line);
    } else {
      (line.find(" = ") != std::string::npos ? states : lines).push_back(line);
    }
  }
  std::remove(trace.c_str());
  ASSERT_EQ(status, 0) << update.Output() << update.Errors();
  EXPECT_EQ(update.Errors(), TimeScaleNotice("20"));
  EXPECT_EQ(Texts(update.Output()), kUpdateTexts) << update.Output();

  // The log, field by field: times that never go back, the ports, a line a
  // phase and one a tenth of the transfer, and the summary last.
  const std::vector<LogEntry> log = Log(update.Output());
  ASSERT_GE(log.size(), 2u);
  double seconds = 0;
  std::vector<std::string> phases;
  int percent = 0;
  std::set<int> tenths;
  for (size_t i = 0; i + 1 < log.size(); ++i) {
    const LogEntry& entry = log[i];
    ASSERT_GE(entry.seconds, seconds) << entry.text;
    seconds = entry.seconds;
    if (!entry.phase.empty() && (phases.empty() || phases.back() != entry.phase)) {
      phases.push_back(entry.phase);
    }
    if ((entry.phase == "erasing" || entry.phase == "sending") && entry.percent >= 0) {
      EXPECT_GE(entry.percent, percent) << entry.text;
      percent = entry.percent;
      tenths.insert(entry.percent / 10);
    }
  }
  EXPECT_EQ(tenths.size(), 11u) << "a line for every tenth of the transfer, 0 % to 100 %";
  EXPECT_EQ(phases, (std::vector<std::string>{"rebooting", "erasing", "sending", "restarting",
                                              "verifying", "done"}));
  EXPECT_EQ(log[1].text, "Ports: in Vantor Drovik Simulator, out Vantor Drovik Simulator");
  const std::string summary = log.back().text;
  EXPECT_LT(log.back().seconds, 0) << "the summary has no time of its own";
  EXPECT_EQ(summary.rfind("Updated the drum from v1.20 (build 101) to v1.24 (build 134) in ", 0),
            0u)
      << summary;
  EXPECT_NE(summary.find(" s: 652,250 bytes at "), std::string::npos) << summary;
  EXPECT_EQ(summary.substr(summary.size() - 13), "/s, verified.") << summary;

  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" > F0 33 7F 1A 07 00 06 00 62 F7  Ctrl CQryVersionSpec"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find(" < F0 33 7F "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("  Ctrl CRpyVersionSpec"), std::string::npos) << lines[1];
  // 6,589 blocks of the OS and one of the data section, each acknowledged.
  EXPECT_EQ(CountEnding(lines, ">", "  IT CReqXfrData"), 6590u);
  EXPECT_EQ(CountEnding(lines, "<", "  IT CAckXfrData"), 6590u);
  EXPECT_EQ(CountEnding(lines, ">", "  UI CReqText"), 2u);
  EXPECT_NE(lines.back().find("  Ctrl CRpyVersion"), std::string::npos) << lines.back();
  ASSERT_FALSE(head.empty());
  EXPECT_EQ(head[0].rfind("# drovik-update ", 0), 0u) << head[0];
  EXPECT_NE(std::find(head.begin(), head.end(),
                      "# Ports: in Vantor Drovik Simulator, out Vantor Drovik Simulator"),
            head.end());
  const auto entered = [&states](const std::string& state) {
    return std::count_if(states.begin(), states.end(), [&](const std::string& line) {
      return line.size() > state.size() &&
             line.compare(line.size() - state.size(), state.size(), state) == 0;
    });
  };
  EXPECT_EQ(entered(" = engine state 12 Transferring"), 1);
  EXPECT_EQ(entered(" = driver state 10 AwaitErase"), 1) << "the code section only";
  EXPECT_EQ(entered(" = driver state 12 AwaitXfrBegin"), 2) << "both sections";
  ASSERT_FALSE(states.empty());
  EXPECT_NE(states.back().find(" = engine state 0 Idle"), std::string::npos) << states.back();
}

struct EndCase {
  const char* what;
  std::vector<std::string> args;
  std::vector<std::string> environment;
  int status;
  std::string output;  // the start of standard output
  std::string errors;  // the start of standard error
};

const std::string kSimulatorList =
    "MIDI inputs:\n  Vantor Drovik Simulator\nMIDI outputs:\n  Vantor Drovik Simulator\n";

const std::string kFound =
    "Found the drum: in Vantor Drovik Simulator, out Vantor Drovik Simulator\n";

// A settings file as the window leaves it, naming ports that are gone.
std::string SavedSettingsDir() {
  const std::string dir = "/tmp/drovik-update-config-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  std::ofstream(dir + "/Vantor Drovik OS Update.conf")
      << "[MIDI/In]\nName=Old Drum In\nBufferCnt=8\nBufferSize=2048\n"
         "[MIDI/Out]\nName=Old Drum Out\n";
  return dir;
}

// Without a file named, the trace goes to the user's state folder (the test
// run's own here) as the last update's, with its head.
TEST(DrovikUpdate, KeepsTheTraceOfEveryUpdateForSupport) {
  const char* state = std::getenv("XDG_STATE_HOME");
  ASSERT_NE(state, nullptr);
  const std::string folder = std::string(state) + "/vantor-drovik-os-update";
  const std::string last = folder + "/last-update.trace";
  std::remove(last.c_str());
  CUpdaterProcess update({"--simulate", "--quiet"}, {"DROVIK_TIME_SCALE=20"});
  ASSERT_TRUE(update.Started());
  ASSERT_EQ(update.Wait(100), 0) << update.Output() << update.Errors();
  std::ifstream file(last);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 6u) << last;
  EXPECT_EQ(lines[0].rfind("# drovik-update ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[2].rfind("# MIDI system: sim; RtMidi ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], "# MIDI inputs: Vantor Drovik Simulator");
  EXPECT_EQ(CountEnding(lines, ">", "  IT CReqXfrData"), 6590u);
  // The facts are noted beside the frames and the states, the update done
  // among them; a late answer may still follow it.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "# phase sending"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "# phase done"), lines.end());
  const auto idle = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) {
    return line.find(" = ") != std::string::npos;
  });
  ASSERT_NE(idle, lines.rend());
  EXPECT_NE(idle->find("engine state 0 Idle"), std::string::npos) << *idle;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().rfind("running-", 0), std::string::npos)
        << "kept under its last name only: " << entry.path();
  }
}

TEST(DrovikUpdate, EndsWithTheRightStatusAndText) {
  const std::string config = SavedSettingsDir();
  const EndCase cases[] = {
      {"help", {"--help"}, {}, 0, "Usage: drovik-update [--in NAME --out NAME | --simulate]", ""},
      {"version", {"--version"}, {}, 0, "drovik-update " DROVIK_VERSION "\n", ""},
      {"list", {"--list", "--simulate"}, {}, 0, kSimulatorList, ""},
      {"list scaled",
       {"--list", "--simulate"},
       {"DROVIK_TIME_SCALE=0.5"},
       0,
       kSimulatorList,
       TimeScaleNotice("0.5")},
      {"bad time scale",
       {"--simulate"},
       {"DROVIK_TIME_SCALE=fast"},
       2,
       "",
       "drovik-update: DROVIK_TIME_SCALE must be a positive number, not \"fast\"\nTry "
       "'drovik-update --help'.\n"},
      {"bad option",
       {"--in", "Drum", "--bogus"},
       {},
       2,
       "",
       "drovik-update: unknown option: --bogus\nTry 'drovik-update --help'.\n"},
      {"unknown port",
       {"--in", "No Such Drum", "--out", "Vantor Drovik Simulator"},
       {"DROVIK_MIDI_API=sim"},
       2,
       "",
       "drovik-update: no MIDI input is named \"No Such Drum\"\n\n" + kSimulatorList},
      // The saved ports gone, or none saved: the drum is looked for, found
      // and updated.
      {"saved port gone",
       {},
       {"DROVIK_MIDI_API=sim", "XDG_CONFIG_HOME=" + config, "DROVIK_TIME_SCALE=20"},
       0,
       kFound,
       TimeScaleNotice("20")},
      {"nothing chosen",
       {},
       {"DROVIK_MIDI_API=sim", "XDG_CONFIG_HOME=/nonexistent", "DROVIK_TIME_SCALE=20"},
       0,
       kFound,
       TimeScaleNotice("20")},
      {"find", {"--find", "--simulate"}, {}, 0, kFound, ""},
      {"no MIDI system",
       {"--in", "Drum", "--out", "Drum"},
       {"DROVIK_MIDI_API=jack", "JACK_DEFAULT_SERVER=drovik-no-such-server",
        "DROVIK_ALLOW_STAND_IN=1"},
       1,
       "",
       "No MIDI devices: no JACK server is running (DROVIK_MIDI_API=jack).\n"},
      {"quiet and json",
       {"--simulate", "--quiet", "--json"},
       {},
       2,
       "",
       "drovik-update: --quiet and --json cannot go together\nTry 'drovik-update --help'.\n"},
      {"yes to a stand-in not understood",
       {"--simulate"},
       {"DROVIK_ALLOW_STAND_IN=yes"},
       2,
       "",
       "drovik-update: DROVIK_ALLOW_STAND_IN must be 1 or 0, not \"yes\"\nTry "
       "'drovik-update --help'.\n"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    CUpdaterProcess update(c.args, c.environment);
    ASSERT_TRUE(update.Started());
    EXPECT_EQ(update.Wait(60), c.status);
    EXPECT_EQ(Untimed(update.Output()).substr(0, c.output.size()), c.output) << update.Output();
    EXPECT_EQ(update.Errors().substr(0, c.errors.size()), c.errors) << update.Errors();
    if (c.output.empty()) {
      EXPECT_EQ(update.Output(), "");
    }
    if (c.errors.empty()) {
      EXPECT_EQ(update.Errors(), "");
    }
  }
  std::remove((config + "/Vantor Drovik OS Update.conf").c_str());
  rmdir(config.c_str());
}

TEST(DrovikUpdate, QuietSaysOnlyTheFinalLine) {
  CUpdaterProcess update({"--simulate", "--quiet"}, {"DROVIK_TIME_SCALE=20"});
  ASSERT_TRUE(update.Started());
  ASSERT_EQ(update.Wait(100), 0) << update.Output() << update.Errors();
  EXPECT_EQ(
      update.Output().rfind("Updated the drum from v1.20 (build 101) to v1.24 (build 134) in ", 0),
      0u)
      << update.Output();
  EXPECT_EQ(Lines(update.Output()).size(), 1u) << update.Output();
  EXPECT_EQ(update.Errors(), TimeScaleNotice("20"));
}

// A failure's error goes to standard error as ever; quiet leaves nothing else.
TEST(DrovikUpdate, QuietSaysTheErrorOfAnUpdateThatCannotStart) {
  CUpdaterProcess update({"--quiet", "--in", "No Such Drum", "--out", "Vantor Drovik Simulator"},
                         {"DROVIK_MIDI_API=sim"});
  ASSERT_TRUE(update.Started());
  EXPECT_EQ(update.Wait(60), 2);
  EXPECT_EQ(update.Output(), "");
  EXPECT_EQ(update.Errors(),
            "drovik-update: no MIDI input is named \"No Such Drum\"\n\n" + kSimulatorList);
}

std::vector<nlohmann::json> JsonLines(const std::string& output) {
  std::vector<nlohmann::json> objects;
  for (const std::string& line : Lines(output)) {
    objects.push_back(nlohmann::json::parse(line, nullptr, false));
    EXPECT_TRUE(objects.back().is_object()) << line;
  }
  return objects;
}

// Over a USB-MIDI link the image takes half a minute, time enough for the
// rate and the time left to be known; without a link's time it is written in
// a fraction of a second.
TEST(DrovikUpdate, JsonWritesAnObjectALineAndEndsWithTheResult) {
  CUpdaterProcess update({"--simulate", "--json"}, {"DROVIK_TIME_SCALE=20", "DROVIK_SIM_LINK=usb"});
  ASSERT_TRUE(update.Started());
  ASSERT_EQ(update.Wait(100), 0) << update.Output() << update.Errors();
  EXPECT_EQ(update.Errors(), TimeScaleNotice("20"));
  const std::vector<nlohmann::json> objects = JsonLines(update.Output());
  ASSERT_FALSE(objects.empty()) << update.Output();

  std::vector<std::string> texts, phases;
  std::vector<int> percentages;
  bool rate = false, timeLeft = false;
  for (const nlohmann::json& object : objects) {
    if (!object.is_object()) continue;
    const std::string event = object.value("event", "");
    if (event == "version" || event == "status") texts.push_back(object.value("text", ""));
    if (event == "progress") percentages.push_back(object.value("percent", -1));
    const std::string phase = object.value("phase", "");
    if (phases.empty() || phases.back() != phase) phases.push_back(phase);
    rate = rate || (event == "progress" && object["bytes_per_second"].is_number());
    timeLeft = timeLeft || (event == "progress" && object["seconds_left"].is_number());
  }
  EXPECT_EQ(texts, kUpdateTexts);
  const std::vector<std::string> kPhases = {"connecting", "rebooting", "erasing", "sending",
                                            "restarting", "verifying", "done"};
  EXPECT_EQ(phases, kPhases);
  ASSERT_FALSE(percentages.empty());
  EXPECT_EQ(percentages.front(), 0);
  EXPECT_EQ(percentages.back(), 100);
  EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
  EXPECT_TRUE(rate) << "no progress while sending gave the bytes a second";
  EXPECT_TRUE(timeLeft) << "no progress while sending gave the seconds left";

  const nlohmann::json& last = objects.back();
  EXPECT_EQ(last.value("event", ""), "result");
  EXPECT_EQ(last.value("result", ""), "updated");
  EXPECT_EQ(last.value("exit_status", -1), 0);
  EXPECT_FALSE(last.contains("error"));
  // The facts behind the figures, as a batch reads them.
  for (const nlohmann::json& object : objects) {
    EXPECT_TRUE(object["elapsed_s"].is_number()) << object;
    EXPECT_TRUE(object["bytes_done"].is_number()) << object;
    EXPECT_TRUE(object["bytes_total"].is_number()) << object;
  }
  const auto find = [&objects](const std::string& event) {
    return std::find_if(objects.begin(), objects.end(),
                        [&](const nlohmann::json& o) { return o.value("event", "") == event; });
  };
  ASSERT_NE(find("ports"), objects.end());
  EXPECT_EQ((*find("ports"))["in_port"], "Vantor Drovik Simulator");
  EXPECT_EQ((*find("ports"))["out_port"], "Vantor Drovik Simulator");
  ASSERT_NE(find("drum"), objects.end());
  EXPECT_EQ((*find("drum"))["drum"], (nlohmann::json{{"os_version", "1.20"},
                                                     {"os_build", 101},
                                                     {"boot_version", "1.05"},
                                                     {"boot_build", 12},
                                                     {"mode", "normal"}}));
  EXPECT_EQ(last["from_version"], (nlohmann::json{{"version", "1.20"}, {"build", 101}}));
  EXPECT_EQ(last["to_version"], (nlohmann::json{{"version", "1.24"}, {"build", 134}}));
  EXPECT_EQ(last["bytes"], 652250);
  EXPECT_EQ(last["bytes_total"], 652250);
  EXPECT_TRUE(last["seconds"].is_number());
  EXPECT_GE(last.value("seconds", -1.0), last.value("elapsed_s", 0.0) - 0.001);
}

// An update that cannot start ends with a result too, and standard error
// says why as ever.
TEST(DrovikUpdate, JsonEndsAFailureWithTheResultAndTheExitStatus) {
  CUpdaterProcess update({"--json", "--in", "No Such Drum", "--out", "Vantor Drovik Simulator"},
                         {"DROVIK_MIDI_API=sim"});
  ASSERT_TRUE(update.Started());
  EXPECT_EQ(update.Wait(60), 2);
  const std::string why = "drovik-update: no MIDI input is named \"No Such Drum\"";
  EXPECT_EQ(update.Errors(), why + "\n\n" + kSimulatorList);
  const std::vector<nlohmann::json> objects = JsonLines(update.Output());
  ASSERT_EQ(objects.size(), 1u) << update.Output();
  EXPECT_EQ(objects[0].value("event", ""), "result");
  EXPECT_EQ(objects[0].value("result", ""), "failed");
  EXPECT_EQ(objects[0].value("exit_status", -1), 2);
  EXPECT_EQ(objects[0].value("error", "").rfind(why, 0), 0u) << objects[0].dump();
}

// Where no simulated drum is in the program, the drum may be real: a build
// with the stand-in image stops at once, before it looks for the drum, unless
// given a yes. A build with an image given to it goes on without one.
TEST(DrovikUpdate, WritesTheStandInOnlyToTheSimulatedDrumUnlessGivenAYes) {
  const std::string refusal =
      "drovik-update: this build carries a stand-in OS image for testing, not the drum maker's "
      "OS; a drum given it loses its OS for bytes that cannot run. Give --allow-stand-in or "
      "DROVIK_ALLOW_STAND_IN=1 to write it all the same, or --simulate to update the built-in "
      "simulated drum.\n";
  const std::string noMidi = "No MIDI devices: no JACK server is running (DROVIK_MIDI_API=jack).\n";
  const std::vector<std::string> jack = {"DROVIK_MIDI_API=jack",
                                         "JACK_DEFAULT_SERVER=drovik-no-such-server"};
  const std::vector<std::string> ports = {"--in", "Drum", "--out", "Drum"};
  const std::vector<std::string> allowed = {"--in", "Drum", "--out", "Drum", "--allow-stand-in"};
  const bool standIn = Firmware::IsStandInImage();
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    const char* program;
    std::string errors;
  } cases[] = {
      {"no yes", ports, jack, DROVIK_UPDATE_PATH, standIn ? refusal : noMidi},
      {"a no",
       ports,
       {jack[0], jack[1], "DROVIK_ALLOW_STAND_IN=0"},
       DROVIK_UPDATE_PATH,
       standIn ? refusal : noMidi},
      {"the option", allowed, jack, DROVIK_UPDATE_PATH, noMidi},
      {"the variable",
       ports,
       {jack[0], jack[1], "DROVIK_ALLOW_STAND_IN=1"},
       DROVIK_UPDATE_PATH,
       noMidi},
      {"a supplied image", ports, jack, DROVIK_SUPPLIED_UPDATE_PATH, noMidi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CUpdaterProcess update(c.args, c.environment, c.program);
    ASSERT_TRUE(update.Started());
    EXPECT_EQ(update.Wait(60), 1);
    EXPECT_EQ(update.Output(), "");
    EXPECT_EQ(update.Errors(), c.errors);
  }
}

// A build with an image given to it says nothing of a stand-in: here the
// bytes are a small image's, which the simulated drum takes whole.
TEST(DrovikUpdate, ASuppliedImageIsInstalledWithoutTheStandInNote) {
  CUpdaterProcess update({"--simulate"}, {"DROVIK_TIME_SCALE=20"}, DROVIK_SUPPLIED_UPDATE_PATH);
  ASSERT_TRUE(update.Started());
  ASSERT_EQ(update.Wait(100), 0) << update.Output() << update.Errors();
  const std::vector<std::string> texts = Texts(update.Output());
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "OS to install: v1.24");
  EXPECT_EQ(texts.back(), "Update completed successfully.");
}

}  // namespace
}  // namespace Drovik::Test
