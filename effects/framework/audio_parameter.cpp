/*
 * Holds one effect parameter as a float with range and default, and a buffer parameter as a block
 * of bytes with its own copy of the default data and an optional second block. Sizes are kept in
 * bytes, while several methods take element counts and multiply them. Each block and its size must
 * change together, because the size is handed to FreeEffectMemory along with the pointer. Growing,
 * resizing and some writes replace a block, so pointers obtained earlier are no longer valid after
 * them.
 */
#include "effects/framework/audio_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "effects/framework/effect_memory.h"

// The value starts at the default. The range is taken unchecked here, which lets the buffer class
// pass 0, 0, 0, a range that SetRange would refuse.
CAudioParameter::CAudioParameter(const char* name, int32_t id, int32_t effectId, float minimum,
                                 float maximum, float def, uint32_t flags)
    : name_(name ? name : ""),
      id_(id),
      effectId_(effectId),
      flags_(flags),
      maximum_(maximum),
      minimum_(minimum),
      default_(def),
      value_(def) {}

void CAudioParameter::GetRange(float* minimum, float* maximum, float* def) const {
  if (minimum) *minimum = minimum_;
  if (maximum) *maximum = maximum_;
  if (def) *def = default_;
}

// The negated comparisons also refuse NaN, for which every one of them is false. A refused range
// leaves the old one in place, and an accepted one does not move the current value, even if that
// now lies outside.
bool CAudioParameter::SetRange(float minimum, float maximum, float def) {
  if (!(minimum < maximum) || !(minimum <= def) || !(def <= maximum)) return false;
  minimum_ = minimum;
  maximum_ = maximum;
  default_ = def;
  return true;
}

void CAudioParameter::SetValue(float value, bool clamp) {
  if (std::isnan(value)) return;  // no range holds it: the value stays
  // Infinity passes the test above and ends at the nearer limit here; without clamping, a value
  // outside the range is stored as it is.
  if (clamp) value = std::clamp(value, minimum_, maximum_);
  value_ = value;
}

// ---------------------------------------------------------------------------

CAudioParameterBuffer::CAudioParameterBuffer(const char* name, int32_t id, int32_t effectId,
                                             int32_t elementSize, int32_t count,
                                             const void* defaultData, int32_t defaultCount,
                                             uint32_t flags)
    : CAudioParameter(name, id, effectId, 0.0f, 0.0f, 0.0f, flags), elementSize_(elementSize) {
  // Multiplied in 64 bits so that the limit check sees the true size: 70000 elements of 40000
  // bytes are 2800000000, more than an int32_t holds.
  const int64_t bytes = static_cast<int64_t>(count) * elementSize;
  // A count of 0 or a failed allocation leaves data_ null and the size 0, the state that Resize,
  // GetData and Write can turn into a real block later.
  if (count > 0 && elementSize > 0 && bytes <= std::numeric_limits<int32_t>::max()) {
    data_ = static_cast<uint8_t*>(AllocEffectMemory(bytes));
    if (data_) size_ = static_cast<int32_t>(bytes);
  }
  const int64_t defBytes = static_cast<int64_t>(defaultCount) * elementSize;
  if (defaultData && defaultCount > 0 && defBytes <= std::numeric_limits<int32_t>::max()) {
    default_data_ = static_cast<uint8_t*>(AllocEffectMemory(defBytes));
    if (default_data_) {
      std::memcpy(default_data_, defaultData, static_cast<size_t>(defBytes));
      defaultSize_ = static_cast<int32_t>(defBytes);
    }
  }
  ResetToDefault();
}

CAudioParameterBuffer::~CAudioParameterBuffer() {
  FreeEffectMemory(data_, size_);
  FreeEffectMemory(default_data_, defaultSize_);
  FreeEffectMemory(second_, secondSize_);
}

// The size stays as it is: a 16-byte block with a 12-byte default gets those 12 bytes and 4 zeros,
// and a longer default is cut to the block.
void CAudioParameterBuffer::ResetToDefault() {
  if (!data_) return;
  const int32_t n = default_data_ ? std::min(size_, defaultSize_) : 0;
  if (n > 0) std::memcpy(data_, default_data_, static_cast<size_t>(n));
  std::memset(data_ + n, 0, static_cast<size_t>(size_ - n));
}

// Takes the number of bytes to add, not the new total, and returns the new size or -1. A buffer
// without a block cannot grow; Resize gives it its first one.
int32_t CAudioParameterBuffer::Grow(int32_t bytes) {
  if (!data_) return -1;
  if (bytes <= 0) return size_;
  const int64_t newSize = static_cast<int64_t>(size_) + bytes;
  if (newSize > std::numeric_limits<int32_t>::max()) return -1;
  auto* block = static_cast<uint8_t*>(AllocEffectMemory(newSize));
  if (!block) return -1;
  std::memset(block, 0, static_cast<size_t>(newSize));
  std::memcpy(block, data_, static_cast<size_t>(size_));
  // Freed only after the copy, and with the old size, so size_ may change only below this line.
  FreeEffectMemory(data_, size_);
  data_ = block;
  size_ = static_cast<int32_t>(newSize);
  return size_;
}

// Takes the new total in bytes and also works without a present block. If it fails, the old data
// and size remain.
bool CAudioParameterBuffer::Resize(int32_t bytes) {
  if (bytes <= 0) return false;
  auto* block = static_cast<uint8_t*>(AllocEffectMemory(bytes));
  if (!block) return false;
  std::memset(block, 0, static_cast<size_t>(bytes));
  // A shrunk noise print keeps its leading bins rather than becoming silence.
  if (data_) std::memcpy(block, data_, static_cast<size_t>(std::min(size_, bytes)));
  FreeEffectMemory(data_, size_);
  data_ = block;
  size_ = bytes;
  return true;
}

// Makes sure that data_ holds at least count elements and never shrinks it: 100 elements of 4
// bytes on a 256-byte block add 144 bytes. Null is returned if that room cannot be had.
uint8_t* CAudioParameterBuffer::GetData(int32_t count, bool second) {
  const int64_t want = static_cast<int64_t>(count) * elementSize_;
  if (want > size_) {
    if (!data_) {
      if (want > std::numeric_limits<int32_t>::max() || !Resize(static_cast<int32_t>(want))) return nullptr;
    } else if (want - size_ > std::numeric_limits<int32_t>::max() ||
               Grow(static_cast<int32_t>(want - size_)) < 0) {
      return nullptr;
    }
  }
  return second ? second_ : data_;
}

// Returns the number of bytes written. The length is in bytes, and elementSize serves only to turn
// startElement into a byte offset.
int32_t CAudioParameterBuffer::Write(const void* source, int32_t length, int32_t startElement,
                                     int32_t elementSize, bool resize, bool second) {
  if (!source || length <= 0) return 0;
  // References, so that the code below replaces the block and its size in the members themselves,
  // whichever of the two blocks is meant.
  uint8_t*& target = second ? second_ : data_;
  int32_t& targetSize = second ? secondSize_ : size_;
  if (second && !target) {
    target = static_cast<uint8_t*>(AllocEffectMemory(length));
    if (!target) return 0;
    std::memset(target, 0, static_cast<size_t>(length));
    targetSize = length;
  }
  // A data block that was never allocated (a buffer declared empty that
  // grows with use) counts as one of size 0 and is replaced below.
  int64_t start = static_cast<int64_t>(startElement) * elementSize;
  // Here the block becomes exactly as long as the source, its former content is given up and the
  // start offset is dropped. A block that already has this length is reused.
  if (resize || targetSize < length) {
    if (targetSize != length) {
      auto* block = static_cast<uint8_t*>(AllocEffectMemory(length));
      if (!block) return 0;
      std::memset(block, 0, static_cast<size_t>(length));
      FreeEffectMemory(target, targetSize);
      target = block;
      targetSize = length;
    }
    start = 0;
  }
  if (start < 0 || start >= targetSize) return 0;
  // Otherwise the block keeps its size and the write is cut at its end: 20 bytes at offset 90 of a
  // 100-byte block store 10.
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(length, targetSize - start));
  std::memcpy(target + start, source, static_cast<size_t>(n));
  return n;
}

// Reads from data_ only and returns the bytes copied, which are fewer than asked for near the end
// and 0 from the end on.
int32_t CAudioParameterBuffer::Read(void* destination, int32_t length, int32_t startElement,
                                    int32_t elementSize) const {
  if (!destination || !data_ || length <= 0 || startElement < 0) return 0;
  const int64_t start = static_cast<int64_t>(startElement) * elementSize;
  if (start >= size_) return 0;
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(length, size_ - start));
  std::memcpy(destination, data_ + start, static_cast<size_t>(n));
  return n;
}

// Replaces the default only; the current data changes at the next ResetToDefault. A null source
// gives a default of zeros, and a failed allocation keeps the old one.
void CAudioParameterBuffer::SetDefault(const void* source, int32_t length) {
  if (length <= 0) return;
  if (defaultSize_ != length) {
    auto* block = static_cast<uint8_t*>(AllocEffectMemory(length));
    if (!block) return;
    FreeEffectMemory(default_data_, defaultSize_);
    default_data_ = block;
    defaultSize_ = length;
  }
  std::memset(default_data_, 0, static_cast<size_t>(defaultSize_));
  if (source) std::memcpy(default_data_, source, static_cast<size_t>(length));
}

// Treats the data as floats, hence the element size of 4, and looks for one of magnitude 1e-6 or
// more. NaN does not count, as its comparison is false.
bool CAudioParameterBuffer::HasSignal() const {
  if (elementSize_ != 4 || !data_) return false;
  for (int32_t i = 0; i + 4 <= size_; i += 4) {
    float v;
    // Copied out because a byte block must not be read through a float pointer; the loop condition
    // leaves out up to three odd bytes at the end.
    std::memcpy(&v, data_ + i, 4);
    if (std::fabs(v) >= 1e-6f) return true;
  }
  return false;
}
