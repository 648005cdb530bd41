// Recordings started by the transport: StartPlay opens the units of the
// armed tracks on a file input device, makes the target files and plays the
// arrangement beside them; StopRecording places the takes.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/diskcache/read_ahead_cache.h"
#include "engine/diskcache/write_behind.h"
#include "engine/import/sampledata.h"
#include "engine/edit/track_state.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/edit/arr_objects.h"
#include "engine/output/audio_exporter.h"
#include "engine/recording/punch_markers.h"
#include "engine/recording/record_objects.h"
#include "platform/ui/win/cwnd.h"
#include "engine/edit/crossfade_presets.h"
#include "engine/project/project_shell.h"
#include "engine/recording/record_input.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_take.h"
#include "engine/recording/record_transport.h"
#include "engine/services/settings_flags.h"
#include "engine/recording/record_unit_ops.h"
#include "engine/recording/record_units.h"
#include "engine/services/project_engine.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/systembase.h"
#include "engine/tests/child_test_environment.h"
#include "engine/tests/core_test_util.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_device.h"
#include "platform/audio/wave_file.h"
#include "io/export/audio_exporters.h"
#include "platform/base/writefault.h"
#include "platform/testing/expect_failure.h"
#include "engine/core/runtime.h"

extern char** environ;

namespace rx {
namespace {

// 1 when the snapshot carries the mark of the state a recording began from.
int Marked(const ProjektInfo* snapshot) { return (snapshot->pi_StateFlags & kPiStateRecordUndoMark) ? 1 : 0; }

int16_t Value(int64_t frame, int c) { return static_cast<int16_t>((frame * 2 + c) % 30011 - 15000); }

std::vector<uint8_t> StereoFrames(int64_t frames) {
  std::vector<uint8_t> v(static_cast<size_t>(frames * 4));
  for (int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      const int16_t x = Value(i, c);
      std::memcpy(&v[static_cast<size_t>(i * 4 + c * 2)], &x, 2);
    }
  }
  return v;
}

// One channel (or both, channel -1) of frames [first, end) of the input.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& stereo, int channel, int64_t first, int64_t end) {
  if (channel < 0) return {stereo.begin() + first * 4, stereo.begin() + end * 4};
  std::vector<uint8_t> v;
  for (int64_t f = first; f < end; ++f) {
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
  if (!audio::ParseWaveFileHeader(bytes.data(), bytes.size(), &layout)) return {};
  const uint64_t end = std::min<uint64_t>(bytes.size(), layout.dataOffset + layout.dataBytes);
  return {bytes.begin() + static_cast<std::ptrdiff_t>(layout.dataOffset), bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

// The header's claim and what the file holds behind it.
struct WavOnDisk {
  bool parsed = false;
  uint64_t claimed = 0;  // data bytes the header names
  uint64_t present = 0;  // data bytes the file holds
  std::vector<uint8_t> data;  // the claimed bytes that are present
};
WavOnDisk ReadWavOnDisk(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  WavOnDisk w;
  audio::WaveFileLayout layout;
  if (!audio::ParseWaveFileHeader(bytes.data(), bytes.size(), &layout)) return w;
  w.parsed = true;
  w.claimed = layout.dataBytes;
  w.present = bytes.size() > layout.dataOffset ? bytes.size() - layout.dataOffset : 0;
  const uint64_t end = std::min<uint64_t>(bytes.size(), layout.dataOffset + layout.dataBytes);
  w.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(layout.dataOffset), bytes.begin() + static_cast<std::ptrdiff_t>(end));
  return w;
}

// Runs one test of this binary in a child process with the extra
// environment; its pid, or -1.
pid_t SpawnSelf(const std::string& test, const std::vector<std::string>& env) {
  std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=" + test, "--gtest_also_run_disabled_tests"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = env;
  std::vector<char*> envp;
  for (std::string& e : envCopy) envp.push_back(e.data());
  for (char** e = environ; *e != nullptr; ++e) {
    if (!testenv::IsShardSetting(*e)) envp.push_back(*e);
  }
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// Runs a child test of this binary to its end: its exit status, or -1
// (with a failure) when it could not start or died of a signal.
int RunChildTest(const std::string& test, const std::vector<std::string>& env) {
  const pid_t pid = SpawnSelf(test, env);
  EXPECT_GT(pid, 0);
  if (pid <= 0) return -1;
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "the child died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SampleFile(ProjektInfo* p) {
  const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  return s && s->si_Extension ? std::string(s->si_Extension->sfi_Name) : std::string();
}

class RecordTransport : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    folder_ = (std::filesystem::temp_directory_path() / "rx_rectransport_XXXXXX").string();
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
    current_ = this;
    SetRecordMessagePump(&PumpCurrent);
    Playback().ftil = 0;
    Playback().playing = 0;
    Playback().abortRequest = 0;
  }
  void TearDown() override {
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
    for (RecordUnit* u = RecordUnits(); u != RecordUnits() + kRecordUnitCount; ++u) {
      u->arrangement = nullptr;
      u->targets[0] = u->targets[1] = RecordTarget{};
      u->flags = 0;
    }
    RecordState().Recording = 0;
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
  void Devices(int64_t frames, audio::WavePacing pacing = audio::WavePacing::kManual, int rate = 44100) {
    input_ = StereoFrames(frames);
    importtest::WavSpec spec;
    spec.channels = 2;
    spec.rate = rate;
    spec.data = input_;
    const std::string wav = folder_ + "input.wav";
    const std::vector<uint8_t> bytes = importtest::BuildWav(spec);
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    audio::NullDeviceOptions o;
    o.pacing = pacing;
    if (pacing == audio::WavePacing::kManual) o.clock = clock_;
    audio::SetWaveDevices({{audio::MakeNullOutput(o)}, {audio::MakeFileInput(wav, o)}});
  }

  ProjektInfo* ArmedArrangement(std::initializer_list<int> modes) {
    ProjektInfo* a = Arrangement("Session", static_cast<int>(modes.size()), 44100, 441000);
    int i = 0;
    for (int mode : modes) {
      SampleInfo* t = GetTrack(a, i++);
      t->si_MixFlags |= kTrackRecordArmed;
      t->si_InputDevice = 0;
      t->si_InputMode = mode;
      std::snprintf(t->si_RecordFileName, sizeof t->si_RecordFileName, "Vocal%d_%d", names_, i);
    }
    a->pi_PlayMode = 0;
    ++names_;
    return a;
  }

  // The main frame's message loop for recorded slots.
  void Pump() {
    const auto asked = bridge_->bridge.Questions();
    for (; handled_ < asked.size(); ++handled_) {
      if (asked[handled_].message == kMsgRecordedBuffer) HandleRecordedBuffer(asked[handled_].wParam, asked[handled_].lParam);
    }
  }
  static void PumpCurrent() {
    if (current_ != nullptr) current_->Pump();
  }

  void Run(int blocks) {
    for (int i = 0; i < blocks; ++i) {
      clock_->Advance(4096);
      ASSERT_TRUE(WaitRecordWorkerIdle(2000));
      WaitPlaybackIdle(2000);
      Pump();
    }
  }

  // Records a slot at a time until the recording ends by itself (at most
  // `rounds` slots), then checks that it did and that the one target's file
  // reads as a wave file.
  WavOnDisk RunUntilTheRecordingEnds(ProjektInfo* a, int rounds, ProjektInfo** target) {
    for (int i = 0; i < rounds && RecordState().Recording.load() != 0; ++i) {
      Run(4);
      EXPECT_TRUE(WaitDiskCacheIdle(20000));
    }
    EXPECT_EQ(RecordState().Recording.load(), 0) << "the recording runs on";
    EXPECT_FALSE(IsRecordingRunning());
    EXPECT_EQ(StopRecording(a, false), 0) << "already stopped";
    const std::vector<ProjektInfo*> targets = Targets();
    EXPECT_EQ(targets.size(), 1u);
    *target = targets.empty() ? nullptr : targets[0];
    WavOnDisk w = targets.empty() ? WavOnDisk{} : ReadWavOnDisk(SampleFile(targets[0]));
    EXPECT_TRUE(w.parsed);
    return w;
  }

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
    const int undoBefore = a->pi_UndoCount;
    ASSERT_EQ(StartPlaybackThread(), 1);
    ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
    EXPECT_TRUE(IsRecordingRunning());
    EXPECT_EQ(Playback().playing.load(), 1) << "the arrangement plays along";
    Run(10);
    // The device ran dry twice: the next slot the main frame writes away
    // sets two numbered error markers at the record position.
    RecordUnits()[0].errorMarkersPending = 2;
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
    ASSERT_EQ(targets.size(), c.modes.size());
    for (size_t i = 0; i < targets.size(); ++i) {
      const int channel = c.modes[i] == 4 ? -1 : c.modes[i] == 1 ? 0 : 1;
      const std::vector<uint8_t> got = WavData(SampleFile(targets[i]));
      const std::vector<uint8_t> want = Expected(input_, channel, c.first, c.end);
      EXPECT_EQ(got.size(), want.size());
      EXPECT_TRUE(got == want) << "file " << SampleFile(targets[i]);
      SampleInfo* track = GetTrack(a, static_cast<int>(i));
      ASSERT_EQ(track->si_ObjectCount, 1);
      const PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects);
      EXPECT_EQ(o->ple_PI, targets[i]);
      EXPECT_EQ(o->ple_StartZeit, c.first);
      EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, c.end - c.first);
      EXPECT_STREQ(o->ple_Name, "Take01");
    }
    ASSERT_EQ(a->pi_UndoCount, undoBefore + 1) << "one undo step for all takes";
    EXPECT_EQ(std::string(ListFirstAs<ProjektInfo>(&a->pi_UndoList)->pi_UndoName).rfind("Recording", 0), 0u);
    for (RecordUnit* u = RecordUnits(); u != RecordUnits() + 4; ++u) EXPECT_EQ(u->device, nullptr);

    // The next case starts from a clean slate.
    StopPlaybackThread();
    FlushRecordWriteBehind();
    for (ProjektInfo* t : targets) {
      ForgetRecordFile(ListFirstAs<SampleInfo>(&t->pi_Samples));
      t->pi_Flags2 &= ~kPi2RecordTarget;
    }
    GetRecordQuerySettings().punchRecording = false;
    GetPunchSettings().punchRecording = false;
  }
}

// The space bar on an arrangement in live-input mode starts the record
// transport instead of a plain play: the armed track's input runs, the
// play buffers that the output device takes back and the playback thread
// fills again hold the input (its rising ramp) when the track monitors and
// silence when it does not, and nothing is recorded. A stop by the space
// bar or by "Record now" ends both, and the next press starts again.
TEST_F(RecordTransport, TheSpaceBarInLiveInputModeSoundsTheMonitoredInputAndRecordsNothing) {
  for (const int monitor : {0, 1}) {
    SCOPED_TRACE(monitor ? "the track monitors" : "the track does not monitor");
    Devices(40 * 4096);
    handled_ = 0;
    bridge_->bridge.ClearQuestions();
    ProjektInfo* a = ArmedArrangement({4});
    ASSERT_EQ(SetTrackMonitoring(a, 0, false, monitor), monitor);
    GetRecordQuerySettings().playWhileRecording = false;
    GetRecordQuerySettings().liveInput = true;
    Playback().spaceStarted = false;
    ASSERT_EQ(StartPlaybackThread(), 1);
    MySpace(a);
    EXPECT_TRUE(IsRecordingRunning()) << "the inputs run";
    EXPECT_EQ(Playback().playing.load(), 1) << "an output plays";
    Run(12);
    const AudioOutUnit& u = OutputUnits()[0];
    ASSERT_GT(u.framesPerBuffer, 0);
    int loudest = 0, ramps = 0;
    for (int slot = 0; slot < u.bufferCount; ++slot) {
      ASSERT_NE(u.data[slot], nullptr);
      for (int f = 1; f < u.framesPerBuffer; ++f) {
        int16_t x, before;
        std::memcpy(&x, u.data[slot] + 4 * f, 2);
        std::memcpy(&before, u.data[slot] + 4 * (f - 1), 2);
        loudest = std::max(loudest, std::abs(int(x)));
        if (x - before == 2) ++ramps;
      }
    }
    if (monitor) {
      EXPECT_GT(loudest, 10000) << "the input is heard";
      EXPECT_GT(ramps, u.framesPerBuffer) << "the played frames rise as the input's";
    } else {
      EXPECT_LE(loudest, 2) << "nothing is heard";
    }
    // The space bar again stops both; so does "Record now" (StopRecording),
    // which leaves the next space bar free to start again.
    Playback().spaceStarted = false;
    if (monitor) MySpace(a);
    else ASSERT_EQ(StopRecording(a, false), 1);
    EXPECT_FALSE(IsRecordingRunning()) << "the stop ends the inputs";
    EXPECT_EQ(Playback().playing.load(), 0) << "and the output";
    EXPECT_TRUE(Targets().empty()) << "live input records nothing";
    StopPlaybackThread();
    GetRecordQuerySettings().liveInput = false;
  }
}

// The space bar in live-input mode opens the inputs at the record rate
// setting once the record window took the arrangement's rate for it, at
// the arrangement's own rate before; either way in blocks of the play
// buffer the output plays, so that the monitored input keeps pace with it.
// The start arms the record transport (start mode 1); the stop by the space
// bar clears it with the recording.
TEST_F(RecordTransport, TheSpaceBarInLiveInputModeOpensTheInputsAtTheRateTheRecordWindowGave) {
  struct Case {
    const char* what;
    bool recordRateTaken;
    int want;
  };
  const Case cases[] = {
      {"the arrangement's own rate", false, 44100},
      {"the record rate setting", true, 48000},
  };
  WriteProgramIniInt("Record", "RecordSampleRate", 48000);
  GetTransportSettings().studioBuffer = 2048;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The input delivers at the rate the unit must open at; any other it
    // refuses.
    Devices(40 * 4096, audio::WavePacing::kManual, c.want);
    ProjektInfo* a = ArmedArrangement({4});
    ASSERT_EQ(SetTrackMonitoring(a, 0, false, 1), 1);
    if (c.recordRateTaken) a->pi_Flags2 |= kPi2RecordRate;
    EXPECT_EQ(TransportStartRate(a), c.want);
    GetRecordQuerySettings().playWhileRecording = false;
    GetRecordQuerySettings().liveInput = true;
    Playback().spaceStarted = false;
    ASSERT_EQ(StartPlaybackThread(), 1);
    MySpace(a);
    ASSERT_TRUE(IsRecordingRunning()) << "the inputs run";
    EXPECT_EQ(RecordState().RecordStartMode.load(), 1) << "the space bar armed the record transport";
    const RecordUnit& unit = RecordUnits()[0];
    EXPECT_EQ(unit.rate, c.want);
    EXPECT_EQ(unit.blockBytes, 4 * GetTransportSettings().studioBuffer) << "one play buffer a block";
    Playback().spaceStarted = false;
    MySpace(a);
    EXPECT_FALSE(IsRecordingRunning());
    EXPECT_EQ(RecordState().RecordStartMode.load(), 0) << "the stop that ended the inputs disarmed it";
    StopPlaybackThread();
    GetRecordQuerySettings().liveInput = false;
  }
  WriteProgramIniInt("Record", "RecordSampleRate", 44100);
}

// A punch recording marks the undo state the arrangement stood at when the
// block holding the punch-in is written (not before); the kept takes clear
// the mark again at the stop, after their one "Recording" step.
TEST_F(RecordTransport, ThePunchInMarksTheUndoStateBeforeTheRecording) {
  Devices(12 * 4096);
  ProjektInfo* a = ArmedArrangement({4});
  GetRecordQuerySettings().punchRecording = true;
  GetPunchSettings().punchRecording = true;
  ASSERT_NE(SetPunchMarker(a, 1, 4 * 4096 + 100), nullptr);
  ASSERT_NE(SetPunchMarker(a, 2, 8 * 4096), nullptr);
  a->pi_RangeInfo.ri_Left = 0;
  a->pi_RangeInfo.ri_Right = 0;
  ASSERT_NE(CreateUndoProjekt(a, kTextRecording, kUndoForce, 0, 0), nullptr);
  ASSERT_NE(CreateUndoProjekt(a, kTextRecording, kUndoForce, 0, 0), nullptr);
  ProjektInfo* before = GetUndoSnapshotAt(a, a->pi_UndoPosition);
  ASSERT_NE(before, nullptr);
  const auto marks = [&] {
    int n = 0;
    for (int i = 0; i < a->pi_UndoCount; ++i) n += Marked(GetUndoSnapshotAt(a, i));
    return n;
  };
  ASSERT_EQ(StartPlaybackThread(), 1);
  ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
  Run(2);
  EXPECT_EQ(RecordState().RecordUndoFlags.load(), 0u) << "the punch-in is not reached yet";
  EXPECT_EQ(marks(), 0);
  Run(6);
  EXPECT_EQ(RecordState().RecordUndoFlags.load() & 1u, 1u);
  EXPECT_EQ(Marked(before), 1);
  EXPECT_EQ(marks(), 1) << "one mark only";
  ASSERT_EQ(StopRecording(a, false), 1);
  EXPECT_EQ(marks(), 0) << "the kept recording needs no way back";
  EXPECT_EQ(RecordState().RecordUndoFlags.load(), 0u);
  const std::vector<ProjektInfo*> targets = Targets();
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0]->pi_Length, 4 * 4096 - 100) << "punch-in to punch-out";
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
    Run(6);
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
  for (bool wanted : {false, true}) {
    GetRecordTransportSettings().showPreloadList = wanted;
    shown = 0;
    ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
    Run(2);
    ASSERT_EQ(StopRecording(a, false), 1);
    EXPECT_EQ(shown, wanted ? 1 : 0);
    if (wanted) {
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
  EXPECT_EQ(RecordState().Recording.load(), 0);
  EXPECT_EQ(RecordState().MonitorFailedDevice.load(), 5);
  for (RecordUnit* u = RecordUnits(); u != RecordUnits() + kRecordUnitCount; ++u) EXPECT_EQ(u->device, nullptr);
  EXPECT_TRUE(Targets().empty());
}

// A real-time input: the stop comes from this (the user-interface) thread
// while the record worker fills slots; everything up to the stop is kept
// and in order.
TEST_F(RecordTransport, AStopWhileTheWorkerWritesKeepsAnUnbrokenPrefixOfTheInput) {
  Devices(441000, audio::WavePacing::kRealTime);
  GetRecordQuerySettings().playWhileRecording = false;
  ProjektInfo* a = ArmedArrangement({4});
  ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < until) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(StopRecording(a, false), 1);
  const std::vector<ProjektInfo*> targets = Targets();
  ASSERT_EQ(targets.size(), 1u);
  const std::vector<uint8_t> got = WavData(SampleFile(targets[0]));
  ASSERT_GT(got.size(), 16384u);
  ASSERT_LE(got.size(), input_.size());
  EXPECT_EQ(got.size() % 4, 0u);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), input_.begin()));
  EXPECT_EQ(targets[0]->pi_Length, static_cast<int64_t>(got.size() / 4));
}

// A track recording into memory: the take's blocks go through the same
// write-behind as a file's and must reach the sample in memory, with and
// without play-along.
TEST_F(RecordTransport, AMemoryRecordingHoldsTheInputAfterTheStop) {
  for (const bool playAlong : {false, true}) {
    SCOPED_TRACE(playAlong ? "play-along" : "without play-along");
    constexpr int kBlocks = 12;
    Devices(kBlocks * 4096 + 8 * 4096);
    GetRecordQuerySettings().playWhileRecording = playAlong;
    ProjektInfo* a = ArmedArrangement({4});
    GetTrack(a, 0)->si_MixFlags |= kTrackMemoryRecord;
    if (playAlong) {
      ASSERT_EQ(StartPlaybackThread(), 1);
    }
    ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
    Run(kBlocks);
    ASSERT_EQ(StopRecording(a, false), 1);
    std::vector<ProjektInfo*> targets = Targets();
    ASSERT_FALSE(targets.empty());
    ProjektInfo* target = targets.back();
    SampleInfo* s = ListFirstAs<SampleInfo>(&target->pi_Samples);
    ASSERT_NE(s, nullptr);
    ASSERT_GE(target->pi_Length, 4096);
    ASSERT_LE(target->pi_Length * 4, static_cast<int64_t>(input_.size()));
    std::vector<uint8_t> got(static_cast<size_t>(target->pi_Length * 4));
    ASSERT_TRUE(ReadSampleValues(s, 0, got.data(), static_cast<int64_t>(got.size())));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), input_.begin())) << "the take in memory is not the input";
    StopPlayback(0x3);
    target->pi_Flags2 &= ~kPi2RecordTarget;
  }
}

// ---- takes that must survive what ends them ------------------------------------------------------

// How the child of the kill test records.
struct KillMode {
  const char* what;
  bool playAlong;
  bool cacheOff;
};
constexpr KillMode kKillModes[] = {
    {"without play-along", false, false},
    {"play-along with the cache switched off", true, true},
    {"play-along with the cache on", true, false},
};
constexpr int kKillBlocks = 40;  // 163840 frames, about 3.7 s

// The child of the kill test: records through the transport, tells the
// parent the target file once every block is handed on, and waits to be
// killed. Runs only when the parent starts it.
TEST_F(RecordTransport, DISABLED_ChildRecordsUntilKilled) {
  const char* folder = std::getenv("RX_KILL_FOLDER");
  const char* mode = std::getenv("RX_KILL_MODE");
  const char* fd = std::getenv("RX_KILL_FD");
  ASSERT_TRUE(folder != nullptr && mode != nullptr && fd != nullptr);
  const KillMode& m = kKillModes[std::atoi(mode)];
  // Everything lives in the parent's folder: a killed child cleans nothing up.
  std::filesystem::remove_all(folder_);
  folder_ = folder;
  GetRecordTransportSettings().recordFolder = folder_;
  GetRecordQuerySettings().playWhileRecording = m.playAlong;
  GetDiskCacheSettings().deactivated = m.cacheOff;
  Devices(kKillBlocks * 4096 + 8 * 4096);
  ProjektInfo* a = ArmedArrangement({4});
  if (m.playAlong) {
    ASSERT_EQ(StartPlaybackThread(), 1);
  }
  ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
  Run(kKillBlocks);
  // The write-behind has had its turn at every block handed to it.
  ASSERT_TRUE(WaitDiskCacheIdle(20000));
  const std::vector<ProjektInfo*> targets = Targets();
  ASSERT_EQ(targets.size(), 1u);
  const std::string line = SampleFile(targets[0]) + "\n";
  ASSERT_EQ(::write(std::atoi(fd), line.data(), line.size()), static_cast<ssize_t>(line.size()));
  for (;;) ::pause();
}

// A recording killed with kill -9 leaves a wave file that loads and holds
// the input up to about a second before the kill, on every record path.
TEST_F(RecordTransport, AKilledRecordingLeavesAReadableFileWithAllButTheLastSecond) {
  for (int i = 0; i < static_cast<int>(std::size(kKillModes)); ++i) {
    SCOPED_TRACE(kKillModes[i].what);
    const std::string folder = folder_ + "kill" + std::to_string(i) + "/";
    std::filesystem::create_directories(folder);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = SpawnSelf("RecordTransport.DISABLED_ChildRecordsUntilKilled",
                                {"RX_KILL_FOLDER=" + folder, "RX_KILL_MODE=" + std::to_string(i),
                                 "RX_KILL_FD=" + std::to_string(fds[1])});
    ::close(fds[1]);
    ASSERT_GT(pid, 0);
    std::string file;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    // A generous bound, only so that a broken child cannot hang the run.
    while (::poll(&p, 1, 120000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') file += c;
    ::close(fds[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_FALSE(file.empty()) << "the child did not get through its take";
    const WavOnDisk w = ReadWavOnDisk(file);
    ASSERT_TRUE(w.parsed) << file;
    EXPECT_LE(w.claimed, w.present) << "the header claims more than the file holds";
    const std::vector<uint8_t> input = StereoFrames(kKillBlocks * 4096);
    ASSERT_LE(w.data.size(), input.size());
    EXPECT_GE(static_cast<int64_t>(w.data.size()), (kKillBlocks * 4096 - 44100) * 4);
    EXPECT_TRUE(std::equal(w.data.begin(), w.data.end(), input.begin()));
  }
}

// A disk that fills while recording ends the recording through the
// transport's stop; the take keeps what was written, its header says
// exactly that, and the user is told the disk is full. (A write that fails
// outright is the file-size limit test below.)
TEST_F(RecordTransport, AFullDiskStopsTheRecordingAndTheHeaderMatchesTheDisk) {
  Devices(40 * 4096);
  GetRecordQuerySettings().playWhileRecording = false;
  ProjektInfo* a = ArmedArrangement({4});
  ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
  Run(12);
  ASSERT_TRUE(WaitDiskCacheIdle(20000));
  SetRecordFreeBytesForTesting(kDiskFullReserve);
  ProjektInfo* target = nullptr;
  const WavOnDisk w = RunUntilTheRecordingEnds(a, 8, &target);
  SetRecordFreeBytesForTesting(-2);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(RecordState().RecordDiskFull.load(), 1);
  EXPECT_EQ(w.claimed, w.present) << "the header and the file disagree";
  EXPECT_EQ(w.claimed, 12u * 4096 * 4) << "three slots of 16384 frames were written";
  EXPECT_TRUE(std::equal(w.data.begin(), w.data.end(), input_.begin())) << "the file holds the input";
  EXPECT_EQ(target->pi_Length, static_cast<int64_t>(w.claimed / 4));
  SampleInfo* track = GetTrack(a, 0);
  ASSERT_EQ(track->si_ObjectCount, 1);
  const PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects);
  EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, static_cast<int64_t>(w.claimed / 4));
  bool told = false;
  for (const std::string& m : Messages()) told = told || m.find("harddisc is full") != std::string::npos;
  EXPECT_TRUE(told) << "the user is not told";
}

// A take is in the arrangement while it records: its object appears with
// the first slot written and grows with every slot, cutting away what lay
// under it on the track (the part of an old object behind it stays); an
// object the user deletes meanwhile comes back; the stop keeps the grown
// object as the take's, without its recording marks.
TEST_F(RecordTransport, ATakeShowsInTheArrangementWhileItRecords) {
  Devices(40 * 4096);
  GetRecordQuerySettings().playWhileRecording = false;
  ProjektInfo* a = ArmedArrangement({4});
  a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 0;
  SampleInfo* track = GetTrack(a, 0);
  ProjektInfo* old = Wave("old", 400000, 44100, 16, kSiRam, 2);
  ASSERT_NE(projecttest::PlaceObject(track, old, 30000, 300000), nullptr);
  ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
  const std::vector<ProjektInfo*> targets = Targets();
  ASSERT_EQ(targets.size(), 1u);
  const auto objectsOf = [&](const ProjektInfo* source) {
    std::vector<PlayListEntry*> v;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
      if (o->ple_PI == source) v.push_back(o);
    }
    return v;
  };
  // What the take recorded so far, and what must show for it.
  const auto check = [&](int64_t frames) {
    const std::vector<PlayListEntry*> take = objectsOf(targets[0]);
    ASSERT_EQ(take.size(), 1u);
    EXPECT_EQ(take[0]->ple_StartZeit, 0);
    EXPECT_EQ(take[0]->ple_EndZeit, frames);
    EXPECT_EQ(take[0]->ple_SourceEnd - take[0]->ple_SourceOffset, frames);
    EXPECT_EQ(take[0]->ple_State & (kObjStateRecordTarget | kObjStateTakeMark), kObjStateRecordTarget | kObjStateTakeMark);
    const std::vector<PlayListEntry*> rest = objectsOf(old);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0]->ple_StartZeit, std::max<int64_t>(frames, 30000));
    EXPECT_EQ(rest[0]->ple_EndZeit, 300000);
    EXPECT_EQ(rest[0]->ple_SourceOffset, rest[0]->ple_StartZeit - 30000) << "the old object plays on from where it was cut";
  };
  Run(4);
  EXPECT_TRUE(objectsOf(targets[0]).size() == 1u) << "the first slot shows";
  check(16384);
  Run(8);
  check(3 * 16384);
  // Deleted while recording: the next slot brings it back, as long as the take.
  DeleteVipObject(a, track, objectsOf(targets[0])[0]);
  Run(4);
  check(4 * 16384);
  ASSERT_EQ(StopRecording(a, false), 1);
  const std::vector<PlayListEntry*> take = objectsOf(targets[0]);
  ASSERT_EQ(take.size(), 1u);
  EXPECT_EQ(take[0]->ple_EndZeit - take[0]->ple_StartZeit, targets[0]->pi_Length);
  EXPECT_GE(targets[0]->pi_Length, 4 * 16384);
  EXPECT_EQ(take[0]->ple_State & (kObjStateRecordTarget | kObjStateTakeMark), 0u) << "the recording marks are gone";
  EXPECT_STREQ(take[0]->ple_Name, "Take01");
  const std::vector<PlayListEntry*> rest = objectsOf(old);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0]->ple_StartZeit, std::max<int64_t>(targets[0]->pi_Length, 30000));
}

// With the automatic crossfades on, a take records over the material under
// it but for half a crossfade at each end: the object before ends half a
// crossfade into the take, the piece behind starts half a crossfade before
// the take's end, and both overlaps fade. Off, the take cuts them exactly.
TEST_F(RecordTransport, ATakeOverOldMaterialCrossfadesHalfACrossfadeAtEachEnd) {
  struct Case {
    const char* name;
    bool crossfade;
    int32_t ms;
    int64_t half;  // frames at 44100
  };
  for (const Case& c : {Case{"off", false, 35, 0}, Case{"35 ms", true, 35, 771}, Case{"100 ms", true, 100, 2205}}) {
    SCOPED_TRACE(c.name);
    GetProjectSettings().autoCrossfade = c.crossfade;
    CrossfadePresets()[0].time = c.ms;
    Devices(40 * 4096);
    GetRecordQuerySettings().playWhileRecording = false;
    ProjektInfo* a = ArmedArrangement({4});
    a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 20000;
    SampleInfo* track = GetTrack(a, 0);
    ProjektInfo* old = Wave("old", 400000, 44100, 16, kSiRam, 2);
    ASSERT_NE(projecttest::PlaceObject(track, old, 0, 300000), nullptr);
    ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
    const std::vector<ProjektInfo*> targets = Targets();
    ASSERT_EQ(targets.size(), 1u);
    const auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      std::vector<PlayListEntry*> before, take, behind;
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
        if (o->ple_PI == targets[0]) take.push_back(o);
        else if (o->ple_PI == old) (o->ple_StartZeit == 0 ? before : behind).push_back(o);
      }
      ASSERT_EQ(before.size(), 1u);
      ASSERT_EQ(take.size(), 1u);
      ASSERT_EQ(behind.size(), 1u);
      const PlayListEntry* t = take[0];
      EXPECT_EQ(t->ple_StartZeit, 20000);
      EXPECT_EQ(before[0]->ple_EndZeit, 20000 + c.half);
      EXPECT_EQ(behind[0]->ple_StartZeit, t->ple_EndZeit - c.half);
      EXPECT_EQ(behind[0]->ple_EndZeit, 300000);
      EXPECT_EQ(behind[0]->ple_SourceOffset, behind[0]->ple_StartZeit) << "the piece plays on from where it was cut";
      const uint32_t flag = c.crossfade ? kObjFlagAutoCrossfade : 0u;
      EXPECT_EQ(t->ple_Flags & kObjFlagAutoCrossfade, flag);
      EXPECT_EQ(behind[0]->ple_Flags & kObjFlagAutoCrossfade, flag);
      // The overlaps fade: the old object out and the take in at its start,
      // the take out and the piece in at its end.
      EXPECT_EQ(before[0]->ple_FadeOutLen, c.half);
      EXPECT_EQ(t->ple_FadeInLen, c.half);
      EXPECT_EQ(t->ple_FadeOutLen, c.half);
      EXPECT_EQ(behind[0]->ple_FadeInLen, c.half);
    };
    Run(4);
    check("the first slot");
    Run(8);
    check("grown");
    ASSERT_EQ(StopRecording(a, false), 1);
    check("after the stop");
  }
  GetProjectSettings().autoCrossfade = false;
  CrossfadePresets()[0].time = CrossfadePreset{}.time;
}

// The objects of a recording on two tracks: the forced update brings both
// to the shortest take and leaves a minute of arrangement behind them, and
// has the window repaint its tracks; an arrangement without its window is
// left alone. A grouped object under a take keeps its group before the
// take; the piece behind it leaves that group for one shared by every
// piece split off at this record start.
TEST_F(RecordTransport, TakeObjectsFollowTheShortestTakeAndSplitPiecesLeaveTheirGroup) {
  Devices(40 * 4096);
  GetRecordQuerySettings().playWhileRecording = false;
  ProjektInfo* a = ArmedArrangement({1, 2});
  a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 0;
  ProjektInfo* old = Wave("grouped", 400000, 44100, 16, kSiRam, 1);
  PlayListEntry* firstOld = projecttest::PlaceObject(GetTrack(a, 0), old, 30000, 300000);
  PlayListEntry* secondOld = projecttest::PlaceObject(GetTrack(a, 1), old, 20000, 200000);
  ASSERT_TRUE(firstOld != nullptr && secondOld != nullptr);
  firstOld->ple_Group = secondOld->ple_Group = 77;
  int repaints = 0;
  GetShellHooks().refreshWindow = [&](ProjektInfo* p, int mode) {
    if (p == a && mode == 3) ++repaints;
  };
  ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
  Run(12);
  const auto takeOn = [&](int track) -> PlayListEntry* {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(a, track)->si_Objects); o; o = ListNextAs(o))
      if (o->ple_State & kObjStateRecordTarget) return o;
    return nullptr;
  };
  ASSERT_TRUE(takeOn(0) != nullptr && takeOn(1) != nullptr);
  // One take shows less than it recorded, as a lagging update leaves it.
  const int64_t full = takeOn(0)->ple_EndZeit;
  ASSERT_GT(full, 40000);
  takeOn(1)->ple_EndZeit -= 4096;
  takeOn(1)->ple_SourceEnd -= 4096;
  UpdateRecordObjects(a);  // no window
  EXPECT_EQ(repaints, 0);
  EXPECT_EQ(takeOn(1)->ple_EndZeit, full - 4096);
  CWnd window;  // a window object whose window is not made: the repaint goes through the hook alone
  a->pi_Window = &window;
  UpdateRecordObjects(a);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(takeOn(0)->ple_EndZeit, full) << "both recorded as much";
  EXPECT_EQ(takeOn(1)->ple_EndZeit, full);
  EXPECT_GE(a->pi_Length, full + 60 * 44100);
  // The pieces behind the takes: out of group 77, into one new group.
  std::vector<uint16_t> behind;
  for (int track = 0; track < 2; ++track) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrack(a, track)->si_Objects); o; o = ListNextAs(o))
      if (o->ple_PI == old) behind.push_back(o->ple_Group);
  }
  ASSERT_EQ(behind.size(), 2u) << "the take covers both old objects' starts";
  EXPECT_NE(behind[0], 77);
  EXPECT_NE(behind[0], 0);
  EXPECT_EQ(behind[0], behind[1]);
  a->pi_Window = nullptr;
  ASSERT_EQ(StopRecording(a, false), 1);
  GetShellHooks().refreshWindow = nullptr;
}

// Recording straight into MP3 and Ogg Vorbis: the encoder the record start
// made takes every block of the take, and the stop leaves a compressed file
// beside the take's wave file that an outside decoder reads as the take's
// length and channels; the wave file holds the input as always. An encoder
// that refuses the take tells the user and the wave file still records.
TEST_F(RecordTransport, ATakeRecordsStraightIntoACompressedFile) {
  InstallAudioExporters();
  struct RefusingEncoder : AudioExporter {
    int Open(const std::string&, const ExportStreamFormat&) override { return -1; }
    int Write(const void*, int) override { return 0; }
    int Finish() override { return 0; }
  };
  struct Case {
    const char* what;
    int kind;
    int64_t slack;  // frames the codec may add or drop at the ends
  };
  // Opens its file, takes two blocks, then fails as on a full disk.
  struct FailingEncoder : AudioExporter {
    int Open(const std::string& path, const ExportStreamFormat&) override {
      std::ofstream(path) << "partial";
      return 1;
    }
    int Write(const void*, int) override { return ++blocks <= 2 ? 1 : 0; }
    int Finish() override { return 1; }
    int blocks = 0;
  };
  const Case cases[] = {{"Ogg Vorbis", kAudioKindOggVorbis, 0},
                        {"MP3", kAudioKindMp3, 2 * 1152 + 576},
                        {"refused", -1, 0},
                        {"failing in the take", -2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Devices(16 * 4096);
    GetRecordQuerySettings().playWhileRecording = false;
    handled_ = 0;
    bridge_->bridge.ClearQuestions();
    ProjektInfo* a = ArmedArrangement({4});
    RecordStateBlock& rs = RecordState();
    if (c.kind >= 0) {
      rs.RecordEncoder = CreateAudioExporter(c.kind);
      ASSERT_NE(rs.RecordEncoder, nullptr);
    } else if (c.kind == -1) {
      rs.RecordEncoder = std::make_unique<RefusingEncoder>();
    } else {
      rs.RecordEncoder = std::make_unique<FailingEncoder>();
    }
    rs.RecordEncoderKind = c.kind >= 0 ? c.kind : kAudioKindOggVorbis;
    ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
    EXPECT_EQ(rs.RecordEncoderOpen.load(), c.kind != -1 ? 1 : 0);
    Run(16);
    ASSERT_EQ(StopRecording(a, false), 1);
    EXPECT_EQ(rs.RecordEncoderOpen.load(), 0);
    const std::vector<ProjektInfo*> targets = Targets();
    ASSERT_EQ(targets.size(), 1u);
    const std::string wave = SampleFile(targets[0]);
    EXPECT_TRUE(WavData(wave) == Expected(input_, -1, 0, 16 * 4096)) << "the wave file holds the input";
    const std::string encoded = wave.substr(0, wave.rfind('.')) + GetExportFileExtension(rs.RecordEncoderKind);
    if (c.kind == -2) {
      EXPECT_FALSE(std::filesystem::exists(encoded)) << "the broken compressed copy is left behind";
    } else if (c.kind < 0) {
      EXPECT_FALSE(std::filesystem::exists(encoded));
      bool told = false;
      for (const std::string& m : Messages()) told = told || m.find("This Audio Format cannot be used") != std::string::npos;
      EXPECT_TRUE(told) << "the user is not told";
    } else {
      ASSERT_TRUE(std::filesystem::exists(encoded)) << encoded;
      const std::string cmd = "ffprobe -v error -select_streams a:0 -count_packets -show_entries stream=channels,sample_rate "
                              "-show_entries format=duration -of default=nw=1 '" + encoded + "' 2>&1";
      std::string out;
      if (FILE* f = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f) != nullptr) out += buf;
        ::pclose(f);
      }
      EXPECT_NE(out.find("channels=2"), std::string::npos) << out;
      EXPECT_NE(out.find("sample_rate=44100"), std::string::npos) << out;
      const size_t d = out.find("duration=");
      ASSERT_NE(d, std::string::npos) << out;
      const double seconds = std::atof(out.c_str() + d + 9);
      EXPECT_NEAR(seconds * 44100, 16 * 4096, static_cast<double>(c.slack) + 2) << out;
      std::filesystem::remove(encoded);
    }
    rs.RecordEncoder.reset();
    rs.RecordEncoderKind = -1;
    StopPlaybackThread();
    FlushRecordWriteBehind();
    for (ProjektInfo* t : targets) {
      ForgetRecordFile(ListFirstAs<SampleInfo>(&t->pi_Samples));
      t->pi_Flags2 &= ~kPi2RecordTarget;
    }
  }
  SetAudioExporterFactory(nullptr);
}

// The child of the real full-disk test: in a mount namespace of its own it
// records onto a small memory file system that fills up during the take.
// The space check is told of ample room, as when another program takes
// the space between two checks. Exits 77 where it may not mount.
TEST_F(RecordTransport, DISABLED_ChildRecordsOntoADiskThatFills) {
  ASSERT_NE(std::getenv("RX_FULL_CHILD"), nullptr);
  const std::string disk = folder_ + "disk/";
  std::filesystem::create_directories(disk);
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=400k") != 0) {
    std::_Exit(77);
  }
  GetRecordTransportSettings().recordFolder = disk;
  GetRecordQuerySettings().playWhileRecording = false;
  Devices(60 * 4096);
  ProjektInfo* a = ArmedArrangement({4});
  SetRecordFreeBytesForTesting(int64_t{1} << 40);
  ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
  ProjektInfo* target = nullptr;
  const WavOnDisk w = RunUntilTheRecordingEnds(a, 14, &target);
  SetRecordFreeBytesForTesting(-2);
  ASSERT_NE(target, nullptr);
  EXPECT_LE(w.claimed, w.present) << "the header claims more than the file holds";
  EXPECT_GE(w.claimed, 16u * 16384);
  EXPECT_TRUE(std::equal(w.data.begin(), w.data.end(), input_.begin()));
  EXPECT_EQ(target->pi_Length, static_cast<int64_t>(w.claimed / 4));
  EXPECT_EQ(RecordState().RecordDiskFull.load(), 1);
  bool full = false, writing = false;
  for (const std::string& m : Messages()) {
    full = full || m.find("harddisc is full") != std::string::npos;
    writing = writing || m.find("Writing error") != std::string::npos;
  }
  EXPECT_TRUE(full) << "the user is not told the disk is full";
  EXPECT_FALSE(writing);
  CloseAllProjekte(0);
  ::umount(disk.c_str());
}

// A disk that really fills during a take: the user is told the disk is
// full (not of a writing error), and the file is whole up to its header.
TEST_F(RecordTransport, ADiskThatFillsDuringATakeIsReportedAsFull) {
  const int status = RunChildTest("RecordTransport.DISABLED_ChildRecordsOntoADiskThatFills", {"RX_FULL_CHILD=1"});
  if (status == 77) GTEST_SKIP() << "no permission to mount a small file system here";
  EXPECT_EQ(status, 0) << "the child's checks failed (its output above)";
}

// The child of the file-size limit test: with a limit on the size of any
// file it writes, it records until the write-behind meets the limit.
TEST_F(RecordTransport, DISABLED_ChildRecordsIntoAFileSizeLimit) {
  ASSERT_NE(std::getenv("RX_FSIZE_CHILD"), nullptr);
  GetRecordQuerySettings().playWhileRecording = false;
  Devices(60 * 4096);
  ProjektInfo* a = ArmedArrangement({4});
  ::signal(SIGXFSZ, SIG_IGN);
  // 20 blocks of 16384 bytes fit; the input file was written before.
  rlimit limit{20 * 16384 + 4096, RLIM_INFINITY};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
  ProjektInfo* target = nullptr;
  const WavOnDisk w = RunUntilTheRecordingEnds(a, 14, &target);
  ASSERT_NE(target, nullptr);
  EXPECT_LE(w.claimed, w.present) << "the header claims more than the file holds";
  EXPECT_EQ(w.data.size(), w.claimed);
  EXPECT_GE(w.claimed, 16u * 16384);
  EXPECT_TRUE(std::equal(w.data.begin(), w.data.end(), input_.begin()));
  EXPECT_EQ(target->pi_Length, static_cast<int64_t>(w.claimed / 4));
  bool told = false;
  std::string all;
  for (const std::string& m : Messages()) {
    told = told || (m.find("Writing error in file") != std::string::npos && m.find(SampleFile(target)) != std::string::npos);
    all += m + "|";
  }
  EXPECT_TRUE(told) << "the user is not told: " << all;
}

TEST_F(RecordTransport, AFileSizeLimitStopsTheRecordingWithAWholeFile) {
  EXPECT_EQ(RunChildTest("RecordTransport.DISABLED_ChildRecordsIntoAFileSizeLimit", {"RX_FSIZE_CHILD=1"}), 0)
      << "the child's checks failed (its output above)";
}

// The slot being filled when the recording stops reaches the take, with
// or without automatic input monitoring (which keeps the units running).
TEST_F(RecordTransport, TheBufferBeingFilledAtTheStopIsKept) {
  for (bool autoMonitoring : {false, true}) {
    SCOPED_TRACE(autoMonitoring ? "automatic monitoring" : "no monitoring");
    Devices(20 * 4096);
    handled_ = 0;
    bridge_->bridge.ClearQuestions();
    ProjektInfo* a = ArmedArrangement({4});
    ASSERT_EQ(StartPlaybackThread(), 1);
    ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
    SetRuntimeFlag(kRuntimeAutoMonitor, autoMonitoring);
    Run(6);
    // Half a slot more reaches the worker before the stop.
    clock_->Advance(2048);
    ASSERT_TRUE(WaitRecordWorkerIdle(2000));
    WaitPlaybackIdle(2000);
    Pump();
    ASSERT_EQ(StopRecording(a, false), 1);
    SetRuntimeFlag(kRuntimeAutoMonitor, false);
    const std::vector<ProjektInfo*> targets = Targets();
    ASSERT_EQ(targets.size(), 1u);
    const std::vector<uint8_t> got = WavData(SampleFile(targets[0]));
    EXPECT_EQ(got.size(), static_cast<size_t>((6 * 4096 + 2048) * 4));
    EXPECT_TRUE(got == Expected(input_, -1, 0, 6 * 4096 + 2048));
    StopPlaybackThread();
    CloseInputMonitoring(a);
    CloseAllRecordUnits();
    FlushRecordWriteBehind();
    ForgetRecordFile(ListFirstAs<SampleInfo>(&targets[0]->pi_Samples));
    targets[0]->pi_Flags2 &= ~kPi2RecordTarget;
  }
}

// A take recorded over an old object while the arrangement plays along (the
// mix walks the track's objects while the take's object grows and cuts the
// old one): undo brings the old object back whole and the take's object
// goes; redo brings the take back over it.
TEST_F(RecordTransport, UndoAfterATakeBringsBackWhatTheTakeCutAway) {
  Devices(40 * 4096);
  GetRecordQuerySettings().playWhileRecording = true;
  ProjektInfo* a = ArmedArrangement({4});
  a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 0;
  SampleInfo* track = GetTrack(a, 0);
  ProjektInfo* old = Wave("old", 400000, 44100, 16, kSiRam, 2);
  ASSERT_NE(projecttest::PlaceObject(track, old, 30000, 300000), nullptr);
  ASSERT_NE(CreateUndoProjekt(a, 0, kUndoForce, 0, 0), nullptr);
  ASSERT_EQ(StartPlaybackThread(), 1);
  ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
  Run(16);
  ASSERT_EQ(StopRecording(a, false), 1);
  StopPlaybackThread();
  const std::vector<ProjektInfo*> targets = Targets();
  ASSERT_EQ(targets.size(), 1u);
  const auto objects = [&] {
    std::vector<std::tuple<const ProjektInfo*, int64_t, int64_t, int64_t>> v;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
      v.emplace_back(o->ple_PI, o->ple_StartZeit, o->ple_EndZeit, o->ple_SourceOffset);
    }
    return v;
  };
  const auto after = objects();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(std::get<0>(after[0]), targets[0]);
  EXPECT_EQ(std::get<0>(after[1]), old);
  EXPECT_GT(std::get<1>(after[1]), 30000) << "the take cut the old object's head away";
  (void)UndoProjektStep(a, 0);
  using Object = std::tuple<const ProjektInfo*, int64_t, int64_t, int64_t>;
  EXPECT_EQ(objects(), (std::vector<Object>{{old, 30000, 300000, 0}})) << "the old object is back whole";
  (void)RedoProjektStep(a);
  EXPECT_EQ(objects(), after) << "redo brings the take back";
  FlushRecordWriteBehind();
  ForgetRecordFile(ListFirstAs<SampleInfo>(&targets[0]->pi_Samples));
  targets[0]->pi_Flags2 &= ~kPi2RecordTarget;
}

// A write that fails at each point of a take in turn, once (the disk hiccups)
// or short with every write after it refused (the disk fills): the recording
// ends by itself, the file holds the input up to what its header claims, and
// the take's length and the object that showed while recording agree with it.
TEST_F(RecordTransport, AWriteThatFailsAtAnyPointOfATakeKeepsTheFileAndTheObjectInStep) {
  GetRecordQuerySettings().playWhileRecording = false;
  // Some of the failing writes are pages of the takes' overviews: a full
  // disk is no internal failure. An overview that cannot grow is built anew
  // after the take; it never writes past its end.
  coretest::ClearCrashLog();
  for (const bool filling : {false, true}) {
    for (int passing = 0; passing < 10; ++passing) {
      SCOPED_TRACE(std::string(filling ? "filling, " : "once, ") + std::to_string(passing) + " writes pass");
      Devices(40 * 4096);
      handled_ = 0;
      bridge_->bridge.ClearQuestions();
      ProjektInfo* a = ArmedArrangement({4});
      ASSERT_EQ(StartPlay(a, 44100, kStartNoStatusDialog), 1u);
      Run(4);
      ASSERT_TRUE(WaitDiskCacheIdle(20000));
      if (filling) {
        platform::ArmWriteFault(passing, true);
      } else {
        platform::ArmWriteFaultOnce(passing);
      }
      // A failed header update alone lets the take go on: the next step
      // writes the header again. The stop then comes from the user.
      for (int i = 0; i < 6 && RecordState().Recording.load() != 0; ++i) {
        Run(4);
        EXPECT_TRUE(WaitDiskCacheIdle(20000));
      }
      const int hits = platform::WriteFaultsHit();
      EXPECT_GE(hits, 1);
      const bool ranOn = RecordState().Recording.load() != 0;
      if (ranOn) {
        EXPECT_EQ(StopRecording(a, false), 1);
      }
      platform::ClearWriteFault();
      const std::vector<ProjektInfo*> targets = Targets();
      ASSERT_EQ(targets.size(), 1u);
      ProjektInfo* target = targets[0];
      const WavOnDisk w = ReadWavOnDisk(SampleFile(target));
      ASSERT_TRUE(w.parsed);
      EXPECT_LE(w.claimed, w.present) << "the header claims more than the file holds";
      EXPECT_EQ(w.claimed % 4, 0u);
      EXPECT_GE(w.claimed, 16384u * 4 - 4096) << "the slot written before the fault is kept, but for its tail in the queue";
      EXPECT_TRUE(std::equal(w.data.begin(), w.data.end(), input_.begin())) << "the file holds the input";
      // A full disk refuses even the header's rewrite here (a real one
      // takes it in place): the header may then claim less than the take.
      if (!filling) {
        EXPECT_EQ(target->pi_Length, static_cast<int64_t>(w.claimed / 4));
      }
      EXPECT_LE(target->pi_Length * 4, static_cast<int64_t>(w.present));
      SampleInfo* track = GetTrack(a, 0);
      ASSERT_EQ(track->si_ObjectCount, 1);
      const PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects);
      EXPECT_EQ(o->ple_PI, target);
      EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, target->pi_Length);
      EXPECT_EQ(o->ple_SourceEnd, target->pi_Length);
      EXPECT_EQ(o->ple_State & kObjStateRecordTarget, 0u);
      FlushRecordWriteBehind();
      ForgetRecordFile(ListFirstAs<SampleInfo>(&target->pi_Samples));
      target->pi_Flags2 &= ~kPi2RecordTarget;
      RecordState().RecordAbortRequest = 0;
      RecordState().RecordWriteError = 0;
      RecordState().RecordDiskFull = 0;
    }
  }
  EXPECT_EQ(coretest::ReadCrashLog().find("AdressError"), std::string::npos) << coretest::ReadCrashLog();
}

}  // namespace
}  // namespace rx
