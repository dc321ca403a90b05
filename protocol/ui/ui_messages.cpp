/*
 * Bounds the text of a CReqText to 33 characters when measured or set.
 */
#include "protocol/ui/ui_messages.h"

#include <algorithm>
#include <iterator>

namespace Haln::Protocol::UI {

uint32_t CReqText::TextLength(const char* text) {
  return static_cast<uint32_t>(std::find(text, text + kMaxTextLength, '\0') - text);
}

void CReqText::SetText(const char* value) {
  const uint32_t n = TextLength(value);
  // Zero-filling first leaves the text terminated whenever value is shorter than 33 characters.
  std::fill(std::begin(text), std::end(text), '\0');
  std::copy(value, value + n, text);
}

}  // namespace Haln::Protocol::UI
