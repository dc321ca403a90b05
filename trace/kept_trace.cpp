/*
 * Writes and keeps the run's support trace. The constructor opens either the named file or a fresh
 * run file in the folder, and WriteHead puts the facts from MakeTraceHead at its top. Keep renames
 * the run file once an update starts and trims the folder. The destructor deletes a run file that
 * was not kept, or marks the kept one as the last update. Writer() is null whenever the file is
 * unusable, and WriteHead and Keep check it before acting.
 */
#include "trace/kept_trace.h"

#include <wx/version.h>

#include <cstdio>
#include <ctime>

#include "image/embedded_resources.h"
#include "image/image_header.h"
#include "image/stand_in_guard.h"
#include "midi/driver/driver_selection.h"
#include "midi/driver/midi_driver.h"
#include "midi/driver/rtmidi_probe.h"
#include "trace/trace_folder.h"

namespace Drovik {
namespace {

const char kFolderName[] = "vantor-drovik-os-update";

std::string Joined(const std::vector<std::string>& names) {
  // An empty list reads "(none)"; {"a", "b"} gives "a | b".
  if (names.empty()) return "(none)";
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " | ") + name;
  return text;
}

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  return text;
}

// In UTC, so that the names sort by age across a change of time zone.
std::string StartStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace

TraceHead MakeTraceHead(const std::string& program, const uint8_t* image, uint32_t size) {
  TraceHead head;
  head.program = program;
  const CImageHeader header(image, size);
  char version[64] = "not valid";
  if (header.IsValid()) {
    // Version 124, build 134 reads "v1.24, build 134"; version 105 reads "v1.05" because of %02u;
    // an invalid header leaves "not valid".
    std::snprintf(version, sizeof version, "v%u.%02u, build %u", header.GetVersion(0) / 100,
                  header.GetVersion(0) % 100, header.GetBuild(0));
  }
  head.image = version;
  if (Firmware::IsStandInImage()) head.image += std::string(" (") + Firmware::kStandInNote + ")";
  auto& driver = Efra::MIDI::Driver::CurrentDriver();
  head.midiSystem = Efra::MIDI::Driver::CurrentApi();
  head.inputs = driver.InputNames();
  head.outputs = driver.OutputNames();
  return head;
}

std::string TraceFolder(const Efra::MIDI::Environment& environment) {
  return Efra::MIDI::UserPath(environment, "XDG_STATE_HOME", ".local/state", kFolderName);
}

CKeptTrace::CKeptTrace(const std::string& path, const std::string& folder)
    : folder_(folder), path_(path), start_(StartStamp()), kept_(!path.empty()) {
  if (path_.empty()) {
    // Any failure here leaves writer_ null, so the run has no trace.
    if (folder_.empty() || !TraceFiles::Prepare(folder_)) return;
    TraceFiles::RemoveStale(folder_);
    path_ = TraceFiles::CreateRunFile(folder_);
    if (path_.empty()) return;
  }
  writer_ = std::make_unique<CTraceWriter>(path_);
}

// A run that never started an update leaves nothing behind; one that did is
// the last update now, unless a newer one is over already.
CKeptTrace::~CKeptTrace() {
  const bool remove = !kept_ && writer_ != nullptr;
  writer_.reset();
  // The writer is destroyed before its file is removed.
  if (remove) std::remove(path_.c_str());
  // The base name is what follows the last '/'; with no '/', npos + 1 wraps to 0 and the whole
  // path is used.
  if (rotated_) TraceFiles::MakeLast(folder_, path_.substr(path_.find_last_of('/') + 1));
}

void CKeptTrace::WriteHead(const TraceHead& head) {
  CTraceWriter* writer = Writer();
  if (writer == nullptr) return;
  writer->WriteNote(head.program + " " + DROVIK_VERSION + ", " +
                    wxString(wxVERSION_STRING).utf8_string());
  writer->WriteNote("OS image: " + head.image);
  writer->WriteNote("MIDI system: " + (head.midiSystem.empty() ? "none" : head.midiSystem) + "; " +
                    Efra::MIDI::Driver::MidiLibraryVersions());
  writer->WriteNote("MIDI inputs: " + Joined(head.inputs));
  writer->WriteNote("MIDI outputs: " + Joined(head.outputs));
  writer->WriteNote("Date: " + Now());
}

// The file goes on being written under its new name.
void CKeptTrace::Keep() {
  if (kept_ || Writer() == nullptr) return;
  // Set before the rename, so an empty result from KeepRunFile is not retried, and the run file is
  // no longer deleted at the end.
  kept_ = true;
  const std::string kept = TraceFiles::KeepRunFile(path_, folder_, start_);
  if (kept.empty()) return;
  path_ = kept;
  rotated_ = true;
  TraceFiles::RemoveOldest(folder_);
}

}  // namespace Drovik
