// Recordings started by the transport: StartPlay opens the units of the
// armed tracks on a file input device, makes the target files and plays the
// arrangement beside them; StopRecording places the takes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/diskcache/write_behind.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/recording/punch_markers.h"
#include "engine/recording/record_input.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_take.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_unit_ops.h"
#include "engine/recording/record_units.h"
#include "engine/services/project_engine.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/systembase.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_device.h"
#include "platform/audio/wave_file.h"

namespace rx {
namespace {

// Numbers the interleaved samples upward, wrapping at 30011, so the values stay between -15000 and
// 15010 and fit 16 bits. Frame 0 gives -15000 left and -14999 right; frame 15005 right is sample
// 30011 and wraps to -15000. Because 30011 is odd, the stereo pattern repeats only after 30011
// frames, so data shifted by a block or taken from the other channel does not match.
int16_t Value(int64_t frame, int c) { return static_cast<int16_t>((frame * 2 + c) % 30011 - 15000); }

std::vector<uint8_t> StereoFrames(int64_t frames) {
  std::vector<uint8_t> v(static_cast<size_t>(frames * 4));
  for (int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      const int16_t x = Value(i, c);
      // Four bytes per frame, two per channel: the right sample of frame 3 starts at byte 3 * 4 +
      // 2 = 14.
      std::memcpy(&v[static_cast<size_t>(i * 4 + c * 2)], &x, 2);
    }
  }
  return v;
}

// One channel (or both, channel -1) of frames [first, end) of the input.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& stereo, int channel, int64_t first, int64_t end) {
  // Whole stereo frames are copied as they lie. The end is exclusive, and the caller must keep it
  // within the input.
  if (channel < 0) return {stereo.begin() + first * 4, stereo.begin() + end * 4};
  std::vector<uint8_t> v;
  for (int64_t f = first; f < end; ++f) {
    // Both bytes of one channel's sample, in their stored order: channel 1 of frame 2 takes bytes
    // 10 and 11.
    v.push_back(stereo[static_cast<size_t>(f * 4 + channel * 2)]);
    v.push_back(stereo[static_cast<size_t>(f * 4 + channel * 2 + 1)]);
  }
  return v;
}

// The data of a WAV file as it lies on disk.
std::vector<uint8_t> WavData(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  audio::WaveFileLayout layout;
  // Bytes the parser rejects give an empty vector, the same result as a file that holds no data.
  if (!audio::ParseWaveFileHeader(bytes.data(), bytes.size(), &layout)) return {};
  // The byte count in the header is capped by what was read, so the copy cannot run past the
  // buffer.
  const uint64_t end = std::min<uint64_t>(bytes.size(), layout.dataOffset + layout.dataBytes);
  return {bytes.begin() + static_cast<std::ptrdiff_t>(layout.dataOffset), bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Name of the file behind the project's first sample, or an empty string when there is no sample
// or it has no extension record.
std::string SampleFile(ProjektInfo* p) {
  const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  return s && s->si_Extension ? std::string(s->si_Extension->sfi_Name) : std::string();
}

// Runs the whole recording path on simulated devices. The test thread plays the main frame: it
// moves the clock, waits for the workers and handles the posted slot messages itself. Units,
// settings and devices are global, so SetUp and TearDown both put them into a known state.
class RecordTransport : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    folder_ = (std::filesystem::temp_directory_path() / "rx_rectransport_XXXXXX").string();
    // mkdtemp writes the unique name into the string itself. The slash is added afterwards because
    // file names are appended to the folder directly.
    ASSERT_NE(::mkdtemp(folder_.data()), nullptr);
    folder_ += "/";
    bridge_->bridge.SetHasMainWindow(true);
    SysBase->sb_WaveOutDevices = 1;
    GetTransportSettings() = TransportSettings{};
    GetTransportSettings().flags2 = 0x200;
    GetRecordTransportSettings() = RecordTransportSettings{};
    GetRecordTransportSettings().recordFolder = folder_;
    GetRecordQuerySettings() = RecordQuerySettings{};
    GetRecordQuerySettings().playWhileRecording = true;
    GetPunchSettings() = PunchSettings{};
    // PumpCurrent is static and finds the fixture through this pointer, so it is set before the
    // pump is registered and cleared after the pump is removed.
    current_ = this;
    SetRecordMessagePump(&PumpCurrent);
    Playback().ftil = 0;
    Playback().playing = 0;
    Playback().abortRequest = 0;
  }
  void TearDown() override {
    // Playback and the record units are stopped and closed before their callbacks, settings and
    // records are reset. The folder goes last, after the pending writes are flushed and the record
    // files forgotten.
    StopPlayback(0x3);
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
    StopPlaybackThread();
    CloseAllRecordUnits();
    StopRecordWorkerThread();
    SetRecordedBufferHandler(nullptr);
    SetRecordMessagePump(nullptr);
    FlushRecordWriteBehind();
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
      if (p->pi_Kind == kProjektWave) ForgetRecordFile(ListFirstAs<SampleInfo>(&p->pi_Samples));
    }
    // The units outlive the fixture, so their pointers to this test's arrangement and targets must
    // go before the base class tears down.
    for (RecordUnit* u = RecordUnits(); u != RecordUnits() + kRecordUnitCount; ++u) {
      u->arrangement = nullptr;
      u->targets[0] = u->targets[1] = RecordTarget{};
      u->flags = 0;
    }
    RecordState().recording = 0;
    SetRecordingRunning(false);
    GetRecordQuerySettings() = RecordQuerySettings{};
    GetRecordTransportSettings() = RecordTransportSettings{};
    GetPunchSettings() = PunchSettings{};
    GetTransportSettings() = TransportSettings{};
    audio::SetWaveDevices({});
    current_ = nullptr;
    ProjectTest::TearDown();
    std::filesystem::remove_all(folder_);
  }

  // The input file and the devices: both on one clock unless real time.
  void Devices(int64_t frames, audio::WavePacing pacing = audio::WavePacing::kManual) {
    // Kept as a member so that the tests can compare the recorded files with exactly what the
    // device played in.
    input_ = StereoFrames(frames);
    importtest::WavSpec spec;
    spec.channels = 2;
    spec.data = input_;
    const std::string wav = folder_ + "input.wav";
    const std::vector<uint8_t> bytes = importtest::BuildWav(spec);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // input device is made from it.
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    audio::NullDeviceOptions o;
    o.pacing = pacing;
    // With the shared manual clock, one Advance moves input and output by the same number of
    // frames.
    if (pacing == audio::WavePacing::kManual) o.clock = clock_;
    audio::SetWaveDevices({{audio::MakeNullOutput(o)}, {audio::MakeFileInput(wav, o)}});
  }

  // Makes an arrangement with one armed track per mode, all on input device 0, the file input from
  // Devices.
  ProjektInfo* ArmedArrangement(std::initializer_list<int> modes) {
    ProjektInfo* a = Arrangement("Session", static_cast<int>(modes.size()), 44100, 441000);
    int i = 0;
    for (int mode : modes) {
      SampleInfo* t = GetTrack(a, i++);
      t->si_MixFlags |= kTrackRecordArmed;
      t->si_InputDevice = 0;
      t->si_InputMode = mode;
      // The index was already advanced by the GetTrack call, so tracks count from 1: the first
      // arrangement's first track is "Vocal0_1". The leading number changes with each arrangement,
      // which keeps names apart between the cases of one test.
      std::snprintf(t->si_RecordFileName, sizeof t->si_RecordFileName, "Vocal%d_%d", names_, i);
    }
    a->pi_PlayMode = 0;
    ++names_;
    return a;
  }

  // The main frame's message loop for recorded slots.
  void Pump() {
    // This is a copy of the messages so far; any posted while the loop runs wait for the next
    // Pump. The index handled_ carries over between calls so that no slot is handled twice, and a
    // test that clears the questions must therefore set it back to 0.
    const auto asked = bridge_->bridge.Questions();
    for (; handled_ < asked.size(); ++handled_) {
      if (asked[handled_].message == kMsgRecordedBuffer) HandleRecordedBuffer(asked[handled_].wParam, asked[handled_].lParam);
    }
  }
  static void PumpCurrent() {
    if (current_ != nullptr) current_->Pump();
  }

  // Steps the clock one 4096-frame block at a time. The worker must be idle before Pump, or the
  // message of a slot just filled could be missed. A timeout in the assertion leaves Run but not
  // the calling test, which goes on to its own checks.
  void Run(int blocks) {
    for (int i = 0; i < blocks; ++i) {
      clock_->Advance(4096);
      ASSERT_TRUE(WaitRecordWorkerIdle(2000));
      WaitPlaybackIdle(2000);
      Pump();
    }
  }

  // Collects the record targets in project-list order; the tests rely on that order matching the
  // tracks. Projects whose flag an earlier case cleared are left out.
  std::vector<ProjektInfo*> Targets() {
    std::vector<ProjektInfo*> out;
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
      if (p->pi_Kind == kProjektWave && (p->pi_Flags2 & kPi2RecordTarget)) out.push_back(p);
    }
    return out;
  }

  static inline RecordTransport* current_ = nullptr;
  std::string folder_;
  std::vector<uint8_t> input_;
  size_t handled_ = 0;
  int names_ = 0;
  std::shared_ptr<audio::ManualWaveClock> clock_ = std::make_shared<audio::ManualWaveClock>();
};

// Input modes of the armed tracks (4 stereo, 1 left, 2 right), with or
// without punch points: every target file holds exactly its share of the
// input, and each take becomes one object at its start.
TEST_F(RecordTransport, StartPlayRecordsTheInputBesideThePlaybackAndStopPlacesTheTakes) {
  struct Case {
    const char* what;
    std::vector<int> modes;
    int64_t punchIn, punchOut;  // -1 none
    int64_t first, end;         // frames of the input that must be in each file
    int64_t rangeRight = 0;     // the marked range [0, rangeRight), 0 none
  };
  constexpr int kBlocks = 54;  // 221184 frames, about 5 s
  // At 44100 Hz, 2 s is frame 88200, 3 s is 132300 and 4 s is 176400. All lie before the last
  // recorded frame, 221184, so the punch-out ends the file and not the stop.
  const Case cases[] = {
      {"one stereo track", {4}, -1, -1, 0, kBlocks * 4096},
      {"left and right share one unit", {1, 2}, -1, -1, 0, kBlocks * 4096},
      {"punch in 2 s, out 4 s", {4}, 88200, 176400, 88200, 176400},
      {"punch in 2 s, out at the range end 3 s", {4}, 88200, -1, 88200, 132300, 132300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Devices(kBlocks * 4096);
    handled_ = 0;
    bridge_->bridge.ClearQuestions();
    // An initializer list cannot be built from a vector at run time, so the sizes are spelled out:
    // a case must have one or two modes.
    ProjektInfo* a = c.modes.size() == 1 ? ArmedArrangement({c.modes[0]}) : ArmedArrangement({c.modes[0], c.modes[1]});
    if (c.punchIn >= 0) {
      GetRecordQuerySettings().punchRecording = true;
      GetPunchSettings().punchRecording = true;
      ASSERT_NE(SetPunchMarker(a, 1, c.punchIn), nullptr);
      if (c.punchOut >= 0) {
        ASSERT_NE(SetPunchMarker(a, 2, c.punchOut), nullptr);
      }
    }
    a->pi_RangeInfo.ri_Left = 0;
    a->pi_RangeInfo.ri_Right = c.rangeRight;
    // Read after the markers are set, so that the difference at the end counts the recording
    // alone.
    const int undoBefore = a->pi_UndoCount;
    ASSERT_EQ(StartPlaybackThread(), 1);
    ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
    EXPECT_TRUE(IsRecordingRunning());
    EXPECT_EQ(Playback().playing.load(), 1) << "the arrangement plays along";
    Run(10);
    // The device ran dry twice: the next slot the main frame writes away
    // sets two numbered error markers at the record position.
    RecordUnits()[0].errorMarkersPending = 2;
    // Ten blocks are already written, so the next slot picks up the pending count and the markers
    // land at 11 * 4096 = 45056. In the punch cases that is before the punch-in at 88200, so the
    // markers are expected even while nothing goes to the file.
    Run(kBlocks - 10);
    std::vector<std::string> errors;
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&a->pi_Markers[0]); m; m = ListNextAs(m)) {
      if (m->ml_Flags & kMarkerRecordError) {
        errors.push_back(m->ml_Name);
        EXPECT_EQ(m->ml_Position, 11 * 4096) << "the eleventh slot (play-buffer frames) was written then";
      }
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"E1", "E2"}));
    EXPECT_EQ(StopRecording(Arrangement("other", 1), false), 0) << "another project is not recording";
    ASSERT_EQ(StopRecording(a, false), 1);
    EXPECT_EQ(StopRecording(a, false), 0) << "stopping twice";
    EXPECT_FALSE(IsRecordingRunning());
    EXPECT_EQ(Playback().playing.load(), 0);

    const std::vector<ProjektInfo*> targets = Targets();
    // Fatal on a mismatch, because the loop below uses the same index for targets, modes and
    // tracks.
    ASSERT_EQ(targets.size(), c.modes.size());
    for (size_t i = 0; i < targets.size(); ++i) {
      const int channel = c.modes[i] == 4 ? -1 : c.modes[i] == 1 ? 0 : 1;
      const std::vector<uint8_t> got = WavData(SampleFile(targets[i]));
      const std::vector<uint8_t> want = Expected(input_, channel, c.first, c.end);
      EXPECT_EQ(got.size(), want.size());
      // Compared as a bool so that a failure names the file and does not print the byte vectors.
      EXPECT_TRUE(got == want) << "file " << SampleFile(targets[i]);
      SampleInfo* track = GetTrack(a, static_cast<int>(i));
      ASSERT_EQ(track->si_ObjectCount, 1);
      const PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects);
      EXPECT_EQ(o->ple_PI, targets[i]);
      // Play and input start together at 0, so an input frame number is also an arrangement
      // position. Punched from 88200 to 132300, the object starts at 88200 and is 44100 long.
      EXPECT_EQ(o->ple_StartZeit, c.first);
      EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, c.end - c.first);
      EXPECT_STREQ(o->ple_Name, "Take01");
    }
    ASSERT_EQ(a->pi_UndoCount, undoBefore + 1) << "one undo step for all takes";
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(std::string(ListFirstAs<ProjektInfo>(&a->pi_UndoList)->pi_UndoName).rfind("Recording", 0), 0u);
    for (RecordUnit* u = RecordUnits(); u != RecordUnits() + 4; ++u) EXPECT_EQ(u->device, nullptr);

    // The next case starts from a clean slate.
    StopPlaybackThread();
    // Pending writes are flushed before the files are forgotten, and the cleared flag keeps these
    // targets out of the next case's Targets().
    FlushRecordWriteBehind();
    for (ProjektInfo* t : targets) {
      ForgetRecordFile(ListFirstAs<SampleInfo>(&t->pi_Samples));
      t->pi_Flags2 &= ~kPi2RecordTarget;
    }
    // The loop only ever switches punching on, so it is switched off here for a following case
    // without punch points.
    GetRecordQuerySettings().punchRecording = false;
    GetPunchSettings().punchRecording = false;
  }
}

// Punch mode without a punch-in marker writes nothing: setting the punch-out
// at the punch-in removes the punch-in; a punch-out alone is no punch-in.
TEST_F(RecordTransport, APunchRecordingWithoutAPunchInWritesNothing) {
  struct Case {
    const char* what;
    int64_t in;  // -1 none
    int64_t out;
  };
  for (const Case c : {Case{"out set at the in", 8192, 8192}, Case{"only an out", -1, 16384}}) {
    SCOPED_TRACE(c.what);
    Devices(8 * 4096);
    handled_ = 0;
    bridge_->bridge.ClearQuestions();
    ProjektInfo* a = ArmedArrangement({4});
    GetRecordQuerySettings().punchRecording = true;
    GetPunchSettings().punchRecording = true;
    if (c.in >= 0) {
      ASSERT_NE(SetPunchMarker(a, 1, c.in), nullptr);
    }
    ASSERT_NE(SetPunchMarker(a, 2, c.out), nullptr);
    ASSERT_EQ(FindMarkerByType(a, kMarkerPunchIn), nullptr);
    const int undoBefore = a->pi_UndoCount;
    ASSERT_EQ(StartPlaybackThread(), 1);
    ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
    // Six blocks are 24576 frames, which passes both marker positions, 8192 and 16384, so a punch
    // that did take effect would show.
    Run(6);
    // The stop still reports success: the recording ran and its target exists, but with no data
    // there is no object and no undo step.
    ASSERT_EQ(StopRecording(a, false), 1);
    const std::vector<ProjektInfo*> targets = Targets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_TRUE(WavData(SampleFile(targets[0])).empty());
    EXPECT_EQ(targets[0]->pi_Length, 0);
    EXPECT_EQ(GetTrack(a, 0)->si_ObjectCount, 0);
    EXPECT_EQ(a->pi_UndoCount, undoBefore);
    StopPlaybackThread();
    FlushRecordWriteBehind();
    ForgetRecordFile(ListFirstAs<SampleInfo>(&targets[0]->pi_Samples));
    targets[0]->pi_Flags2 &= ~kPi2RecordTarget;
  }
}

TEST_F(RecordTransport, ThePreloadDisplayShowsWhileTheUnitsWaitForTheirStart) {
  // Static, so that the display callback can reach them without a capture. They keep their values
  // after the test and are therefore set again at its start.
  static int shown;
  static int32_t stateWhenShown;
  shown = 0;
  stateWhenShown = -1;
  SetPreloadWaitDisplay([] {
    ++shown;
    stateWhenShown = RecordUnits()[0].state.load();
  });
  Devices(4 * 4096);
  ProjektInfo* a = ArmedArrangement({4});
  ASSERT_EQ(StartPlaybackThread(), 1);
  // The pass without the display comes first and shows that the setting, not the start itself,
  // triggers the call.
  for (bool wanted : {false, true}) {
    GetRecordTransportSettings().showPreloadList = wanted;
    shown = 0;
    ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
    Run(2);
    ASSERT_EQ(StopRecording(a, false), 1);
    EXPECT_EQ(shown, wanted ? 1 : 0);
    if (wanted) {
      // The callback must run while the unit is preloaded, before its input is started.
      EXPECT_EQ(stateWhenShown, kRecordUnitPreloaded);
    }
  }
  SetPreloadWaitDisplay(nullptr);
}

TEST_F(RecordTransport, ARefusedInputOpenClosesEveryUnitAndStartsNothing) {
  Devices(4096);
  ProjektInfo* a = ArmedArrangement({4});
  GetTrack(a, 0)->si_InputDevice = 5;  // no such input
  ASSERT_EQ(StartPlaybackThread(), 1);
  EXPECT_EQ(StartPlay(a, 44100, kStartNoStatusDialog | 0x80), 0u);
  EXPECT_FALSE(IsRecordingRunning());
  EXPECT_EQ(RecordState().recording.load(), 0);
  // The failed device's number is kept, while the units, the recording state and the targets show
  // no trace of the attempt.
  EXPECT_EQ(RecordState().monitorFailedDevice.load(), 5);
  for (RecordUnit* u = RecordUnits(); u != RecordUnits() + kRecordUnitCount; ++u) EXPECT_EQ(u->device, nullptr);
  EXPECT_TRUE(Targets().empty());
}

// A real-time input: the stop comes from this (the user-interface) thread
// while the record worker fills slots; everything up to the stop is kept
// and in order.
TEST_F(RecordTransport, AStopWhileTheWorkerWritesKeepsAnUnbrokenPrefixOfTheInput) {
  Devices(441000, audio::WavePacing::kRealTime);
  // Without playback beside the recording, this test needs no playback thread.
  GetRecordQuerySettings().playWhileRecording = false;
  ProjektInfo* a = ArmedArrangement({4});
  ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  // Recorded slots are handled every 2 ms or so. The input lasts 10 s, so a stop after 600 ms
  // falls while data is still arriving.
  while (std::chrono::steady_clock::now() < until) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(StopRecording(a, false), 1);
  const std::vector<ProjektInfo*> targets = Targets();
  ASSERT_EQ(targets.size(), 1u);
  const std::vector<uint8_t> got = WavData(SampleFile(targets[0]));
  // More than 16384 bytes means more than 4096 stereo frames, where 600 ms would bring about
  // 26460.
  ASSERT_GT(got.size(), 16384u);
  // Must hold before the comparison below, which reads as many bytes from the input as the file
  // has.
  ASSERT_LE(got.size(), input_.size());
  EXPECT_EQ(got.size() % 4, 0u);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), input_.begin()));
  EXPECT_EQ(targets[0]->pi_Length, static_cast<int64_t>(got.size() / 4));
}

}  // namespace
}  // namespace rx
