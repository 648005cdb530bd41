// Recording state queries and the input assignment of armed tracks.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/edit/wave_chunks.h"
#include "engine/project/objects.h"
#include "engine/recording/record_input.h"
#include "platform/audio/wave_device.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_units.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

// Checks the queries that work out record units, frame sizes and counts from an arrangement's
// tracks and objects. Arm writes a track's flags, input mode and device directly, and the engine
// calls then read them from the arrangement. Tracks beyond the first two belong to the fixture but
// are linked into the arrangement's list, so they have to be unlinked before the project is torn
// down.
class RecordStateTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // These settings are global, and the frame size test changes the sample width in them.
    GetRecordQuerySettings() = RecordQuerySettings{};
  }
  // Extra tracks beyond the two a new arrangement has.
  SampleInfo* AddTrack(ProjektInfo* a) {
    // Each track is allocated on its own because the list links to its node; growing the vector
    // must not move it.
    extra_.push_back(std::make_unique<SampleInfo>());
    SampleInfo* t = extra_.back().get();
    ListInit(&t->si_Objects, &t->si_ObjectCount);
    ListAddTail(&a->pi_Samples, &t->node, &a->pi_Mode, -1);
    // Only one arrangement is remembered, so a test may add tracks to one arrangement only.
    arr_ = a;
    return t;
  }
  void TearDown() override {
    // The nodes leave the list while the arrangement still exists and before the vector frees
    // them. Without extra tracks the loop never runs, so arr_ may stay null.
    for (auto& t : extra_) ListRemove(&t->node, &arr_->pi_Mode, -1);
    ProjectTest::TearDown();
  }
  static void Arm(SampleInfo* t, int mode, int device, bool memory = false) {
    // Flags are only added, so a track that is armed again keeps its earlier memory flag unless
    // the caller clears si_MixFlags first.
    t->si_MixFlags |= kTrackRecordArmed | (memory ? kTrackMemoryRecord : 0);
    t->si_InputMode = mode;
    t->si_InputDevice = device;
  }
  std::vector<std::unique_ptr<SampleInfo>> extra_;
  ProjektInfo* arr_ = nullptr;
};

TEST_F(RecordStateTest, LeftAndRightShareAUnitAndAThirdIsDisarmed) {
  ProjektInfo* a = Arrangement("arr", 2);
  SampleInfo* left = GetTrack(a, 0);
  SampleInfo* right = GetTrack(a, 1);
  SampleInfo* third = AddTrack(a);
  SampleInfo* other = AddTrack(a);
  Arm(left, kInputLeft, 3);
  Arm(right, kInputRight, 3);
  Arm(third, kInputLeft, 3);
  Arm(other, kInputStereo, 4);
  // Messages are counted from here, so earlier ones do not matter.
  const size_t told = Messages().size();
  // Device 3 has one left and one right side, both taken by the first two tracks, so the third
  // loses its arming. The track on device 4 does not compete with them, which leaves three armed.
  EXPECT_TRUE(LimitRecordChannels(a));
  EXPECT_EQ(Messages().size(), told + 1) << "the user is told once of the disarmed track";
  EXPECT_TRUE(left->si_MixFlags & kTrackRecordArmed);
  EXPECT_TRUE(right->si_MixFlags & kTrackRecordArmed);
  EXPECT_FALSE(third->si_MixFlags & kTrackRecordArmed);
  EXPECT_TRUE(other->si_MixFlags & kTrackRecordArmed);
  EXPECT_EQ(CountArmedTracksOf(a), 3);
  EXPECT_EQ(GetFirstArmedTrackIndex(a), 0);
  EXPECT_TRUE(IsRightInputTrack(right));
  EXPECT_EQ(GetStereoRecordMode(a, nullptr), 2);
  EXPECT_EQ(GetStereoRecordMode(a, left), 0);
}

// Objects count as tempo objects when their source project has a tempo.
TEST_F(RecordStateTest, TempoObjectsAreThoseWhoseSourceHasATempo) {
  ProjektInfo* a = Arrangement("arr", 2);
  ProjektInfo* loop = Wave("loop", 1000);
  ProjektInfo* plain = Wave("plain", 1000);
  ASSERT_TRUE(SetLoopInfoTempo(loop->pi_LoopInfo, 120.0, false));
  ASSERT_NE(projecttest::PlaceObject(GetTrack(a, 0), loop, 0, 500), nullptr);
  ASSERT_NE(projecttest::PlaceObject(GetTrack(a, 0), plain, 600, 900), nullptr);
  ASSERT_NE(projecttest::PlaceObject(GetTrack(a, 1), loop, 100, 400), nullptr);
  // Objects are counted, not sources: loop is placed twice and counts twice, while plain has no
  // tempo and is left out.
  EXPECT_EQ(CountTempoObjects(a), 2);
  EXPECT_EQ(CountTempoObjects(loop), 0) << "a wave project has no objects";
  EXPECT_EQ(CountTempoObjects(nullptr), 0);
}

// An input device's name, whole or as one member of a stereo pair; an
// unknown device gives an empty name.
TEST_F(RecordStateTest, TheInputDeviceNameComesFromItsCapabilities) {
  // The device list is global; it is replaced here and emptied again at the end of the test.
  audio::SetWaveDevices({{audio::MakeNullOutput()}, {audio::MakeNullInput()}});
  char name[64] = "stale";
  EXPECT_EQ(GetWaveInDeviceName(0, name, sizeof name, 0), 0);
  audio::WaveCaps caps{};
  ASSERT_EQ(IO_GetInputDevCaps(0, &caps), 0);
  EXPECT_STREQ(name, caps.name);
  EXPECT_NE(name[0], 0);
  char tiny[4];
  EXPECT_EQ(GetWaveInDeviceName(0, tiny, sizeof tiny, 0), 0);
  // Four bytes hold three characters and the terminating zero, so a long name is cut and still
  // ends properly.
  EXPECT_EQ(std::string(tiny), std::string(caps.name).substr(0, 3));
  // The buffer is filled again so that the empty string below can only come from the call itself.
  std::snprintf(name, sizeof name, "stale");
  GetWaveInDeviceName(7, name, sizeof name, 0);
  EXPECT_STREQ(name, "");
  audio::SetWaveDevices({});
}

TEST_F(RecordStateTest, FrameBytesFollowTheArmedTracks) {
  ProjektInfo* a = Arrangement("arr", 2);
  int hd = 0, ram = 0, frame = 0;
  struct Case { int mode0; bool mem0; int mode1; bool mem1; bool bits24; int hd, ram, frame; };
  // A sample takes 2 bytes, or 3 with bits24. Stereo plus left on disk is 4 + 2 = 6; with 24 bits
  // the stereo track takes 6 on disk and the left one 3 in memory. The frame value stays that of
  // one stereo frame, 4 or 6.
  const Case cases[] = {
      {kInputStereo, false, kInputLeft, false, false, 6, 0, 4},
      {kInputStereo, false, kInputLeft, true, true, 6, 3, 6},
      // Only memory tracks: the channel-mode rule (mode 1: two channels).
      {kInputStereo, true, 0, false, false, 4, 4, 4},
  };
  for (const Case& c : cases) {
    // Arm only adds flags, so both tracks are cleared or a memory flag would leak into the next
    // case.
    GetTrack(a, 0)->si_MixFlags = 0;
    GetTrack(a, 1)->si_MixFlags = 0;
    Arm(GetTrack(a, 0), c.mode0, 0, c.mem0);
    if (c.mode1 != 0) Arm(GetTrack(a, 1), c.mode1, 1, c.mem1);
    GetRecordQuerySettings().bits24 = c.bits24;
    GetRecordFrameBytes(a, &hd, &ram, &frame);
    EXPECT_EQ(hd, c.hd);
    EXPECT_EQ(ram, c.ram);
    EXPECT_EQ(frame, c.frame);
  }
  // A missing folder falls back to the root's file system. Other programs
  // write to that disk between the two readings, so allow for 64 MiB.
  const double missing = static_cast<double>(GetFreeRecordFrames(a, "/nonexistent-drive-folder/x"));
  const double root = static_cast<double>(GetFreeRecordFrames(a, "/"));
  EXPECT_NEAR(missing, root, 64.0 * 1024 * 1024 / 6);
}

TEST_F(RecordStateTest, AnArrangementWithoutAFirstUnitHasNoRecordUnit) {
  ProjektInfo* a = Arrangement("arr", 2);
  Arm(GetTrack(a, 0), kInputStereo, 5);
  // The armed track points at device 5, but its unit is returned only while firstUnit is set. The
  // units are shared, so the field is put back to 0 afterwards.
  RecordUnits()[5].firstUnit = 0;
  EXPECT_EQ(GetRecordUnitForProjekt(a), nullptr);
  RecordUnits()[5].firstUnit = 1;
  EXPECT_EQ(GetRecordUnitForProjekt(a), &RecordUnits()[5]);
  RecordUnits()[5].firstUnit = 0;
  // A wave project has no armed tracks to choose by and gets unit 0.
  EXPECT_EQ(GetRecordUnitForProjekt(Wave("w.rap", 10)), &RecordUnits()[0]);
  EXPECT_FALSE(IsRecordMonitorActive()) << "no playback";
  EXPECT_EQ(GetProjektMemoryMode(nullptr), 0);
}

}  // namespace
}  // namespace rx
