// One complete SysEx message on its way out: a view of the sender's bytes, which
// must outlive the send call. A source not framed by F0 ... F7 is refused: the
// block then carries no data and must not be sent.
#pragma once

#include <cstdint>

namespace Efra::MIDI {

class CSysEx {
 public:
  CSysEx(const uint8_t* source, int32_t size);
  CSysEx(const CSysEx&) = delete;
  CSysEx& operator=(const CSysEx&) = delete;

  const uint8_t* GetData() const { return data_; }
  bool HasData() const { return data_ != nullptr; }
  int32_t GetSize() const { return size_; }
  // 1 when the block is kept, 0 when refused. Every block lives for one send
  // call, so the count never moves past that.
  int32_t GetCount() const { return data_ != nullptr ? 1 : 0; }

 private:
  const uint8_t* data_ = nullptr;
  int32_t size_;
};

}  // namespace Efra::MIDI
