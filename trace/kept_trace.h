// The trace every update leaves behind for support: each run writes a file
// of its own from the program's start; once its update starts the file is
// kept under the run's own name, and once the run is over last-update.trace
// names it, unless a newer update is over already. The newest ten stay. A run
// that started no update leaves nothing behind, nor, once another run has
// looked, one that was killed before. A file named with DROVIK_TRACE or
// --trace is written instead, and always kept. The folder's layout is in
// trace/trace_folder.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "midi/settings_file.h"
#include "trace/trace_writer.h"

namespace Drovik {

// What a support person asks first, written at the top of the trace.
struct TraceHead {
  std::string program;     // "drovik-update"
  std::string image;       // "v1.24, build 134 (stand-in image for testing)"
  std::string midiSystem;  // "alsa", "jack", "sim", or empty for none
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

// The head of this program's trace: the image given, the MIDI system in use
// and every port it lists now.
TraceHead MakeTraceHead(const std::string& program, const uint8_t* image, uint32_t size);

// "$XDG_STATE_HOME/vantor-drovik-os-update", else the same under
// "$HOME/.local/state"; empty when neither is set.
std::string TraceFolder(const Efra::MIDI::Environment& environment);

class CKeptTrace {
 public:
  // path: the file asked for, or empty for the kept one in folder (no trace
  // at all when folder is empty too).
  CKeptTrace(const std::string& path, const std::string& folder);
  // The run is over.
  ~CKeptTrace();
  CKeptTrace(const CKeptTrace&) = delete;
  CKeptTrace& operator=(const CKeptTrace&) = delete;

  // Null when there is no trace, or its file cannot be written.
  CTraceWriter* Writer() const { return writer_ && writer_->IsOk() ? writer_.get() : nullptr; }
  // Where the trace is now; empty without one.
  std::string Path() const { return Writer() != nullptr ? path_ : std::string(); }
  // The program's and the image's versions, the MIDI system and its
  // libraries, the ports listed, and the date.
  void WriteHead(const TraceHead& head);
  // Where the port, the engine and the connection write; null without a
  // trace.
  ITraceSink* Sink() const { return Writer(); }
  // An update has started: its trace is kept.
  void Keep();
  // Where this run's update's trace is kept; empty when a file was named, or
  // no update started.
  std::string KeptPath() const { return rotated_ ? path_ : std::string(); }

 private:
  std::string folder_;
  std::string path_;
  std::string start_;  // "20261216T231500Z"
  bool kept_;
  bool rotated_ = false;
  std::unique_ptr<CTraceWriter> writer_;
};

}  // namespace Drovik
