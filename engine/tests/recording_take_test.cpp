// Takes recorded from a file input device, and the recorded-block path.
#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

#include "engine/core/background_jobs.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/diskcache/write_behind.h"
#include "engine/import/sampledata.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/storage/cursor.h"
#include "engine/storage/samplefile.h"
#include "engine/recording/record_input.h"
#include "engine/recording/record_take.h"
#include "engine/recording/record_units.h"
#include "engine/services/cd_markers.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_device.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

// Sample i of channel c: a ramp that tells where each value came from.
int16_t Value(int64_t frame, int c) { return static_cast<int16_t>((frame * 2 + c) % 30011 - 15000); }

std::vector<uint8_t> StereoFrames(int64_t first, int64_t frames, int16_t loud = 0) {
  std::vector<uint8_t> v(static_cast<size_t>(frames * 4));
  for (int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      const int16_t x = loud != 0 ? static_cast<int16_t>((i & 1) ? loud : -loud) : Value(first + i, c);
      std::memcpy(&v[static_cast<size_t>(i * 4 + c * 2)], &x, 2);
    }
  }
  return v;
}

// Every entry of the sample's first overview level, in order.
std::vector<float> FirstLevelEntries(SampleInfo* sample) {
  std::vector<float> v;
  VPointer* in = CreateVPointerAuto(sample->si_Peak, 0, 0, __FILE__, __LINE__, 0);
  for (int64_t i = 0; in != nullptr && i < sample->si_Peak->si_Size; ++i) v.push_back(ReadVPointerSample(in));
  if (in != nullptr) FreeVPointer(in, __FILE__, __LINE__);
  return v;
}

class TakeTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    folder_ = (std::filesystem::temp_directory_path() / "rx_take_XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder_.data()), nullptr);
    folder_ += "/";
    RecordState().Recording = 1;
    RecordState().RecordAbortRequest = 0;
    RecordState().RecordDiskFull = 0;
    RecordState().RecordWriteError = 0;
  }
  void TearDown() override {
    FlushRecordWriteBehind();
    if (target_) ForgetRecordFile(ListFirstAs<SampleInfo>(&target_->pi_Samples));
    RecordState().Recording = 0;
    ProjectTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  ProjektInfo* Target(int64_t frames = 0, const char* name = "Take01.wav") {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.flags = kSiDisk | kSiWaveFile | kSiStereo;
    r.channels = 2;
    r.name = name;
    r.folder = folder_;
    target_ = CreateProjekt(&r);
    return target_;
  }
  std::vector<uint8_t> TakeBytes(int64_t from, int64_t bytes) {
    std::vector<uint8_t> v(static_cast<size_t>(bytes));
    EXPECT_TRUE(ReadSampleValues(ListFirstAs<SampleInfo>(&target_->pi_Samples), from, v.data(), bytes));
    return v;
  }
  std::string folder_;
  ProjektInfo* target_ = nullptr;
  RecordUnit unit_;
};

// Ten seconds of a stereo 16-bit file recorded through the input device,
// the record worker and the recorded-buffer handler.
TEST_F(TakeTest, AFileInputRecordsItsTenSecondsIntoATake) {
  const int64_t frames = 441000;
  importtest::WavSpec input;
  input.channels = 2;
  input.data = StereoFrames(0, frames);
  const std::string wav = folder_ + "input.wav";
  {
    const std::vector<uint8_t> bytes = importtest::BuildWav(input);
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  bridge_->bridge.SetHasMainWindow(true);
  auto clock = std::make_shared<audio::ManualWaveClock>();
  audio::NullDeviceOptions o;
  o.pacing = audio::WavePacing::kManual;
  o.clock = clock;
  audio::SetWaveDevices({{audio::MakeNullOutput()}, {audio::MakeFileInput(wav, o)}});
  ProjektInfo* target = Target();
  ProjektInfo* arrangement = Arrangement("arr", 1, 44100, 10);
  RecordUnit* unit = &RecordUnits()[0];
  RecordTake take;
  BeginTake(take, unit, target, 65536);
  SetUnitTake(unit, &take);
  InstallRecordTakeHandler();
  ASSERT_EQ(AllocRecordFillSlots(unit, kRecordFillSlots, 65536), 1);
  audio::WaveIn* handle = nullptr;
  ASSERT_EQ(IO_OpenInput(unit, &handle, 0, audio::MakeWaveFormat(2, 44100, 16), 0), audio::kWaveNoError);
  for (int s = 0; s < kRecordFillSlots; ++s) ASSERT_EQ(IO_ReturnRecordBuffer(unit, &unit->slotHeaders[s]), 0);
  unit->state = kRecordUnitStarted;
  IO_StartInput(unit, 0);
  size_t handled = 0;
  auto pump = [&] {
    const auto asked = bridge_->bridge.Questions();
    for (; handled < asked.size(); ++handled) {
      if (asked[handled].message == kMsgRecordedBuffer) HandleRecordedBuffer(asked[handled].wParam, asked[handled].lParam);
    }
  };
  for (int64_t done = 0; done < frames;) {
    const int64_t step = std::min<int64_t>(4096, frames - done);
    clock->Advance(static_cast<uint64_t>(step));
    ASSERT_TRUE(WaitRecordWorkerIdle(2000));
    pump();
    done += step;
  }
  take.stopped = true;
  IO_StopInput(unit);
  IO_ResetInput(unit);
  ASSERT_TRUE(WaitRecordWorkerIdle(2000));
  pump();
  IO_CloseInput(unit);
  StopRecordWorkerThread();
  SetRecordedBufferHandler(nullptr);
  SetUnitTake(unit, nullptr);
  ResetRecordFillState(unit);
  FreeRecordFillSlots(unit);
  unit->state = 0;
  unit->flags = 0;
  audio::SetWaveDevices({});

  EXPECT_EQ(take.writePosition, 1764000);
  PlayListEntry* object = EndTake(take, true, arrangement, 0, 0, "Take01");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(target->pi_Length, frames);
  EXPECT_EQ(std::string(object->ple_Name), "Take01");
  EXPECT_EQ(object->ple_EndZeit - object->ple_StartZeit, frames);
  ASSERT_EQ(arrangement->pi_UndoCount, 1);
  EXPECT_EQ(std::string(ListFirstAs<ProjektInfo>(&arrangement->pi_UndoList)->pi_UndoName).rfind("Recording\t", 0), 0u);
  EXPECT_EQ(TakeBytes(0, 1764000), input.data);
  // The take is noted in the wave project: its span, name, original time,
  // record track and creation time, the last two on the object too.
  const MarkerListEntry* noted = ListFirstAs<MarkerListEntry>(&target->pi_Ranges);
  ASSERT_NE(noted, nullptr);
  EXPECT_EQ(noted->ml_Position, 0);
  EXPECT_EQ(noted->ml_End, frames);
  EXPECT_STREQ(noted->ml_Name, "Take01");
  EXPECT_NE(noted->ml_Flags & kRangeFlagOriginalTime, 0u);
  EXPECT_EQ(noted->ml_OriginalTime, 0);
  EXPECT_EQ(noted->ml_RecordTrack, 0);
  EXPECT_NE(noted->ml_Created, 0);
  EXPECT_EQ(object->ple_RecordTrack, 0);
  EXPECT_EQ(object->ple_TakeCreated, noted->ml_Created);
}

TEST_F(TakeTest, ACdLayoutTakeGetsATrackMarkerOrTheWizardSteps) {
  ProjektInfo* arrangement = Arrangement("cd", 1, 44100, 10);
  const std::vector<uint8_t> data = StereoFrames(0, 4000);
  for (bool wizard : {false, true}) {
    ProjektInfo* target = Target();
    RecordTake take;
    unit_.firstUnit = 1;
    BeginTake(take, &unit_, target, 16000);
    ASSERT_EQ(WriteRecordedBlock(take, data.data(), 16000), 1);
    int steps = 0;
    SetCdWizardTrackMarkerSteps([&](ProjektInfo*, PlayListEntry*) { ++steps; });
    TakeCdOptions cd;
    cd.cdLayout = true;
    cd.wizardMarkers = wizard;
    PlayListEntry* o = EndTake(take, true, arrangement, 0, wizard ? 50000 : 0, "Take01", cd);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(steps, wizard ? 1 : 0);
    SetCdWizardTrackMarkerSteps(nullptr);
    ForgetRecordFile(ListFirstAs<SampleInfo>(&target->pi_Samples));
    target_ = nullptr;
  }
  EXPECT_EQ(CountCdTrackMarkers(arrangement), 1);
  EXPECT_EQ(GetFirstCdTrackMarker(arrangement), 0);
  EXPECT_EQ(GetProjectLength(arrangement), 54000);
  unit_.firstUnit = 0;
}

TEST_F(TakeTest, BuffersAreWrittenInRecordingOrder) {
  ProjektInfo* target = Target();
  RecordTake take;
  BeginTake(take, &unit_, target, 4000);
  const std::vector<uint8_t> data = StereoFrames(0, 5000);
  // Sequence 1, 3, 2, 5, 4: each block lands where its number says.
  const int order[] = {1, 3, 2, 5, 4};
  for (int seq : order) {
    ASSERT_EQ(SubmitRecordedBuffer(take, static_cast<uint32_t>(seq), data.data() + (seq - 1) * 4000, 4000), 1);
  }
  EXPECT_TRUE(take.held.empty());
  EndTake(take, true, nullptr, 0, 0, "");
  EXPECT_EQ(TakeBytes(0, 20000), data);
  // A stopped unit's empty buffer is dropped; its place is kept.
  RecordTake t2;
  BeginTake(t2, &unit_, target, 4000);
  t2.stopped = true;
  ASSERT_EQ(SubmitRecordedBuffer(t2, 2, data.data(), 1000), 1);
  ASSERT_EQ(SubmitRecordedBuffer(t2, 1, data.data(), 0), 1);
  EXPECT_EQ(t2.writePosition, 20000 + 1000);
  EndTake(t2, false, nullptr, 0, 0, "");
  EXPECT_EQ(target->pi_Length, 5000) << "a discarded take leaves the target as long as before";
}

TEST_F(TakeTest, PunchWritesOnlyTheFramesBetweenItsPoints) {
  struct Case { const char* what; int64_t in, out, rangeEnd; int64_t first, end; };
  const Case cases[] = {
      {"in 2 s, out 4 s", 88200, 176400, -1, 88200, 176400},
      {"no punch-out: to the range end", 88200, -1, 300000, 88200, 300000},
      {"no punch-in: everything", -1, -1, -1, 0, 441000},
      {"punch-in past the end: nothing", 500000, -1, -1, 0, 0},
  };
  const std::vector<uint8_t> data = StereoFrames(0, 441000);
  for (const Case& c : cases) {
    ProjektInfo* target = Target();
    RecordTake take;
    BeginTake(take, &unit_, target, 16384);
    take.punchIn = c.in;
    take.punchOut = c.out;
    take.rangeEnd = c.rangeEnd;
    for (int64_t f = 0; f < 441000; f += 4000) {
      const int64_t n = std::min<int64_t>(4000, 441000 - f);
      ASSERT_EQ(WriteRecordedBlock(take, data.data() + f * 4, static_cast<int>(n * 4)), 1);
    }
    EXPECT_EQ(take.writePosition, (c.end - c.first) * 4) << c.what;
    EndTake(take, true, nullptr, 0, 0, "");
    if (c.end > c.first) {
      const std::vector<uint8_t> got = TakeBytes(0, (c.end - c.first) * 4);
      EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin() + c.first * 4)) << c.what;
    }
    FlushRecordWriteBehind();
    ForgetRecordFile(ListFirstAs<SampleInfo>(&target->pi_Samples));
    CloseProjekt(target, 0);
    std::filesystem::remove(folder_ + "Take01.wav");
    target_ = nullptr;
  }
}

// The target's first overview level grows with every block written, from
// where the target's data ended (inside a block of 128 frames here), and
// ends up as a build over the finished file would make it.
TEST_F(TakeTest, TheOverviewGrowsWithTheBlocksFromTheEndOfTheExistingData) {
  ProjektInfo* target = Target();
  SampleInfo* sample = ListFirstAs<SampleInfo>(&target->pi_Samples);
  ASSERT_NE(sample->si_Peak, nullptr);
  const std::vector<uint8_t> data = StereoFrames(0, 30000);
  const auto peaks = [&] { return FirstLevelEntries(sample); };
  // Two takes: the second starts 1000 frames into a block of the first.
  const int64_t firstFrames = 10000 + 1000 % 128;
  for (const auto& [from, frames] : {std::pair<int64_t, int64_t>{0, firstFrames}, {firstFrames, 30000 - firstFrames}}) {
    RecordTake take;
    BeginTake(take, &unit_, target, 16000);
    for (int64_t f = 0; f < frames; f += 4000) {
      const int64_t n = std::min<int64_t>(4000, frames - f);
      ASSERT_EQ(WriteRecordedBlock(take, data.data() + (from + f) * 4, static_cast<int>(n * 4)), 1);
      EXPECT_GE(sample->si_Peak->si_Size, (from + f + n) / 128 * 2) << "the level grows while recording";
    }
    EndTake(take, true, nullptr, 0, 0, "");
  }
  ASSERT_EQ(sample->si_Size, 60000);
  const std::vector<float> grown = peaks();
  ASSERT_EQ(grown.size(), static_cast<size_t>((60000 + 255) / 256 * 2));
  ASSERT_EQ(BuildPeakSample(sample, 0, sample->si_Size, 0, nullptr, 0), 1);
  EXPECT_EQ(grown, peaks());
  EXPECT_GT(*std::max_element(grown.begin(), grown.end()), 0.0f);
}

// A take that is thrown away leaves the overview as the target had it: an
// entry for every block of 128 frames begun, the last block cut short
// included, and that entry the peak of the target's own values, not of the
// take's that were written behind them.
TEST_F(TakeTest, ADiscardedTakeLeavesTheOverviewOfTheTargetsOwnValues) {
  ProjektInfo* target = Target();
  SampleInfo* sample = ListFirstAs<SampleInfo>(&target->pi_Samples);
  ASSERT_NE(sample->si_Peak, nullptr);
  const auto peaks = [&] { return FirstLevelEntries(sample); };
  // Quiet frames kept, then loud ones thrown away: the take begins inside
  // the last block, 8 frames before its end.
  const int64_t kept = 10000 + 1000 % 128;
  std::vector<uint8_t> data = StereoFrames(0, kept);
  const std::vector<uint8_t> loud = StereoFrames(kept, 5000, 30000);
  data.insert(data.end(), loud.begin(), loud.end());
  for (const auto& [from, frames, keep] :
       {std::tuple<int64_t, int64_t, bool>{0, kept, true}, {kept, 5000, false}}) {
    RecordTake take;
    BeginTake(take, &unit_, target, 16000);
    for (int64_t f = 0; f < frames; f += 4000) {
      const int64_t n = std::min<int64_t>(4000, frames - f);
      ASSERT_EQ(WriteRecordedBlock(take, data.data() + (from + f) * 4, static_cast<int>(n * 4)), 1);
    }
    EndTake(take, keep, nullptr, 0, 0, "");
  }
  ASSERT_EQ(sample->si_Size, kept * 2);
  const std::vector<float> left = peaks();
  EXPECT_EQ(left.size(), static_cast<size_t>((kept + 127) / 128 * 2));
  ASSERT_EQ(BuildPeakSample(sample, 0, sample->si_Size, 0, nullptr, 0), 1);
  EXPECT_EQ(left, peaks());
}

TEST_F(TakeTest, PauseDoesNotAdvance) {
  ProjektInfo* target = Target();
  RecordTake take;
  BeginTake(take, &unit_, target, 4000);
  const std::vector<uint8_t> data = StereoFrames(0, 1000);
  take.paused = true;
  ASSERT_EQ(WriteRecordedBlock(take, data.data(), 4000), 1);
  EXPECT_EQ(take.recordPosition, 0);
  EXPECT_EQ(take.writePosition, 0);
  take.paused = false;
  ASSERT_EQ(WriteRecordedBlock(take, data.data(), 4000), 1);
  EXPECT_EQ(take.recordPosition, 1000);
}

TEST_F(TakeTest, AutomaticStopAfterSignalThenThirtySecondsOfQuiet) {
  ProjektInfo* target = Target();
  RecordTake take;
  BeginTake(take, &unit_, target, 44100 * 4);
  take.autoStop = true;
  const std::vector<uint8_t> loud = StereoFrames(0, 44100, 8000);
  const std::vector<uint8_t> quiet = StereoFrames(0, 44100, 1000);  // below 1400
  const std::vector<uint8_t> hush = StereoFrames(0, 44100, 300);    // not even signal
  // Quiet before any signal never stops.
  for (int s = 0; s < 40; ++s) ASSERT_EQ(WriteRecordedBlock(take, hush.data(), 44100 * 4), 1);
  for (int s = 0; s < 9; ++s) ASSERT_EQ(WriteRecordedBlock(take, loud.data(), 44100 * 4), 1);
  int seconds = 0;
  while (WriteRecordedBlock(take, quiet.data(), 44100 * 4) == 1 && seconds < 100) ++seconds;
  EXPECT_EQ(seconds, 30);
  EXPECT_EQ(take.stopReason, "silence");
}

TEST_F(TakeTest, ASparseTargetCrossingTwoGigabytesStops) {
  ProjektInfo* target = Target();
  RecordTake take;
  BeginTake(take, &unit_, target, 4000);
  take.writePosition = kRecordFileLimit - 6000;  // existing data, sparse on disk
  const std::vector<uint8_t> data = StereoFrames(0, 1000);
  EXPECT_EQ(WriteRecordedBlock(take, data.data(), 4000), 1);
  EXPECT_EQ(WriteRecordedBlock(take, data.data(), 4000), 0);
  EXPECT_EQ(take.stopReason, "2GB");
  FlushRecordWriteBehind();
  std::ifstream log(CrashLogPath());
  const std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("Record Abort - 2GB Size"), std::string::npos);
  take.writePosition = take.startBytes;  // nothing of it is kept
}

// A disk far behind (over 128 MB queued) has the next block written at once,
// ahead of the queue. When that write fails, the queued blocks before it are
// still written: the take ends at the failure point with every byte before
// it on disk, and its header says so.
TEST_F(TakeTest, AFailedWriteAheadOfTheQueueKeepsTheQueuedBlocksBeforeIt) {
  // The disk falls behind: no disk-cache thread writes the queue meanwhile
  // (an earlier test may have left it running).
  const bool threadWasRunning = DiskCacheThreadRunning();
  StopDiskCacheThread();
  ProjektInfo* target = Target();
  SampleInfo* s = ListFirstAs<SampleInfo>(&target->pi_Samples);
  RecordTake take;
  BeginTake(take, &unit_, target, 1 << 20);
  const std::vector<uint8_t> block = StereoFrames(0, (1 << 20) / 4);
  uint32_t sequence = 1;
  while (RecordPendingBytes() <= kDirectWriteThreshold) {
    ASSERT_EQ(SubmitRecordedBuffer(take, sequence++, block.data(), 1 << 20), 1);
    ASSERT_LT(sequence, 200u) << "the queue must grow for this test: no disk-cache thread";
  }
  const int64_t failAt = take.writePosition;
  {
    platform::ScopedWriteFault fault(0);
    EXPECT_EQ(SubmitRecordedBuffer(take, sequence++, block.data(), 1 << 20), 0);
  }
  EXPECT_EQ(RecordFileFailedAt(s), failAt);
  EndTake(take, true, nullptr, 0, 0, "");
  EXPECT_EQ(target->pi_Length, failAt / 4);
  const std::vector<uint8_t> file = importtest::ReadBytes(s->si_Extension->sfi_Name);
  const int64_t off = s->si_Extension->sfi_DataOffset;
  ASSERT_GE(static_cast<int64_t>(file.size()), off + failAt);
  uint32_t dataSize = 0;
  std::memcpy(&dataSize, &file[static_cast<size_t>(off - 4)], 4);
  EXPECT_EQ(dataSize, static_cast<uint32_t>(failAt));
  int64_t wrong = 0;
  for (int64_t i = 0; i < failAt; ++i) {
    wrong += file[static_cast<size_t>(off + i)] != block[static_cast<size_t>(i % (1 << 20))];
  }
  EXPECT_EQ(wrong, 0) << "queued audio before the failure point reached the file";
  RecordState().RecordAbortRequest = 0;
  RecordState().RecordWriteError = 0;
  if (threadWasRunning) {
    EXPECT_EQ(EnsureDiskCacheThread(), 1);
  }
}

// Flushing a wave project's record cache writes out what the write-behind
// still holds of it; an arrangement has nothing of its own to write.
TEST_F(TakeTest, FlushingAWaveProjectsRecordCacheWritesItsQueuedBlocks) {
  const bool threadWasRunning = DiskCacheThreadRunning();
  StopDiskCacheThread();
  ProjektInfo* target = Target();
  SampleInfo* s = ListFirstAs<SampleInfo>(&target->pi_Samples);
  RecordTake take;
  BeginTake(take, &unit_, target, 16384);
  const std::vector<uint8_t> block = StereoFrames(0, 4096);
  for (uint32_t i = 1; i <= 3; ++i) ASSERT_EQ(SubmitRecordedBuffer(take, i, block.data(), 16384), 1);
  ASSERT_EQ(RecordQueuedBytes(s), 3 * 16384);
  FlushProjektRecordCache(Arrangement("arr", 1));
  EXPECT_EQ(RecordQueuedBytes(s), 3 * 16384);
  FlushProjektRecordCache(target);
  EXPECT_EQ(RecordQueuedBytes(s), 0);
  EXPECT_EQ(RecordFramesOnDisk(s), 3 * 4096);
  const std::vector<uint8_t> file = importtest::ReadBytes(s->si_Extension->sfi_Name);
  const int64_t off = s->si_Extension->sfi_DataOffset;
  ASSERT_GE(static_cast<int64_t>(file.size()), off + 3 * 16384);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::equal(block.begin(), block.end(), file.begin() + off + i * 16384)) << "block " << i;
  }
  EndTake(take, true, nullptr, 0, 0, "");
  if (threadWasRunning) {
    EXPECT_EQ(EnsureDiskCacheThread(), 1);
  }
}

// The stop of an output recording runs the background jobs: every queued
// block of every open wave project reaches its file. A job that cannot be
// written leaves the file whole up to the failure and says where it failed;
// nothing of it stays queued to be written twice.
TEST_F(TakeTest, PendingBackgroundJobsWriteEveryOpenWaveProjectsQueuedBlocks) {
  const bool threadWasRunning = DiskCacheThreadRunning();
  StopDiskCacheThread();
  for (const bool fault : {false, true}) {
    SCOPED_TRACE(fault ? "the disk refuses the write" : "the disk takes it");
    ProjektInfo* target = Target();
    SampleInfo* s = ListFirstAs<SampleInfo>(&target->pi_Samples);
    RecordTake take;
    BeginTake(take, &unit_, target, 16384);
    const std::vector<uint8_t> block = StereoFrames(0, 4096);
    for (uint32_t i = 1; i <= 3; ++i) ASSERT_EQ(SubmitRecordedBuffer(take, i, block.data(), 16384), 1);
    ASSERT_EQ(RecordQueuedBytes(s), 3 * 16384);
    {
      std::optional<platform::ScopedWriteFault> refuse;
      if (fault) refuse.emplace(0);
      RunPendingBackgroundJobs();
    }
    EXPECT_EQ(RecordQueuedBytes(s), 0);
    if (fault) {
      EXPECT_EQ(RecordFileFailedAt(s), 0);
      EXPECT_EQ(RecordFramesOnDisk(s), 0);
    } else {
      EXPECT_EQ(RecordFileFailedAt(s), -1);
      EXPECT_EQ(RecordFramesOnDisk(s), 3 * 4096);
      const std::vector<uint8_t> file = importtest::ReadBytes(s->si_Extension->sfi_Name);
      const int64_t off = s->si_Extension->sfi_DataOffset;
      ASSERT_GE(static_cast<int64_t>(file.size()), off + 3 * 16384);
      for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::equal(block.begin(), block.end(), file.begin() + off + i * 16384)) << "block " << i;
      }
    }
    EndTake(take, true, nullptr, 0, 0, "");
    RecordState().RecordAbortRequest = 0;
    RecordState().RecordWriteError = 0;
    ForgetRecordFile(s);
    CloseProjekt(target, 0);
    std::filesystem::remove(folder_ + "Take01.wav");
    target_ = nullptr;
  }
  if (threadWasRunning) {
    EXPECT_EQ(EnsureDiskCacheThread(), 1);
  }
}

// A write that comes up short on a full disk (half its bytes land, then the
// disk refuses everything): the take keeps every whole frame that landed,
// and its header and length say so. Once for a block written at once past
// the queue, once for the queue written by the write-behind, where the
// unaligned head before the first sector takes the fault first.
TEST_F(TakeTest, AShortWriteKeepsEveryWholeFrameThatLanded) {
  struct Case {
    const char* name;
    bool pastTheQueue;
    int blockBytes;  // whole frames, whose half is not
  };
  const Case cases[] = {
      {"a block past the queue", true, (1 << 20) - 4},
      {"the queue", false, 65532},
  };
  const bool threadWasRunning = DiskCacheThreadRunning();
  StopDiskCacheThread();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* target = Target(0, c.pastTheQueue ? "Take01.wav" : "Take02.wav");
    SampleInfo* s = ListFirstAs<SampleInfo>(&target->pi_Samples);
    RecordTake take;
    BeginTake(take, &unit_, target, c.blockBytes);
    const std::vector<uint8_t> block = StereoFrames(0, c.blockBytes / 4);
    uint32_t sequence = 1;
    const auto queued = [&] { return c.pastTheQueue ? RecordPendingBytes() <= kDirectWriteThreshold : sequence <= 3; };
    while (queued()) {
      ASSERT_EQ(SubmitRecordedBuffer(take, sequence++, block.data(), c.blockBytes), 1);
      ASSERT_LT(sequence, 400u);
    }
    const int64_t queuedEnd = take.writePosition;
    const std::string name = s->si_Extension->sfi_Name;
    const int64_t off = s->si_Extension->sfi_DataOffset;
    {
      platform::ScopedWriteFault fault(0, true);
      if (c.pastTheQueue) {
        EXPECT_EQ(SubmitRecordedBuffer(take, sequence++, block.data(), c.blockBytes), 0);
      } else {
        FlushRecordWriteBehind();
      }
      EXPECT_GE(platform::WriteFaultsHit(), 1);
    }
    // The short write was the last to reach the file: its end is the end
    // of what landed.
    const int64_t landedEnd = static_cast<int64_t>(std::filesystem::file_size(name)) - off;
    ASSERT_GT(landedEnd, c.pastTheQueue ? queuedEnd : 0) << "part of the short write landed";
    ASSERT_NE(landedEnd % 4, 0) << "the short write must end inside a frame for this test";
    const int64_t whole = landedEnd / 4 * 4;
    EXPECT_EQ(RecordFileFailedAt(s), whole);
    EXPECT_EQ(RecordFramesOnDisk(s), whole / 4);
    EndTake(take, true, nullptr, 0, 0, "");
    EXPECT_EQ(target->pi_Length, whole / 4);
    const std::vector<uint8_t> file = importtest::ReadBytes(name);
    ASSERT_GE(static_cast<int64_t>(file.size()), off + whole);
    uint32_t dataSize = 0, riffSize = 0;
    std::memcpy(&dataSize, &file[static_cast<size_t>(off - 4)], 4);
    std::memcpy(&riffSize, &file[4], 4);
    EXPECT_EQ(dataSize, static_cast<uint32_t>(whole));
    EXPECT_EQ(riffSize, static_cast<uint32_t>(off + whole - 8));
    int64_t wrong = 0;
    for (int64_t i = 0; i < whole; ++i) {
      wrong += file[static_cast<size_t>(off + i)] != block[static_cast<size_t>(i % c.blockBytes)];
    }
    EXPECT_EQ(wrong, 0) << "every byte before the last whole frame that landed is the take's";
    ForgetRecordFile(s);
    RecordState().RecordAbortRequest = 0;
    RecordState().RecordWriteError = 0;
  }
  if (threadWasRunning) {
    EXPECT_EQ(EnsureDiskCacheThread(), 1);
  }
}

}  // namespace
}  // namespace rx
