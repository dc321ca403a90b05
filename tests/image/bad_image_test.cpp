// Broken OS images: each is refused at start-up with the start-up texts,
// whether the engine checks it in a buffer of its exact size (where the
// sanitizer build sees any read past its end) or a program is built with it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/update/update_fixture.h"
#include "image/bin_resource.h"
#include "update/port.h"
#include "update/update_engine.h"

namespace Drovik::Test {
namespace {

const char* const kBadImages[] = {"shorter_than_header", "sections_past_end", "unused_entry_first"};

std::vector<uint8_t> Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(BadImage, TheEngineRefusesItWithTheStartUpTexts) {
  for (const char* name : kBadImages) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = Read(std::string(DROVIK_BAD_IMAGES "/") + name + ".bin");
    ASSERT_FALSE(bytes.empty());
    // A copy of exactly its length: nothing lies beyond it to read.
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    const Firmware::CResource resource{"BIN", 101, exact.get(), size};
    const CBinResource image(Firmware::CResourceTable{&resource, 1});
    ASSERT_TRUE(image.IsOk());

    CProgressRecorder progress;
    CPort port;
    CUpdateEngine engine(&progress, &port);
    EXPECT_FALSE(engine.CheckImage(image.GetData(), image.GetSize()));
    EXPECT_EQ(progress.calls, (std::vector<std::string>{
                                  "SetStatus ERROR: Resource PNC-file does not validate.",
                                  "ShowMessage ERROR: Resource PNC-file does note validate."}));
    EXPECT_FALSE(engine.StartUpdate(image.GetData(), image.GetSize()));
  }
}

TEST(BadImage, AProgramBuiltWithItSaysSoAndStops) {
  for (const char* name : kBadImages) {
    SCOPED_TRACE(name);
    CChildProcess program(std::string(DROVIK_BAD_PROGRAMS "/drovik-update-") + name, {"--simulate"},
                          {"DROVIK_TIME_SCALE=20"});
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.Wait(120), 1) << program.Output();
    EXPECT_NE(program.Output().find("ERROR: Resource PNC-file does not validate."),
              std::string::npos)
        << program.Output();
    EXPECT_EQ(program.Output().find("Update completed successfully."), std::string::npos);
  }
}

}  // namespace
}  // namespace Drovik::Test
