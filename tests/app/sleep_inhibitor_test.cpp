// The keep-awake lock against a stand-in for logind that answers when the test
// says: every order of take, release and answer leaves at most one lock, and
// only while it is wanted. The locks are real pipes, so a closed one shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "app/sleep_inhibitor.h"

namespace {

using Outcome = CSleepInhibitor::Outcome;

enum Step {
  kTake,
  kRelease,
  kGrant,   // the oldest request is answered with a lock
  kRefuse,  // ... with a no
  kNoBus,   // ... with nobody there
};

bool IsOpen(int fd) {
  return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

const std::string kLid = CSleepInhibitor::kWithLidSwitch;
const std::string kPlain = CSleepInhibitor::kWithoutLidSwitch;

struct RaceCase {
  const char* what;
  std::vector<Step> steps;
  std::vector<std::string> asked;  // the kinds of lock asked for, in order
  std::vector<bool> open;          // each lock granted, still open at the end
};

const RaceCase kRaceCases[] = {
    {"granted, then released", {kTake, kGrant, kRelease}, {kLid}, {false}},
    {"granted and kept", {kTake, kGrant}, {kLid}, {true}},
    {"released before the answer", {kTake, kRelease, kGrant}, {kLid}, {false}},
    {"taken twice before the answer", {kTake, kTake, kGrant}, {kLid}, {true}},
    {"released and taken again before the answer",
     {kTake, kRelease, kTake, kGrant},
     {kLid},
     {true}},
    {"taken again while held", {kTake, kGrant, kTake}, {kLid}, {true}},
    {"released and taken again after the answer",
     {kTake, kGrant, kRelease, kTake, kGrant},
     {kLid, kLid},
     {false, true}},
    {"the lid switch refused", {kTake, kRefuse, kGrant}, {kLid, kPlain}, {true}},
    {"the lid switch refused after a release", {kTake, kRelease, kRefuse}, {kLid}, {}},
    {"released while the smaller lock is on its way",
     {kTake, kRefuse, kRelease, kGrant},
     {kLid, kPlain},
     {false}},
    {"both refused, then taken again", {kTake, kRefuse, kRefuse, kTake}, {kLid, kPlain, kLid}, {}},
    {"no bus, twice", {kTake, kNoBus, kRelease, kTake, kNoBus}, {kLid, kLid}, {}},
    {"released with nothing held", {kRelease}, {}, {}},
};

TEST(SleepInhibitor, HoldsOneLockOnlyWhileWanted) {
  for (const RaceCase& c : kRaceCases) {
    SCOPED_TRACE(c.what);
    // Made before the run, so that no descriptor number closed during it is
    // handed out again before it is checked.
    int pipes[2][2];
    for (auto& ends : pipes) ASSERT_EQ(pipe(ends), 0);
    std::vector<std::string> asked;
    std::deque<CSleepInhibitor::Reply> waiting;
    std::vector<int> granted;
    {
      CSleepInhibitor inhibitor([&](const char* what, CSleepInhibitor::Reply reply) {
        asked.push_back(what);
        waiting.push_back(std::move(reply));
      });
      for (Step step : c.steps) {
        if (step == kTake) {
          inhibitor.Take();
        } else if (step == kRelease) {
          inhibitor.Release();
        } else {
          ASSERT_FALSE(waiting.empty()) << "an answer without a request";
          CSleepInhibitor::Reply reply = std::move(waiting.front());
          waiting.pop_front();
          if (step == kGrant) {
            ASSERT_LT(granted.size(), 2u);
            granted.push_back(pipes[granted.size()][0]);
            reply(Outcome::kGranted, granted.back());
          } else {
            reply(step == kRefuse ? Outcome::kRefused : Outcome::kUnavailable, -1);
          }
        }
      }
      EXPECT_EQ(asked, c.asked);
      std::vector<bool> open;
      for (int fd : granted) open.push_back(IsOpen(fd));
      EXPECT_EQ(open, c.open);
    }
    for (int fd : granted) EXPECT_FALSE(IsOpen(fd)) << "a lock left open by the inhibitor's end";
    for (size_t i = 0; i < 2; ++i) {
      if (i >= granted.size()) close(pipes[i][0]);
      close(pipes[i][1]);
    }
  }
}

}  // namespace
