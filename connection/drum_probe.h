// Finds the drums among every MIDI port when none is chosen. Other ports hear
// nothing but the control protocol's version query:
//
//   round    every output is asked once; an input on which a version reply
//            arrives is a drum's (our own query echoed by a loopback is a
//            query, not a reply). The round ends kSettleMs after the first
//            reply, or after kRoundMs without one. How long each input took
//            to answer sets its window: kConfirmMs, or twice that time when
//            longer.
//   confirm  for each answering input, its outputs one at a time: those of
//            its name, then of its name under other numbers, then the rest by
//            how much of the name they share. A version reply carries nothing
//            that says which query it answers, so an output is asked only
//            once the input has been quiet for a whole window (a slow answer
//            to the output asked before lands there, not in the next one's
//            window), and it makes the pair when it is answered within the
//            window twice running.
//
//   quiet -> ask -> reply -> quiet -> ask again -> reply: paired, next input
//             \ no reply in the window: next output, quiet first
#pragma once

#include <wx/event.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct DrumPorts {
  std::string in, out;
};

class CDrumProbe : public wxEvtHandler {
 public:
  static constexpr int kRoundMs = 400;
  static constexpr int kSettleMs = 100;
  static constexpr int kConfirmMs = 250;

  // Every pair found, one per answering input; empty when no drum answered.
  using Done = std::function<void(const std::vector<DrumPorts>& found)>;

  CDrumProbe();
  // Closes every port it opened.
  ~CDrumProbe() override;

  // Starts on the current driver's ports; done is called once, later, on the
  // UI thread. The ports are closed by then.
  void Start(Done done);

 private:
  class CProbePort;
  enum State { kIdle, kRound, kQuiet, kAsked, kAnswered, kDone };
  struct Answering {
    size_t input;
    int windowMs;
  };

  void Open();
  void OnReply(size_t input);
  void OnTimer();
  void Confirm();
  void Ask();
  void NextCandidate();
  void Quiet();
  void Finish();

  std::vector<std::unique_ptr<CProbePort>> inputs_;
  std::vector<std::unique_ptr<CProbePort>> outputs_;
  std::vector<Answering> answered_;  // in the order of their first reply
  std::vector<size_t> candidates_;   // outputs, in the order tried for the input in question
  size_t next_ = 0;                  // the candidate in question
  size_t input_ = 0;                 // index into answered_
  int answers_ = 0;                  // in a row, by the candidate in question
  std::vector<DrumPorts> found_;
  std::chrono::steady_clock::time_point roundStart_;
  State state_ = kIdle;
  wxTimer timer_;
  Done done_;
};
