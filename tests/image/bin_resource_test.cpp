// The loader of the OS image: found, loaded and locked, or the failed step's text.
#include <gtest/gtest.h>

#include <vector>

#include "image/bin_resource.h"

namespace {

using Drovik::Firmware::CResource;
using Drovik::Firmware::CResourceTable;

// Three distinct bytes. Each entry points into this one array at kBytes or kBytes + 1 and has its
// own size, so the data pointer and size show which entry was picked.
const uint8_t kBytes[3] = {0x01, 0x02, 0x03};

TEST(BinResource, BuiltInImageIsLoaded) {
  CBinResource resource;
  EXPECT_TRUE(resource.IsOk());
  // Even on success GetError reads "Unknown error", so only IsOk tells success from failure.
  EXPECT_EQ(resource.GetError(), "Unknown error");
  EXPECT_EQ(resource.GetSize(), 652330u);
  EXPECT_NE(resource.GetData(), nullptr);
}

TEST(BinResource, FindsBin101AmongOthers) {
  const CResource resources[] = {
      {"XML", 101, kBytes, 1},
      {"BIN", 100, kBytes, 2},
      {"BIN", 101, kBytes, 3},
      {"BIN", 101, kBytes + 1, 2},
  };
  // The first entry matching both type "BIN" and id 101 wins. The later match (kBytes + 1, size 2)
  // is ignored, and so are "XML" 101 and "BIN" 100.
  CBinResource resource(CResourceTable{resources, 4});
  EXPECT_TRUE(resource.IsOk());
  EXPECT_EQ(resource.GetData(), kBytes);
  EXPECT_EQ(resource.GetSize(), 3u);
  EXPECT_EQ(resource.GetError(), "Unknown error");
}

// Each step has its own text. No match fails at find. A null data pointer fails at load, whatever
// its size. Bytes with size 0 fail at lock. Every failure leaves data null and size 0.
TEST(BinResource, EachFailedStepHasItsText) {
  struct Case {
    const char* what;
    std::vector<CResource> resources;
    const char* error;
  } cases[] = {
      {"no resources", {}, "ERROR: FindResource: Unable to find resource."},
      {"other ids and types",
       {{"BIN", 100, kBytes, 3}, {"BIN", 1010, kBytes, 3}, {"RCDATA", 101, kBytes, 3}},
       "ERROR: FindResource: Unable to find resource."},
      {"type compared whole",
       {{"BINARY", 101, kBytes, 3}, {"BI", 101, kBytes, 3}},
       "ERROR: FindResource: Unable to find resource."},
      {"registered without bytes",
       {{"BIN", 101, nullptr, 3}},
       "ERROR: LoadResource: Unable to load bin file resource."},
      {"registered without bytes or size",
       {{"BIN", 101, nullptr, 0}},
       "ERROR: LoadResource: Unable to load bin file resource."},
      {"registered with a size of 0",
       {{"BIN", 101, kBytes, 0}},
       "ERROR: LockResource: Unable to lock bin file resource."},
  };
  for (const auto& c : cases) {
    CBinResource resource(CResourceTable{c.resources.data(), c.resources.size()});
    EXPECT_FALSE(resource.IsOk()) << c.what;
    EXPECT_EQ(resource.GetError(), c.error) << c.what;
    EXPECT_EQ(resource.GetData(), nullptr) << c.what;
    EXPECT_EQ(resource.GetSize(), 0u) << c.what;
  }
}

}  // namespace
