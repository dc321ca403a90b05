#include "cli/loop_signals.h"

#include <wx/evtloop.h>

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace Drovik::Cli {

CLoopSignals::CLoopSignals(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : signals) sigaddset(&set, signal);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  // Without a way to read them, they had better do what they always do than
  // stay pending for good.
  if (fd_ < 0) pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

CLoopSignals::~CLoopSignals() {
  if (fd_ >= 0) close(fd_);
}

int CLoopSignals::Take() {
  signalfd_siginfo info{};
  if (fd_ < 0 || read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
  return static_cast<int>(info.ssi_signo);
}

std::unique_ptr<CLoopSignals::CWatch> CLoopSignals::Watch(OnSignal onSignal) {
  return std::make_unique<CWatch>(*this, std::move(onSignal));
}

CLoopSignals::CWatch::CWatch(CLoopSignals& signals, OnSignal onSignal)
    : signals_(signals), onSignal_(std::move(onSignal)) {
  if (signals_.fd_ >= 0) {
    source_ = wxEventLoopBase::AddSourceForFD(signals_.fd_, this, wxEVENT_SOURCE_INPUT);
  }
}

// Deleting the source takes it off the loop.
CLoopSignals::CWatch::~CWatch() {
  delete source_;
}

void CLoopSignals::CWatch::OnReadWaiting() {
  while (const int signal = signals_.Take()) onSignal_(signal);
}

}  // namespace Drovik::Cli
