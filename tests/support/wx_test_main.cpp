// GoogleTest main with the toolkit's base initialised, so that events can be
// posted from the driver's threads and processed on the test's thread.
#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  return RUN_ALL_TESTS();
}
