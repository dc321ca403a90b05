/*
 * Holds at most one lock descriptor, asking through the injected request function. m_wanted
 * records the caller's intent, m_asking keeps a second request from starting while one is out, and
 * OnReply reconciles a late answer with that intent.
 */
#include "app/sleep_inhibitor.h"

#include <unistd.h>

#include <utility>

const char CSleepInhibitor::kWithLidSwitch[] = "sleep:idle:handle-lid-switch";
const char CSleepInhibitor::kWithoutLidSwitch[] = "sleep:idle";

CSleepInhibitor::CSleepInhibitor(Request request) : m_request(std::move(request)) {}

CSleepInhibitor::~CSleepInhibitor() {
  if (m_fd >= 0) close(m_fd);
}

void CSleepInhibitor::Take() {
  m_wanted = true;
  if (m_fd < 0 && !m_asking) Ask(true);
}

void CSleepInhibitor::Release() {
  m_wanted = false;
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

// The flag is set first: a request may answer before it returns.
void CSleepInhibitor::Ask(bool withLidSwitch) {
  m_asking = true;
  m_request(
      withLidSwitch ? kWithLidSwitch : kWithoutLidSwitch,
      [this, withLidSwitch](Outcome outcome, int fd) { OnReply(withLidSwitch, outcome, fd); });
}

void CSleepInhibitor::OnReply(bool withLidSwitch, Outcome outcome, int fd) {
  m_asking = false;
  if (outcome == Outcome::kGranted && m_wanted) {
    m_fd = fd;
  } else if (outcome == Outcome::kGranted) {
    // Released before the answer came, so the granted lock is closed at once.
    close(fd);
  } else if (outcome == Outcome::kRefused && m_wanted && withLidSwitch) {
    // A refusal of the larger lock is retried once with the smaller one.
    Ask(false);
  }
}
