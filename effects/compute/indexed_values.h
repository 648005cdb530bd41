#pragma once
// (value, index) pairs sorted by value, so that a caller learns which bins or
// frames are the largest or smallest. Not on the audio thread (allocates).
#include <cstdint>

struct IndexedValue {
  float value;
  int32_t index;
};
static_assert(sizeof(IndexedValue) == 8, "pairs are two 32-bit words");

// Makes count pairs with indices 0..count-1 and values 0; *array is null
// and the answer false when count is below 1 or memory is short.
[[nodiscard]] bool AllocIndexedValues(IndexedValue** array, int32_t count);
void FreeIndexedValues(IndexedValue* array, int32_t count);
// Ascending non-zero: smallest first; zero: largest first.
void SortIndexedValues(IndexedValue* array, int32_t count, uint8_t ascending);
