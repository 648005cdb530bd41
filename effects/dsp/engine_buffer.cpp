/*
 * Grows a work buffer on demand and records its length, which the release needs.
 */
#include "effects/dsp/engine_buffer.h"

#include "engine/core/memory.h"

bool EngineBuffer::Ensure(int64_t n) {
  if (n <= 0) return false;
  // A buffer already long enough keeps its contents; only a new one starts zeroed.
  if (data != nullptr && floats >= n) return true;
  Free();
  data = static_cast<float*>(rx::MyGlobalAllocMemPtr(n * static_cast<int64_t>(sizeof(float)), rx::mem::kRestoreWork));
  floats = data != nullptr ? n : 0;
  return data != nullptr;
}

void EngineBuffer::Free() {
  if (data != nullptr) rx::MyGlobalFreeMemPtr(data, floats * static_cast<int64_t>(sizeof(float)), rx::mem::kRestoreWork);
  data = nullptr;
  floats = 0;
}
