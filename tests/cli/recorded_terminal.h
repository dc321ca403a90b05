// A terminal of a fixed width, as far as a line redrawn in place needs one:
// it takes the bytes a program wrote and lays them out in rows as a terminal
// does, wrapping at the last column and keeping every row that scrolled by,
// so that a test sees the stale rows a too long line leaves behind.
#pragma once

#include <string>
#include <vector>

namespace Drovik::Test {

class CRecordedTerminal {
 public:
  explicit CRecordedTerminal(int columns);

  // Printable ASCII, and UTF-8 a column per code point; "\r", "\n" (as the
  // terminal's driver sends it: to the start of the next row) and "\033[K"
  // (clear to the end of the row). Other controls and escape sequences are
  // taken and ignored. A sequence may be cut across writes.
  void Write(const std::string& bytes);

  // Every row from the first, without trailing spaces. The cursor's row is
  // left out while it is empty, as a file's lines end at its last newline.
  std::vector<std::string> Rows() const;

 private:
  enum class State { kText, kUtf8, kEscape, kControlSequence };

  void Take(unsigned char byte);
  void TakeText(unsigned char byte);
  // A character written in the last column leaves the cursor there: the
  // next one goes to the next row, but "\r" or "\033[K" stays on this one.
  void Put(const std::string& cell);
  void NextRow();
  void ClearToEnd();

  int columns_;
  std::vector<std::vector<std::string>> rows_{1};  // a cell per column
  size_t row_ = 0;
  int column_ = 0;
  bool wrapNext_ = false;
  State state_ = State::kText;
  std::string cell_;  // a code point's bytes so far
  int more_ = 0;      // bytes the code point still needs
  std::string parameters_;
};

}  // namespace Drovik::Test
