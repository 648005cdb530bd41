// The disk cache streaming an arrangement's objects from their files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <filesystem>
#include <vector>

#include "engine/core/pools.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/import/sampledata.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/services/storage_diskcache.h"
#include "engine/storage/pagecache.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/folders.h"
#include "engine/project/project_shell.h"

namespace rx {
namespace {

// Stands in for the transport: while it is installed as the probe, the cache is told that nothing
// plays.
bool NotPlaying() { return false; }

// Each test gets its own temporary folder and default settings. Source writes a wave with
// computable values, Place puts it on a track, and Expected gives the value that a read of the
// cache must then return.
class DiskCacheTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    folder_ = (std::filesystem::temp_directory_path() / "rx_cache_XXXXXX").string();
    // mkdtemp replaces the X characters in the string's own buffer, so the slash can only be
    // appended afterwards. Tests rely on that slash when they join the folder and a file name.
    ASSERT_NE(::mkdtemp(folder_.data()), nullptr);
    folder_ += "/";
    // Both settings objects are shared by the whole process and some tests change them, so every
    // test starts again from the defaults.
    GetDiskCacheSettings() = DiskCacheSettings{};
    GetTransportSettings() = TransportSettings{};
    SetDiskCachePlayingProbe(&NotPlaying);
  }
  void TearDown() override {
    // A play started the thread; left running it would write the next
    // tests' record queues behind their backs.
    StopDiskCacheThread();
    // The cache lets go of its project before the base fixture is torn down; the folder goes last
    // because the sources' files lie in it.
    SetCachedProjekt(nullptr);
    ProjectTest::TearDown();
    SetDiskCachePlayingProbe(nullptr);
    std::filesystem::remove_all(folder_);
  }

  // A stereo 16-bit disk wave whose value i is (i * 3) & 0x7FFF.
  ProjektInfo* Source(const char* name, int64_t frames) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.flags = kSiDisk | kSiWaveFile | kSiStereo;
    r.channels = 2;
    r.name = name;
    r.folder = folder_;
    ProjektInfo* p = CreateProjekt(&r);
    EXPECT_NE(p, nullptr);
    std::vector<int16_t> v(static_cast<size_t>(frames * 2));
    // The mask keeps values within 0 to 32767, so the cast loses nothing. The sequence repeats
    // after 32768 values, which is 16384 stereo frames.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>((i * 3) & 0x7FFF);
    // The last argument is a byte count: two channels of two bytes, so 10000 frames are 40000
    // bytes.
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(p, 0), 0, v.data(), frames * 4));
    FreeAllPagesForProjekt(p);
    return p;
  }

  // The object covers start up to, but not including, start + length, and its first frame plays
  // source frame `offset`. With start 20000, offset 777 and length 150000 it ends at 170000 and
  // uses source frames 777 to 150776.
  PlayListEntry* Place(ProjektInfo* arrangement, int track, ProjektInfo* source, int64_t start, int64_t offset,
                       int64_t length) {
    SampleInfo* t = GetTrack(arrangement, track);
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    o->ple_SI = GetProjektSample(source, 0);
    o->ple_PI = source;
    LockSample(o->ple_SI);
    o->ple_StartZeit = start;
    o->ple_EndZeit = start + length;
    o->ple_SourceOffset = offset;
    o->ple_SourceEnd = offset + length;
    o->ple_Stretch = 1.0f;
    ListAddTail(&t->si_Objects, &o->node, &t->si_ObjectCount, -1);
    return o;
  }

  // Undoes the interleaving in Source: frame f, channel c is value f * 2 + c. Frame 5000, channel
  // 0 is value 10000, hence 30000; frame 100000, channel 0 gives 600000, masked to 10176.
  static int16_t Expected(int64_t frame, int channel) { return static_cast<int16_t>(((frame * 2 + channel) * 3) & 0x7FFF); }

  std::string folder_;
};

TEST_F(DiskCacheTest, WaveProjectsAreNeverCached) {
  ProjektInfo* w = Source("w.wav", 10000);
  PrepareDiskCache(w, 0, false, false);
  EXPECT_FALSE(GetDiskCacheInfo().active);
  EXPECT_NE(GetDiskCacheInfo().cachedProject, w);
}

TEST_F(DiskCacheTest, TheContentLogGoesToTheSettingsFolder) {
  ProjektInfo* src = Source("c.wav", 50000);
  ProjektInfo* a = Arrangement("arr", 1, 44100, 60000);
  Place(a, 0, src, 0, 0, 50000);
  PrepareDiskCache(a, 0, false, true);
  // Prepared as synchronous, the cache reads within this call, so the log written next has
  // segments to list without waiting for a thread.
  ServiceDiskCache(a, 0);
  const std::string path = WriteCacheContentLog();
  ASSERT_EQ(path, platform::SettingsFolder() + "/CacheContent.log");
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("ActualPlayPosition 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Segments for " + folder_ + "c.wav"), std::string::npos) << text;
  EXPECT_NE(text.find("RecordCache 0 Entries"), std::string::npos);
  // The log lies outside the test's folder, so TearDown would not remove it.
  std::filesystem::remove(path);
}

// A source the cache planned for leaves its read state with the sample,
// in memory or on disk: an arrangement's closed sources leave nothing under
// the addresses of freed samples.
TEST_F(DiskCacheTest, ASourceClosedAfterAPlanLeavesTheCache) {
  const struct {
    const char* what;
    bool disk;
  } cases[] = {{"memory wave", false}, {"disk wave", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* src = c.disk ? Source("d.wav", 50000) : Wave("m", 50000, 44100, 16, kSiRam, 2);
    ASSERT_NE(src, nullptr);
    ProjektInfo* a = Arrangement("arr", 1, 44100, 60000);
    Place(a, 0, src, 0, 0, 50000);
    // The count is compared with this baseline rather than with zero, so entries already there do
    // not matter.
    const int before = GetDiskCacheInfo().sources;
    PrepareDiskCache(a, 0, false, true);
    ServiceDiskCache(a, 0);
    EXPECT_EQ(GetDiskCacheInfo().sources, before + 1);
    (void)CloseProjekt(a, 0);
    (void)CloseProjekt(src, 0);
    // From here on src is only looked up as an address and must not be dereferenced.
    ASSERT_FALSE(IsValidPhysicalPI(src));
    EXPECT_EQ(GetDiskCacheInfo().sources, before);
  }
}

// A closed arrangement stops being the cache's project, whether a play or
// a mixdown (reading in the caller's thread) prepared it.
TEST_F(DiskCacheTest, AClosedArrangementIsNoLongerTheCachesProject) {
  for (const bool synchronous : {false, true}) {
    SCOPED_TRACE(synchronous ? "mixdown" : "play");
    ProjektInfo* src = Source("c.wav", 50000);
    ProjektInfo* a = Arrangement("arr", 1, 44100, 60000);
    Place(a, 0, src, 0, 0, 50000);
    // A second arrangement that is never prepared: closing it first shows that the cache checks
    // which project is closing.
    ProjektInfo* other = Arrangement("other", 1, 44100, 60000);
    PrepareDiskCache(a, 0, false, synchronous);
    ASSERT_EQ(GetDiskCacheInfo().cachedProject, a);
    (void)CloseProjekt(other, 0);
    EXPECT_EQ(GetDiskCacheInfo().cachedProject, a) << "another project's close let go of it";
    (void)CloseProjekt(a, 0);
    EXPECT_EQ(GetDiskCacheInfo().cachedProject, nullptr);
    EXPECT_FALSE(GetDiskCacheInfo().active);
    (void)CloseProjekt(src, 0);
  }
}

TEST_F(DiskCacheTest, PagesHoldWholeFramesOfTheStoredForm) {
  SampleInfo s{};
  struct Case { int width, fileWidth, channels; int64_t frames; };
  // The counts fit pages of 16384 bytes divided by the frame size in the file, not in memory.
  // Three-byte stereo has 6-byte frames: 2730 of them take 16380 bytes, and the 4 bytes left stay
  // unused so that no frame is split.
  const Case cases[] = {{2, 2, 2, 4096}, {4, 3, 2, 2730}, {2, 2, 1, 8192}, {4, 4, 2, 2048}};
  for (const Case& c : cases) {
    s.si_Width = c.width;
    s.si_FileWidth = c.fileWidth;
    s.si_Channels = c.channels;
    EXPECT_EQ(FramesPerCachePage(&s), c.frames) << c.fileWidth << "x" << c.channels;
  }
}

TEST_F(DiskCacheTest, ASynchronousMixReadsEveryBlockFromThePages) {
  ProjektInfo* src = Source("s.wav", 200000);
  ProjektInfo* a = Arrangement("arr", 2, 44100, 300000);
  PlayListEntry* objs[2] = {Place(a, 0, src, 0, 0, 150000), Place(a, 1, src, 20000, 777, 150000)};
  PrepareDiskCache(a, 0, false, true);
  DiskCacheInfo info = GetDiskCacheInfo();
  ASSERT_TRUE(info.synchronous);
  EXPECT_EQ(info.audioTracks, 2);
  EXPECT_EQ(info.maxFrameBytes, 4);
  const int block = 2048;
  std::vector<int16_t> out(block * 2);
  for (int64_t pos = 0; pos < 120000; pos += block) {
    // Has to come before the reads of each block: in synchronous mode this call brings in the
    // pages that the mix is about to use.
    ServiceDiskCache(a, pos);
    for (int t = 0; t < 2; ++t) {
      PlayListEntry* o = objs[t];
      if (pos < o->ple_StartZeit) continue;
      // Translates an arrangement position into a source frame. The second object is first read at
      // 20480, the first block start past 20000, which gives 777 + 480 = 1257.
      const int64_t srcPos = o->ple_SourceOffset + pos - o->ple_StartZeit;
      // The length counts values, not frames, hence block * 2. The last argument selects the
      // output: true fills 16-bit integers, false fills floats.
      ASSERT_EQ(ReadFromDiskCache(a, GetTrack(a, t), o->ple_SI, o, srcPos, block * 2, out.data(), true), 1)
          << "track " << t << " at " << pos;
      for (int i = 0; i < block; ++i) {
        ASSERT_EQ(out[static_cast<size_t>(2 * i)], Expected(srcPos + i, 0)) << t << " " << pos << " " << i;
        ASSERT_EQ(out[static_cast<size_t>(2 * i + 1)], Expected(srcPos + i, 1));
      }
    }
  }
  EXPECT_EQ(GetDiskCacheInfo().misses, 0);
  // A float read of the same pages.
  std::vector<float> f(16);
  ASSERT_EQ(ReadFromDiskCache(a, GetTrack(a, 0), objs[0]->ple_SI, objs[0], 100000, 16, f.data(), false), 1);
  // Floats are scaled to full range: 10176 / 32768 is about 0.3105.
  EXPECT_FLOAT_EQ(f[0], Expected(100000, 0) / 32768.0f);
  // Released pages are misses, not stale data.
  ReleaseSampleCachePages(objs[0]->ple_SI);
  EXPECT_EQ(ReadFromDiskCache(a, GetTrack(a, 0), objs[0]->ple_SI, objs[0], 100000, 16, f.data(), false), 0);
  EXPECT_EQ(GetDiskCacheInfo().misses, 1);
}

TEST_F(DiskCacheTest, PreloadAtMostSixteenStreamsCoversTwiceTheOutputBuffering) {
  ProjektInfo* src = Source("p.wav", 200000);
  ProjektInfo* a = Arrangement("arr", 2, 44100, 300000);
  PlayListEntry* o = Place(a, 0, src, 0, 0, 190000);
  Place(a, 1, src, 0, 0, 190000);
  GetTransportSettings().bufferNumber = 4;
  GetTransportSettings().studioBuffer = 4096;
  PrepareDiskCache(a, 10000, false, false);
  DiskCacheInfo info = GetDiskCacheInfo();
  ASSERT_TRUE(info.active);
  EXPECT_EQ(info.streams, 2);
  // Two times 4 buffers of 4096 frames is 32768 frames, so the preload ends at 42768.
  EXPECT_EQ(info.preloadEnd - 10000, 2 * 4 * 4096);
  std::vector<int16_t> out(2 * 4096);
  // Seven blocks, from 10000 to 38672. Nothing services the cache or waits here, so the preload
  // must be complete when PrepareDiskCache returns.
  for (int64_t pos = 10000; pos < 10000 + 2 * 4 * 4096 - 4096; pos += 4096) {
    EXPECT_EQ(ReadFromDiskCache(a, GetTrack(a, 0), o->ple_SI, o, pos, 2 * 4096, out.data(), true), 1) << pos;
  }
  // A window that shows the cache's state is repainted at the stop.
  std::vector<int> refreshed;
  // The hook captures locals by reference and is global, so it must be cleared again before this
  // test returns.
  GetShellHooks().refreshWindow = [&](ProjektInfo* p, int mode) {
    EXPECT_EQ(p, a);
    refreshed.push_back(mode);
  };
  GetDiskCacheSettings().showState = true;
  StopDiskCache(a);
  GetDiskCacheSettings().showState = false;
  GetShellHooks().refreshWindow = nullptr;
  EXPECT_EQ(refreshed, std::vector<int>{0});
  EXPECT_FALSE(GetDiskCacheInfo().active);
  EXPECT_EQ(GetDiskCacheInfo().currentPosition, -1);
  // No preload when asked for none.
  GetDiskCacheSettings().preloadingTime = -1;
  PrepareDiskCache(a, 0, false, false);
  EXPECT_EQ(GetDiskCacheInfo().preloadEnd, 0);
}

TEST_F(DiskCacheTest, PositionMinusOneIsTheRangeStart) {
  ProjektInfo* src = Source("r.wav", 100000);
  ProjektInfo* a = Arrangement("arr", 1, 44100, 100000);
  Place(a, 0, src, 0, 0, 90000);
  a->pi_RangeInfo.ri_Left = 5000;
  a->pi_RangeInfo.ri_Right = 60000;
  PrepareDiskCache(a, 0, true, true);
  // The step only fills the read buffer; the frames can be read from the cache after
  // DistributeReadBuffer has moved them into pages.
  ASSERT_EQ(ReadAheadStep(a, -1), 1);
  EXPECT_EQ(TrackNextNeeded(GetTrack(a, 0)), 60000);  // read from the range start to its end
  ASSERT_EQ(DistributeReadBuffer(), 1);
  SampleInfo* t = GetTrack(a, 0);
  PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
  std::vector<int16_t> out(200);
  EXPECT_EQ(ReadFromDiskCache(a, t, o->ple_SI, o, 5000, 200, out.data(), true), 1);
  EXPECT_EQ(out[0], Expected(5000, 0));
  // Frame 4000 lies before the range start at 5000, so it was not read in.
  EXPECT_EQ(ReadFromDiskCache(a, t, o->ple_SI, o, 4000, 200, out.data(), true), 0);
}

TEST_F(DiskCacheTest, SmallForwardMovesDoNotReplanWhileTheBufferWaits) {
  ProjektInfo* src = Source("m.wav", 200000);
  ProjektInfo* a = Arrangement("arr", 1, 44100, 200000);
  Place(a, 0, src, 0, 0, 190000);
  PrepareDiskCache(a, 0, true, false);
  ASSERT_TRUE(GetDiskCacheInfo().active);
  ASSERT_EQ(ReadAheadStep(a, 50000), 1);  // the buffer now waits for distribution
  const int64_t plans = GetDiskCacheInfo().plans;
  struct Case { int64_t position; bool replans; };
  // Offsets from the waiting buffer's position 50000: 100 and 15999 ahead keep the plan, while any
  // step back, even 10 frames, or a jump of 20000 makes a new one.
  const Case cases[] = {{50000 + 100, false}, {50000 + 15999, false}, {50000 - 10, true}, {50000 + 20000, true}};
  int64_t expected = plans;
  for (const Case& c : cases) {
    // The mix only asks; the cache's thread plans.
    ServiceDiskCache(a, c.position);
    ASSERT_TRUE(WaitDiskCacheIdle(2000));
    if (c.replans) ++expected;
    EXPECT_EQ(GetDiskCacheInfo().plans, expected) << c.position;
    if (c.replans) {
      // Back to the reference point for the next case.
      ServiceDiskCache(a, 50000);
      ASSERT_TRUE(WaitDiskCacheIdle(2000));
      // The way back may or may not plan by itself, so the count is read again instead of being
      // calculated.
      expected = GetDiskCacheInfo().plans;
    }
  }
}

TEST_F(DiskCacheTest, LoopPlayWrapsOnceToTheLoopStart) {
  ProjektInfo* src = Source("l.wav", 100000);
  ProjektInfo* a = Arrangement("arr", 1, 44100, 100000);
  Place(a, 0, src, 0, 0, 90000);
  a->pi_RangeInfo.ri_Left = 1000;
  a->pi_RangeInfo.ri_Right = 30000;
  PrepareDiskCache(a, 1000, true, true);
  // Read until everything up to the loop end is in pages.
  for (int i = 0; i < 20 && (DistributeReadBuffer() | ReadAheadStep(a, 1000)); ++i) {
  }
  ServiceDiskCache(a, 29000);
  std::vector<int16_t> out(2 * 1000);
  SampleInfo* t = GetTrack(a, 0);
  PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
  // 2000 values are 1000 frames, so this read ends exactly at the loop end, 30000.
  EXPECT_EQ(ReadFromDiskCache(a, t, o->ple_SI, o, 29000, 2000, out.data(), true), 1);
  EXPECT_EQ(ReadFromDiskCache(a, t, o->ple_SI, o, 1000, 2000, out.data(), true), 1) << "the loop start stays cached";
  // In a play mode that never wraps, the loop end ends nothing.
  a->pi_PlayMode = 0x8;
  ServiceDiskCache(a, 29500);
  EXPECT_GT(TrackNextNeeded(t), 30000);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The page memory goes back only when no play reads it; afterwards every
// read is a miss until the next preparation allocates again.
TEST_F(DiskCacheTest, FreedPagesAreMissesAndAPlayKeepsThem) {
  ProjektInfo* src = Source("f.wav", 100000);
  ProjektInfo* a = Arrangement("arr", 1, 44100, 120000);
  PlayListEntry* o = Place(a, 0, src, 0, 0, 100000);
  std::vector<int16_t> out(64);
  auto read = [&] { return ReadFromDiskCache(a, GetTrack(a, 0), o->ple_SI, o, 0, 64, out.data(), true); };

  PrepareDiskCache(a, 0, false, false);
  ASSERT_TRUE(GetDiskCacheInfo().active);
  const int pages = GetDiskCacheInfo().pageCount;
  ASSERT_GT(pages, 0);
  EXPECT_FALSE(FreeCachePages());  // streaming for a play
  EXPECT_EQ(GetDiskCacheInfo().pageCount, pages);
  StopDiskCache(a);

  PrepareDiskCache(a, 0, false, true);
  ServiceDiskCache(a, 0);
  ASSERT_EQ(read(), 1);
  // A synchronous preparation does not hold the pages the way the play above did, so no stop is
  // needed first.
  ASSERT_TRUE(FreeCachePages());
  DiskCacheInfo info = GetDiskCacheInfo();
  EXPECT_EQ(info.capacity, 0);
  EXPECT_EQ(info.pageCount, 0);
  EXPECT_EQ(info.freeCount, 0);
  EXPECT_EQ(info.pagesNeeded, 0);
  EXPECT_EQ(read(), 0);  // without pages the mix reads the file itself
  ServiceDiskCache(a, 0);  // nothing to read into
  EXPECT_EQ(read(), 0);

  PrepareDiskCache(a, 0, false, true);
  EXPECT_EQ(GetDiskCacheInfo().capacity, pages);  // as much as asked, no more
  ServiceDiskCache(a, 0);
  ASSERT_EQ(read(), 1);
  // Value 2 is frame 1, left channel, and must be 6. Value 0 would prove little, since it is 0 in
  // the file and in a fresh vector alike.
  EXPECT_EQ(out[2], Expected(1, 0));
}

}  // namespace
}  // namespace rx
