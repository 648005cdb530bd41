/*
 * Plans real FFTs and runs them in place on the caller's buffer. CRealFFT owns one plan and
 * accepts only buffers of its size. CRealFFTBank finds a holder by the order of the size, and its
 * Forward prepares a missing one before handing the data on. Both keep a status that later calls
 * overwrite, so it must be read right after the call it concerns.
 */
#include "effects/dsp/real_fft_holders.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/memory.h"
#include "platform/dsp/dsp_status.h"

using rx::dsp::kStsFftOrderErr;
using rx::dsp::kStsNullPtrErr;
using rx::dsp::kStsOk;
using rx::dsp::kStsSizeErr;

int FFTOrderOfSize(int32_t size) {
  switch (size) {
    case 256: return 8;
    case 512: return 9;
    case 1024: return 10;
    case 2048: return 11;
    case 4096: return 12;
    case 8192: return 13;
    default: break;
  }
  // size & (size - 1) removes the lowest set bit: 6 leaves 4 and is refused, 16384 leaves 0 and
  // gets order 14.
  if (size < 1 || (size & (size - 1)) != 0) return -1;
  int order = 0;
  while ((1 << order) < size) ++order;
  return order;
}

int CRealFFT::Init(int32_t size) {
  if (size < 1) return 0;
  // Runs before the size is checked, so a refused size also loses the earlier transform. A size
  // below 1 has already returned and leaves it alone.
  Free();
  const int order = FFTOrderOfSize(size);
  if (order < 0) {
    status_ = kStsSizeErr;
    return status_;
  }
  status_ = rx::dsp::RealFFTSpecCreate(&spec_, order, true);
  if (status_ == kStsOk) size_ = size;
  return status_;
}

void CRealFFT::Free() {
  status_ = rx::dsp::RealFFTSpecFree(spec_);
  spec_ = nullptr;
  if (work_ != nullptr) rx::MyGlobalFreeMemPtr(work_, workBytes_, rx::mem::kAnalysis);
  work_ = nullptr;
  workBytes_ = 0;
  size_ = 0;
}

int CRealFFT::Forward(float* data, int32_t length) {
  // Without a plan the length is not compared; the library call then supplies the status.
  if (spec_ != nullptr && length != size_) return status_ = kStsSizeErr;
  return status_ = rx::dsp::RealFFTForwardCCS(spec_, data);
}

int CRealFFT::Inverse(float* data, int32_t length) {
  if (spec_ != nullptr && length != size_) return status_ = kStsSizeErr;
  return status_ = rx::dsp::RealFFTInverseCCS(spec_, data);
}

CRealFFT* CRealFFTBank::Holder(int order) const {
  // A holder whose Init failed stays in the array with its prepared mark at 0, so it is not handed
  // out.
  if (order < 0 || order >= count_ || prepared_[order] == 0) return nullptr;
  return holders_[order];
}

CRealFFT* CRealFFTBank::Prepare(int32_t size) {
  const int order = FFTOrderOfSize(size);
  if (order < 0) {
    status_ = size < 1 ? status_ : kStsSizeErr;
    return nullptr;
  }
  if (order >= count_) {
    // The arrays grow to the order just asked for: 4096 as the first size makes 13 entries.
    // Entries past the old count are read below without being set here, so this relies on the
    // allocator returning zeroed memory.
    const int32_t n = order + 1;
    auto* holders = static_cast<CRealFFT**>(
        rx::MyGlobalAllocMemPtr(static_cast<int64_t>(n) * sizeof(CRealFFT*), rx::mem::kRestoreWork));
    auto* prepared = static_cast<uint8_t*>(rx::MyGlobalAllocMemPtr(n, rx::mem::kRestoreWork));
    if (holders == nullptr || prepared == nullptr) {
      // The old arrays are still in place here, so a failed growth leaves the bank as it was.
      rx::MyGlobalFreeMemPtr(holders, static_cast<int64_t>(n) * sizeof(CRealFFT*), rx::mem::kRestoreWork);
      rx::MyGlobalFreeMemPtr(prepared, n, rx::mem::kRestoreWork);
      status_ = rx::dsp::kStsMemAllocErr;
      return nullptr;
    }
    if (count_ > 0) {
      std::memcpy(holders, holders_, static_cast<size_t>(count_) * sizeof(CRealFFT*));
      std::memcpy(prepared, prepared_, static_cast<size_t>(count_));
    }
    // Only the arrays are replaced. The holders do not move, so pointers given out earlier survive
    // the growth.
    rx::MyGlobalFreeMemPtr(holders_, static_cast<int64_t>(count_) * sizeof(CRealFFT*), rx::mem::kRestoreWork);
    rx::MyGlobalFreeMemPtr(prepared_, count_, rx::mem::kRestoreWork);
    holders_ = holders;
    prepared_ = prepared;
    count_ = n;
  }
  if (holders_[order] == nullptr) holders_[order] = new (std::nothrow) CRealFFT;
  if (holders_[order] == nullptr) {
    status_ = rx::dsp::kStsMemAllocErr;
    return nullptr;
  }
  holders_[order]->Init(size);  // frees an earlier transform of the order first
  status_ = holders_[order]->Status();
  prepared_[order] = status_ == kStsOk ? 1 : 0;
  return prepared_[order] != 0 ? holders_[order] : nullptr;
}

int CRealFFTBank::Forward(float* data, int32_t size) {
  const int order = FFTOrderOfSize(size);
  if (order < 0) return kStsSizeErr;
  CRealFFT* h = Holder(order);
  if (h == nullptr) h = Prepare(size);
  // Falls back to an order error so that a missing holder never answers success.
  if (h == nullptr) return status_ != kStsOk ? status_ : kStsFftOrderErr;
  return h->Forward(data, size);
}

void CRealFFTBank::Free() {
  for (int32_t i = 0; i < count_; ++i) {
    delete holders_[i];
    holders_[i] = nullptr;
    prepared_[i] = 0;
  }
  rx::MyGlobalFreeMemPtr(holders_, static_cast<int64_t>(count_) * sizeof(CRealFFT*), rx::mem::kRestoreWork);
  rx::MyGlobalFreeMemPtr(prepared_, count_, rx::mem::kRestoreWork);
  holders_ = nullptr;
  prepared_ = nullptr;
  // With the count back at 0 the bank can be prepared again from empty.
  count_ = 0;
}
