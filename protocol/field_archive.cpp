/*
 * Implements the reader's check that announced bytes plus the port's trailer fit in the whole
 * bytes left, else marking overrun.
 */
#include "protocol/field_archive.h"

#include "port/port_base.h"

namespace Haln::Port {

void CFieldReader::Expect(uint64_t bytes) {
  const uint64_t trailer = protocol_->GetPort()->TrailerSize();
  const uint32_t length = buffer_.GetBitLength(), position = buffer_.GetPos();
  const uint64_t left = length > position ? (length - position) / 8 : 0;
  if (bytes + trailer > left) buffer_.MarkOverrun();
}

}  // namespace Haln::Port
