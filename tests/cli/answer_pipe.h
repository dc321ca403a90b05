// A pipe standing in for the terminal a question is answered on, for the
// tests of the question and of the update that asks it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>

#include <string>

namespace Drovik::Test {

// A pipe standing in for the terminal the answer is typed on.
class CAnswerPipe {
 public:
  CAnswerPipe() { EXPECT_EQ(pipe2(ends_, O_CLOEXEC), 0); }
  ~CAnswerPipe() {
    // A question lets go of the fd once the loop's pass is over; before the
    // fd closes, so that a number used again is not taken off the loop.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    for (int end : ends_) {
      if (end >= 0) close(end);
    }
  }
  CAnswerPipe(const CAnswerPipe&) = delete;
  CAnswerPipe& operator=(const CAnswerPipe&) = delete;

  int ReadEnd() const { return ends_[0]; }
  void Write(const std::string& text) {
    ASSERT_EQ(write(ends_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void CloseWriteEnd() {
    close(ends_[1]);
    ends_[1] = -1;
  }
  // What nobody has read, without waiting for more.
  std::string Unread() {
    const int flags = fcntl(ends_[0], F_GETFL);
    fcntl(ends_[0], F_SETFL, flags | O_NONBLOCK);
    std::string text;
    char buffer[64];
    ssize_t got;
    while ((got = read(ends_[0], buffer, sizeof buffer)) > 0) text.append(buffer, got);
    fcntl(ends_[0], F_SETFL, flags);
    return text;
  }

 private:
  int ends_[2] = {-1, -1};
};

}  // namespace Drovik::Test
