#pragma once
// Arrangements with objects placed by hand over wave projects, for the
// tests of the object queries, relinking and compaction.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/playback/object_positions.h"
#include "engine/project/objects.h"
#include "engine/storage/progress.h"
#include "engine/tests/edit_test_util.h"
#include "platform/testing/scratch_folder.h"

namespace rx::arrtest {

class ArrangementTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    folder_ = rx::ScratchFolder() + "/rx-arrangement-" + std::to_string(::getpid()) + "/";
    std::string cmd = "mkdir -p " + folder_;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  void TearDown() override {
    EditTest::TearDown();
    std::string cmd = "rm -rf " + folder_;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }

  // An object on track `track` playing [offset, offset + length) of the
  // source's track `sourceTrack` from `start`.
  static PlayListEntry* Place(ProjektInfo* arrangement, int track, ProjektInfo* source, int64_t start,
                              int64_t offset, int64_t length, int sourceTrack = 0) {
    SampleInfo* t = GetTrack(arrangement, track);
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    if (t == nullptr || o == nullptr) return nullptr;
    if (source != nullptr) {
      o->ple_PI = source;
      o->ple_SI = GetTrack(source, sourceTrack);
      LockSample(o->ple_SI);
    }
    o->ple_StartZeit = start;
    o->ple_EndZeit = o->ple_EffEndZeit = start + length;
    o->ple_SourceOffset = offset;
    o->ple_SourceEnd = offset + length;
    UpdateObjectDerivedPositions(o, 3, 0x20000);
    InsertObjectSorted(o, t);
    return o;
  }

  // A wave project of `tracks` mono tracks (or one interleaved stereo
  // track) in this test's folder.
  ProjektInfo* WaveIn(const char* name, int64_t frames, uint32_t flags, int tracks = 1, int rate = 1000) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.rate = rate;
    r.bits = 16;
    r.flags = flags;
    r.channels = tracks;
    r.name = name;
    r.folder = folder_;
    return CreateProjekt(&r);
  }

  // A mono hard-disk project in this test's folder whose value i is
  // (i * 7 + 1) wrapped to 16 bits.
  ProjektInfo* RampIn(const char* name, int64_t frames, int rate = 44100) {
    ProjektInfo* p = WaveIn(name, frames, kSiDisk | kSiWaveFile | kSiMono, 1, rate);
    if (p == nullptr) return nullptr;
    SampleInfo* s = GetTrack(p, 0);
    std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(i * 7 + 1);
    EXPECT_TRUE(WriteSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size()) * 2));
    return p;
  }

  struct Placed {
    int64_t start, end, offset, sourceEnd;
    const void* source;
    bool operator==(const Placed&) const = default;
  };
  static std::vector<Placed> Objects(const ProjektInfo* arrangement) {
    std::vector<Placed> out;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&arrangement->pi_Samples); t; t = ListNextAs(t)) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        out.push_back({o->ple_StartZeit, o->ple_EndZeit, o->ple_SourceOffset, o->ple_SourceEnd, o->ple_PI});
      }
    }
    return out;
  }

  std::string folder_;
};

}  // namespace rx::arrtest
