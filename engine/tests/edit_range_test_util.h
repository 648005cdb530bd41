#pragma once
// Range-edit tests: wave projects whose tracks are cut into blocks of seven
// values, so that every kernel crosses many page ends, and readers and
// writers of plain values.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/import/sampledata.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/tests/project_test_util.h"

namespace rx::edittest {

// Recuts a RAM track into blocks of `perBlock` values (its overview is
// dropped: overview pages need full-size blocks).
inline void CutIntoSmallBlocks(ProjektInfo* project, SampleInfo* s, int64_t perBlock = 7) {
  std::vector<uint8_t> bytes;
  while (ListNode* n = ListRemHead(&s->si_BlockList, &s->si_Blocks)) {
    auto* b = reinterpret_cast<BlockEntry*>(n);
    bytes.insert(bytes.end(), b->be_Memory, b->be_Memory + b->be_Length);
    MyGlobalFreeMemPtr(b->be_Memory, b->be_Length, mem::kSampleData);
    FreeBlockEntry(b);
  }
  if (SampleInfo* peak = s->si_Peak) {
    if (peak->si_Peak != nullptr) DeleteSample(project, peak->si_Peak, 0);
    peak->si_Peak = nullptr;
    DeleteSample(project, peak, 0);
    s->si_Peak = nullptr;
  }
  const int64_t w = s->si_Width;
  const int64_t values = static_cast<int64_t>(bytes.size()) / w;
  for (int64_t first = 0; first < values; first += perBlock) {
    const int64_t n = std::min(perBlock, values - first);
    BlockEntry* b = CreateBlockEntry();
    std::memset(b, 0, sizeof *b);
    b->be_Length = n * w;
    b->be_Memory = static_cast<uint8_t*>(MyGlobalAllocMemPtr(n * w, mem::kSampleData));
    std::memcpy(b->be_Memory, bytes.data() + first * w, static_cast<size_t>(n * w));
    b->be_Flags = kBlockOwnsMemory;
    b->be_FirstSample = first;
    b->be_EndSample = first + n;
    b->be_FirstByte = first * w;
    b->be_EndByte = (first + n) * w;
    ListAddTail(&s->si_BlockList, &b->node, &s->si_Blocks, kListIndexLists);
  }
  s->si_Size = values;
}

inline std::vector<double> ReadValues(SampleInfo* s, int64_t first = 0, int64_t count = -1) {
  if (count < 0) count = s->si_Size - first;
  std::vector<double> out;
  if (count <= 0) return out;
  VPointer* vp = CreateVPointerAuto(s, first, 0, __FILE__, __LINE__, 0);
  for (int64_t i = 0; i < count; ++i) out.push_back(ReadVPointerSample(vp));
  FreeVPointer(vp, __FILE__, __LINE__);
  return out;
}

inline void WriteValues(SampleInfo* s, const std::vector<double>& v, int64_t first = 0) {
  VPointer* vp = CreateVPointerAuto(s, first, kCursorWrite, __FILE__, __LINE__, 0);
  for (double x : v) WriteVPointerSample(vp, static_cast<float>(x));
  FreeVPointer(vp, __FILE__, __LINE__);
}

// The raw bytes of a track, for byte-exact comparisons.
inline std::vector<uint8_t> TrackBytes(SampleInfo* s) {
  std::vector<uint8_t> out;
  const std::vector<double> v = ReadValues(s);
  out.reserve(v.size() * 4);
  for (double x : v) {
    const float f = static_cast<float>(x);
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

class RangeEditTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ProcessRunFlag.store(1);  // as the commands set it before a kernel runs
  }

  // A RAM wave project of `values` values per track (a stereo track holds
  // frames x 2) cut into seven-value blocks.
  ProjektInfo* SmallPages(const std::vector<double>& values, int bits = 16, bool stereo = false,
                          int tracks = 1) {
    const int64_t frames = static_cast<int64_t>(values.size()) / (stereo ? 2 : 1);
    ProjektInfo* p = Wave("edit", frames, 44100, bits, kSiRam | (stereo ? kSiStereo : 0u), stereo ? 2 : tracks);
    for (int i = 0; i < tracks; ++i) {
      SampleInfo* s = GetProjektSample(p, i);
      CutIntoSmallBlocks(p, s);
      WriteValues(s, values);
    }
    return p;
  }
};

}  // namespace rx::edittest
