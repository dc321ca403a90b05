// The program itself, started as the desktop starts it, on the test's X
// display with the built-in simulated drum.
#include <gtest/gtest.h>
#include <wx/filename.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "image/embedded_resources.h"
#include "tests/app/window_driver.h"
#include "tests/support/child_process.h"

namespace Drovik::Test {
namespace {

// xdotool's search succeeds when a window of that exact title exists.
bool WindowShown(const std::string& title) {
  CChildProcess search("/usr/bin/xdotool", {"search", "--name", "^" + title + "$"});
  return search.Wait(30) == 0;
}

bool WaitForWindow(const std::string& title) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    if (WindowShown(title)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(DrovikOsUpdateProgram, OpensItsWindowThenThePortDialog) {
  char folder[] = "/tmp/drovik-config-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  CChildProcess program(DROVIK_OS_UPDATE_PROGRAM, {},
                        {std::string("XDG_CONFIG_HOME=") + folder, "DROVIK_MIDI_API=sim"});
  ASSERT_TRUE(program.Started());
  EXPECT_TRUE(WaitForWindow("MIDI Interfaces")) << program.Output();
  EXPECT_TRUE(WindowShown(Firmware::IsStandInImage()
                              ? "Vantor Drovik OS Update \\(stand-in image for testing\\)"
                              : "Vantor Drovik OS Update"));
  EXPECT_TRUE(SaveScreenshot("program-start-up"));
  program.Stop();
  // Nothing is saved before a choice is confirmed.
  EXPECT_FALSE(wxFileName::FileExists(std::string(folder) + "/Vantor Drovik OS Update.conf"));
  EXPECT_EQ(program.Output(), "");
  wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

// A stray DROVIK_TIME_SCALE would cut a real drum's time-outs short: the
// window says so at once, and opens with the real times on a value it cannot
// read.
TEST(DrovikOsUpdateProgram, SaysWhenItsTimesAreScaled) {
  const struct {
    const char* value;
    std::string errors;
  } cases[] = {
      {"20",
       "drovik-os-update: DROVIK_TIME_SCALE=20: every time-out and pause is divided by 20 (for "
       "tests only)\n"},
      {"fast",
       "drovik-os-update: DROVIK_TIME_SCALE must be a positive number, not \"fast\"; the real "
       "times apply\n"},
  };
  char folder[] = "/tmp/drovik-config-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    CChildProcess program(DROVIK_OS_UPDATE_PROGRAM, {},
                          {std::string("XDG_CONFIG_HOME=") + folder, "DROVIK_MIDI_API=sim",
                           std::string("DROVIK_TIME_SCALE=") + c.value});
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(WaitForWindow("MIDI Interfaces")) << program.Output();
    program.Stop();
    EXPECT_EQ(program.Output(), c.errors);
  }
  wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

}  // namespace
}  // namespace Drovik::Test
