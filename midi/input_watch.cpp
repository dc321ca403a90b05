/*
 * Keeps every watch in a process-wide pool that only grows, so a watch outlives any stream that
 * used it. Start takes a stopped watch and registers the descriptor with the event loop; Stop
 * unregisters it, clears its sink, advances its generation and returns it to the pool.
 */
#include "midi/input_watch.h"

#include <wx/evtloop.h>

#include <mutex>
#include <vector>

namespace Efra::MIDI {
namespace {

struct Pool {
  std::mutex mutex;
  std::vector<std::unique_ptr<CInputWatch>> all;
  std::vector<CInputWatch*> stopped;
};

Pool& Watches() {
  static Pool pool;
  return pool;
}

}  // namespace

CInputWatch* CInputWatch::Start(int fd, IInputWakeSink* sink) {
  if (fd < 0) return nullptr;
  CInputWatch* watch;
  {
    Pool& pool = Watches();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.stopped.empty()) {
      pool.all.push_back(std::make_unique<CInputWatch>());
      pool.stopped.push_back(pool.all.back().get());
    }
    watch = pool.stopped.back();
    pool.stopped.pop_back();
  }
  watch->source_.reset(wxEventLoopBase::AddSourceForFD(fd, watch, wxEVENT_SOURCE_INPUT));
  if (!watch->source_) {
    // A failed registration goes back to the pool through Stop, which also advances the
    // generation.
    watch->Stop();
    return nullptr;
  }
  watch->sink_ = sink;
  return watch;
}

void CInputWatch::Stop() {
  source_.reset();
  sink_ = nullptr;
  ++generation_;
  Pool& pool = Watches();
  std::lock_guard<std::mutex> lock(pool.mutex);
  pool.stopped.push_back(this);
}

CInputWatch::~CInputWatch() = default;

void CInputWatch::OnReadWaiting() {
  if (sink_ != nullptr) sink_->OnInputWake();
}

}  // namespace Efra::MIDI
