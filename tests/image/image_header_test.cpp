// The header of an OS image: which images validate, and what the lookups by
// type return. Every image is an exact-size heap copy, so that a read past its
// end is a finding under AddressSanitizer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/bytes.h"
#include "image/image_header.h"

namespace {

using Drovik::Test::Bytes;

// Entries as stored: type, version, build, address, size.
constexpr const char* kOs = "00000000 0000007C 00000086 00008000 00000004";
// With kOs (section size 4), this entry (size 2) puts the sections at bytes 80–83 and 84–85, after
// the 80-byte header of four 20-byte entries. A valid pair of them therefore needs at least 6
// section bytes.
constexpr const char* kData = "00000002 00000000 00000000 01F00024 00000002";
// An all-ones type marks an entry unused. The validation cases show that the other fields of an
// unused entry are never checked.
constexpr const char* kUnused = "FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF";

class CImage {
 public:
  explicit CImage(const std::vector<uint8_t>& bytes)
      : size_(static_cast<uint32_t>(bytes.size())), bytes_(new uint8_t[bytes.size()]) {
    // The copy is skipped for an empty vector. new uint8_t[0] still gives a zero-length buffer, so
    // a zero-length image is a real pointer with nothing behind it.
    if (!bytes.empty()) std::memcpy(bytes_.get(), bytes.data(), bytes.size());
  }
  // Four entries, then sectionBytes bytes counting up from 0xA0.
  CImage(const std::array<const char*, 4>& entries, uint32_t sectionBytes)
      : CImage(Join(entries, sectionBytes)) {}

  const uint8_t* Data() const { return bytes_.get(); }
  uint32_t Size() const { return size_; }
  // The returned header refers to bytes_, so it must not outlive this CImage.
  CImageHeader Header() const { return CImageHeader(bytes_.get(), size_); }

 private:
  static std::vector<uint8_t> Join(const std::array<const char*, 4>& entries,
                                   uint32_t sectionBytes) {
    std::vector<uint8_t> bytes;
    for (const char* entry : entries) {
      const std::vector<uint8_t> e = Bytes(entry);
      // Every entry string must give exactly five 32-bit words. A malformed one fails here instead
      // of shifting every later field.
      EXPECT_EQ(e.size(), 20u) << entry;
      bytes.insert(bytes.end(), e.begin(), e.end());
    }
    // Section bytes count up from 0xA0, so each one differs from its neighbours.
    for (uint32_t i = 0; i < sectionBytes; ++i) bytes.push_back(static_cast<uint8_t>(0xA0 + i));
    return bytes;
  }

  uint32_t size_;
  std::unique_ptr<uint8_t[]> bytes_;
};

// Rules seen in the cases below. Any 0xFFFFFFFF field in a used entry breaks the image. No unused
// entry may come before a used one. Trailing bytes are allowed. The sizes must fit without 32-bit
// wrap: FFFFFFFE + 4 is 2^32 + 2, which wraps to 2 and would match 2 section bytes, yet it still
// fails.
TEST(ImageHeader, Validation) {
  struct Case {
    const char* what;
    std::array<const char*, 4> entries;
    uint32_t sectionBytes;
    bool valid;
  } cases[] = {
      {"two sections, two unused entries", {kOs, kData, kUnused, kUnused}, 6, true},
      {"unused entries hold anything",
       {kOs, kData, "FFFFFFFF 00000001 00000000 12345678 00000000",
        "FFFFFFFF FFFFFFFF 00000086 FFFFFFFF 7FFFFFFF"},
       6,
       true},
      {"four unused entries", {kUnused, kUnused, kUnused, kUnused}, 0, true},
      {"any other type is used",
       {"FFFFFFFE 00000000 00000000 00000000 00000001", kUnused, kUnused, kUnused},
       1,
       true},
      {"bytes after the last section", {kOs, kData, kUnused, kUnused}, 7, true},
      {"all four used", {kOs, kData, kData, kOs}, 12, true},
      {"size 0xFFFFFFFF",
       {kOs, "00000002 00000000 00000000 01F00024 FFFFFFFF", kUnused, kUnused},
       6,
       false},
      {"build 0xFFFFFFFF",
       {kOs, "00000002 00000000 FFFFFFFF 01F00024 00000002", kUnused, kUnused},
       6,
       false},
      {"version 0xFFFFFFFF",
       {"00000000 FFFFFFFF 00000086 00008000 00000004", kData, kUnused, kUnused},
       6,
       false},
      {"address 0xFFFFFFFF",
       {"00000000 0000007C 00000086 FFFFFFFF 00000004", kData, kUnused, kUnused},
       6,
       false},
      {"last entry broken",
       {kOs, kData, kData, "00000003 00000000 FFFFFFFF 00000000 00000000"},
       8,
       false},
      {"sections one byte longer than the image", {kOs, kData, kUnused, kUnused}, 5, false},
      {"sizes wrap in 32 bits",
       {"00000000 0000007C 00000086 00008000 FFFFFFFE", kData, kUnused, kUnused},
       0,
       false},
      {"sizes wrap to the image's length",
       {"00000000 0000007C 00000086 00008000 FFFFFFFE",
        "00000002 00000000 00000000 01F00024 00000004", kUnused, kUnused},
       2,
       false},
      {"unused entry between used ones", {kOs, kUnused, kData, kUnused}, 6, false},
      {"unused entry first", {kUnused, kData, kUnused, kUnused}, 2, false},
  };
  for (const auto& c : cases) {
    CImage image(c.entries, c.sectionBytes);
    EXPECT_EQ(image.Header().IsValid(), c.valid) << c.what;
  }
}

TEST(ImageHeader, ImageShorterThanItsHeaderDoesNotValidate) {
  const std::vector<uint8_t> header = Bytes(std::string(kUnused) + kUnused + kUnused + kUnused);
  // Every length below 80, down to 0, fails validation and has no section data. The full 80 bytes
  // of four unused entries do validate.
  for (size_t length : {0, 1, 4, 20, 40, 77, 79}) {
    CImage image(std::vector<uint8_t>(header.begin(), header.begin() + length));
    const CImageHeader h = image.Header();
    EXPECT_FALSE(h.IsValid()) << length;
    EXPECT_EQ(h.GetSectionData(0), nullptr) << length;
  }
  EXPECT_TRUE(CImage(header).Header().IsValid());
}

// GetType and IsUsed take an entry number, while GetVersion and GetSize take a type. Type 3 is
// entry 0, so its size is 5. Type 2 is entry 1, whose version is cut after two bytes, so it reads
// as 0xFFFFFFFF like any missing word. Entry 2 is absent, so it counts as unused.
TEST(ImageHeader, ShortImageKeepsTheWholeWordsItHolds) {
  // Entry 0 and the type and half the version of entry 1: 26 bytes.
  CImage image(Bytes("00000003 00000001 00000002 00000004 00000005  00000002 0000"));
  const CImageHeader h = image.Header();
  EXPECT_FALSE(h.IsValid());
  EXPECT_EQ(h.GetType(0), 3u);
  EXPECT_EQ(h.GetSize(3), 5u);
  EXPECT_EQ(h.GetType(1), 2u);
  EXPECT_EQ(h.GetVersion(2), 0xFFFFFFFFu);
  EXPECT_FALSE(h.IsUsed(2));
}

TEST(ImageHeader, NoImage) {
  // A null pointer with a size is treated as no image at all.
  const CImageHeader h(nullptr, 80);
  EXPECT_FALSE(h.IsValid());
  EXPECT_FALSE(h.IsUsed(0));
  EXPECT_EQ(h.GetSectionData(0), nullptr);
}

// Entry 0: type 1; entry 1: type 2; entry 2: type 1 again; entry 3 unused.
// Every word differs, and no byte of a word repeats, so that a word from the
// wrong entry, place or byte order shows.
const std::array<const char*, 4> kThreeSections = {
    "00000001 01020304 11121314 21222324 00000002",
    "00000002 05060708 15161718 25262728 00000003",
    "00000001 090A0B0C 191A1B1C 292A2B2C 00000004",
    kUnused,
};

TEST(ImageHeader, EntriesByNumber) {
  CImage image(kThreeSections, 9);
  const CImageHeader h = image.Header();
  ASSERT_TRUE(h.IsValid());
  struct Case {
    int i;
    bool used;
    uint32_t type;
  } cases[] = {
      {0, true, 1},
      {1, true, 2},
      {2, true, 1},
      {3, false, 0xFFFFFFFF},
      {-1, false, 0xFFFFFFFF},
      {4, false, 0xFFFFFFFF},
  };
  // Numbers outside 0–3 read as an unused entry with an all-ones type rather than failing.
  for (const auto& c : cases) {
    EXPECT_EQ(h.IsUsed(c.i), c.used) << c.i;
    EXPECT_EQ(h.GetType(c.i), c.type) << c.i;
  }
}

TEST(ImageHeader, LookupsTakeTheFirstEntryOfTheTypeElseEntryZero) {
  CImage image(kThreeSections, 9);
  const CImageHeader h = image.Header();
  ASSERT_TRUE(h.IsValid());
  struct Case {
    const char* what;
    uint32_t type;
    uint32_t version, build, address, size;
    uint32_t offset;
  } cases[] = {
      {"type 1: entry 0, not entry 2", 1, 0x01020304, 0x11121314, 0x21222324, 2, 80},
      {"type 2: entry 1, after entry 0's bytes", 2, 0x05060708, 0x15161718, 0x25262728, 3, 82},
      {"type nobody has: entry 0", 0, 0x01020304, 0x11121314, 0x21222324, 2, 80},
      {"another type nobody has: entry 0", 7, 0x01020304, 0x11121314, 0x21222324, 2, 80},
  };
  // Sections start at 80 and follow in entry order. Type 2's section starts after entry 0's 2
  // bytes, at 82. Entry 2's section (85) is never reached, because type 1 resolves to entry 0.
  // Unknown types fall back to entry 0's fields.
  for (const auto& c : cases) {
    EXPECT_EQ(h.GetVersion(c.type), c.version) << c.what;
    EXPECT_EQ(h.GetBuild(c.type), c.build) << c.what;
    EXPECT_EQ(h.GetAddress(c.type), c.address) << c.what;
    EXPECT_EQ(h.GetSize(c.type), c.size) << c.what;
    EXPECT_EQ(h.GetSectionData(c.type), image.Data() + c.offset) << c.what;
  }
}

TEST(ImageHeader, FourUnusedEntriesPointAtTheEnd) {
  CImage image({kUnused, kUnused, kUnused, kUnused}, 0);
  const CImageHeader h = image.Header();
  ASSERT_TRUE(h.IsValid());
  // No section: entry 0's, unused, is the fallback, and its section is empty
  // space at the image's end.
  EXPECT_EQ(h.GetSectionData(0), image.Data() + 80);
  // The fallback reports the unused entry's raw all-ones size, not 0.
  EXPECT_EQ(h.GetSize(0), 0xFFFFFFFFu);
}

// Lookups still work on an invalid image. The sizes of every earlier entry, unused ones included,
// are summed without 32-bit wrap. The pointer is null if the start lies past the end, and a
// pointer otherwise, even if the section overruns. For example, FFFFFFFF + 1 would wrap to 0 and
// land at 80, yet the result is null. With 4 section bytes the image ends at 84, so type 2's start
// exactly at 84 is still returned.
TEST(ImageHeader, SectionDataOfABrokenImageIsNullPastTheEnd) {
  struct Case {
    const char* what;
    std::array<const char*, 4> entries;
    uint32_t sectionBytes;
    uint32_t type;
    int64_t offset;  // -1: null
  } cases[] = {
      {"unused entry's size before the type", {kOs, kUnused, kData, kUnused}, 6, 2, -1},
      {"three sizes of 0xFFFFFFFF before the type",
       {"00000000 00000000 00000000 00000000 FFFFFFFF",
        "00000001 00000000 00000000 00000000 FFFFFFFF",
        "00000003 00000000 00000000 00000000 FFFFFFFF", kData},
       2,
       2,
       -1},
      {"sizes summing to 2^32 wrap to the image's end in 32 bits",
       {"00000000 00000000 00000000 00000000 FFFFFFFF",
        "00000001 00000000 00000000 00000000 00000001", kData, kUnused},
       0,
       2,
       -1},
      {"section start still inside, its size not", {kOs, kData, kUnused, kUnused}, 5, 2, 84},
      {"start exactly at the end", {kOs, kData, kUnused, kUnused}, 4, 2, 84},
  };
  for (const auto& c : cases) {
    CImage image(c.entries, c.sectionBytes);
    const CImageHeader h = image.Header();
    EXPECT_FALSE(h.IsValid()) << c.what;
    EXPECT_EQ(h.GetSectionData(c.type), c.offset < 0 ? nullptr : image.Data() + c.offset) << c.what;
  }
}

}  // namespace
