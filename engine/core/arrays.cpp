/*
 * Keeps 8-byte elements in one tracked memory block and moves them through a little-endian byte
 * archive. Changes of length go through SetSize, except removal, which only closes the gap and
 * lowers the size. The block's byte length is always capacity times 8, and that figure is handed
 * back when it is freed, so capacity must match what was allocated. An archive either appends to
 * its bytes or reads them forward from a position; Serialize chooses its direction from that.
 */
#include "engine/core/arrays.h"

#include <algorithm>
#include <cstring>

#include "engine/core/memory.h"

namespace rx {

namespace {
constexpr MemType kArrayMemType = mem::kWorkBuffer;

void PutLe(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

CArchive::CArchive(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), storing_(false) {}

// A value equal to a marker must take the next wider form, or the reader would mistake it for the
// marker. So 65534 takes two bytes, while 65535 is written as FF FF, then FF FF 00 00.
void CArchive::WriteCount(uint64_t count) {
  if (count < 0xFFFF) {
    PutLe(bytes_, count, 2);
  } else if (count < 0xFFFFFFFFull) {
    PutLe(bytes_, 0xFFFF, 2);
    PutLe(bytes_, count, 4);
  } else {
    PutLe(bytes_, 0xFFFF, 2);
    PutLe(bytes_, 0xFFFFFFFFull, 4);
    PutLe(bytes_, count, 8);
  }
}

// On failure the caller's count stays untouched, but a marker already read remains consumed.
bool CArchive::ReadCount(uint64_t* count) {
  uint8_t b[8];
  auto le = [&](int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
    return v;
  };
  if (!ReadBytes(b, 2)) return false;
  uint64_t v = le(2);
  if (v == 0xFFFF) {
    if (!ReadBytes(b, 4)) return false;
    v = le(4);
    if (v == 0xFFFFFFFFull) {
      if (!ReadBytes(b, 8)) return false;
      v = le(8);
    }
  }
  *count = v;
  return true;
}

void CArchive::WriteBytes(const void* data, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + bytes);
}

bool CArchive::ReadBytes(void* data, size_t bytes) {
  // Compared with the bytes left, so a huge request cannot overflow a sum; position never passes
  // the end. A refused read moves nothing.
  if (bytes > bytes_.size() - position_) return false;
  std::memcpy(data, bytes_.data() + position_, bytes);
  position_ += bytes;
  return true;
}

template <class T>
VelmoArray8<T>::~VelmoArray8() {
  if (data_ != nullptr)
    MyGlobalFreeMemPtr(data_, static_cast<int64_t>(capacity_) * 8, kArrayMemType);
}

template <class T>
bool VelmoArray8<T>::SetSize(int32_t newSize, int32_t growBy) {
  if (newSize < 0) return false;
  if (growBy != -1) growBy_ = growBy;
  if (newSize == 0) {
    if (data_ != nullptr)
      MyGlobalFreeMemPtr(data_, static_cast<int64_t>(capacity_) * 8, kArrayMemType);
    data_ = nullptr;
    size_ = capacity_ = 0;
    return true;
  }
  // The first block is exactly the requested size; the growth step counts only from the next
  // enlargement.
  if (data_ == nullptr) {
    auto* block = static_cast<T*>(MyGlobalAllocMemPtr(static_cast<int64_t>(newSize) * 8, kArrayMemType));
    if (block == nullptr) return false;
    std::memset(static_cast<void*>(block), 0, static_cast<size_t>(newSize) * 8);
    data_ = block;
    size_ = capacity_ = newSize;
    return true;
  }
  // Shrinking keeps the block and its old values, so elements that come back into use are zeroed
  // here.
  if (newSize <= capacity_) {
    if (newSize > size_)
      std::memset(static_cast<void*>(data_ + size_), 0, static_cast<size_t>(newSize - size_) * 8);
    size_ = newSize;
    return true;
  }
  int32_t step = growBy_;
  // With size and capacity 100 the step is 12, so adding one element gives capacity 112.
  if (step == 0) step = std::clamp(size_ / 8, 4, 1024);
  const int64_t wanted = std::max<int64_t>(static_cast<int64_t>(capacity_) + step, newSize);
  // Keeps the byte length of the grown block within 32 bits.
  if (wanted > INT32_MAX / 8) return false;
  const int32_t newCapacity = static_cast<int32_t>(wanted);
  auto* block = static_cast<T*>(MyGlobalAllocMemPtr(static_cast<int64_t>(newCapacity) * 8, kArrayMemType));
  if (block == nullptr) return false;
  std::memcpy(static_cast<void*>(block), data_, static_cast<size_t>(size_) * 8);
  std::memset(static_cast<void*>(block + size_), 0, static_cast<size_t>(newCapacity - size_) * 8);
  MyGlobalFreeMemPtr(data_, static_cast<int64_t>(capacity_) * 8, kArrayMemType);
  data_ = block;
  capacity_ = newCapacity;
  size_ = newSize;
  return true;
}

template <class T>
bool VelmoArray8<T>::SetAtGrow(int32_t index, T value) {
  if (index < 0) return false;
  // Elements skipped between the old end and index read as zero.
  if (index >= size_ && !SetSize(index + 1, -1)) return false;
  data_[index] = value;
  return true;
}

template <class T>
int32_t VelmoArray8<T>::Add(T value) {
  const int32_t index = size_;
  return SetAtGrow(index, value) ? index : -1;
}

template <class T>
int32_t VelmoArray8<T>::Append(const VelmoArray8& other) {
  const int32_t old = size_;
  if (&other == this || other.size_ == 0) {
    // SetSize may move the block, so the source is taken from data_ afterwards.
    if (&other == this && old > 0 && SetSize(old * 2, -1))
      std::memcpy(static_cast<void*>(data_ + old), data_, static_cast<size_t>(old) * 8);
    return old;
  }
  if (SetSize(old + other.size_, -1))
    std::memcpy(static_cast<void*>(data_ + old), other.data_, static_cast<size_t>(other.size_) * 8);
  return old;
}

template <class T>
int32_t VelmoArray8<T>::RemoveAt(int32_t index, int32_t count) {
  if (index < 0 || count <= 0 || index >= size_) return size_;
  // Size 10, index 7, count 5: three are removed, none move, and the size becomes 7.
  count = std::min(count, size_ - index);
  const int32_t behind = size_ - index - count;
  if (behind > 0)
    std::memmove(static_cast<void*>(data_ + index), data_ + index + count,
                 static_cast<size_t>(behind) * 8);
  size_ -= count;
  return size_;
}

template <class T>
bool VelmoArray8<T>::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    archive.WriteCount(static_cast<uint64_t>(size_));
    for (int32_t i = 0; i < size_; ++i) {
      uint64_t v;
      std::memcpy(&v, &data_[i], 8);
      uint8_t b[8];
      for (int k = 0; k < 8; ++k) b[k] = static_cast<uint8_t>(v >> (8 * k));
      archive.WriteBytes(b, 8);
    }
    return true;
  }
  uint64_t count = 0;
  // The limit is tested before the count is narrowed to 32 bits.
  if (!archive.ReadCount(&count) || count > static_cast<uint64_t>(INT32_MAX / 8)) return false;
  if (!SetSize(static_cast<int32_t>(count), -1)) return false;
  for (int32_t i = 0; i < size_; ++i) {
    uint8_t b[8];
    if (!archive.ReadBytes(b, 8)) {
      SetSize(i, -1);  // keep what was read whole
      return false;
    }
    uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v |= static_cast<uint64_t>(b[k]) << (8 * k);
    std::memcpy(&data_[i], &v, 8);
  }
  return true;
}

// The bodies are visible only here, so another element type needs its own instantiation.
template class VelmoArray8<int64_t>;
template class VelmoArray8<double>;

}  // namespace rx
