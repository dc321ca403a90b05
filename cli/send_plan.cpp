#include "cli/send_plan.h"

#include <algorithm>

#include "image/section_table.h"

namespace Drovik::Cli {
namespace {

std::vector<CSendPlan::Section> SectionsOf(const CImageHeader& image) {
  std::vector<CSendPlan::Section> sections;
  if (!image.IsValid()) return sections;
  const SectionTable table = MakeSectionTable(image);
  for (uint32_t i = 0; i < table.count; ++i) {
    const SectionInfo& section = table.sections[i];
    // As the transfer plans it: code is erased, and the first section
    // whatever its memory.
    sections.push_back({section.memory == Haln::Protocol::IT::kMemoryCode || i == 0, section.size});
  }
  return sections;
}

}  // namespace

CSendPlan::CSendPlan(const CImageHeader& image) : CSendPlan(SectionsOf(image)) {}

// The transfer's weights: erasing an eighth of the section's size, sending
// the size itself.
CSendPlan::CSendPlan(const std::vector<Section>& sections) {
  uint64_t weights = 0;
  for (const Section& section : sections) {
    weights += (section.erased ? section.size / 8 : 0) + uint64_t{section.size};
  }
  if (weights == 0) return;
  double start = 0;
  for (const Section& section : sections) {
    if (section.erased) start += section.size / 8 * 100.0 / static_cast<double>(weights);
    const double span = section.size * 100.0 / static_cast<double>(weights);
    sends_.push_back({start, span, section.size});
    start += span;
    total_ += section.size;
  }
}

double CSendPlan::BytesAt(int percent) const {
  double bytes = 0;
  for (const Share& share : sends_) {
    if (share.span <= 0) continue;
    const double done = std::clamp((percent - share.start) / share.span, 0.0, 1.0);
    bytes += done * share.size;
  }
  return bytes;
}

}  // namespace Drovik::Cli
