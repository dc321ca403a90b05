/*
 * Lays out written bytes as a terminal of fixed width would. Write passes each byte to Take, a
 * state machine whose state, partial code point and sequence parameters persist between calls, so
 * a sequence cut across writes still completes. Text reaches Put, which fills one cell per column
 * of the cursor's row and defers wrapping through wrapNext_. Rows joins the cells back into
 * strings.
 */
#include "tests/cli/recorded_terminal.h"

namespace Drovik::Test {

// The width is clamped to one, so columns_ - 1 is always a real last column.
CRecordedTerminal::CRecordedTerminal(int columns) : columns_(columns < 1 ? 1 : columns) {}

void CRecordedTerminal::Write(const std::string& bytes) {
  for (const char byte : bytes) Take(static_cast<unsigned char>(byte));
}

void CRecordedTerminal::Take(unsigned char byte) {
  switch (state_) {
    case State::kText: TakeText(byte); return;
    case State::kUtf8:
      // Continuation bytes have the form 10xxxxxx; when more_ reaches zero, the whole code point
      // becomes one cell.
      if ((byte & 0xC0) == 0x80) {
        cell_ += static_cast<char>(byte);
        if (--more_ == 0) {
          state_ = State::kText;
          Put(cell_);
        }
        return;
      }
      // A code point cut short is dropped; the byte starts something else.
      state_ = State::kText;
      TakeText(byte);
      return;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kControlSequence;
        parameters_.clear();
      } else if (byte < 0x20 || byte > 0x2F) {
        // Its final byte; intermediate ones before it (as in "\033(B", a
        // character set's choice) leave the sequence open.
        state_ = State::kText;
      }
      return;
    case State::kControlSequence:
      if (byte >= 0x20 && byte <= 0x3F) {
        parameters_ += static_cast<char>(byte);
        return;
      }
      state_ = State::kText;
      // Only "\033[K" or "\033[0K" clears; any other final byte or parameter is taken and ignored.
      if (byte == 'K' && (parameters_.empty() || parameters_ == "0")) ClearToEnd();
      return;
  }
}

void CRecordedTerminal::TakeText(unsigned char byte) {
  if (byte == 0x1B) {
    state_ = State::kEscape;
  } else if (byte == '\r') {
    column_ = 0;
    wrapNext_ = false;
  } else if (byte == '\n') {
    NextRow();
  } else if (byte >= 0x20 && byte < 0x7F) {
    Put(std::string(1, static_cast<char>(byte)));
  } else if (byte >= 0xC0 && byte < 0xF8) {
    cell_.assign(1, static_cast<char>(byte));
    // A lead byte of 0xE2 needs two more bytes. Stray continuation bytes, DEL and bytes from 0xF8
    // up match no branch and are dropped.
    more_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    state_ = State::kUtf8;
  }
}

void CRecordedTerminal::Put(const std::string& cell) {
  if (wrapNext_) NextRow();
  std::vector<std::string>& row = rows_[row_];
  if (row.size() <= static_cast<size_t>(column_)) row.resize(static_cast<size_t>(column_) + 1, " ");
  row[static_cast<size_t>(column_)] = cell;
  // With 80 columns, the 80th character stays at column 79, and only the 81st moves to the next
  // row.
  if (column_ == columns_ - 1) {
    wrapNext_ = true;
  } else {
    ++column_;
  }
}

void CRecordedTerminal::NextRow() {
  ++row_;
  if (rows_.size() <= row_) rows_.resize(row_ + 1);
  column_ = 0;
  wrapNext_ = false;
}

// A cursor waiting to wrap stands on the last column, which is cleared too.
void CRecordedTerminal::ClearToEnd() {
  std::vector<std::string>& row = rows_[row_];
  if (row.size() > static_cast<size_t>(column_)) row.resize(static_cast<size_t>(column_));
  wrapNext_ = false;
}

std::vector<std::string> CRecordedTerminal::Rows() const {
  std::vector<std::string> rows;
  for (const std::vector<std::string>& cells : rows_) {
    std::string row;
    for (const std::string& cell : cells) row += cell;
    // For an all-space or empty row, npos plus one wraps to zero and the whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  // row_ only grows and rows_ is sized to row_ + 1, so the last row is always the cursor's.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace Drovik::Test
