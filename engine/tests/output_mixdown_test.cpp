/*
 * Bounces small arrangements and wave projects into a scratch folder and checks the files, the
 * result projects, the questions asked and the state left behind. The fixture builds the material
 * and wraps the long bounce call, and a second fixture on top of it covers the commands that start
 * a bounce and the exporters that take its stream. Engine settings, bridges, hooks and the abort
 * request are shared by the whole process, so a test that changes one puts it back or leaves that
 * to the fixture. Checksums pin some renders byte for byte, and armed disk faults show what a
 * failed bounce leaves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/pools.h"
#include "engine/core/random.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/output/mixdown.h"
#include "engine/output/mixdown_commands.h"
#include "engine/output/multichannel_export.h"
#include "engine/output/object_mixdown.h"
#include "engine/output/play_range.h"
#include "engine/playback/dither.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/transport.h"
#include "engine/project/undo.h"
#include "engine/services/cd_markers.h"
#include "engine/services/mix_state.h"
#include "engine/services/periph_mixdown.h"
#include "engine/services/strings.h"
#include "platform/base/strings.h"
#include "engine/services/project_engine.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/cursor.h"
#include "engine/storage/samples.h"
#include "engine/mixing/surround_setup.h"
#include "engine/tests/esc_bridge.h"
#include "engine/tests/null_transport_util.h"
#include "engine/tests/pane_follow_hooks.h"
#include "engine/tests/mixdown_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_device.h"
#include "platform/audio/wave_file.h"
#include "platform/base/files.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

// The whole file stays in memory beside its parsed header. Data() returns a copy of the sample
// bytes, so a pointer into it lasts no longer than that string. Frames() answers 0 when the header
// gave no block size, which avoids a division by zero.
struct WavFile {
  audio::WaveFileLayout layout;
  std::string bytes;
  std::string Data() const { return bytes.substr(layout.dataOffset, layout.dataBytes); }
  int64_t Frames() const { return layout.format.blockAlign ? layout.dataBytes / layout.format.blockAlign : 0; }
};

// The checks here are EXPECTs because the function returns a value and an ASSERT cannot leave it.
// After a failed read the caller goes on with a layout that may be empty, and its own checks fail
// next.
WavFile ReadWav(const std::string& path) {
  WavFile w;
  EXPECT_TRUE(platform::ReadWholeFile(path, w.bytes)) << path;
  EXPECT_TRUE(ParseWaveFileHeader(reinterpret_cast<const uint8_t*>(w.bytes.data()), w.bytes.size(), &w.layout));
  return w;
}

// FNV-1a over a file's bytes.
uint64_t FileChecksum(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  // The cast to uint8_t matters where char is signed: a byte such as 0xF0 would otherwise widen to
  // a negative number and flip the upper bits of the hash as well.
  for (const char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return h;
}

// Arrangements of memory waves, bounced into a scratch folder.
class MixdownTest : public projecttest::MixdownExportTest {
 protected:
  MixdownTest() : MixdownExportTest("rx_mixdown_") {}
  void SetUp() override {
    MixdownExportTest::SetUp();
    // With 1000 ms the tail is as many frames as the sample rate, 44100 at 44.1 kHz and 48000 at
    // 48 kHz. The expected lengths in the tests below are built on this.
    GetMixdownSettings().milliSecondsAfterObject = 1000;
  }
  void TearDown() override {
    // Dither settings and the noise table are global. Left filled by the dither test, they would
    // add noise to the renders of the tests after it, which compare exact bytes.
    SetDitherSettings(DitherSettings{});
    std::memset(DitherNoiseTable, 0, sizeof DitherNoiseTable);
    MixdownExportTest::TearDown();
  }

  // A mono memory wave whose frame i holds value(i).
  template <typename F>
  ProjektInfo* Source(int64_t frames, F value, int bits = 16, int rate = 44100) {
    // The width decides what value(i) should return: 16-bit steps for the default, full scale 1.0
    // for 32 bits, as the peak test does with 0.25f. EXPECT does not stop the function, hence the
    // null check before the fill.
    ProjektInfo* w = Wave("source", frames, rate, bits, kSiRam, 1);
    EXPECT_NE(w, nullptr);
    if (w != nullptr) projecttest::FillMonoWave(w, frames, value);
    return w;
  }

  PlayListEntry* AddObject(ProjektInfo* a, ProjektInfo* source, int64_t start, int64_t end) {
    // The object goes on the first track, covering [start, end) of the arrangement. A test that
    // needs another track calls PlaceObject itself.
    return projecttest::PlaceObject(ListFirstAs<SampleInfo>(&a->pi_Samples), source, start, end);
  }

  // An arrangement of `length` frames with one object of `value` on [0, objectEnd).
  ProjektInfo* Arr(int64_t length, int64_t objectEnd, int16_t value = 8192, int rate = 44100) {
    // The default value 8192 is a quarter of full scale (8192 / 32768 = 0.25), the level many
    // tests look for in the result. An objectEnd of 0 leaves the arrangement without an object;
    // behind objectEnd there is silence up to length.
    ProjektInfo* a = Arrangement("mix.vip", 1, rate, length);
    EXPECT_NE(a, nullptr);
    GetMasterMixState(a, 0, 0);
    if (objectEnd > 0) AddObject(a, Source(objectEnd, [value](int64_t) { return value; }, 16, rate), 0, objectEnd);
    return a;
  }

  std::string Path(const char* name) const { return (folder_ / name).string(); }

  // 30000 frames: two overlapping objects of one source, the first with a
  // gain and a fade-out, the second starting later in the source with a
  // fade-in.
  ProjektInfo* Pinned() {
    ProjektInfo* a = Arrangement("pinned.vip", 1, 44100, 30000);
    if (a == nullptr) return nullptr;
    GetMasterMixState(a, 0, 0);
    // A sawtooth between -10000 and 10000 in steps of 37: neighbouring frames differ, so a render
    // shifted by one frame gives other bytes. The checksums below depend on each number in this
    // function.
    ProjektInfo* w = Source(20000, [](int64_t i) { return static_cast<int16_t>((i * 37) % 20001 - 10000); });
    PlayListEntry* first = AddObject(a, w, 0, 12000);
    // The objects overlap on [10000, 12000), 2000 frames, which is the length of the fade-out and
    // of the fade-in set below.
    PlayListEntry* second = AddObject(a, w, 10000, 22000);
    if (first == nullptr || second == nullptr) return nullptr;
    first->ple_Gain = 0x9000;
    first->ple_FadeOut = 2000;
    second->ple_FadeIn = 2000;
    // The source part 3000 to 15000 is 12000 frames long, the same as the object's 10000 to 22000,
    // so the material runs at its own speed.
    second->ple_SourceOffset = 3000;
    second->ple_SourceEnd = 15000;
    // Comes after the fields above are written, since it works out the positions that follow from
    // them; called earlier it would see the old offsets and fades.
    UpdateObjectDerivedPositions(first, 3, 0x20000);
    UpdateObjectDerivedPositions(second, 3, 0x20000);
    return a;
  }

  // Shortens the call for tests that name the file themselves. A given path means no file dialog,
  // unless an open project already uses that file. Null stands for cancelled or failed, but also
  // for a file made without a result project, as with wide PCM.
  ProjektInfo* Bounce(ProjektInfo* p, const std::string& path, int whole = 0, int rangeMode = 0, int float32 = 0,
                      uint32_t options = 0, int rate = 0) {
    return BouncingIntern(p, whole, 1, rangeMode, 0, float32, path.c_str(), 1, nullptr, kAudioKindWave, nullptr, 0,
                          options, rate, -1);
  }

  // The project windows follow the results, as in the program.
  panetest::ScopedPaneFollowHooks panes_;
};

// Works on the computed range alone, with nothing rendered, so the lengths here still count a
// silent tail that a render would cut.
TEST_F(MixdownTest, RangesFollowTheModeTheTailAndTheProjectEnd) {
  ProjektInfo* a = Arr(100000, 20000);
  // Lies inside the object, so starting from it leaves 20000 - 3000 = 17000 frames of the object
  // before the tail.
  AddCdMarker(a, 3000, 0, "Track 1");
  const int64_t tail = 44100;  // 1000 ms
  struct Case {
    const char* what;
    int whole, mode;
    uint32_t options;
    int64_t left, rangeRight, frames, tailFrames;
  };
  // The first case ends at 20000 + 44100 = 64100, inside the project's 100000 frames. The marked
  // range with a tail makes 5000 - 1000 + 44100 = 48100.
  const Case cases[] = {
      {"to the last object plus the tail", 0, 0, 0, 0, 0, 20000 + tail, tail},
      {"whole: exactly the length", 1, 0, 0, 0, 0, 100000, 0},
      {"whole with the tail option stops at the end", 1, 0, kBounceAddTail, 0, 0, 100000, 0},
      {"the marked range", 0, 1, 0, 1000, 5000, 4000, 0},
      {"the marked range and the tail", 0, 1, kBounceAddTail, 1000, 5000, 4000 + tail, tail},
      {"from the first CD track marker", 0, 4, 0, 3000, 0, 17000 + tail, tail},
  };
  // The same range is marked for all cases, so those with mode 0 or 4 also show that a marked
  // range is ignored unless the mode asks for it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a->pi_RangeInfo.ri_Left = 1000;
    a->pi_RangeInfo.ri_Right = 5000;
    const BounceRange r = ComputeBounceRange(a, c.whole, c.mode, c.options, 0, 4096);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.frames, c.frames);
    EXPECT_EQ(r.tail, c.tailFrames);
    // The last argument, 4096 here, is added behind the audio: the first case gives 0 + 64100 +
    // 4096 = 68196. The frames themselves do not include it.
    EXPECT_EQ(r.rangeEnd, c.left + c.frames + 4096);
    EXPECT_EQ(r.targetRate, 44100);
  }
  // The tail never reaches past the project.
  ProjektInfo* shortArr = Arr(30000, 20000);
  // 20000 + 44100 would be 64100, but the project has 30000 frames, so 10000 remain for the tail.
  // The tail field reports the shortened value, not the one asked for.
  const BounceRange clipped = ComputeBounceRange(shortArr, 0, 0, 0, 0, 4096);
  EXPECT_EQ(clipped.frames, 30000);
  EXPECT_EQ(clipped.tail, 10000);
  // Nothing marked: only the tail to the end, here nothing.
  a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 100000;
  // Left and right are equal, which counts as no range. With mode 1 the result is then empty
  // instead of falling back to the whole project.
  const BounceRange none = ComputeBounceRange(a, 0, 1, 0, 0, 4096);
  EXPECT_FALSE(none.hasRange);
  EXPECT_EQ(none.left, 0);
  EXPECT_EQ(none.frames, 0);
  // rangeMode 2 at 48 kHz makes 44100 Hz.
  ProjektInfo* a48 = Arr(100000, 20000, 8192, 48000);
  // The tail is counted at the project's rate before the conversion: 20000 + 48000 = 68000 source
  // frames, times 44100 / 48000 = 0.91875, makes 62475 frames in the file.
  const BounceRange cd = ComputeBounceRange(a48, 0, 2, 0, 0, 4096);
  EXPECT_EQ(cd.targetRate, 44100);
  EXPECT_DOUBLE_EQ(cd.ratio, 0.91875);
  EXPECT_EQ(cd.sourceFrames, 20000 + 48000);
  EXPECT_EQ(cd.frames, static_cast<int64_t>(68000 * 0.91875));
}

// Reads a file with values and then one that does not exist. The second read has to bring back the
// defaults, 5000 ms and false, instead of keeping the 2500 and true of the first.
TEST_F(MixdownTest, TheSettingsComeFromTheProgramIni) {
  const std::string ini = Path("program.ini");
  ASSERT_EQ(platform::WriteFileAtomically(ini, "[Factors]\r\nMilliSecondsAfterObject=2500\r\nFlags=16\r\n"
                                              "[Setup]\r\nNoZezozOzozoForBouncing=1\r\n"),
            platform::FileResult::kOk);
  ReadMixdownSettings(ini);
  EXPECT_EQ(GetMixdownSettings().milliSecondsAfterObject, 2500);
  EXPECT_EQ(GetMixdownSettings().flags, kFlagsPeakReport);
  EXPECT_TRUE(GetMixdownSettings().noDiskCachePrep);
  ReadMixdownSettings(Path("missing.ini"));
  EXPECT_EQ(GetMixdownSettings().milliSecondsAfterObject, 5000);
  EXPECT_FALSE(GetMixdownSettings().noDiskCachePrep);
}

// Renders for real, where the length can be shorter than the computed range, because a tail that
// has gone silent is cut.
TEST_F(MixdownTest, TheRenderMakesTheLengthTheRangeAsks) {
  struct Case {
    const char* what;
    int whole, rangeMode, engine;
    int64_t frames;
    int fileRate;
  };
  // The object is followed by silence, so the tail ends at once.
  const Case cases[] = {
      {"whole: exactly the project", 1, 0, kEngineFloat, 50000, 44100},
      {"a silent tail ends early", 0, 0, kEngineFloat, 20000, 44100},
      {"rangeMode 2 at 48 kHz: 44100 Hz", 0, 2, kEngineFloat, -1, 44100},
      {"the same from 16-bit blocks", 0, 2, kEngine16, -1, 44100},
  };
  // A frame count of -1 in the table stands for a length that is checked with a tolerance, since
  // the rate conversion does not have to end on an exact frame.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetEngineSampleFormat(c.engine);
    // All files come out at 44100 Hz, so it is rangeMode 2 that picks the 48 kHz arrangement here
    // and makes the bounce convert.
    ProjektInfo* a = c.fileRate != 44100 || c.rangeMode == 2 ? Arr(50000, 20000, 8192, 48000) : Arr(50000, 20000);
    const std::string path = Path("range.wav");
    ProjektInfo* result = Bounce(a, path, c.whole, c.rangeMode);
    ASSERT_NE(result, nullptr);
    const WavFile w = ReadWav(path);
    EXPECT_EQ(w.layout.format.sampleRate, static_cast<uint32_t>(c.fileRate));
    EXPECT_EQ(w.layout.format.channels, 2);
    // The result project and the file must agree on the length, also where the cut tail made the
    // file shorter than the range.
    EXPECT_EQ(result->pi_Length, w.Frames());
    if (c.frames >= 0) {
      EXPECT_EQ(w.Frames(), c.frames);
    } else {
      // The object's 20000 frames at 48 kHz, converted; the silent tail cut.
      EXPECT_NEAR(static_cast<double>(w.Frames()), 20000 * 0.91875, 200);
      // The level survives the conversion.
      int16_t mid;
      // Reads the left side of frame 9000, four bytes a frame, about the middle of the 18375
      // converted frames and so away from the edges of the object. The string made by Data() lives
      // until the end of this statement, long enough for the copy.
      std::memcpy(&mid, w.Data().data() + 4 * 9000, 2);
      EXPECT_NEAR(mid, 8192, 40);
    }
    // The next case writes to the same path. A result still open would hold the name, and the
    // bounce would ask for another one.
    CloseProjekt(result, 0);
    CloseProjekt(a, 0);
  }
}

// Asks for 24 and 32 bits from both engines. The 16-bit engine has no finer samples to give, so
// its file stays at 16 bits and the bounce still succeeds.
TEST_F(MixdownTest, TheSixteenBitEngineIgnoresTheWideOptions) {
  struct Case {
    int engine;
    uint32_t options;
    int bits;
  };
  for (const Case c : {Case{kEngine16, kBounce24Bit, 16}, Case{kEngine16, kBounce32Bit, 16},
                       Case{kEngineFloat, kBounce24Bit, 24}, Case{kEngineFloat, kBounce32Bit, 32},
                       Case{kEngineFloat, 0, 16}}) {
    // The sum is just a number that tells the cases apart in a failure message.
    SCOPED_TRACE(c.options + 16 * c.engine);
    SetEngineSampleFormat(c.engine);
    ProjektInfo* a = Arr(30000, 20000);
    const std::string path = Path("bits.wav");
    // This form of the call is needed because a null result project does not mean failure here.
    // The 24-bit and 32-bit files are made without one, and the made field tells that apart from
    // an abort.
    const BounceOutcome made = BounceWithOutcome(a, 1, 1, 0, 0, 0, path.c_str(), 1, nullptr, kAudioKindWave,
                                                 nullptr, 0, c.options, 0, -1);
    ASSERT_TRUE(made.made);
    EXPECT_EQ(made.result != nullptr, c.bits == 16);  // wide PCM is a file, not a project
    const WavFile w = ReadWav(path);
    EXPECT_EQ(w.layout.format.bitsPerSample, c.bits);
    EXPECT_EQ(w.Frames(), 30000);
    if (made.result != nullptr) CloseProjekt(made.result, 0);
    CloseProjekt(a, 0);
  }
}

// The report is the last message of a bounce when kFlagsPeakReport is set. Its number is 20 *
// log10(peak): 1.5 gives 3.52, shown as 3.5 dB, and 0.25 gives -12.04, shown as -12.0 dB.
TEST_F(MixdownTest, PeakReportsAndAborts) {
  GetMixdownSettings().flags = kFlagsPeakReport;
  struct Case {
    const char* what;
    float value;
    std::string text;
  };
  const Case cases[] = {
      {"above full scale", 1.5f, "The maximum level amounts to 3.5 dB.  ( > 0 dB !)"},
      {"-12 dB, not -1e+01", 0.25f, "The maximum level amounts to -12.0 dB."},
      {"zeros", 0.0f, BouncePeakText(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bridge_->bridge.ClearQuestions();
    // A 32-bit source bounced to a float file keeps 1.5 as it is. In 16 bits the value would be
    // limited to full scale and there would be nothing above 0 dB to report.
    ProjektInfo* src = Source(20000, [&c](int64_t) { return c.value; }, 32);
    ProjektInfo* result = Bounce(src, Path("peak.wav"), 1, 0, 1);
    ASSERT_NE(result, nullptr);
    const auto texts = Messages();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), c.text);
    CloseProjekt(result, 0);
    CloseProjekt(src, 0);
  }
  // The zeros case above compares the report with this same function, so its wording has to be
  // checked once on its own.
  EXPECT_NE(BouncePeakText(0).find("only contains zeros"), std::string::npos);
}

// One press of Escape during the render brings up the question, and the first button then ends the
// bounce and removes what it had written.
TEST_F(MixdownTest, EscapeAndTheFirstButtonDeleteTheResult) {
  progresstest::EscBridge esc;
  esc.SetUiThreadToCurrent();
  // The bridge is swapped for the length of the bounce, so the question is found in
  // esc.Questions() and not in the fixture's bridge.
  platform::UserBridge* old = platform::SetUserBridge(&esc);
  esc.presses = 1;
  esc.QueueRequesterAnswer(0);  // "Pause"
  ProjektInfo* a = Arr(200000, 150000);
  // Counted after the arrangement and its source exist, so an equal count afterwards means that
  // the unfinished result project is gone too.
  const int projects = SysBase->sb_ProjektCount;
  ProjektInfo* result = Bounce(a, Path("esc.wav"), 1);
  // Restored before any check that can leave the test: esc is a local object, and the engine must
  // not keep a pointer to it.
  platform::SetUserBridge(old);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(SysBase->sb_ProjektCount, projects);
  const auto asked = esc.Questions();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front().text, "Shall the Bouncing process be interrupted?");
  // The folder was empty before the bounce, so this covers the named file and any work file beside
  // it.
  EXPECT_TRUE(fs::is_empty(folder_));
  EXPECT_EQ(a->pi_RangeInfo.ri_Right, 0);  // the range is back
}

TEST_F(MixdownTest, ANameUsedByAnOpenProjectAsksAgain) {
  ProjektInfo* a = Arr(30000, 20000);
  ProjektInfo* first = Bounce(a, Path("taken.wav"), 1);
  ASSERT_NE(first, nullptr);
  const std::string taken = GetProjektFileName(first);
  bridge_->bridge.ClearQuestions();
  // Answers are used up in the order they are queued. The first names the file that is still open
  // and is turned down, the second is accepted, which makes two dialogs.
  bridge_->bridge.QueueFileDialogAnswer({taken});
  bridge_->bridge.QueueFileDialogAnswer({Path("free.wav")});
  // A null path makes the bounce ask for the name itself. The given path of the fixture's Bounce
  // would skip the dialog that this test is about.
  ProjektInfo* second = BouncingIntern(a, 1, 1, 0, 0, 0, nullptr, 1, nullptr, kAudioKindWave, nullptr, 0, 0, 0, -1);
  ASSERT_NE(second, nullptr);
  int dialogs = 0;
  bool told = false;
  for (const auto& q : bridge_->bridge.Questions()) {
    dialogs += q.kind == platform::ScriptedUserBridge::Asked::kFileDialog;
    told |= q.text == "A file with the same name is already being used.\nPlease choose another file name.";
  }
  EXPECT_EQ(dialogs, 2);
  EXPECT_TRUE(told);
  EXPECT_TRUE(fs::exists(Path("free.wav")));
  // An existing file: Cancel asks for the name again; Overwrite writes it,
  // and only a ticked box keeps the question away afterwards.
  const auto overwriteQuestions = [this] {
    int n = 0;
    for (const auto& q : bridge_->bridge.Questions()) n += q.text.find("already exists!\nOverwrite?") != std::string::npos;
    return n;
  };
  // Clears the bit that keeps the overwrite question away; with it set the counts below would be
  // 0.
  GetProjectSettings().flags2 = 0;
  for (const char* name : {"old1.wav", "old2.wav"}) {
    ASSERT_EQ(platform::WriteFileAtomically(Path(name), "not a project"), platform::FileResult::kOk);
  }
  bridge_->bridge.ClearQuestions();
  // The queue follows the talk: name, Cancel, name again, Overwrite. That gives two overwrite
  // questions for one bounce.
  bridge_->bridge.QueueFileDialogAnswer({Path("old1.wav")});
  bridge_->bridge.QueueRequesterAnswer(1);  // Cancel
  bridge_->bridge.QueueFileDialogAnswer({Path("old1.wav")});
  bridge_->bridge.QueueRequesterAnswer(0);  // Overwrite, box not ticked
  EXPECT_NE(BouncingIntern(a, 1, 1, 0, 0, 0, nullptr, 1, nullptr, kAudioKindWave, nullptr, 0, 0, 0, -1), nullptr);
  EXPECT_EQ(overwriteQuestions(), 2);
  // The bounce's own question is the one: its file dialog asks nothing.
  for (const auto& q : bridge_->bridge.Questions()) {
    // A dialog that also warned about replacing the file would ask the user twice for the same
    // thing, so the flag for that must not be set.
    if (q.kind == platform::ScriptedUserBridge::Asked::kFileDialog) {
      EXPECT_EQ(q.flags & platform::ScriptedUserBridge::kAskedReplace, 0u) << q.text;
    }
  }
  EXPECT_EQ(ReadWav(Path("old1.wav")).Frames(), 30000);
  EXPECT_EQ(GetProjectSettings().flags2 & kFlags2NoOverwriteQuestion, 0u);
  // Needs a second file, as old1.wav is now in use by the project just made and would be turned
  // down before any overwrite question.
  bridge_->bridge.QueueFileDialogAnswer({Path("old2.wav")});
  bridge_->bridge.QueueRequesterAnswer(0, true);  // Overwrite, box ticked
  EXPECT_NE(BouncingIntern(a, 1, 1, 0, 0, 0, nullptr, 1, nullptr, kAudioKindWave, nullptr, 0, 0, 0, -1), nullptr);
  EXPECT_NE(GetProjectSettings().flags2 & kFlags2NoOverwriteQuestion, 0u);
  // The settings are shared with the tests that follow, which expect to be asked.
  GetProjectSettings().flags2 = 0;

  // Cancel in the dialog makes nothing.
  bridge_->bridge.QueueFileDialogAnswer({});
  EXPECT_EQ(BouncingIntern(a, 1, 1, 0, 0, 0, nullptr, 1, nullptr, kAudioKindWave, nullptr, 0, 0, 0, -1), nullptr);
}

// The question before a bounce replaces a file is asked in the language of
// the string table, buttons too, with the whole path however long (and a
// "%s" in a name taken as it stands).
TEST_F(MixdownTest, TheOverwriteQuestionSpeaksTheTablesLanguageWithTheWholePath) {
  ProjektInfo* a = Arr(30000, 20000);
  GetProjectSettings().flags2 = 0;
  // Six folder names of 200 characters make a path of more than 1200, while each name stays under
  // the usual limit of 255. A fixed text buffer of a few hundred characters would cut the question
  // short.
  const std::string deep = Path(std::string(200, 'd').c_str()) + "/" + std::string(200, 'e') + "/" + std::string(200, 'f') +
                           "/" + std::string(200, 'g') + "/" + std::string(200, 'h') + "/" + std::string(200, 'i');
  fs::create_directories(deep);
  struct Case {
    const char* language;
    std::string path;
    const char* before;
    const char* after;
    std::vector<std::string> captions;
  } cases[] = {
      {"de", Path("alt.wav"), "Das Projekt\n", "\nexistiert bereits!\n\u00dcberschreiben?",
       {"\u00dcberschreiben", "Abbrechen"}},
      {"en", Path("take %s 100%.wav"), "The project\n", "\nalready exists!\nOverwrite?", {"Overwrite", "Cancel"}},
      {"en", deep + "/long.wav", "The project\n", "\nalready exists!\nOverwrite?", {"Overwrite", "Cancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.size());
    ASSERT_TRUE(platform::SetStringTableLanguage(c.language));
    ASSERT_EQ(platform::WriteFileAtomically(c.path, "not a project"), platform::FileResult::kOk);
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueFileDialogAnswer({c.path});
    bridge_->bridge.QueueRequesterAnswer(1);  // Cancel
    // Cancel leads back to the file dialog, and the empty answer there ends the bounce. Without it
    // the talk would have no defined end.
    bridge_->bridge.QueueFileDialogAnswer({});
    EXPECT_EQ(BouncingIntern(a, 1, 1, 0, 0, 0, nullptr, 1, nullptr, kAudioKindWave, nullptr, 0, 0, 0, -1), nullptr);
    int asked = 0;
    for (const auto& q : bridge_->bridge.Questions()) {
      // File dialogs are recorded in the same list, so they are passed over; one requester in each
      // round is what counts.
      if (q.kind != platform::ScriptedUserBridge::Asked::kRequester) continue;
      ++asked;
      EXPECT_EQ(q.text, c.before + c.path + c.after);
      EXPECT_EQ(q.captions, c.captions);
    }
    EXPECT_EQ(asked, 1);
  }
  // The table's language is global, and the other tests compare English texts.
  platform::SetStringTableLanguage("en");
}

TEST_F(MixdownTest, AMissingExportFolderIsMadeOrTheBounceEnds) {
  ProjektInfo* a = Arr(30000, 20000);
  const auto dialogs = [this] {
    int n = 0;
    for (const auto& q : bridge_->bridge.Questions()) n += q.kind == platform::ScriptedUserBridge::Asked::kFileDialog;
    return n;
  };
  // Neither "new" nor "exports" exists yet, so the bounce has to make both levels.
  GetMixdownSettings().exportFolder = (folder_ / "new" / "exports").string() + "/";
  bridge_->bridge.ClearQuestions();
  // The chosen file lies outside the export folder. The folder is made all the same, since that
  // happens before the dialog opens.
  bridge_->bridge.QueueFileDialogAnswer({Path("made.wav")});
  EXPECT_NE(BouncingIntern(a, 1, 1, 0, 0, 0, nullptr, 1, nullptr, kAudioKindWave, nullptr, 0, 0, 0, -1), nullptr);
  EXPECT_TRUE(fs::is_directory(folder_ / "new" / "exports"));
  EXPECT_EQ(dialogs(), 1);
  // A plain file stands where the folder would go: no dialog, nothing made.
  ASSERT_EQ(platform::WriteFileAtomically(Path("blocker"), "x"), platform::FileResult::kOk);
  // A folder cannot be made below a plain file, so creating it fails whatever the user's rights
  // are.
  GetMixdownSettings().exportFolder = Path("blocker") + "/sub/";
  bridge_->bridge.ClearQuestions();
  const int projects = SysBase->sb_ProjektCount;
  EXPECT_EQ(BouncingIntern(a, 1, 1, 0, 0, 0, nullptr, 1, nullptr, kAudioKindWave, nullptr, 0, 0, 0, -1), nullptr);
  // The bounce ends before the dialog: with no folder to offer, no name is asked for, and the
  // project count shows that no result was begun.
  EXPECT_EQ(dialogs(), 0);
  EXPECT_EQ(SysBase->sb_ProjektCount, projects);
  EXPECT_EQ(a->pi_RangeInfo.ri_Right, 0);  // the range is back
}

// A stereo wave project (left 0.25, right -0.125) into each result format.
TEST_F(MixdownTest, ChannelModesAndSampleFormats) {
  // Two channels with different levels and signs, so that a swap of the sides, a wrong mix or a
  // lost sign shows in the first frame.
  ProjektInfo* w = Wave("stereo", 10000, 44100, 16, kSiRam, 2);
  ASSERT_NE(w, nullptr);
  int channel = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&w->pi_Samples); s; s = ListNextAs(s), ++channel) {
    const int16_t v = channel == 0 ? 8192 : -4096;
    // The outer loop has no step of its own: the inner one carries i to the end of the block,
    // which is exclusive, and the next block is looked up from there. be_Memory starts at the
    // block's first sample, so the offset is taken relative to it.
    for (int64_t i = 0; i < s->si_Size;) {
      BlockEntry* b = FindBlockForSample(s, i);
      for (; i < b->be_EndSample; ++i) std::memcpy(b->be_Memory + 2 * (i - b->be_FirstSample), &v, 2);
    }
  }
  struct Case {
    const char* what;
    int channelMode, float32;
    uint32_t options;
    int channels, bits;
    std::vector<uint8_t> firstFrame;
  };
  // Bytes are little endian. 8192 is 0x2000 and -4096 is 0xF000; their mean is 2048, 0x0800.
  // Unsigned 8-bit adds 128 to the upper byte: 32 + 128 = 0xA0 and -16 + 128 = 0x70. As floats
  // 0.25 is 0x3E800000 and -0.125 is 0xBE000000.
  const Case cases[] = {
      {"stereo 16-bit", 0, 0, 0, 2, 16, {0x00, 0x20, 0x00, 0xF0}},
      {"left", 1, 0, 0, 1, 16, {0x00, 0x20}},
      {"right", 2, 0, 0, 1, 16, {0x00, 0xF0}},
      {"the mean", 3, 0, 0, 1, 16, {0x00, 0x08}},
      {"8-bit, unsigned", 0, 0, kBounce8Bit, 2, 8, {0xA0, 0x70}},
      {"float", 0, 1, 0, 2, 32, {0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0xBE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("format.wav");
    ProjektInfo* result = BouncingIntern(w, 1, 1, 0, 0, c.float32, path.c_str(), 1, nullptr, kAudioKindWave, nullptr,
                                         c.channelMode, c.options, 0, -1);
    const WavFile f = ReadWav(path);
    EXPECT_EQ(f.layout.format.channels, c.channels);
    EXPECT_EQ(f.layout.format.bitsPerSample, c.bits);
    EXPECT_EQ(f.Frames(), 10000);
    const std::string data = f.Data();
    ASSERT_GE(data.size(), c.firstFrame.size());
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + static_cast<long>(c.firstFrame.size())), c.firstFrame);
    // A format may come without a result project, and then there is nothing to close. An open one
    // has to go, because the next case uses the same path.
    if (result != nullptr) CloseProjekt(result, 0);
  }
}

TEST_F(MixdownTest, MultichannelGoesToItsWriterAndOneBounceRunsAtATime) {
  ProjektInfo* a = Arr(100000, 20000);
  ProjektInfo* made = Wave("made", 100, 44100, 16, kSiRam, 1);
  BounceRange handed;
  std::string name;
  // Starts as a non-null pointer, so the null found at the end proves that the inner call ran and
  // was refused.
  ProjektInfo* nested = made;
  // The hook stands in for the multichannel writer. Inside it the outer bounce is still running,
  // which is the moment to try a second one.
  SetMultichannelBounce([&](ProjektInfo* p, const BounceRange& r, int, int, AudioExporter*, uint32_t, int,
                            const std::string& file) {
    handed = r;
    name = file;
    EXPECT_TRUE(IsBounceRunning());
    nested = BouncingIntern(p, 1, 1, 0, 0, 0, Path("nested.wav").c_str(), 1, nullptr, kAudioKindWave, nullptr, 0, 0,
                            0, -1);
    return made;
  });
  // Channel mode 4 sends the bounce to the hook instead of the stereo writer, and whatever project
  // the hook returns becomes the result.
  EXPECT_EQ(BouncingIntern(a, 0, 1, 0, 0, 0, Path("five.aob").c_str(), 1, nullptr, kAudioKindWave, nullptr, 4, 0, 0,
                           -1),
            made);
  // The hook refers to local variables of this test, so it must not outlive them.
  SetMultichannelBounce(nullptr);
  EXPECT_EQ(nested, nullptr);
  EXPECT_FALSE(IsBounceRunning());
  EXPECT_EQ(name, Path("five.aob"));
  // 64100 frames, the object and the full tail: the hook gets the computed range, before any
  // silence could be cut.
  EXPECT_EQ(handed.frames, 20000 + 44100);
  EXPECT_FALSE(fs::exists(Path("nested.wav")));
}

// Rendering into an open wave project: at its cursor or its end, in its
// own format; an aborted render takes back what it grew.
TEST_F(MixdownTest, ATargetProjectIsRenderedIntoAndGrows) {
  // 30000 frames with a quarter-scale object on the first 20000. The rest is silence, which a
  // whole bounce writes too.
  ProjektInfo* a = Arr(30000, 20000);
  struct Case {
    const char* what;
    int bits, channels;
    uint32_t options;
    int64_t at;
    float level;  // of the written frames, full scale 1
  };
  const Case cases[] = {
      {"stereo 16-bit at the cursor", 16, 2, 0, 1000, 0.25f},
      {"stereo 16-bit at the end", 16, 2, kBounceAtTargetEnd, 5000, 0.25f},
      {"mono float at the cursor", 32, 1, 0, 1000, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* w = Wave("target", 5000, 44100, c.bits, kSiRam, c.channels);
    ASSERT_NE(w, nullptr);
    // Equal left and right are the cursor. The case with kBounceAtTargetEnd must ignore it and
    // start at 5000.
    w->pi_RangeInfo.ri_Left = w->pi_RangeInfo.ri_Right = 1000;
    ProjektInfo* result =
        BouncingIntern(a, 1, 1, 0, 0, 0, nullptr, 1, nullptr, kAudioKindWave, w, 0, c.options, 0, -1);
    ASSERT_EQ(result, w);
    // At the cursor the target grows from 5000 to 1000 + 30000 = 31000 frames, at its end to
    // 35000. The part behind the cursor is written over, not pushed back.
    EXPECT_EQ(w->pi_Length, c.at + 30000);
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&w->pi_Samples); s; s = ListNextAs(s)) {
      // Brings both widths to full scale 1, so one expected level serves the 16-bit and the float
      // target. A width of 2 bytes means 16-bit here, anything else is read as float.
      auto value = [s](int64_t i) {
        BlockEntry* b = FindBlockForSample(s, i);
        if (s->si_Width == 2) {
          int16_t v;
          std::memcpy(&v, b->be_Memory + 2 * (i - b->be_FirstSample), 2);
          return v / 32768.0f;
        }
        float v;
        std::memcpy(&v, b->be_Memory + 4 * (i - b->be_FirstSample), 4);
        return v;
      };
      EXPECT_EQ(s->si_Size, c.at + 30000);
      // The frame before the start is still the old silence, and the checks after it find the
      // edges of the object: a start wrong by one frame would fail one of them.
      EXPECT_EQ(value(c.at - 1), 0.0f);
      EXPECT_FLOAT_EQ(value(c.at), c.level);
      EXPECT_FLOAT_EQ(value(c.at + 19999), c.level);
      EXPECT_EQ(value(c.at + 20000), 0.0f);
    }
    CloseProjekt(w, 0);
  }
  // Escape after the first block: the target is as long as before.
  struct LateEsc : platform::ScriptedUserBridge {
    // fetch_add returns the count before the call, so the key is down for the second look and for
    // no other. Other keys do not count, as && stops before the counter.
    bool IsKeyDown(int key) const override { return key == kVkEscape && looks.fetch_add(1) == 1; }
    mutable std::atomic<int> looks{0};
  };
  ProjektInfo* w = Wave("target", 5000, 44100, 16, kSiRam, 2);
  LateEsc esc;
  esc.SetUiThreadToCurrent();
  platform::UserBridge* old = platform::SetUserBridge(&esc);
  // Rendering at the end makes the target grow from the first block on, so there is something to
  // take back when the Escape comes.
  EXPECT_EQ(BouncingIntern(a, 1, 1, 0, 0, 0, nullptr, 1, nullptr, kAudioKindWave, w, 0, kBounceAtTargetEnd, 0, -1),
            nullptr);
  platform::SetUserBridge(old);
  // The project's length and the sample's own size are kept separately, and both have to go back
  // to 5000.
  EXPECT_EQ(w->pi_Length, 5000);
  EXPECT_EQ(ListFirstAs<SampleInfo>(&w->pi_Samples)->si_Size, 5000);
}

TEST_F(MixdownTest, AFloatTargetIsRenderedByTheFloatEngine) {
  // Half the gain of an odd value falls between two 16-bit steps: only the
  // float engine keeps the fraction.
  ProjektInfo* a = Arr(30000, 20000, 8193);
  ListFirstAs<PlayListEntry>(&GetTrackByIndex(a, 0)->si_Objects)->ple_Gain = 0xFFFF / 2;
  // The global engine stays at 16 bits. The bounce has to switch to float for this target by
  // itself and switch back, which the check after it confirms.
  SetEngineSampleFormat(kEngine16);
  ProjektInfo* w = Wave("target", 5000, 44100, 32, kSiRam, 1);
  ASSERT_NE(w, nullptr);
  w->pi_RangeInfo.ri_Left = w->pi_RangeInfo.ri_Right = 1000;
  ASSERT_EQ(BouncingIntern(a, 1, 1, 0, 0, 0, nullptr, 1, nullptr, kAudioKindWave, w, 0, 0, 0, -1), w);
  EXPECT_EQ(EngineSampleFormat(), kEngine16);
  SampleInfo* s = ListFirstAs<SampleInfo>(&w->pi_Samples);
  BlockEntry* b = FindBlockForSample(s, 1000);
  float v;
  std::memcpy(&v, b->be_Memory + 4 * (1000 - b->be_FirstSample), 4);
  // The tolerance of 1e-4 is about three 16-bit steps, so this proves the level and not the
  // precision. The remainder check on the last line does that: half of 8193 is near 4096.5, and a
  // render through 16 bits would leave a whole number.
  EXPECT_NEAR(v, 8193.0f * 0.5f / 32768.0f, 1e-4);
  EXPECT_NE(std::fmod(v * 32768.0f, 1.0f), 0.0f) << v * 32768.0f;
}

TEST_F(MixdownTest, TheResultTakesTheMarkersOfWhatWasRendered) {
  ProjektInfo* a = Arr(30000, 20000);
  // The two markers differ in type: 2 is kept when CD track markers are left out, 0 is not.
  AddCdMarker(a, 1000, 2, "pause");
  AddCdMarker(a, 3000, 0, "Track 1");
  struct Case {
    const char* what;
    int whole, rangeMode;
    uint32_t options;
    std::vector<std::pair<int64_t, std::string>> markers;
  };
  // In a range from 2000 the positions are counted from its start: 3000 becomes 1000, while the
  // marker at 1000 lies before the range and is dropped.
  const Case cases[] = {
      {"whole", 1, 0, 0, {{1000, "pause"}, {3000, "Track 1"}}},
      {"without CD track markers", 1, 0, kBounceNoCdMarkers, {{1000, "pause"}}},
      {"a range from 2000", 0, 1, 0, {{1000, "Track 1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Marked for all cases, so the whole bounces also show that the range does not filter their
    // markers.
    a->pi_RangeInfo.ri_Left = 2000;
    a->pi_RangeInfo.ri_Right = 8000;
    ProjektInfo* result = Bounce(a, Path("markers.wav"), c.whole, c.rangeMode, 0, c.options);
    ASSERT_NE(result, nullptr);
    std::vector<std::pair<int64_t, std::string>> got;
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&result->pi_Markers[0]); m; m = ListNextAs(m)) {
      got.emplace_back(m->ml_Position, m->ml_Name);
    }
    EXPECT_EQ(got, c.markers);
    CloseProjekt(result, 0);
  }
}

TEST_F(MixdownTest, TheResultBecomesAnObjectOrANewArrangement) {
  ProjektInfo* a = Arr(30000, 20000);
  // With this flag the bounce places its result in the arrangement it was made from.
  GetProjectSettings().flags2 = kFlags2InsertObject;
  const int steps = a->pi_UndoCount;
  // Sets up one pane that shows the first track alone, so that the new track has to be brought
  // into view.
  a->pi_Displays = 1;
  a->pi_VisibleStartChannels[0] = 0;
  a->pi_VisibleEndChannels[0] = 1;
  ProjektInfo* result = Bounce(a, Path("object.wav"), 1);
  ASSERT_NE(result, nullptr);
  // The first track is taken: the object goes on a new, free track, which
  // the pane then shows.
  ASSERT_EQ(a->pi_Mode, 2);
  EXPECT_EQ(a->pi_VisibleStartChannels[0], 0);
  EXPECT_EQ(a->pi_VisibleEndChannels[0], 2);
  const PlayListEntry* o = ListFirstAs<PlayListEntry>(&GetTrackByIndex(a, 1)->si_Objects);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->ple_PI, result);
  EXPECT_EQ(o->ple_StartZeit, 0);
  EXPECT_EQ(o->ple_EndZeit, 30000);
  EXPECT_EQ(o->ple_Colour, 255u);
  // Adding the track and placing the object are one undo step together, so a single undo takes
  // both back.
  ASSERT_EQ(a->pi_UndoCount, steps + 1);
  // rfind with position 0 matches at the beginning or not at all. What follows the tab in the name
  // is left open.
  EXPECT_EQ(std::string(ListFirstAs<ProjektInfo>(&a->pi_UndoList)->pi_UndoName).rfind("Trackbouncing\t", 0), 0u);

  // An assignment, not an added bit: the object flag is gone, and this bounce makes a new
  // arrangement instead.
  GetProjectSettings().flags2 = kFlags2NewArrangement;
  ProjektInfo* second = Bounce(a, Path("arranged.wav"), 1);
  ASSERT_NE(second, nullptr);
  ProjektInfo* made = nullptr;
  // Bounce returns the wave project, so the arrangement made around it has to be looked up by name
  // in the list of arrangements.
  for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
    if (std::string(v->pi_Name) == "NEW.VIP") made = v;
  }
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->pi_ProjectType, 9);
  const PlayListEntry* placed = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&made->pi_Samples)->si_Objects);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->ple_PI, second);
  GetProjectSettings().flags2 = 0;
  // Its history starts with the result placed: the first edit, a track
  // switch recording its step after the change, is undone back to it.
  SampleInfo* first = ListFirstAs<SampleInfo>(&made->pi_Samples);
  const int32_t volume = first->si_MixSettings.volume;
  // The change is made first and the step recorded after it. The undo can then restore the old
  // volume only if the history already holds a state from before the first edit.
  first->si_MixSettings.volume = volume / 2;
  ASSERT_NE(CreateUndoProjekt(made, 584, 0, 1, 0), nullptr);
  ASSERT_GE(UndoProjektStep(made, 0), 0);
  EXPECT_EQ(ListFirstAs<SampleInfo>(&made->pi_Samples)->si_MixSettings.volume, volume);
  // The track is fetched again after the undo instead of using the earlier pointer, since the step
  // may have replaced the project's contents.
  const PlayListEntry* kept = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&made->pi_Samples)->si_Objects);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->ple_PI, second) << "the result stays placed";
}

// The disk cache streams object data straight from the files, so edits
// still held in cached pages must reach the disk before the render reads.
TEST_F(MixdownTest, EditsNotYetOnDiskAreRendered) {
  ProjektInfo* a = Arrangement("mix.vip", 1, 44100, 30000);
  ASSERT_NE(a, nullptr);
  GetMasterMixState(a, 0, 0);
  ProjektInfo* w = Wave("disksource", 20000, 44100, 16, kSiDisk | kSiWaveFile | kSiMono, 1);
  ASSERT_NE(w, nullptr);
  SampleInfo* s = ListFirstAs<SampleInfo>(&w->pi_Samples);
  std::vector<int16_t> zeros(20000, 0), edited(20000, 8192);
  // Silence is written and flushed first, so the disk and the cache differ once the edit is made.
  // A render that read the file without a flush would deliver zeros.
  ASSERT_TRUE(WriteSampleValues(s, 0, zeros.data(), 40000));
  ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 0), 1);
  AddObject(a, w, 0, 20000);
  // The edit stays in the page cache.
  ASSERT_TRUE(WriteSampleValues(s, 0, edited.data(), 40000));
  ProjektInfo* result = Bounce(a, Path("unflushed.wav"), 1);
  ASSERT_NE(result, nullptr);
  SampleInfo* r = ListFirstAs<SampleInfo>(&result->pi_Samples);
  // Stereo result: the object's 20000 frames are its first 40000 values.
  std::vector<int16_t> got(40000);
  // Sizes are in bytes: 80000 are 40000 values, the mono object's 20000 frames on both sides of
  // the stereo result.
  ASSERT_TRUE(ReadSampleValues(r, 0, got.data(), 80000));
  EXPECT_EQ(std::count(got.begin(), got.end(), int16_t{8192}), 40000);
  // And the edit is in the source file itself.
  std::vector<int16_t> onDisk(20000);
  ASSERT_EQ(ReadSampleData(s, onDisk.data(), 0, 40000, false), 40000);
  EXPECT_EQ(std::count(onDisk.begin(), onDisk.end(), int16_t{8192}), 20000);
}

// The mixdown renders what playback plays: the same arrangement played
// into the file output device gives the same bytes, dither included.
TEST_F(MixdownTest, ADitheredMixdownEqualsThePlayedFile) {
  // The noise table is filled after the settings are in place. The bounce and the play both draw
  // on it.
  SetDitherSettings(DitherSettings{1.0f, kDitherTriangular});
  SetupDitherNoise();
  ProjektInfo* src = Source(60000, [](int64_t i) { return static_cast<int16_t>((i * 37) % 20000 - 10000); });
  ProjektInfo* a = Arrangement("one.vip", 1, 44100, 60000);
  // At three quarters the material falls between the output's steps, where
  // the dither has work to do (a value on a step passes it unchanged).
  MasterMixState* master = GetMasterMixState(a, 0, 0);
  ASSERT_NE(master, nullptr);
  master->volumeFactor[0] = master->volumeFactor[1] = 0.75f;
  AddObject(a, src, 0, 60000);

  // The dither takes random numbers, so the same seed is set again right before the play. Any
  // other draw in between would shift the noise and the bytes would differ.
  SeedRandom15(7);
  const std::string bounced = Path("bounced.wav");
  ProjektInfo* result = Bounce(a, bounced, 1);
  ASSERT_NE(result, nullptr);
  CloseProjekt(result, 0);

  // The same arrangement played into a file, refilled on this thread.
  const std::string played = Path("played.wav");
  auto clock = std::make_shared<audio::ManualWaveClock>();
  audio::NullDeviceOptions o;
  // A manual clock lets the test decide when the device takes a buffer, so the run does not depend
  // on real time or on a sound card.
  o.pacing = audio::WavePacing::kManual;
  o.clock = clock;
  audio::SetWaveDevices({{audio::MakeFileOutput(played, o)}, {audio::MakeNullInput(o)}});
  SysBase->sb_WaveOutDevices = 1;
  GetTransportSettings().flags2 = 0x200;  // 16-bit output
  // The first buffer whole, as the bounce renders it.
  struct NoStartFade {
    // Playing normally fades in, which the bounce does not do. The hook answers 1 for that single
    // option, and the destructor removes it however the test ends.
    NoStartFade() { SetShellStateHooks({[](int id) { return id == kOptionNoPlayStartStopFades ? 1 : 0; }, nullptr}); }
    ~NoStartFade() { SetShellStateHooks({}); }
  } noStartFade;
  bridge_->bridge.SetHasMainWindow(true);
  bridge_->bridge.ClearQuestions();
  a->pi_RangeInfo.ri_Left = 0;
  // The range goes on by one buffer length beyond the audio, so that the play does not stop before
  // the last of the 60000 frames has gone out.
  a->pi_RangeInfo.ri_Right = 60000 + GetTransportSettings().ramBuffer;
  a->pi_PlayMode = 8;
  SeedRandom15(7);
  ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
  StartPreLoadedPlay(a, 0);
  std::size_t handled = 0;
  // 40 rounds of 4096 frames are 163840, well over what is needed, so a play that never ends fails
  // the checks instead of hanging the test.
  for (int i = 0; i < 40 && Playback().playing.load() != 0; ++i) {
    clock->Advance(4096);
    const auto asked = bridge_->bridge.Questions();
    // The list of messages keeps growing and is read again in each round. The index carries over
    // between rounds, so that a finished buffer is handled once.
    for (; handled < asked.size(); ++handled) {
      if (asked[handled].message == kMsgBufferDone) {
        (void)HandlePlaybackMessage(kMsgBufferDone, asked[handled].wParam, asked[handled].lParam);
      }
    }
  }
  // Stops the play and closes the units before the file is read below; the devices are replaced
  // last, when no unit uses them.
  StopPlayback(0x3);
  ResetAllAudioOutUnits(nullptr);
  CloseAllAudioOutUnits();
  audio::SetWaveDevices({});

  const WavFile b = ReadWav(bounced);
  const WavFile p = ReadWav(played);
  ASSERT_EQ(b.Frames(), 60000);
  ASSERT_GE(p.Frames(), 60000);
  // The played file may be longer than the bounce because of the extended range, so it is cut to
  // the same number of bytes.
  const std::string bd = b.Data(), pd = p.Data().substr(0, bd.size());
  EXPECT_TRUE(bd == pd);
  // Dither moved some samples, so the equality is not a plain copy.
  int moved = 0;
  // Compares the left side with plain rounding. Frame 1 holds 37 - 10000 = -9963, three quarters
  // of it is -7472.25, and without dither the output would be -7472.
  for (int i = 0; i < 1000; ++i) {
    int16_t v;
    std::memcpy(&v, bd.data() + 4 * i, 2);
    moved += v != static_cast<int16_t>(std::nearbyint(0.75 * ((i * 37) % 20000 - 10000)));
  }
  EXPECT_GT(moved, 0);
}

// A surround export renders each output pair on a unit of its own, as
// several units play them: the tracks routed to pair 0, 1 and 2 become the
// centre and LFE, the front and the surround files, each alone.
TEST_F(MixdownTest, SixChannelsRenderEachOutputPairOnItsOwnUnit) {
  ProjektInfo* a = Arrangement("surround.vip", 1, 44100, 30000);
  GetMasterMixState(a, 0, 0);
  while (a->pi_Mode < 3) ASSERT_NE(CreateTrackLike(a, ListFirstAs<SampleInfo>(&a->pi_Samples)), nullptr);
  for (int pair = 0; pair < 3; ++pair) {
    SampleInfo* track = GetTrackByIndex(a, pair);
    track->si_OutputNumber = pair;
    // 1000, 2000 and 3000 for the pairs 0, 1 and 2. The different levels show in which file a
    // track ended up.
    const auto value = static_cast<int16_t>(1000 * (pair + 1));
    ASSERT_NE(projecttest::PlaceObject(track, Source(20000, [value](int64_t) { return value; }), 0, 20000), nullptr);
  }
  // The export needs several units and changes this mode for its own time; the value is compared
  // again at the end.
  const int32_t modeBefore = Playback().outputUnitMode.load();
  MultichannelRequest request;
  request.project = a;
  request.target = Path("surround.wav");
  request.length = 20000;
  request.targetRate = 44100;
  MultichannelSettings settings;
  const MultichannelResult r = BounceMultichannel(request, settings);
  ASSERT_TRUE(r.ok);
  // Six mono files, two for each output pair, which is why one sample below is two bytes and frame
  // 5000 starts at byte 10000.
  ASSERT_EQ(r.files.size(), 6u);
  int16_t at[6] = {};
  for (std::size_t f = 0; f < 6; ++f) {
    const WavFile w = ReadWav(r.files[f]);
    ASSERT_EQ(w.Frames(), 20000) << r.files[f];
    std::memcpy(&at[f], w.Data().data() + 2 * 5000, 2);
  }
  // Both sides of a pair carry its one track; the pairs keep the 1 : 2 : 3 of their tracks.
  ASSERT_GT(at[0], 100);
  // f / 2 + 1 gives 1, 1, 2, 2, 3, 3 for the six files. A track leaking into another pair would
  // add its level and break the ratio.
  for (int f = 0; f < 6; ++f) EXPECT_NEAR(at[f], at[0] * (f / 2 + 1), 3) << r.files[static_cast<std::size_t>(f)];
  EXPECT_EQ(Playback().outputUnitMode.load(), modeBefore);
  // The bounce state is back at 0 and the three units are closed, so that a play started next
  // finds them free.
  EXPECT_EQ(Playback().bounceState.load(), 0);
  for (int u = 0; u < 3; ++u) EXPECT_EQ(OutputUnits()[u].state.load(), kUnitClosed) << u;
}

// The float engine hands a multichannel export its float mix: a 24-bit
// file keeps what 16 bits cannot hold.
TEST_F(MixdownTest, AMultichannelExportOfTheFloatEngineKeepsTwentyFourBits) {
  ProjektInfo* a = Arrangement("wide.vip", 1, 44100, 30000);
  GetMasterMixState(a, 0, 0);
  // The value lies between two 16-bit steps, and the source is 32-bit, so the loss could come from
  // the export alone.
  AddObject(a, Source(20000, [](int64_t) { return 0.3; }, 32), 0, 20000);
  MultichannelRequest request;
  request.project = a;
  request.target = Path("wide.wav");
  request.length = 20000;
  request.targetRate = 44100;
  // Asks for the stereo version, hence two mono files instead of six.
  request.stereoVariant = true;
  request.options = kBounce24Bit;
  MultichannelSettings settings;
  const MultichannelResult r = BounceMultichannel(request, settings);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.files.size(), 2u);
  for (const std::string& file : r.files) {
    const WavFile w = ReadWav(file);
    ASSERT_EQ(w.layout.format.bitsPerSample, 24) << file;
    const std::string data = w.Data();
    const auto* p = reinterpret_cast<const uint8_t*>(data.data()) + 3 * 5000;
    // The three bytes go into the upper part of the word and the signed shift brings them down,
    // which carries the sign along. By way of 16 bits the value would be 9830 * 256 = 2516480,
    // some 102 off and well outside the tolerance of 2.
    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0] << 8 | p[1] << 16 | p[2] << 24)) >> 8;
    // 0.3 of full scale is 2516582.4 in 24 bits; through 16 bits it would be a multiple of 256.
    EXPECT_NEAR(v, 2516582, 2) << file;
  }
}

}  // namespace
}  // namespace rx

// ---- commands ---------------------------------------------------------------------------------

namespace rx {
namespace {

class MixdownCommandTest : public MixdownTest {
 protected:
  void TearDown() override {
    // The role source and the exporter factory are global and may refer to a test's local
    // variables, so they are removed before the next test can call them.
    SetTrackRoleSource(nullptr);
    SetAudioExporterFactory(nullptr);
    MixdownTest::TearDown();
  }
};

TEST_F(MixdownCommandTest, ATemporaryWaveOverTwoGigabytesIsCutAndANameInUseIsAskedFor) {
  GetMixdownSettings().temporaryFolder = folder_.string() + "/";
  // An open project already uses the temporary name "big.wav".
  ProjektInfo* small = Arr(30000, 20000);
  // Left open on purpose: the name big.wav is then in use when the large arrangement wants it for
  // its temporary file.
  ProjektInfo* taken = Bounce(small, Path("big.wav"), 1);
  ASSERT_NE(taken, nullptr);
  // Just the length is large. No object is placed, and the bounce ends at the cancelled name
  // before any of it is rendered.
  ProjektInfo* big = Arrangement("big.vip", 1, 44100, 300000000);
  ASSERT_NE(big, nullptr);
  bridge_->bridge.ClearQuestions();
  bridge_->bridge.QueueFileDialogAnswer({});  // cancel the asked name
  EXPECT_EQ(BounceToTemporaryWave(big, 1), nullptr);
  const auto texts = Messages();
  ASSERT_FALSE(texts.empty());
  // The first message is the one about the size, so the length is cut before the name is looked
  // at.
  EXPECT_EQ(texts.front(),
            "The created file cannot be larger than 2 GB.\nThe Length of the Audio material is limited to the maximum.");
  EXPECT_EQ(big->pi_RangeInfo.ri_Left, 0);
  // The range of the project is set to the shortened length, 268435328 instead of 300000000
  // frames, and stays that way although no file was made.
  EXPECT_EQ(big->pi_RangeInfo.ri_Right, 268435328);
  EXPECT_EQ(GetMixdownSettings().defaultProjectName, "big.vip");

  // A free name is taken without asking, and discarding removes the file.
  GetMixdownSettings().flags = kFlagsPeakReport | 0x1000;
  bridge_->bridge.ClearQuestions();
  ProjektInfo* mix = Arrangement("quick.vip", 1, 44100, 30000);
  AddObject(mix, Source(20000, [](int64_t) { return 100; }), 0, 20000);
  ProjektInfo* wave = BounceToTemporaryWave(mix, 0);
  ASSERT_NE(wave, nullptr);
  EXPECT_TRUE(Messages().empty());  // no peak report: the quiet call cleared it
  // The report is switched off for the quiet call alone: afterwards its bit is back, and the
  // unrelated bit 0x1000 was not touched.
  EXPECT_EQ(GetMixdownSettings().flags, kFlagsPeakReport | 0x1000u);
  EXPECT_TRUE(fs::exists(Path("quick.wav")));
  // Takes the project and its file away together. The wave pointer must not be used after this.
  DiscardTemporaryBounce(wave);
  EXPECT_FALSE(fs::exists(Path("quick.wav")));
}

TEST_F(MixdownCommandTest, ATrackBounceTakesGroupsWhole) {
  ProjektInfo* a = Arrangement("tracks.vip", 2, 44100, 1000);
  ASSERT_NE(a, nullptr);
  while (a->pi_Mode < 8) ASSERT_NE(CreateTrackLike(a, ListFirstAs<SampleInfo>(&a->pi_Samples)), nullptr);
  // Track 3 heads tracks 5 and 6.
  SetTrackRoleSource([](const ProjektInfo*, int i) {
    TrackRole r;
    if (i == 3) r = {kRoleHead, 3};
    if (i == 5 || i == 6) r = {kRoleMember, 3};
    return r;
  });
  // Lists the tracks that will sound in the bounce, those without the excluded mark. pi_Mode is
  // the number of tracks.
  auto included = [a] {
    std::vector<int> in;
    for (int i = 0; i < a->pi_Mode; ++i) {
      if ((GetTrackByIndex(a, i)->si_MixFlags & kTrackBounceExcluded) == 0) in.push_back(i);
    }
    return in;
  };
  struct Case {
    int first, last;
    std::vector<int> in;
    int outsideHead;
  };
  // Span 2 to 3 contains the head, so its members 5 and 6 come along although they lie outside.
  // Span 5 to 5 has a member without its head: no track is taken whole, and track 5 gets a mark of
  // its own for that.
  for (const Case& c : {Case{2, 3, {2, 3, 5, 6}, -1}, Case{5, 5, {}, 5}, Case{0, 1, {0, 1}, -1}}) {
    SCOPED_TRACE(c.first);
    // Marks stay until they are cleared, and marking again keeps the first saved state, so each
    // span has to start from unmarked tracks.
    ClearBounceTrackMarks(a);
    MarkTracksForBounce(a, c.first, c.last);
    EXPECT_EQ(included(), c.in);
    for (int i = 0; i < a->pi_Mode; ++i) {
      EXPECT_EQ((GetTrackByIndex(a, i)->si_MixFlags & kTrackBounceOutsideHead) != 0, i == c.outsideHead) << i;
    }
  }
  ClearBounceTrackMarks(a);
  for (int i = 0; i < a->pi_Mode; ++i) EXPECT_EQ(GetTrackByIndex(a, i)->si_MixFlags & kTrackBounceMarks, 0u);

  // The marks share the word with the user's switches: a track switched
  // off, one with its effects bypassed and one panned in surround are so
  // again after the bounce, whichever span was bounced.
  const std::pair<int, uint32_t> own[] = {{0, 0x200u}, {4, kTrackOff}, {6, kTrackSurround}, {7, kTrackSurround | kTrackOff}};
  // Added with |=, so that whatever else the word holds stays. Track 7 carries two of the switches
  // at once.
  for (const auto& [track, bits] : own) GetTrackByIndex(a, track)->si_MixFlags |= bits;
  std::vector<uint32_t> before;
  for (int i = 0; i < a->pi_Mode; ++i) before.push_back(GetTrackByIndex(a, i)->si_MixFlags);
  // These cases use the spans alone; the other two fields are not looked at. The spans leave a
  // switched track outside, hold it, and cover all tracks.
  for (const Case& c : {Case{2, 3, {}, -1}, Case{4, 7, {}, -1}, Case{0, 7, {}, -1}}) {
    SCOPED_TRACE(c.last);
    MarkTracksForBounce(a, c.first, c.last);
    MarkTracksForBounce(a, c.first, c.last);  // marked twice: the state before the first counts
    ClearBounceTrackMarks(a);
    // The whole word is compared, so a bit lost and a mark left behind both fail.
    for (int i = 0; i < a->pi_Mode; ++i) EXPECT_EQ(GetTrackByIndex(a, i)->si_MixFlags, before[static_cast<size_t>(i)]) << i;
  }
}

TEST_F(MixdownCommandTest, TheBounceDialogNamesTheFileAndTakesTheCdRange) {
  ProjektInfo* a = Arr(100000, 20000);
  AddCdMarker(a, 4000, 0, "Track 1");
  a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 0;
  // A bit in the master's flags that a successful mixdown has to clear. Set here so that the reset
  // can be seen.
  GetMasterMixState(a, 0, 0)->flags |= 0x10000000u;
  // With both bits set the command takes the file name from the project and starts at the CD track
  // marker. They are cleared right after the call, as the second half of the test needs the file
  // dialog.
  GetProjectSettings().flags7 = 0x1 | 0x2;
  bridge_->bridge.ClearQuestions();
  ProjektInfo* result = RunBounceDialogMixdown(a, 0, 1, 1, 0, 0, nullptr, kAudioKindWave, nullptr, 0, 0, 0, nullptr, -1);
  GetProjectSettings().flags7 = 0;
  ASSERT_NE(result, nullptr);
  for (const auto& q : bridge_->bridge.Questions()) EXPECT_NE(q.kind, platform::ScriptedUserBridge::Asked::kFileDialog);
  // Named after the project in the export folder; from the CD track marker
  // to the last object (its silent tail cut).
  const WavFile w = ReadWav(Path("mix.wav"));
  // The object ends at 20000 and the marker stands at 4000, which leaves 16000 frames once the
  // silent tail is cut.
  EXPECT_EQ(w.Frames(), 16000);
  EXPECT_EQ(GetMasterMixState(a, 0, 0)->flags & 0x10000000u, 0u);

  // A file made without a result project resets the mixer too; a
  // cancelled one leaves it.
  struct Case {
    const char* what;
    uint32_t options;
    std::vector<std::string> answer;
    bool reset;
  };
  const Case cases[] = {
      {"24-bit", kBounce24Bit, {Path("wide.wav")}, true},
      {"cancelled", 0, {}, false},
  };
  // Both cases return null, so the return value cannot tell a finished 24-bit file from a
  // cancelled dialog. The master's flag does.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetMasterMixState(a, 0, 0)->flags |= 0x10000000u;
    bridge_->bridge.QueueFileDialogAnswer(c.answer);
    EXPECT_EQ(RunBounceDialogMixdown(a, 1, 1, 0, 0, 0, nullptr, kAudioKindWave, nullptr, 0, c.options, 0, nullptr, -1),
              nullptr);
    EXPECT_EQ((GetMasterMixState(a, 0, 0)->flags & 0x10000000u) == 0, c.reset);
  }
  // Confirms that the first case really wrote its file, since the null result would look the same
  // if it had not.
  EXPECT_EQ(ReadWav(Path("wide.wav")).layout.format.bitsPerSample, 24);
}

// Writes what it is given into the file it was opened on.
class StubExporter : public AudioExporter {
 public:
  // Closes a file that Finish never got to, as after an aborted render. Finish sets the pointer to
  // null, so the file is not closed twice.
  ~StubExporter() override {
    if (file != nullptr) std::fclose(file);
  }
  // 0 means success here, while Write and Finish report success with 1. The seen pointer has to be
  // set before this call, as it is used without a check.
  int Open(const std::string& path, const ExportStreamFormat& format) override {
    seen->opened = format;
    file = std::fopen(path.c_str(), "wb");
    return file != nullptr ? 0 : -1;
  }
  // A short write gives 0, yet written counts the bytes that were handed in, so it tells what the
  // bounce delivered and not what reached the disk.
  int Write(const void* data, int bytes) override {
    written += bytes;
    return std::fwrite(data, 1, static_cast<size_t>(bytes), file) == static_cast<size_t>(bytes);
  }
  int Finish() override {
    const int ok = std::fclose(file) == 0;
    file = nullptr;
    return ok;
  }
  // Returning something other than the enable value is a refusal: with refuse set the answer is 0,
  // and the export then ends without a file.
  int Configure(int enable, int q) override {
    seen->quality = q;
    return refuse ? 0 : enable;
  }
  // What the exporter was given; it outlives the exporter.
  struct Seen {
    ExportStreamFormat opened;
    int quality = -1;
  };
  // Points to the test's own record. An exporter made by the factory belongs to the caller and is
  // gone when the test looks at the format.
  Seen* seen = nullptr;
  std::FILE* file = nullptr;
  int64_t written = 0;
  bool refuse = false;
};

TEST_F(MixdownCommandTest, TheMailExportWritesThroughTheExporterUnderTheAskedName) {
  ProjektInfo* a = Arr(30000, 20000);
  EXPECT_EQ(ExportProjectForMail(a, Path("mail.bin").c_str(), 5), 0);  // no exporter
  StubExporter::Seen seen;
  bool refuse = false;
  // Returns null for other kinds, so the export works only if it asks for the Windows Media kind.
  // refuse is read when the exporter is made, which lets the test switch it between calls.
  SetAudioExporterFactory([&](int kind) -> std::unique_ptr<AudioExporter> {
    if (kind != kAudioKindWindowsMedia) return nullptr;
    auto e = std::make_unique<StubExporter>();
    e->refuse = refuse;
    e->seen = &seen;
    return e;
  });
  refuse = true;
  EXPECT_EQ(ExportProjectForMail(a, Path("mail.bin").c_str(), 5), 0);
  refuse = false;
  ASSERT_EQ(ExportProjectForMail(a, Path("mail.bin").c_str(), 5), 1);
  EXPECT_TRUE(fs::exists(Path("mail.bin")));
  EXPECT_FALSE(fs::exists(Path("mail.wma")));
  // Up to the last object, its silent tail cut.
  EXPECT_EQ(fs::file_size(Path("mail.bin")), 20000u * 4);
  EXPECT_EQ(seen.opened.bits, 16);
  EXPECT_EQ(seen.opened.channels, 2);
  EXPECT_EQ(seen.opened.formatTag, 1);
  EXPECT_EQ(seen.quality, 5);

  // Escape and "Pause": what the exporter wrote is deleted too.
  fs::remove(Path("mail.bin"));
  progresstest::EscBridge esc;
  esc.SetUiThreadToCurrent();
  platform::UserBridge* old = platform::SetUserBridge(&esc);
  // A single press; the aborted export has to remove a file that the exporter, not the bounce, had
  // opened.
  esc.presses = 1;
  EXPECT_EQ(ExportProjectForMail(a, Path("mail.bin").c_str(), 5), 0);
  platform::SetUserBridge(old);
  EXPECT_TRUE(fs::is_empty(folder_));
}

// An exporter gets the bytes of the stream format it was opened with.
TEST_F(MixdownCommandTest, AnExporterGetsTheFormatItWasOpenedWith) {
  ProjektInfo* a = Arr(30000, 20000);
  struct Case {
    const char* what;
    int kind, float32;
    uint32_t options;
    int tag, bits, blockAlign;
  };
  // Tag 1 is integer PCM and 3 is float in the wave format. The block size is channels times
  // bytes: 2 * 2 = 4, 2 * 4 = 8 and 2 * 3 = 6.
  const Case cases[] = {
      {"16-bit", kAudioKindWindowsMedia, 0, 0, 1, 16, 4},
      {"float", kAudioKindWindowsMedia, 1, 0, 3, 32, 8},
      {"the DVD stream in 24-bit PCM", kAudioKindDvdVideo, 0, kBounce24Bit, 1, 24, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StubExporter::Seen seen;
    StubExporter exporter;
    exporter.seen = &seen;
    const BounceOutcome made = BounceWithOutcome(a, 1, 1, 0, 0, c.float32, Path("stream").c_str(), 1, &exporter,
                                                 c.kind, nullptr, 0, c.options, 0, -1);
    ASSERT_TRUE(made.made);
    EXPECT_EQ(seen.opened.formatTag, c.tag);
    EXPECT_EQ(seen.opened.bits, c.bits);
    EXPECT_EQ(seen.opened.blockAlign, c.blockAlign);
    // 30000 frames of a whole bounce: 120000, 240000 and 180000 bytes. A stream opened as 24-bit
    // but fed with 16-bit data would fall short here.
    EXPECT_EQ(exporter.written, 30000 * c.blockAlign);
    std::string bytes;
    // The path is taken from the outcome, because the name given has no extension and the outcome
    // tells which file was really written.
    ASSERT_TRUE(platform::ReadWholeFile(made.path, bytes));
    if (c.bits == 24) {
      // A quarter of full scale is 0x200000 in 24 bits, low byte first. The length 6 is passed
      // along because the text holds zero bytes and would otherwise end at the first one.
      EXPECT_EQ(bytes.substr(0, 6), std::string("\x00\x00\x20\x00\x00\x20", 6));  // 0.25 both sides
    }
  }
}

TEST_F(MixdownCommandTest, AnAudioStreamOfAnEarlierSessionIsKeptOrTheBounceEnds) {
  ProjektInfo* a = Arr(30000, 20000);
  const std::string vob = Path("dvd.vob");
  // Plain text is enough: the file has to exist under the chosen name, and its contents show later
  // whether it was touched.
  ASSERT_EQ(platform::WriteFileAtomically(vob, "earlier"), platform::FileResult::kOk);
  struct Case {
    int answer;  // 1 "Cancel", 2 "Keep Audio"
    bool made;
    int abortRequest;
  };
  // Both answers leave the file alone. The difference is in the report: keeping the audio counts
  // as made and lets the caller go on, Cancel raises the abort request.
  for (const Case c : {Case{2, true, 0}, Case{1, false, 1}}) {
    SCOPED_TRACE(c.answer);
    StubExporter::Seen seen;
    StubExporter exporter;
    exporter.seen = &seen;
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueFileDialogAnswer({vob});
    bridge_->bridge.QueueRequesterAnswer(c.answer);
    const BounceOutcome made = BounceWithOutcome(a, 1, 1, 0, 0, 0, nullptr, 1, &exporter, kAudioKindDvdVideo, nullptr,
                                                 0, 0, 0, -1);
    EXPECT_EQ(made.made, c.made);
    EXPECT_EQ(Playback().abortRequest.load(), c.abortRequest);
    EXPECT_EQ(exporter.file, nullptr);  // never opened: nothing rendered
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(vob, bytes));
    EXPECT_EQ(bytes, "earlier");
    const auto asked = Messages();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().rfind("The audio file:\n" + vob + "\nwas already created in an earlier session.", 0), 0u);
    // The request is global; left at 1 it would reach into what runs next.
    Playback().abortRequest = 0;
  }
}

TEST_F(MixdownCommandTest, AnArrangementRangeIsMixedIntoAnOpenWaveProject) {
  ProjektInfo* a = Arr(30000, 20000);
  ProjektInfo* w = Wave("target", 20000, 44100, 16, kSiRam, 2);
  ASSERT_NE(w, nullptr);
  // Equal ends are no range. The call then returns 0 with a message and leaves the target alone.
  a->pi_RangeInfo.ri_Left = a->pi_RangeInfo.ri_Right = 100;
  EXPECT_EQ(MixRangeIntoWaveProject(a, w, 0), 0);
  EXPECT_EQ(Messages().back(), "No range is marked.");
  a->pi_RangeInfo.ri_Left = 1000;
  a->pi_RangeInfo.ri_Right = 9000;
  // The 8000 frames from 1000 to 9000 lie wholly inside the object and land on 500 to 8500 of the
  // target. The samples on either side of both edges are checked below.
  ASSERT_EQ(MixRangeIntoWaveProject(a, w, 500), 1);
  EXPECT_EQ(a->pi_RangeInfo.ri_Right, 9000);
  SampleInfo* s = ListFirstAs<SampleInfo>(&w->pi_Samples);
  auto at = [s](int64_t frame, int channel) {
    // One interleaved sample, or one sample per channel.
    SampleInfo* c = s->si_Channels == 2 ? s : channel == 0 ? s : ListNextAs(s);
    const int64_t i = s->si_Channels == 2 ? 2 * frame + channel : frame;
    BlockEntry* b = FindBlockForSample(c, i);
    int16_t v;
    std::memcpy(&v, b->be_Memory + 2 * (i - b->be_FirstSample), 2);
    return v;
  };
  EXPECT_EQ(at(499, 0), 0);
  EXPECT_EQ(at(500, 0), 8192);
  EXPECT_EQ(at(8499, 1), 8192);
  EXPECT_EQ(at(8500, 0), 0);
  // 8500 is inside the 20000 frames, so the length does not change. The second call ends at 15000
  // + 8000 = 23000 and has to extend the project.
  EXPECT_EQ(w->pi_Length, 20000);
  // Past its end the wave project grows.
  ASSERT_EQ(MixRangeIntoWaveProject(a, w, 15000), 1);
  EXPECT_EQ(w->pi_Length, 23000);
  EXPECT_EQ(at(22999, 1), 8192);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A given name is renamed over at the end: an open project reading that
// file (the source itself, too) would lose it under its feet.
TEST_F(MixdownTest, AGivenNameOfAnOpenProjectIsAskedForAgain) {
  ProjektInfo* a = Arr(30000, 20000);
  // Stays open through all cases, both as the owner of the file name and as the source of the
  // second one.
  ProjektInfo* open = Bounce(a, Path("open.wav"), 1);
  ASSERT_NE(open, nullptr);
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(Path("open.wav"), before));
  const auto dialogs = [this] {
    int n = 0;
    for (const auto& q : bridge_->bridge.Questions()) n += q.kind == platform::ScriptedUserBridge::Asked::kFileDialog;
    return n;
  };
  struct Case {
    const char* what;
    ProjektInfo* source;
    std::vector<std::string> answer;  // the file dialog's
    bool made;
  };
  const Case cases[] = {
      {"another project's file, dialog cancelled", a, {}, false},
      {"the source's own file, another name chosen", open, {Path("copy.wav")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bridge_->bridge.ClearQuestions();
    bridge_->bridge.QueueFileDialogAnswer(c.answer);
    a->pi_RangeInfo.ri_Left = 0;
    a->pi_RangeInfo.ri_Right = 1000;
    // The path is given, yet it belongs to an open project, so the bounce turns to the file dialog
    // exactly once instead of writing there.
    ProjektInfo* result = Bounce(c.source, Path("open.wav"), 0, 1);
    EXPECT_EQ(result != nullptr, c.made);
    EXPECT_EQ(dialogs(), 1);
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(Path("open.wav"), after));
    // Compared as a plain truth value, so that a failure does not print two whole files.
    EXPECT_TRUE(after == before);
    if (result != nullptr) {
      EXPECT_EQ(GetProjektFileName(result), Path("copy.wav"));
      CloseProjekt(result, 0);
    }
  }
}

// A disk that fills up (or fails its flush) mid-render: no half file under
// the name, an old file there as it was, no work file left, and the callers
// told.
TEST_F(MixdownTest, AFullDiskLeavesNoHalfFile) {
  ProjektInfo* a = Arr(300000, 300000);  // 1.2 MB: one large write, the rest and the header at the end
  struct Case {
    const char* what;
    int passing;  // writes that pass before the disk is full; -1: the flush to disk fails
    bool existing;
  };
  const Case cases[] = {
      {"full at the first block, new name", 0, false},
      {"full at the first block, an old file", 0, true},
      {"full at the last block", 1, true},
      {"full at the header", 2, true},
      {"the flush to disk fails", -1, true},
  };
  const std::string name = Path("full.wav");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case with an empty folder, since the list of files left over is part of the
    // check.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    if (c.existing) {
      ASSERT_EQ(platform::WriteFileAtomically(name, "old"), platform::FileResult::kOk);
    }
    const int projects = SysBase->sb_ProjektCount;
    ProjektInfo* result = nullptr;
    // Starts as true, while a good outcome is false, so the check fails if the second call never
    // ran.
    bool periphery = true;
    // Caller 0 is the bounce command, caller 1 the direct mixdown into a wave file. Both write
    // under the same name, and neither may damage the old file.
    for (int caller = 0; caller < 2; ++caller) {
      if (c.passing >= 0) {
        // Armed afresh for each caller, because the first one has used up the writes that were
        // allowed to pass.
        platform::ArmWriteFault(c.passing);
      } else {
        platform::ArmSyncFault();
      }
      if (caller == 0) {
        bridge_->bridge.ClearQuestions();
        result = Bounce(a, name, 1);
        // The user is told why the bounce ended, with the system's reason.
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages().back().rfind("Error occurred while writing data!", 0), 0u) << Messages().back();
        // The flush fault is left out here: the text of a full disk is expected from failed writes
        // alone.
        if (c.passing >= 0) {
          EXPECT_NE(Messages().back().find(std::strerror(ENOSPC)), std::string::npos) << Messages().back();
        }
      } else {
        MixdownFormat format;
        format.channels = 2;
        periphery = MixdownRangeToWaveFile(a, 0, 300000, name, format);
      }
      // Makes sure that the fault was really hit and the case did not pass by luck. In the flush
      // case the added 1 satisfies the check, so it speaks for the write faults alone.
      EXPECT_GT(platform::WriteFaultsHit() + (c.passing < 0 ? 1 : 0), 0);
      platform::ClearWriteFault();
      platform::ClearSyncFault();
    }
    EXPECT_EQ(result, nullptr);
    EXPECT_FALSE(periphery);
    EXPECT_EQ(SysBase->sb_ProjektCount, projects);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder_)) left.push_back(e.path().filename().string());
    // One list catches both a half-written result and a forgotten work file.
    EXPECT_EQ(left, c.existing ? std::vector<std::string>{"full.wav"} : std::vector<std::string>{});
    if (c.existing) {
      std::string bytes;
      ASSERT_TRUE(platform::ReadWholeFile(name, bytes));
      EXPECT_EQ(bytes, "old");
    }
  }
}

// The objects render beside a play of their arrangement: the play goes on
// with its unit, and the file holds the same bytes as with nothing
// playing. An object whose panner keeps state in the play stops it first.
TEST_F(MixdownTest, TheObjectsRenderBesideAPlayLeavesItRunning) {
  struct Case {
    const char* what;
    bool panner;
    bool playsOn;
  };
  for (const Case& c : {Case{"plain objects", false, true}, Case{"an object with a surround panner", true, false}}) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = Pinned();
    ASSERT_NE(a, nullptr);
    playtest::NullTransport transport;
    transport.SetUp();
    a->pi_RangeInfo.ri_Left = 0;
    a->pi_RangeInfo.ri_Right = 30000;
    a->pi_PlayMode = 8;
    ASSERT_EQ(PreLoadPlay(a, 1.0, 1), 1);
    ASSERT_EQ(StartPreLoadedPlay(a, 0), 1);
    // One step of the manual clock, and then its messages are handled, so that the play is under
    // way and not just prepared when the render starts.
    transport.Clock().Advance(4096);
    DispatchPlaybackMessages();
    ASSERT_NE(Playback().playing.load(), 0);
    PlayListEntry* second = ListNextAs(ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&a->pi_Samples)->si_Objects));
    ASSERT_NE(second, nullptr);
    if (c.panner) {
      // Asking with 1 gives the object a surround setup of its own, which is what makes the render
      // stop the play.
      ASSERT_NE(GetObjectSurroundSetup(second, 1), nullptr);
    }
    const int64_t played = GetPlayPosition(a, 1);
    const std::string path = Path("beside.wav");
    MixdownFormat format;
    format.channels = 2;
    ASSERT_TRUE(RenderFirstTrackObjectsToWaveFile(a, 3000, 21000, path, format));
    EXPECT_EQ(Playback().playing.load() != 0, c.playsOn);
    if (c.playsOn) {
      EXPECT_EQ(OutputUnits()[0].project, a);
      EXPECT_EQ(OutputUnits()[0].state.load(), kUnitStarted);
      // The clock stood still during the render, so any change of the position would come from the
      // render itself.
      EXPECT_EQ(GetPlayPosition(a, 1), played) << "the render moved the play";
      transport.Clock().Advance(4096);
      DispatchPlaybackMessages();
      EXPECT_GT(GetPlayPosition(a, 1), played) << "the play goes on";
    }
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    // The same checksum as the stereo cases of the pinned test below, which render this
    // arrangement and range with nothing playing. It holds in both cases here, whether the play
    // was stopped or not.
    EXPECT_EQ(FileChecksum(bytes), 0x9a36bbde17085d68ull) << "the pinned stereo render";
    // The transport is taken down before the projects are closed, since the play still uses the
    // arrangement.
    transport.TearDown();
    if (c.panner) FreeObjectSurroundSetup(second);
    CloseAllProjekte(0);
  }
}

// The bytes a bounce writes, pinned: the mixdown dialog's whole bounce in
// 16 and 32 bits, a marked range, and a wave view's render of a range,
// each of two overlapping objects with a gain and fades. A change of the
// render that moves one sample or one header byte shows here. The render
// of the objects alone (a stroke's, made beside a play) writes the same
// bytes as the view's render, the track and master being at unity.
TEST_F(MixdownTest, BouncedFilesKeepTheirBytes) {
  const auto fnv = FileChecksum;
  struct Case {
    const char* what;
    int whole, rangeMode, float32;
    int channels;  // the view render's channels, 0 a bounce
    uint64_t hash;
    bool objectsAlone = false;
  };
  // Equal checksums in the table are intended: the view render and the objects alone have to write
  // the same mono file and the same stereo file.
  const Case cases[] = {
      {"whole, 16 bit", 1, 0, 0, 0, 0x7ed695a36e198edcull},
      // Float data: the extended format chunk and a "fact" chunk.
      {"whole, float", 1, 0, 1, 0, 0xe0c230d3d01608ddull},
      {"marked range", 0, 1, 0, 0, 0xbb71183d017f1a88ull},
      {"a view render, mono", 0, 0, 0, 1, 0x95bf1259faf9d5a9ull},
      {"a view render, stereo", 0, 0, 0, 2, 0x9a36bbde17085d68ull},
      {"the objects alone, mono", 0, 0, 0, 1, 0x95bf1259faf9d5a9ull, true},
      {"the objects alone, stereo", 0, 0, 0, 2, 0x9a36bbde17085d68ull, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so that nothing a render leaves in the objects can affect the next
    // checksum.
    ProjektInfo* a = Pinned();
    ASSERT_NE(a, nullptr);
    // Takes in the overlap and parts of both objects. The whole bounces and the view renders do
    // not use it; the latter get 3000 to 21000 as arguments.
    a->pi_RangeInfo.ri_Left = 4000;
    a->pi_RangeInfo.ri_Right = 19000;
    const std::string path = Path("pinned.wav");
    if (c.channels == 0) {
      ProjektInfo* result = Bounce(a, path, c.whole, c.rangeMode, c.float32);
      ASSERT_NE(result, nullptr);
      CloseProjekt(result, 0);
    } else {
      MixdownFormat format;
      format.channels = c.channels;
      ASSERT_TRUE(c.objectsAlone ? RenderFirstTrackObjectsToWaveFile(a, 3000, 21000, path, format)
                                 : MixdownRangeToWaveFile(a, 3000, 21000, path, format));
    }
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    // On a failure the new checksum is printed in the form the table uses, with the file size as a
    // first hint at what changed.
    EXPECT_EQ(fnv(bytes), c.hash) << std::hex << "0x" << fnv(bytes) << "ull, " << std::dec << bytes.size() << " bytes";
    CloseAllProjekte(0);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Edits held in cached pages that the disk refuses before the render: the
// user is told, nothing is rendered or written, and no caller sees success.
TEST_F(MixdownCommandTest, AFlushTheDiskRefusesEndsTheBounceBeforeAnyFile) {
  ProjektInfo* disk = Wave("disksource", 20000, 44100, 16, kSiDisk | kSiWaveFile | kSiMono, 1);
  ASSERT_NE(disk, nullptr);
  SampleInfo* s = ListFirstAs<SampleInfo>(&disk->pi_Samples);
  ProjektInfo* a = Arrangement("mix.vip", 1, 44100, 30000);
  ASSERT_NE(a, nullptr);
  GetMasterMixState(a, 0, 0);
  // Links the arrangement to the disk wave, so that its bounce has to flush pages of another
  // project, not its own.
  AddObject(a, disk, 0, 20000);
  struct Case {
    const char* what;
    ProjektInfo* source;
    bool exporter;
  };
  const Case cases[] = {
      {"an arrangement into a wave file", a, false},
      {"a wave project into a wave file", disk, false},
      {"an arrangement through an exporter", a, true},
  };
  const std::string name = Path("flush.wav");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ASSERT_EQ(platform::WriteFileAtomically(name, "old"), platform::FileResult::kOk);
    // An edit held in the page cache.
    VPointer* w = CreateVPointer(s, 0, kCursorWrite, 2, __FILE__, __LINE__, 0);
    ASSERT_NE(w, nullptr);
    // Written through a cursor, the samples stay in cached pages. That gives the bounce something
    // to flush before it renders; the edit is repeated for each case.
    for (int i = 0; i < 20000; ++i) WriteVPointerSample(w, 8192.0f);
    FreeVPointer(w, __FILE__, __LINE__);
    bridge_->bridge.ClearQuestions();
    StubExporter::Seen seen;
    StubExporter exporter;
    exporter.seen = &seen;
    const int projects = SysBase->sb_ProjektCount;
    // Declared outside the inner block, so the fault is lifted before the checks below read the
    // folder and the file.
    BounceOutcome made;
    {
      // 0 lets no write pass, so the very first page of the flush is refused.
      platform::ScopedWriteFault full(0);
      made = BounceWithOutcome(c.source, 1, 1, 0, 0, 0, name.c_str(), 1, c.exporter ? &exporter : nullptr,
                               c.exporter ? kAudioKindWindowsMedia : kAudioKindWave, nullptr, 0, 0, 0, -1);
      EXPECT_GT(platform::WriteFaultsHit(), 0);
    }
    EXPECT_FALSE(made.made);
    EXPECT_EQ(made.result, nullptr);
    EXPECT_EQ(Playback().abortRequest.load(), 1);
    EXPECT_EQ(SysBase->sb_ProjektCount, projects);
    EXPECT_EQ(exporter.file, nullptr);  // never opened
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "Error occurred while writing data!");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder_)) left.push_back(e.path().filename().string());
    // The old file is the only one left, so no work file had been started when the flush failed.
    EXPECT_EQ(left, std::vector<std::string>{"flush.wav"});
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(name, bytes));
    EXPECT_EQ(bytes, "old");
    // The failed flush raised the request, and it stays up until someone clears it. The next case
    // and the last bounce need it at 0.
    Playback().abortRequest = 0;
  }
  // With the disk back the same bounce goes through.
  ASSERT_NE(Bounce(a, name, 1), nullptr);
}

}  // namespace
}  // namespace rx
