#include "trace/last_flush.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "trace/trace_buffer.h"

namespace Drovik::LastFlush {
namespace {

// More traces than a program keeps at once; one beyond them is written out
// by its writer alone.
constexpr size_t kSlots = 32;

const int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
const int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<CTraceBuffer*> g_buffers[kSlots];
// Handlers and exits writing the buffers now: Forget waits for them.
std::atomic<int> g_writing{0};
struct sigaction g_previous[NSIG];

void FlushAll() {
  ++g_writing;
  for (std::atomic<CTraceBuffer*>& slot : g_buffers) {
    if (CTraceBuffer* buffer = slot.load()) buffer->FlushWithoutLocks();
  }
  --g_writing;
}

// A fault the processor raised comes again once the handler returns, to
// the disposition restored; one sent (by raise, abort or kill) must be sent
// again.
bool FaultComesAgain(int signal, const siginfo_t* info) {
  const bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
  return fault && info != nullptr && info->si_code > 0;
}

void OnSignal(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  FlushAll();
  sigaction(signal, &g_previous[signal], nullptr);
  if (!FaultComesAgain(signal, info)) raise(signal);
  errno = savedErrno;
}

bool Is(const struct sigaction& action, void (*handler)(int)) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == handler;
}

// A stop signal is taken over only from its default; an ignored one stays
// ignored. Every signal stays blocked while the handler runs, so that another
// arriving meanwhile waits for the disposition it will then find.
void TakeOver(int signal, bool onlyFromDefault) {
  struct sigaction previous;
  if (sigaction(signal, nullptr, &previous) != 0 || Is(previous, SIG_IGN)) return;
  if (onlyFromDefault && !Is(previous, SIG_DFL)) return;
  g_previous[signal] = previous;
  struct sigaction ours = {};
  ours.sa_sigaction = OnSignal;
  sigfillset(&ours.sa_mask);
  ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigaction(signal, &ours, nullptr);
}

void SetHandlers() {
  for (int signal : kFatalSignals) TakeOver(signal, false);
  for (int signal : kStopSignals) TakeOver(signal, true);
  std::atexit(FlushAll);
}

}  // namespace

void Watch(CTraceBuffer& buffer) {
  static std::once_flag once;
  std::call_once(once, SetHandlers);
  for (std::atomic<CTraceBuffer*>& slot : g_buffers) {
    CTraceBuffer* empty = nullptr;
    if (slot.compare_exchange_strong(empty, &buffer)) return;
  }
}

void Forget(CTraceBuffer& buffer) {
  for (std::atomic<CTraceBuffer*>& slot : g_buffers) {
    CTraceBuffer* ours = &buffer;
    slot.compare_exchange_strong(ours, nullptr);
  }
  while (g_writing.load() != 0) std::this_thread::yield();
}

}  // namespace Drovik::LastFlush
