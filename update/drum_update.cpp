/*
 * Ties one drum's port, connection, update engine and kept trace together, and speaks for them to
 * a single observer. The engine calls back through the private IProgress and IUpdateObserver
 * methods; each refreshes the last-activity time before passing the text, percentage, readiness or
 * fact on. A phase fact of done or failed is followed by an outcome. Close drops the connection,
 * engine and port, and keeps the engine's last facts in closed_ for the queries that follow.
 */
#include "update/drum_update.h"

#include "clock/clock.h"
#include "connection/drum_connection.h"
#include "midi/driver/driver_selection.h"
#include "trace/kept_trace.h"
#include "update/fact_notes.h"
#include "update/port.h"
#include "update/update_engine.h"

namespace Drovik {

// The engine takes this object as its progress sink and takes the port. The connection takes both,
// so the port must exist before the engine, and the engine before the connection.
CDrumUpdate::CDrumUpdate(IDrumUpdateObserver& observer, const DrumTraceSetup& trace,
                         bool allowStandIn)
    : observer_(observer),
      allowStandIn_(allowStandIn),
      trace_(std::make_unique<CKeptTrace>(trace.path, trace.folder)),
      port_(std::make_unique<CPort>()),
      engine_(std::make_unique<CUpdateEngine>(static_cast<IProgress*>(this), port_.get())),
      connection_(std::make_unique<CDrumConnection>(*port_, *engine_)),
      lastActivity_(Clock::Now()) {
  engine_->SetObserver(this);
  // Each frame the port passes to this callback, whichever way it went, only refreshes the
  // last-activity time.
  port_->SetTrace([this](bool, const uint8_t*, size_t) { Touch(); });
  if (ITraceSink* sink = trace_->Sink(); sink != nullptr) {
    // The head is written only when the image loaded; the port and the connection get the sink
    // either way.
    if (image_.IsOk()) {
      trace_->WriteHead(MakeTraceHead(trace.program, image_.GetData(), image_.GetSize()));
    }
    port_->SetTraceSink(sink);
    connection_->SetTraceSink(sink);
  }
}

// The watch on the drum goes first, then the engine: it unregisters from the
// port and stops its driver.
CDrumUpdate::~CDrumUpdate() {
  Close();
}

bool CDrumUpdate::CheckImage() {
  return image_.IsOk() && engine_->CheckImage(image_.GetData(), image_.GetSize());
}

bool CDrumUpdate::Open(const std::string& in, const std::string& out, std::string& error) {
  // Giving no image resets the engine, so that after a failure a drum on these ports is read again
  // rather than updated.
  engine_->TryAgain(nullptr, 0);
  return connection_->Open(in, out, error);
}

void CDrumUpdate::Attach(std::unique_ptr<Efra::MIDI::CStream> stream, const std::string& in,
                         const std::string& out) {
  engine_->TryAgain(nullptr, 0);
  connection_->Attach(std::move(stream), in, out);
}

void CDrumUpdate::Release() {
  connection_->Release();
}

bool CDrumUpdate::Reconnect() {
  return connection_->Retry();
}

const std::string& CDrumUpdate::InName() const {
  return connection_->InName();
}

const std::string& CDrumUpdate::OutName() const {
  return connection_->OutName();
}

// A drum left in update mode by an interrupted update has no OS to speak
// of, whatever versions it reported.
UpdateOffer CDrumUpdate::Offer() const {
  // Example: a drum that reports update mode gets kFinish before any version is compared. A drum
  // running OS v1.24 outside update mode, with an image of v1.24, gets kReinstall. With no report
  // at all, it gets kInstall.
  const UpdateFacts& facts = Facts();
  if (!facts.before) return UpdateOffer::kInstall;
  if (facts.before->InUpdateMode()) return UpdateOffer::kFinish;
  if (facts.before->os && facts.image && *facts.before->os == *facts.image) {
    return UpdateOffer::kReinstall;
  }
  return UpdateOffer::kInstall;
}

bool CDrumUpdate::CanStart() const {
  return ready_ && engine_ && engine_->GetState() == CUpdateEngine::kIdle;
}

// Behind the in-process devices no drum can be.
Firmware::StandInWrite CDrumUpdate::StandInFor(bool allowed, bool canAsk) {
  return Firmware::DecideStandInWrite(Firmware::IsStandInImage(),
                                      Efra::MIDI::Driver::UsesInProcessDevices(), allowed, canAsk);
}

bool CDrumUpdate::LeaveIfUpToDate(bool force) {
  if (force || Offer() != UpdateOffer::kReinstall) return false;
  observer_.OnDrumOutcome({DrumResult::kUpToDate, UpdateFailure::kNone, wxString()});
  return true;
}

// Every update that starts leaves its trace for support.
bool CDrumUpdate::Start(bool standInYes) {
  // canAsk is false because no question can be put here. Anything short of kWrite therefore needs
  // the yes passed in.
  if (StandInFor(allowStandIn_, false) != Firmware::StandInWrite::kWrite && !standInYes) {
    return false;
  }
  if (!engine_->StartUpdate(image_.GetData(), image_.GetSize())) return false;
  // The trace is kept only once the engine has accepted the start; a refused start leaves it
  // unkept.
  trace_->Keep();
  return true;
}

bool CDrumUpdate::TryAgain() {
  return engine_->TryAgain(image_.GetData(), image_.GetSize());
}

bool CDrumUpdate::ResumesUpdate() const {
  return engine_->ResumesUpdate();
}

bool CDrumUpdate::IsBusy() const {
  return engine_ && engine_->IsBusy();
}

// After Close the engine is gone, so the drum reads as failed here, and Facts answers from
// closed_.
int CDrumUpdate::EngineState() const {
  return engine_ ? engine_->GetState() : CUpdateEngine::kFailed;
}

const UpdateFacts& CDrumUpdate::Facts() const {
  return engine_ ? engine_->Facts() : closed_;
}

wxString CDrumUpdate::FailureText() const {
  const std::string& text = Facts().failureText;
  return text.empty() ? lastText_ : wxString::FromUTF8(text);
}

bool CDrumUpdate::HasTrace() const {
  return trace_->Writer() != nullptr;
}

std::string CDrumUpdate::KeptTracePath() const {
  return trace_->KeptPath();
}

void CDrumUpdate::NoteInTrace(const std::string& note) {
  if (ITraceSink* sink = trace_->Sink(); sink != nullptr) sink->WriteNote(note);
}

void CDrumUpdate::Close() {
  connection_.reset();
  // The connection goes first; its destructor takes its reopen hook off the engine. The facts are
  // copied before the engine is destroyed. The trace stays, so later notes still reach it.
  if (engine_) closed_ = engine_->Facts();
  engine_.reset();
  port_.reset();
}

void CDrumUpdate::SetProgress(int percent) {
  Touch();
  observer_.OnDrumProgress(percent);
}

void CDrumUpdate::ShowMessage(const wxString& text) {
  SetStatus(text);
}

void CDrumUpdate::SetStatus(const wxString& text) {
  Touch();
  lastText_ = text;
  observer_.OnDrumStatus(text);
}

void CDrumUpdate::SetVersionText(const wxString& text) {
  observer_.OnDrumVersion(text);
}

void CDrumUpdate::EnableUpdate(bool enable) {
  Touch();
  ready_ = enable;
  observer_.OnDrumReady(enable);
}

// The end of the update is a phase: its outcome follows the fact.
void CDrumUpdate::OnUpdateFact(UpdateFact what, const UpdateFacts& facts) {
  Touch();
  // The trace note comes before the observer hears the fact, and the outcome comes only after
  // both.
  if (const std::string note = FactNote(what, facts); !note.empty()) NoteInTrace(note);
  observer_.OnDrumFact(what, facts);
  if (what != UpdateFact::kPhase) return;
  if (facts.phase == UpdatePhase::kDone) {
    observer_.OnDrumOutcome({DrumResult::kVerified, UpdateFailure::kNone, lastText_});
  } else if (facts.phase == UpdatePhase::kFailed) {
    observer_.OnDrumOutcome({DrumResult::kFailed, facts.failure, FailureText()});
  }
}

void CDrumUpdate::Touch() {
  lastActivity_ = Clock::Now();
}

}  // namespace Drovik
