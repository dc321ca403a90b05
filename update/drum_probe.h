// Finds the drum among every MIDI port when none is chosen. Other ports hear
// nothing but the control protocol's version query:
//
//   round    every output is asked once; an input on which a version reply
//            arrives is the drum's (our own query echoed by a loopback is a
//            query, not a reply). The round ends kSettleMs after the first
//            reply, or after kRoundMs without one.
//   confirm  for each answering input, its outputs one at a time: those of
//            its name, then of its name under other numbers, then the rest by
//            how much of the name they share; the first that the input
//            answers within kConfirmMs makes the pair.
#pragma once

#include <wx/event.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <optional>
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

  using Done = std::function<void(const std::optional<DrumPorts>& found)>;

  CDrumProbe();
  // Closes every port it opened.
  ~CDrumProbe() override;

  // Starts on the current driver's ports; done is called once, later, on the
  // UI thread. The ports are closed by then.
  void Start(Done done);

 private:
  class CProbePort;
  enum State { kIdle, kRound, kConfirm, kDone };

  void Open();
  void OnReply(size_t input);
  void OnTimer();
  void Confirm();
  void AskNextCandidate();
  void Finish(std::optional<DrumPorts> found);

  std::vector<std::unique_ptr<CProbePort>> inputs_;
  std::vector<std::unique_ptr<CProbePort>> outputs_;
  std::vector<size_t> answered_;    // inputs, in the order of their first reply
  std::vector<size_t> candidates_;  // outputs, in the order tried for the input in question
  size_t next_ = 0;                 // the candidate asked last
  size_t input_ = 0;                // index into answered_
  bool confirmed_ = false;
  State state_ = kIdle;
  wxTimer timer_;
  Done done_;
};
