#include "cli/stop_signals.h"

#include <wx/evtloop.h>

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

namespace Drovik::Cli {
namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  return set;
}

}  // namespace

CStopSignals::CStopSignals() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  // Without a way to read them, they had better end the program as ever
  // than be ignored.
  if (fd_ < 0) pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

CStopSignals::~CStopSignals() {
  if (fd_ >= 0) close(fd_);
}

int CStopSignals::Take() {
  signalfd_siginfo info{};
  if (fd_ < 0 || read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
  return static_cast<int>(info.ssi_signo);
}

std::unique_ptr<CStopSignals::CWatch> CStopSignals::Watch(OnSignal onSignal) {
  return std::make_unique<CWatch>(*this, std::move(onSignal));
}

CStopSignals::CWatch::CWatch(CStopSignals& signals, OnSignal onSignal)
    : signals_(signals), onSignal_(std::move(onSignal)) {
  if (signals_.fd_ >= 0) {
    source_ = wxEventLoopBase::AddSourceForFD(signals_.fd_, this, wxEVENT_SOURCE_INPUT);
  }
}

// Deleting the source takes it off the loop.
CStopSignals::CWatch::~CWatch() {
  delete source_;
}

void CStopSignals::CWatch::OnReadWaiting() {
  while (const int signal = signals_.Take()) onSignal_(signal);
}

int StopStatus(int signal) {
  return 128 + signal;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

}  // namespace Drovik::Cli
