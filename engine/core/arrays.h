#pragma once
// Growable arrays of 8-byte elements with the class library's growth rule
// and archive format: CVelmoposArray (64-bit sample positions) and
// CVelmoDoubleArray (doubles).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rx {

// The archive that arrays are stored into and loaded from: a byte stream
// with the class library's count encoding (16-bit count, 0xFFFF then 32-bit
// count, 0xFFFFFFFF then 64-bit count).
class CArchive {
 public:
  CArchive() = default;                                 // storing
  explicit CArchive(std::vector<uint8_t> bytes);        // loading
  bool IsStoring() const { return storing_; }
  void WriteCount(uint64_t count);
  bool ReadCount(uint64_t* count);
  void WriteBytes(const void* data, size_t bytes);
  bool ReadBytes(void* data, size_t bytes);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
  bool storing_ = true;
};

template <class T>
class VelmoArray8 {
  static_assert(sizeof(T) == 8, "8-byte elements");

 public:
  VelmoArray8() = default;
  ~VelmoArray8();
  VelmoArray8(const VelmoArray8&) = delete;
  VelmoArray8& operator=(const VelmoArray8&) = delete;

  // growBy -1 keeps the current step. False when memory runs out (the
  // array is then unchanged).
  bool SetSize(int32_t newSize, int32_t growBy = -1);
  int32_t GetSize() const { return size_; }
  int32_t GetCapacity() const { return capacity_; }
  int32_t GetGrowBy() const { return growBy_; }
  T GetAt(int32_t index) const { return data_[index]; }
  int32_t SetAt(int32_t index, T value) {
    data_[index] = value;
    return index;
  }
  bool SetAtGrow(int32_t index, T value);
  int32_t Add(T value);  // index of the new element, -1 when memory runs out
  int32_t Append(const VelmoArray8& other);  // the old size
  int32_t RemoveAt(int32_t index, int32_t count = 1);  // the new size
  void RemoveAll() { SetSize(0, -1); }
  const T* GetData() const { return data_; }
  // Stores or loads the array (count, then raw little-endian elements).
  bool Serialize(CArchive& archive);

 private:
  T* data_ = nullptr;
  int32_t size_ = 0;
  int32_t capacity_ = 0;
  int32_t growBy_ = 0;
};

class CVelmoposArray : public VelmoArray8<int64_t> {};
class CVelmoDoubleArray : public VelmoArray8<double> {};

extern template class VelmoArray8<int64_t>;
extern template class VelmoArray8<double>;

}  // namespace rx
