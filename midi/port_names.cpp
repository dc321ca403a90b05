#include "midi/port_names.h"

#include <algorithm>
#include <cctype>

namespace Efra::MIDI {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Blanks and ASCII punctuation; the bytes of other scripts count as letters.
bool IsSeparator(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x80 && !std::isalnum(byte);
}

// The name with each run of separators that holds a number taken out; between
// two words it leaves one blank, so that the words stay apart.
std::string WithoutNumbers(const std::string& name) {
  std::string words;
  size_t at = 0;
  while (at < name.size()) {
    size_t end = at;
    bool number = false;
    while (end < name.size() && (IsDigit(name[end]) || IsSeparator(name[end]))) {
      number = number || IsDigit(name[end]);
      ++end;
    }
    if (end == at) {
      words += name[at++];
      continue;
    }
    if (!number) {
      words.append(name, at, end - at);
    } else if (at > 0 && end < name.size()) {
      words += ' ';
    }
    at = end;
  }
  return words;
}

}  // namespace

bool SameButForNumbers(const std::string& a, const std::string& b) {
  const std::string words = WithoutNumbers(a);
  return !words.empty() && words == WithoutNumbers(b);
}

std::optional<size_t> FindPort(const std::vector<std::string>& names, const std::string& wanted) {
  if (wanted.empty()) return std::nullopt;
  const auto exact = std::find(names.begin(), names.end(), wanted);
  if (exact != names.end()) return static_cast<size_t>(exact - names.begin());
  std::optional<size_t> found;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!SameButForNumbers(names[i], wanted)) continue;
    if (found) return std::nullopt;
    found = i;
  }
  return found;
}

}  // namespace Efra::MIDI
