// The progress bar, drawn.
#include <gtest/gtest.h>
