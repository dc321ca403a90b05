// The trace's lines on their way to its file. They are gathered in memory and
// written in one call now and then, not one call per line: at the speed an
// update goes, a call per frame is a good part of the host's time on it.
//
// Each byte has its place in the file from the moment it is appended: the
// n-th byte ever appended is the file's n-th. Writing a range again thus puts
// the same bytes at the same place, so a signal handler may write out what is
// waiting while a thread it interrupted is half way through writing it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Drovik {

class CTraceBuffer {
 public:
  // Enough for the lines of far more than the time between two flushes.
  static constexpr size_t kCapacity = 256 * 1024;

  // fd: the trace's file, empty and open for writing; the buffer closes it.
  explicit CTraceBuffer(int fd, size_t capacity = kCapacity);
  // Writes what waits.
  ~CTraceBuffer();
  CTraceBuffer(const CTraceBuffer&) = delete;
  CTraceBuffer& operator=(const CTraceBuffer&) = delete;

  // Adds bytes after the last ones; when the buffer is full, what waits is
  // written first. One thread at a time.
  void Append(const char* data, size_t size);
  // Writes everything appended so far. Any thread.
  void Flush();
  // The same from a signal handler or an exit: no lock, no allocation, and
  // safe over a Flush that the signal interrupted on the same thread.
  void FlushWithoutLocks();

 private:
  // Writes the bytes from tail_ to head_; only the thread that owns the
  // writing moves tail_ on, as the bytes it frees may be appended over.
  void WriteOut(bool advance);
  void WriteAt(const char* data, size_t size, uint64_t position) const;

  const int fd_;
  // A pipe or a terminal has no places: its bytes go in order, and one
  // range written twice shows twice.
  const bool seekable_;
  const size_t capacity_;
  const std::unique_ptr<char[]> ring_;
  // Counts of bytes ever appended and ever written: positions in the file,
  // and modulo the capacity in the ring.
  std::atomic<uint64_t> head_{0};
  std::atomic<uint64_t> tail_{0};
  // The kernel's id of the thread writing the file, or 0: a lock that a
  // signal handler can try without blocking, and can see it holds itself.
  std::atomic<long> writer_{0};
  // Threads that flush take turns without spinning.
  std::mutex flushing_;

  static_assert(std::atomic<uint64_t>::is_always_lock_free &&
                    std::atomic<long>::is_always_lock_free,
                "a signal handler may use only lock-free atomics");
};

}  // namespace Drovik
