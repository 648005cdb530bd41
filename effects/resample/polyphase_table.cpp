#include "effects/resample/polyphase_table.h"

#include <map>
#include <mutex>
#include <new>
#include <tuple>

#include "effects/resample/polyphase.h"
#include "effects/resample/polyphase_dot.h"

namespace {

constexpr std::align_val_t kRowAlignment{64};
constexpr int64_t kDesignTail = 20000;  // the zero tail DesignPolyphaseKernel clears

using Key = std::tuple<int, int, int>;

struct Registry {
  std::mutex lock;
  std::map<Key, std::weak_ptr<const PolyphaseTable>> tables;
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

std::shared_ptr<const PolyphaseTable> Design(int l, int m, int taps) {
  auto table = std::make_shared<PolyphaseTable>();
  table->L = l;
  table->M = m;
  table->taps = taps;
  table->stride = (taps + kPolyphaseRowStep - 1) / kPolyphaseRowStep * kPolyphaseRowStep;
  const int64_t length = static_cast<int64_t>(l) * taps;
  const int64_t count = static_cast<int64_t>(l) * table->stride;
  table->values = static_cast<float*>(
      ::operator new[](static_cast<size_t>(count) * sizeof(float), kRowAlignment, std::nothrow));
  std::unique_ptr<float[]> kernel(new (std::nothrow) float[static_cast<size_t>(length + kDesignTail)]);
  if (!table->values || !kernel) return nullptr;
  DesignPolyphaseKernel(kernel.get(), static_cast<int>(length), 1.0f / static_cast<float>(l > m ? l : m));
  for (int p = 0; p < l; ++p) {
    float* row = table->values + static_cast<int64_t>(p) * table->stride;
    for (int i = 0; i < taps; ++i) row[i] = kernel[p + static_cast<int64_t>(taps - 1 - i) * l];
    for (int i = taps; i < table->stride; ++i) row[i] = 0.0f;
  }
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
  const Key key{l, m, taps};
  if (auto held = r.tables[key].lock()) return held;
  // Designs no one holds any more are forgotten as new ones come.
  for (auto it = r.tables.begin(); it != r.tables.end();) it = it->second.expired() ? r.tables.erase(it) : ++it;
  std::shared_ptr<const PolyphaseTable> made = Design(l, m, taps);
  if (made) r.tables[key] = made;
  return made;
}
