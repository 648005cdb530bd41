// Any bytes as the spectral interval effect's record list read into the
// spectral designer's slices: the first 8 bytes give the loaded section,
// the rest are 56-byte records. Every slice made lies inside the section
// with a known kind and a used id, and new slices take ids no record or
// slice has, also when a record's id is the largest an int holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/restoration/repair_regions.h"
#include "effectui/curves/slice_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  int32_t from = 0, length = 0;
  std::memcpy(&from, data, 4);
  std::memcpy(&length, data + 4, 4);
  SliceSet set;
  set.Source().start = static_cast<double>(from);
  set.Source().end = static_cast<double>(from) + static_cast<double>(length & 0x7FFFFFFF);
  const uint8_t* records = data + 8;
  const int count = static_cast<int>((size - 8) / kSpectrIntRegionBytes);
  set.LoadFromRecords(count > 0 ? records : nullptr, count, kSpectrIntRegionBytes, LayerFromRepairMode);
  int largest = 0;
  std::vector<int> used;
  for (int i = 0; i < count; ++i) {
    const int id = ReadSpectrIntRegion(records + static_cast<size_t>(i) * kSpectrIntRegionBytes).id;
    largest = std::max(largest, id);
    if (id > 0) used.push_back(id);
  }
  if (set.NextId() != 0 && set.NextId() <= largest) std::abort();
  for (const SliceKind& k : set.Kinds()) {
    if (!SliceSet::IsKind(k.kind)) std::abort();
    for (const Slice& s : k.slices) {
      if (s.id <= 0 || s.id > largest) std::abort();
      if (s.box.start < set.Source().start || s.box.end > set.Source().end || s.box.start > s.box.end) std::abort();
    }
  }
  // New slices take fresh ids, also past the largest int.
  for (int n = 0; n < 3; ++n) {
    Slice* s = set.NewSlice(0, 0);
    if (s == nullptr || s->id <= 0 || std::find(used.begin(), used.end(), s->id) != used.end()) std::abort();
    used.push_back(s->id);
  }
  return 0;
}
