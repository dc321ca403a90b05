#include "cli/resize_signal.h"

#include <wx/evtloop.h>

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace Drovik::Cli {
namespace {

sigset_t ResizeSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGWINCH);
  return set;
}

}  // namespace

CResizeSignal::CResizeSignal() {
  const sigset_t set = ResizeSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  // Without a way to read it, the signal is better left to its default,
  // which ignores it, than kept pending for good.
  if (fd_ < 0) pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

CResizeSignal::~CResizeSignal() {
  if (fd_ >= 0) close(fd_);
}

bool CResizeSignal::Take() {
  bool taken = false;
  signalfd_siginfo info{};
  while (fd_ >= 0 && read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    taken = true;
  }
  return taken;
}

std::unique_ptr<CResizeSignal::CWatch> CResizeSignal::Watch(OnResize onResize) {
  return std::make_unique<CWatch>(*this, std::move(onResize));
}

CResizeSignal::CWatch::CWatch(CResizeSignal& signal, OnResize onResize)
    : signal_(signal), onResize_(std::move(onResize)) {
  if (signal_.fd_ >= 0) {
    source_ = wxEventLoopBase::AddSourceForFD(signal_.fd_, this, wxEVENT_SOURCE_INPUT);
  }
}

// Deleting the source takes it off the loop.
CResizeSignal::CWatch::~CWatch() {
  delete source_;
}

void CResizeSignal::CWatch::OnReadWaiting() {
  if (signal_.Take()) onResize_();
}

}  // namespace Drovik::Cli
