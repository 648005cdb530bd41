#include "effects/compute/indexed_values.h"

#include <algorithm>
#include <cstdlib>

// The routines sit below the engine's typed allocator; the pairs are plain
// zero-filled heap memory owned by the caller through these two calls.
bool AllocIndexedValues(IndexedValue** array, int32_t count) {
  if (array == nullptr) return false;
  *array = nullptr;
  if (count < 1) return false;
  auto* a = static_cast<IndexedValue*>(std::calloc(static_cast<size_t>(count), sizeof(IndexedValue)));
  if (a == nullptr) return false;
  for (int32_t i = 0; i < count; ++i) a[i].index = i;
  *array = a;
  return true;
}

void FreeIndexedValues(IndexedValue* array, int32_t /*count*/) { std::free(array); }

void SortIndexedValues(IndexedValue* array, int32_t count, uint8_t ascending) {
  if (array == nullptr || count < 2) return;
  if (ascending != 0) {
    std::sort(array, array + count, [](const IndexedValue& a, const IndexedValue& b) { return a.value < b.value; });
  } else {
    std::sort(array, array + count, [](const IndexedValue& a, const IndexedValue& b) { return a.value > b.value; });
  }
}
