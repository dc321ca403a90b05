// One drum's update, whole: the drum's port, its connection, the engine (and
// through it the transfer driver), the OS image, the trace and the facts,
// and every decision the window and drovik-update share: when an update may
// start, whether the drum runs the image's OS already, whether a stand-in
// image may be written, and how the update ended. It knows no window and
// reads no text: whoever shows it implements IDrumUpdateObserver.
//
//   window (app/) ---\                      /--> CDrumConnection --> CPort --> drum
//                     >--> CDrumUpdate ----<---> CUpdateEngine --> CITProtocol
//   drovik-update ---/        |             \--> CKeptTrace
//   (cli/)         <----------+ IDrumUpdateObserver: texts, facts, outcome
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "image/bin_resource.h"
#include "image/stand_in_guard.h"
#include "midi/midi_stream.h"
#include "update/drum_update_observer.h"
#include "update/progress.h"
#include "update/update_facts.h"

class CDrumConnection;
class CPort;
class CUpdateEngine;
namespace Drovik {
class CKeptTrace;
}

namespace Drovik {

// Where the drum's trace goes.
struct DrumTraceSetup {
  std::string program;  // "drovik-update": heads the trace
  std::string path;     // a file asked for; empty for one kept in folder
  std::string folder;   // where kept traces go; empty, with no path, for none
};

class CDrumUpdate final : private IProgress, private IUpdateObserver {
 public:
  // allowStandIn: a yes given beforehand to writing a stand-in image to a
  // drum that may be real. The observer must outlive this.
  CDrumUpdate(IDrumUpdateObserver& observer, const DrumTraceSetup& trace, bool allowStandIn);
  ~CDrumUpdate();
  CDrumUpdate(const CDrumUpdate&) = delete;
  CDrumUpdate& operator=(const CDrumUpdate&) = delete;

  // The OS image this program carries.
  const CBinResource& Image() const { return image_; }
  // Checks the image and shows its version; false, having said why, when it
  // does not validate.
  bool CheckImage();

  // The stream the drum's messages reach; the window's port dialog makes one
  // for it.
  CPort& Port() { return *port_; }
  // Opens the ports of these names (or of the one device that differs from
  // each only in numbers) and reads the drum; false, with the reason, when
  // they cannot be opened.
  bool Open(const std::string& in, const std::string& out, std::string& error);
  // Reads the drum on a stream open already. A drum on new ports is read
  // anew: after a failure, it is read, not updated.
  void Attach(std::unique_ptr<Efra::MIDI::CStream> stream, const std::string& in,
              const std::string& out);
  // Lets go of the ports, so that they can be opened elsewhere; Attach or
  // Reconnect takes them again.
  void Release();
  // Opens the ports anew and reads the drum, at once when they are there
  // (true), else when they are back.
  bool Reconnect();
  const std::string& InName() const;
  const std::string& OutName() const;

  // What the drum needs, by what it said of itself; kInstall until it is read.
  UpdateOffer Offer() const;
  // The drum is read and no update runs: Start would start one.
  bool CanStart() const;
  // Where a stand-in image may go, by who is there to ask: the in-process
  // simulated drum always; another drum after a yes, given beforehand
  // (allowed) or to a question (kAsk).
  static Firmware::StandInWrite StandInFor(bool allowed, bool canAsk);
  // With a question to ask: what this drum's update may do with the image.
  Firmware::StandInWrite StandIn() const { return StandInFor(allowStandIn_, true); }
  // The yes given beforehand, as it stands now.
  void SetStandInAllowed(bool allowed) { allowStandIn_ = allowed; }

  // A drum that runs the image's OS already is left alone, unless forced:
  // true, with the outcome kUpToDate told, when it is.
  bool LeaveIfUpToDate(bool force);
  // Starts the update; false when it cannot start (the texts say why). A
  // stand-in image goes to a drum that may be real only with standInYes.
  bool Start(bool standInYes = false);
  // After a failure: the drum is read again once Reconnect has opened its
  // ports anew, and an update that had begun starts again as soon as it has
  // answered. False, and nothing changes, unless the update has failed.
  bool TryAgain();
  // Tried again, the update starts once the drum has answered.
  bool ResumesUpdate() const;

  // Quitting now would interrupt the drum: false only while it is idle or
  // the update has failed.
  bool IsBusy() const;
  // The engine's state (CUpdateEngine::State), for where a stop leaves the drum.
  int EngineState() const;
  const UpdateFacts& Facts() const;
  // The last frame sent or received, text shown or fact told.
  std::chrono::steady_clock::time_point LastActivity() const { return lastActivity_; }
  // Why the update failed: the failure's text, else what was shown last.
  wxString FailureText() const;

  // The trace could be opened where it was asked for.
  bool HasTrace() const;
  // Where this drum's update's trace is kept; empty when a file was named
  // or no update started.
  std::string KeptTracePath() const;
  void NoteInTrace(const std::string& note);
  // Lets go of the drum: the connection, the engine and the port go, so
  // that a note written after this ends the trace.
  void Close();

 private:
  void SetProgress(int percent) override;
  void ShowMessage(const wxString& text) override;
  void SetStatus(const wxString& text) override;
  void SetVersionText(const wxString& text) override;
  void EnableUpdate(bool enable) override;
  void OnUpdateFact(UpdateFact what, const UpdateFacts& facts) override;

  void Touch();

  IDrumUpdateObserver& observer_;
  bool allowStandIn_;
  // Declared in the order of their making; they go in reverse: the
  // connection, the engine (which unregisters and stops its driver), the
  // image, the port (with its stream), and the trace that saw them all.
  std::unique_ptr<CKeptTrace> trace_;
  std::unique_ptr<CPort> port_;
  const CBinResource image_;
  std::unique_ptr<CUpdateEngine> engine_;
  std::unique_ptr<CDrumConnection> connection_;
  UpdateFacts closed_;  // the facts as they stood when the engine went
  bool ready_ = false;  // the engine lets an update start
  wxString lastText_;
  std::chrono::steady_clock::time_point lastActivity_;
};

}  // namespace Drovik
