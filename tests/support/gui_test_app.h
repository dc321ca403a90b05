// The application object of the window tests.
#pragma once

#include "app/image_transfer_frame.h"
#include "tests/support/test_app.h"

namespace Drovik::Test {

// The window that a verified update's completion reaches; null for none.
void SetFrameUnderTest(CImageTransferFrame* frame);

}  // namespace Drovik::Test
