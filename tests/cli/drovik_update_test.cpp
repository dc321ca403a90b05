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

// The output's lines that are not progress.
std::vector<std::string> Texts(const std::string& output) {
  std::vector<std::string> texts;
  for (const auto& line : Lines(output)) {
    if (line.rfind("progress ", 0) != 0) texts.push_back(line);
  }
  return texts;
}

std::vector<int> Percentages(const std::string& output) {
  std::vector<int> values;
  for (const auto& line : Lines(output)) {
    int percent = 0;
    if (std::sscanf(line.c_str(), "progress %d%%", &percent) == 1) values.push_back(percent);
  }
  return values;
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

  const std::vector<int> percentages = Percentages(update.Output());
  ASSERT_FALSE(percentages.empty());
  EXPECT_EQ(percentages.front(), 0);
  EXPECT_EQ(percentages.back(), 100);
  EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
  EXPECT_EQ(std::adjacent_find(percentages.begin(), percentages.end()), percentages.end())
      << "a value printed twice in a row";
  EXPECT_NE(std::find(percentages.begin(), percentages.end(), 11), percentages.end());
  EXPECT_NE(std::find(percentages.begin(), percentages.end(), 99), percentages.end());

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
  EXPECT_NE(lines.back().find("engine state 0 Idle"), std::string::npos) << lines.back();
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
       "drovik-update: DROVIK_TIME_SCALE must be a positive number, not \"fast\"\n\nUsage: "},
      {"bad option",
       {"--in", "Drum", "--bogus"},
       {},
       2,
       "",
       "drovik-update: unknown option: --bogus\n\nUsage: drovik-update"},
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
       "drovik-update: --quiet and --json exclude each other; give one\n\nUsage: "},
      {"yes to a stand-in not understood",
       {"--simulate"},
       {"DROVIK_ALLOW_STAND_IN=yes"},
       2,
       "",
       "drovik-update: DROVIK_ALLOW_STAND_IN must be 1 or 0, not \"yes\"\n\nUsage: "},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    CUpdaterProcess update(c.args, c.environment);
    ASSERT_TRUE(update.Started());
    EXPECT_EQ(update.Wait(60), c.status);
    EXPECT_EQ(update.Output().substr(0, c.output.size()), c.output) << update.Output();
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
  EXPECT_EQ(update.Output(), "Update completed successfully.\n");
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

TEST(DrovikUpdate, JsonWritesAnObjectALineAndEndsWithTheResult) {
  CUpdaterProcess update({"--simulate", "--json"}, {"DROVIK_TIME_SCALE=20"});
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
