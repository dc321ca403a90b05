// How well two colours stand apart, by the WCAG 2 formulas: the relative
// luminance of linearised sRGB, and the ratio (L1 + 0.05) / (L2 + 0.05) of the
// lighter to the darker, from 1 (none) to 21 (black on white).
#pragma once

#include <wx/colour.h>

#include <algorithm>
#include <cmath>

namespace Drovik::Test {

inline double LinearChannel(unsigned char channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double RelativeLuminance(const wxColour& colour) {
  return 0.2126 * LinearChannel(colour.Red()) + 0.7152 * LinearChannel(colour.Green()) +
         0.0722 * LinearChannel(colour.Blue());
}

inline double ContrastRatio(const wxColour& a, const wxColour& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace Drovik::Test
