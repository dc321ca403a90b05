// One complete SysEx message on its way out. A source not framed by F0 ... F7
// is refused: the block then carries no data and must not be sent.
#pragma once

#include <cstdint>
#include <memory>

namespace Efra::MIDI {

class CSysEx {
 public:
  CSysEx(const uint8_t* source, int32_t size);
  CSysEx(const CSysEx&) = delete;
  CSysEx& operator=(const CSysEx&) = delete;

  const uint8_t* GetData() const { return data_.get(); }
  bool HasData() const { return data_ != nullptr; }
  int32_t GetSize() const { return size_; }
  // 1 once the bytes are copied, 0 when refused. Every block lives for one send
  // call, so the count never moves past that.
  int32_t GetCount() const { return count_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  int32_t size_;
  int32_t count_ = 0;
};

}  // namespace Efra::MIDI
