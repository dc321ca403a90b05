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

// The name's words in order: what stands between numbers, blanks and
// punctuation. A system that renumbers a device may also change the
// punctuation around the number (" 2:" where there was ":"), never a word.
std::vector<std::string> Words(const std::string& name) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : name) {
    if (!IsDigit(c) && !IsSeparator(c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

bool SameButForNumbers(const std::string& a, const std::string& b) {
  const std::vector<std::string> words = Words(a);
  return !words.empty() && words == Words(b);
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
