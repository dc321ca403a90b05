// The lock that keeps the machine awake: asked for without waiting, held while
// wanted, and given back however late the answer comes.
#pragma once

#include <functional>

class CSleepInhibitor {
 public:
  // How a request for a lock ended.
  enum class Outcome {
    kGranted,      // the descriptor is the lock: it holds while it is open
    kRefused,      // the system said no to these kinds of lock
    kUnavailable,  // nobody to ask, or no answer
  };
  using Reply = std::function<void(Outcome outcome, int fd)>;
  // Asks for a lock on the kinds in what (as logind names them, "sleep:idle");
  // reply is called once, later, on the thread that asked.
  using Request = std::function<void(const char* what, Reply reply)>;

  // Sleep, idling into sleep and the lid switch; where policy allows less,
  // sleep and idling alone.
  static const char kWithLidSwitch[];
  static const char kWithoutLidSwitch[];

  explicit CSleepInhibitor(Request request);
  ~CSleepInhibitor();
  CSleepInhibitor(const CSleepInhibitor&) = delete;
  CSleepInhibitor& operator=(const CSleepInhibitor&) = delete;

  // Wants the lock: asks for it unless it is held or already asked for.
  void Take();
  // Wants it no more: a held lock is given back now, one still on its way as
  // soon as it arrives.
  void Release();
  // Between Take and Release, whether or not the lock has come.
  bool Wanted() const { return m_wanted; }

 private:
  void Ask(bool withLidSwitch);
  void OnReply(bool withLidSwitch, Outcome outcome, int fd);

  Request m_request;
  bool m_wanted = false;
  bool m_asking = false;
  int m_fd = -1;  // the lock held
};
