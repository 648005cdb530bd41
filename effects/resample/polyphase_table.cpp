#include "effects/resample/polyphase_table.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <numeric>
#include <tuple>

#include "effects/resample/polyphase.h"
#include "effects/resample/polyphase_dot.h"

namespace {

constexpr std::align_val_t kRowAlignment{64};

// L, M, taps and whether the rows lie into their lines.
using Key = std::tuple<int, int, int, bool>;

struct Registry {
  std::mutex lock;
  std::map<Key, std::weak_ptr<const PolyphaseTable>> tables;
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

int StrideOf(int taps) { return (taps + kPolyphaseRowStep - 1) / kPolyphaseRowStep * kPolyphaseRowStep; }

std::shared_ptr<PolyphaseTable> Room(int phases, int taps) {
  auto table = std::make_shared<PolyphaseTable>();
  table->taps = taps;
  table->stride = StrideOf(taps);
  table->capacityPhases = phases;
  table->capacityValues = static_cast<int64_t>(phases) * table->stride + kPolyphaseTableGapRoom;
  // Rows are placed by counts of 32-bit floats.
  if (table->capacityValues > INT32_MAX) return nullptr;
  const int64_t count = table->capacityValues;
  table->values = static_cast<float*>(
      ::operator new[](static_cast<size_t>(count) * sizeof(float), kRowAlignment, std::nothrow));
  table->slots.reset(new (std::nothrow) int32_t[static_cast<size_t>(phases)]);
  if (!table->values || !table->slots) return nullptr;
  return table;
}

float* RowValues(PolyphaseTable& table, int phase) { return const_cast<float*>(table.Row(phase)); }

}  // namespace

bool DesignPolyphaseTableInPlace(PolyphaseTable& table, int l, int m, int taps) {
  // The rows are placed by stepping M through the L phases, which reaches
  // every phase only when L and M have no common factor (a rate pair's
  // factors never do: they are reduced by their divisor).
  if (l < 1 || m < 1 || taps < 1 || l > table.capacityPhases || StrideOf(taps) != table.stride || !table.values ||
      !table.slots || std::gcd(l, m) != 1)
    return false;
  table.L = l;
  table.M = m;
  table.taps = taps;
  // Output o of a stream is of phase (c + o M) mod L: the row of o M mod L
  // goes to place o, so that each output's row follows the one before.
  // Where the path has the rows kernel, row o begins o M / L values (the
  // input its output follows) past o x stride, and so as far into its line
  // as that input lies into one: a gap of each output's step in inputs
  // between rows. Elsewhere rows begin on their lines, one right behind the
  // other: the narrow path's group and pair kernels read a row from its
  // start (a row off its line costs that path a seventh of its speed), as
  // do designs whose gaps the room has no space for.
  const bool intoLines = PolyphaseDotRowsFast() && static_cast<int64_t>(l - 1) * m / l < kPolyphaseTableGapRoom;
  for (int o = 0, phase = 0; o < l; ++o, phase = static_cast<int>((phase + static_cast<int64_t>(m)) % l)) {
    const int64_t input = intoLines ? static_cast<int64_t>(o) * m / l : 0;
    table.slots[phase] = static_cast<int32_t>(static_cast<int64_t>(o) * table.stride + input);
  }
  table.valuesUsed = static_cast<int64_t>(l) * table.stride + (intoLines ? static_cast<int64_t>(l - 1) * m / l : 0);
  // Tap j of the whole kernel is row j mod L, reversed; the sum runs in the
  // kernel's own order so that the scaling matches DesignPolyphaseKernel's.
  // Row and place are carried from tap to tap (a division per tap cost
  // more than its sine); the scaling, value by value, goes row by row.
  const int length = l * taps;
  const float cutoff = 1.0f / static_cast<float>(l > m ? l : m);
  double sum = 0.0;
  int row = 0, place = taps - 1;
  for (int j = 0; j < length; ++j) {
    float& at = RowValues(table, row)[place];
    at = PolyphaseKernelTap(j, length, cutoff);
    sum += at;
    if (++row == l) {
      row = 0;
      --place;
    }
  }
  if (sum != 0.0) {
    const double scale = 0.9999 / sum;
    for (int p = 0; p < l; ++p) {
      float* values = RowValues(table, p);
      for (int i = 0; i < taps; ++i) values[i] = static_cast<float>(values[i] * scale);
    }
  }
  // The padding and the gaps are zeros: a design's values are the same
  // wherever it is made.
  float* end = table.values;
  for (int o = 0, phase = 0; o < l; ++o, phase = static_cast<int>((phase + static_cast<int64_t>(m)) % l)) {
    float* const row = RowValues(table, phase);
    std::fill(end, row, 0.0f);
    std::fill(row + taps, row + table.stride, 0.0f);
    end = row + table.stride;
  }
  return true;
}

std::shared_ptr<PolyphaseTable> MakePolyphaseTableRoom(int maxPhases, int taps) {
  if (maxPhases < 1 || taps < 1) return nullptr;
  // The path (and so the layout of the designs made in the room, on any
  // thread) is chosen here, off the audio thread.
  (void)PolyphaseDotPathInUse();
  std::shared_ptr<PolyphaseTable> room = Room(maxPhases, taps);
  if (room) room->self = room;
  return room;
}

namespace {

std::shared_ptr<const PolyphaseTable> Design(int l, int m, int taps) {
  std::shared_ptr<PolyphaseTable> table = Room(l, taps);
  if (!table || !DesignPolyphaseTableInPlace(*table, l, m, taps)) return nullptr;
  return table;
}

}  // namespace

PolyphaseTable::~PolyphaseTable() {
  if (values) ::operator delete[](values, kRowAlignment);
}

std::shared_ptr<const PolyphaseTable> SharedPolyphaseTable(int l, int m, int taps) {
  if (l < 1 || m < 1 || taps < 1) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // A design made for another path's layout is not shared: the layouts
  // differ in speed alone, never in a sum.
  const Key key{l, m, taps, PolyphaseDotRowsFast()};
  if (auto held = r.tables[key].lock()) return held;
  // Designs no one holds any more are forgotten as new ones come.
  for (auto it = r.tables.begin(); it != r.tables.end();) it = it->second.expired() ? r.tables.erase(it) : ++it;
  std::shared_ptr<const PolyphaseTable> made = Design(l, m, taps);
  if (made) r.tables[key] = made;
  return made;
}
