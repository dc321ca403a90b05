// The OS image as the program carries it: resource "BIN" 101. The main
// window makes one at start-up and keeps it for the whole run; it shows the
// error text when the image cannot be had.
#pragma once

#include <cstdint>
#include <string>

#include "image/embedded_resources.h"

class CBinResource {
 public:
  // Looks the image up among the program's own resources. Never throws.
  CBinResource();
  // Looks it up in the given table instead; the table must outlive the call
  // only, the bytes it names the whole object's life.
  explicit CBinResource(const Drovik::Firmware::CResourceTable& resources);

  bool IsOk() const { return ok_; }
  const uint8_t* GetData() const { return data_; }
  uint32_t GetSize() const { return size_; }
  std::string GetError() const { return error_; }

 private:
  void Load(const Drovik::Firmware::CResourceTable& resources);

  bool ok_ = false;
  std::string error_ = "Unknown error";
  uint32_t size_ = 0;
  const uint8_t* data_ = nullptr;
};
