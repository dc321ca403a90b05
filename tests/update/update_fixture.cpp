#include "tests/update/update_fixture.h"

#include "midi/midi_stream.h"
#include "protocol/timing.h"
#include "tests/support/event_recorder.h"

namespace Drovik::Test {

const std::vector<std::string> kWholeUpdate = {"Rebooting to update mode...",
                                               "Freeing space...",
                                               "Sending update...",
                                               "Sending update...",
                                               "Restarting...",
                                               "Waiting for reboot to complete...",
                                               "Update completed successfully."};

void CProgressRecorder::SetProgress(int percent) {
  calls.push_back("SetProgress " + std::to_string(percent));
}

void CProgressRecorder::ShowMessage(const wxString& text) {
  calls.push_back("ShowMessage " + text.ToStdString());
  texts.push_back(text.ToStdString());
}

void CProgressRecorder::SetStatus(const wxString& text) {
  calls.push_back("SetStatus " + text.ToStdString());
  texts.push_back(text.ToStdString());
}

void CProgressRecorder::SetVersionText(const wxString& text) {
  calls.push_back("SetVersionText " + text.ToStdString());
}

void CProgressRecorder::EnableUpdate(bool enable) {
  calls.push_back(enable ? "EnableUpdate 1" : "EnableUpdate 0");
}

std::vector<std::string> CProgressRecorder::Messages() const {
  std::vector<std::string> messages;
  for (const auto& call : calls) {
    if (call.rfind("ShowMessage ", 0) == 0) messages.push_back(call.substr(12));
  }
  return messages;
}

int CProgressRecorder::ProgressBefore(const std::string& text, int nth) const {
  int last = -1;
  for (const auto& call : calls) {
    if (call.rfind("SetProgress ", 0) == 0) last = std::stoi(call.substr(12));
    if (call == "ShowMessage " + text && nth-- == 0) return last;
  }
  return -2;
}

int CProgressRecorder::LastProgress() const {
  int last = -1;
  for (const auto& call : calls) {
    if (call.rfind("SetProgress ", 0) == 0) last = std::stoi(call.substr(12));
  }
  return last;
}

void UpdateTest::SetUp() {
  ScaleTimings(20);
  driver_ = std::make_shared<Efra::MIDI::Driver::CVirtualDriver>();
  Efra::MIDI::Driver::UseDriver(driver_);
  port_.SetTrace([this](bool out, const uint8_t* data, size_t size) {
    if (out && size >= 7) sent_.push_back(std::to_string(data[4]) + " " + std::to_string(data[6]));
  });
}

void UpdateTest::TearDown() {
  engine_.reset();
  port_.SetStream(nullptr);
  drum_.reset();
  Efra::MIDI::Driver::UseDriver(nullptr);
  ScaleTimings(1);
}

void UpdateTest::Connect(Sim::CSimSettings settings) {
  settings.rebootMs = 10;
  drum_ = std::make_unique<Sim::CVirtualDrum>(*driver_, settings);
  port_.SetStream(Efra::MIDI::CreateStream({Sim::kSimulatorName, Sim::kSimulatorName}, &port_, -1));
  engine_ = std::make_unique<CUpdateEngine>(&progress_, &port_);
  ASSERT_TRUE(engine_->CheckImage(image_.GetData(), image_.GetSize()));
  engine_->OnConnect();
  Settle();
}

void UpdateTest::Update() {
  ASSERT_TRUE(engine_->StartUpdate(image_.GetData(), image_.GetSize()));
  Settle();
}

// Busy states in which the engine waits on a driver that has stopped count as
// settled once nothing moves for a while.
bool UpdateTest::Settle(std::chrono::milliseconds limit) {
  size_t calls = 0;
  auto quiet = std::chrono::steady_clock::now();
  return PumpUntil(
      [&] {
        if (!engine_->IsBusy()) return true;
        if (progress_.calls.size() != calls) {
          calls = progress_.calls.size();
          quiet = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - quiet > std::chrono::seconds(2);
      },
      limit);
}

}  // namespace Drovik::Test
