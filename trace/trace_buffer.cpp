#include "trace/trace_buffer.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace Drovik {
namespace {

// How long a signal handler waits for another thread's write to end, in
// steps of a millisecond, before writing over it regardless.
constexpr int kSignalWaits = 1000;

// gettid(2), which a signal handler may call.
long ThisThread() {
  return static_cast<long>(syscall(SYS_gettid));
}

}  // namespace

CTraceBuffer::CTraceBuffer(int fd, size_t capacity)
    : fd_(fd),
      seekable_(lseek(fd, 0, SEEK_CUR) >= 0),
      capacity_(capacity),
      ring_(new char[capacity]) {}

CTraceBuffer::~CTraceBuffer() {
  Flush();
  close(fd_);
}

void CTraceBuffer::Append(const char* data, size_t size) {
  while (size > 0) {
    const uint64_t head = head_.load();
    const size_t room = capacity_ - static_cast<size_t>(head - tail_.load());
    if (room == 0) {
      Flush();
      continue;
    }
    const size_t at = static_cast<size_t>(head % capacity_);
    const size_t piece = std::min({size, room, capacity_ - at});
    std::memcpy(ring_.get() + at, data, piece);
    // Published only once copied: a signal handler writes up to head_.
    head_.store(head + piece);
    data += piece;
    size -= piece;
  }
}

void CTraceBuffer::Flush() {
  const std::lock_guard<std::mutex> turn(flushing_);
  const long self = ThisThread();
  // Only a signal handler on another thread can hold it now, for as long as
  // one write takes.
  for (long free = 0; !writer_.compare_exchange_weak(free, self); free = 0) {
    std::this_thread::yield();
  }
  WriteOut(true);
  writer_.store(0);
}

void CTraceBuffer::FlushWithoutLocks() {
  const long self = ThisThread();
  bool owned = false;
  for (int wait = 0; wait < kSignalWaits; ++wait) {
    long holder = 0;
    if (writer_.compare_exchange_strong(holder, self)) {
      owned = true;
      break;
    }
    // The signal came while this very thread was writing: its range is
    // written again, to the same place, and it moves tail_ on itself if it
    // ever goes on.
    if (holder == self) break;
    const timespec millisecond{0, 1000000};
    nanosleep(&millisecond, nullptr);
  }
  WriteOut(owned);
  if (owned) writer_.store(0);
}

void CTraceBuffer::WriteOut(bool advance) {
  const uint64_t tail = tail_.load();
  const uint64_t head = head_.load();
  for (uint64_t at = tail; at < head;) {
    const size_t offset = static_cast<size_t>(at % capacity_);
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(head - at, capacity_ - offset));
    WriteAt(ring_.get() + offset, piece, at);
    at += piece;
  }
  if (advance) tail_.store(head);
}

// A write that fails (a full disk) loses its bytes, as the trace is no reason
// to stop an update.
void CTraceBuffer::WriteAt(const char* data, size_t size, uint64_t position) const {
  while (size > 0) {
    const ssize_t written =
        seekable_ ? pwrite(fd_, data, size, static_cast<off_t>(position)) : write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<size_t>(written);
    position += static_cast<uint64_t>(written);
  }
}

}  // namespace Drovik
