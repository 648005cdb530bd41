// The edits of a wave view that work on a render of its objects (invert,
// silence, a destructive effect, a loop, the join of two monos): the
// render takes the objects' place on the same track, so what the track
// does to them (volume, pan) must be heard once afterwards, as before the
// edit, and a play running into the output device goes on through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_range_edits.h"
#include "engine/edit/clip_paste.h"
#include "engine/import/convert.h"
#include "engine/import/sampledata.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/dither.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/services/periph_mixdown.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/tests/null_transport_util.h"
#include "platform/audio/wave_file.h"
#include "shell/tests/view_mouse_fixture.h"

namespace rx {
namespace {

namespace ut = ui::testing;

constexpr uint32_t kCmdSilence = 32867, kCmdInvert = 32870, kCmdReverse = 32871, kCmdJoinMonos = 39720;
constexpr uint32_t kCmdUndo = 32968;
// About -6 dB and a pan to the left: the two sides differ, so a pan
// applied twice shows as well as a volume applied twice.
constexpr int32_t kTrackVolume = 0x4000, kTrackPan = -12000;

class WaveViewRenderCommandsTest : public viewtest::ViewMouseTest {
 protected:
  void SetUp() override {
    ViewMouseTest::SetUp();
    InstallArrangementRangeEdits();  // as the program does at its start
    // Plays are compared sample for sample: no dither noise of an earlier
    // run may stay in the table.
    std::copy(std::begin(DitherNoiseTable), std::end(DitherNoiseTable), savedNoise_.begin());
    std::fill(std::begin(DitherNoiseTable), std::end(DitherNoiseTable), 0.0f);
  }
  void TearDown() override {
    SetLinkProjectsDialog({});
    ViewMouseTest::TearDown();
    std::copy(savedNoise_.begin(), savedNoise_.end(), std::begin(DitherNoiseTable));
  }

  // A mono wave whose every sample differs from its neighbours.
  ProjektInfo* PatternWave(const char* name, int64_t frames, int step) {
    ProjektInfo* wave = Wave(name, frames, 44100, 16, kSiRam, 1);
    if (wave == nullptr) return nullptr;
    SampleInfo* s = ListFirstAs<SampleInfo>(&wave->pi_Samples);
    VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < s->si_Size; ++i) WriteVPointerSample(vp, static_cast<float>((i * step) % 20001 - 10000));
    FreeVPointer(vp, __FILE__, __LINE__);
    return wave;
  }

  // The wave shown as a view whose track turns it down and pans it, its
  // object split at `split` so that an edit across it must render.
  ProjektInfo* TurnedDownView(ProjektInfo* wave, int64_t split) {
    ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
    if (view == nullptr) return nullptr;
    SampleInfo* track = ListFirstAs<SampleInfo>(&view->pi_Samples);
    track->si_MixSettings.volume = kTrackVolume;
    track->si_MixSettings.pan = kTrackPan;
    PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects);
    if (o == nullptr || SplitObjectAt(view, track, o, split, 0, 0) == nullptr) return nullptr;
    // The user's split and track settings are a step in the view's history,
    // as the commands that make them leave it.
    ++view->pi_ChangeCount;
    if (CreateUndoProjekt(view, 0, kUndoForce, 0, 0) == nullptr) return nullptr;
    return view;
  }

  // What the view plays over [0, its length), interleaved stereo.
  std::vector<int16_t> Played(ProjektInfo* view) {
    const std::string path = Folder() + "played.wav";
    ProcessRunFlag.store(1);
    MixdownFormat f;
    f.channels = 2;
    if (!MixdownRangeToWaveFile(view, 0, view->pi_Length, path, f)) return {};
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44) return {};
    std::vector<int16_t> out((bytes.size() - 44) / 2);
    std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
    return out;
  }

  // The largest difference of two plays over the frames [from, to).
  static int MaxDeviation(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int64_t from, int64_t to) {
    int worst = 0;
    for (int64_t i = 2 * from; i < 2 * to && i < static_cast<int64_t>(std::min(a.size(), b.size())); ++i) {
      worst = std::max(worst, std::abs(a[static_cast<size_t>(i)] - b[static_cast<size_t>(i)]));
    }
    return a.size() == b.size() ? worst : 1 << 16;
  }

  // The 16-bit samples of a wave's first track (both sides interleaved).
  static std::vector<int16_t> Values(ProjektInfo* p) {
    SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
    EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size()) * 2));
    return v;
  }

  // What the view's first track plays and where, object by object.
  struct Placed {
    const ProjektInfo* source;
    int64_t start, end, offset, sourceEnd;
    bool operator==(const Placed&) const = default;
  };
  static std::vector<Placed> Objects(ProjektInfo* view) {
    std::vector<Placed> out;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&view->pi_Samples)->si_Objects); o;
         o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject)
        out.push_back({o->ple_PI, o->ple_StartZeit, o->ple_EndZeit, o->ple_SourceOffset, o->ple_SourceEnd});
    }
    return out;
  }

  static bool ShowsARender(ProjektInfo* view, ProjektInfo* wave) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&view->pi_Samples)->si_Objects); o;
         o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject && o->ple_PI != nullptr && o->ple_PI != wave) return true;
    }
    return false;
  }

  void Send(CVel4View* window, uint32_t id) {
    ut::ModalGuard guard([](HWND dlg) { ::SendMessage(dlg, WM_COMMAND, IDOK, 0); }, 5000);
    ::SendMessage(::GetParent(window->m_hWnd), WM_COMMAND, id, 0);
    ut::Pump();
  }

  // The transport loops the marked range of `p` into a WAVE file through
  // the file device, one 4096-frame step of the device clock at a time.
  void StartFilePlayback(ProjektInfo* p) {
    devicePath_ = Folder() + "device.wav";
    transport_.SetUp(devicePath_);
    p->pi_PlayMode = 0;
    ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
    ASSERT_EQ(StartPreLoadedPlay(p, 0), 1);
  }
  void RunPlayback(int blocks) {
    for (int i = 0; i < blocks && Playback().playing.load() != 0; ++i) {
      transport_.Clock().Advance(4096);
      DispatchPlaybackMessages();
    }
  }
  // The stereo frames the device was sent.
  std::vector<int16_t> DevicePlayed() {
    std::ifstream in(devicePath_, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    audio::WaveFileLayout layout;
    if (!audio::ParseWaveFileHeader(bytes.data(), bytes.size(), &layout)) return {};
    std::vector<int16_t> played(static_cast<size_t>(layout.dataBytes / 2));
    std::memcpy(played.data(), bytes.data() + layout.dataOffset, played.size() * 2);
    return played;
  }

  std::vector<float> savedNoise_ = std::vector<float>(kDitherNoiseTableSize);
  std::string devicePath_;
  playtest::NullTransport transport_;
};

// Each edit renders the marked range of the view (objects split inside
// it) and works on the render. Outside what the edit changes, the view
// plays as before; where it changes, as the edit of the old play would
// sound. With the track's stages in the render too, the view would play
// the range turned down and panned twice.
TEST_F(WaveViewRenderCommandsTest, AnEditOnARenderSoundsAtTheTracksLevel) {
  constexpr int64_t kFrames = 200000, kLeft = 120000, kRight = 140000;
  enum class Expect { kInverted, kSilent, kReversed, kLoopedAtItsEnd };
  struct Case {
    const char* what;
    uint32_t command;
    Expect expect;
    bool playsOn;  // false: the command stops the play itself, before any render
  };
  const Case cases[] = {
      {"invert phase", kCmdInvert, Expect::kInverted, true},
      {"silence", kCmdSilence, Expect::kSilent, true},
      {"reverse, a destructive effect", kCmdReverse, Expect::kReversed, false},
      {"create loop", static_cast<uint32_t>(kCmdCreateLoop), Expect::kLoopedAtItsEnd, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* wave = PatternWave("render", kFrames, 37);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* view = TurnedDownView(wave, (kLeft + kRight) / 2);
    ASSERT_NE(view, nullptr);
    CVel4View* window = ShowWhole(view, 500, 300);
    const std::vector<int16_t> before = Played(view);
    ASSERT_EQ(before.size(), static_cast<size_t>(2 * kFrames));

    // The user marks the range and plays it in a loop, then edits it.
    view->pi_RangeInfo.ri_Left = kLeft;
    view->pi_RangeInfo.ri_Right = kRight;
    StartFilePlayback(view);
    RunPlayback(2);
    ASSERT_NE(Playback().playing.load(), 0);
    Send(window, c.command);
    if (c.playsOn) {
      EXPECT_NE(Playback().playing.load(), 0) << "the render leaves the play running";
    }
    RunPlayback(50);  // ten times round the loop
    transport_.TearDown();
    EXPECT_TRUE(shown_.empty()) << shown_.front();
    ASSERT_TRUE(ShowsARender(view, wave)) << "the edit went into a render";

    const std::vector<int16_t> after = Played(view);
    ASSERT_EQ(after.size(), before.size());
    std::vector<int16_t> expected = before;
    int64_t unchangedTo = kFrames;  // the loop changes the end of its range only
    for (int64_t f = kLeft; f < kRight; ++f) {
      for (int side = 0; side < 2; ++side) {
        const auto at = static_cast<size_t>(2 * f + side);
        switch (c.expect) {
          case Expect::kInverted: expected[at] = static_cast<int16_t>(-before[at]); break;
          case Expect::kSilent: expected[at] = 0; break;
          case Expect::kReversed:
            expected[at] = before[static_cast<size_t>(2 * (kLeft + kRight - 1 - f) + side)];
            break;
          case Expect::kLoopedAtItsEnd: unchangedTo = kLeft; break;
        }
      }
    }
    EXPECT_LE(MaxDeviation(after, expected, 0, unchangedTo), 1);
    if (c.expect == Expect::kLoopedAtItsEnd) {
      // The loop fades its end into what comes before its start; only
      // after its start may the view play otherwise.
      EXPECT_LE(MaxDeviation(after, expected, kRight, kFrames), 1);
      EXPECT_NE(MaxDeviation(after, before, kLeft, kRight), 0) << "the loop was made";
    }
    if (c.playsOn) {
      // Some rounds after the edit (past the buffers queued before it) the
      // device plays the range as the view plays it now.
      const std::vector<int16_t> played = DevicePlayed();
      constexpr int64_t kLength = kRight - kLeft, kFrom = 3 * kLength;
      EXPECT_GE(played.size(), static_cast<size_t>(2 * (kFrom + 2 * kLength))) << "the device got the play";
      int worst = played.size() < static_cast<size_t>(2 * (kFrom + 2 * kLength)) ? 1 << 16 : 0;
      for (int64_t i = 2 * kFrom; i < static_cast<int64_t>(played.size()); ++i) {
        const int64_t frame = kLeft + (i / 2) % kLength;
        worst = std::max(worst, std::abs(played[static_cast<size_t>(i)] - after[static_cast<size_t>(2 * frame + i % 2)]));
      }
      EXPECT_LE(worst, 1);
    }
    CloseAllProjekte(0);
    ut::Pump();
    shown_.clear();
  }
}

// Joining the wave a view shows with another mono wave takes the view as
// its objects sound: the render replaces them in the view, which then
// plays as before, and the left side of the stereo wave holds the
// objects' sound, the view's track volume and pan not in it.
TEST_F(WaveViewRenderCommandsTest, JoiningAViewsWaveKeepsTheViewsLevelAndTheObjectsSound) {
  constexpr int64_t kFrames = 50000;
  ProjektInfo* wave = PatternWave("left", kFrames, 37);
  ProjektInfo* other = PatternWave("right", kFrames, 53);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(other, nullptr);
  ProjektInfo* view = TurnedDownView(wave, kFrames / 3);
  ASSERT_NE(view, nullptr);
  CVel4View* window = ShowWhole(view, 500, 300);
  const std::vector<int16_t> before = Played(view);
  ASSERT_EQ(before.size(), static_cast<size_t>(2 * kFrames));
  const std::vector<int16_t> source = Values(wave);
  const std::vector<Placed> objects = Objects(view);
  ASSERT_EQ(objects.size(), 2u);
  SetLinkProjectsDialog([other](ProjektInfo*& left, ProjektInfo*& right) {
    EXPECT_NE(left, nullptr);
    right = other;
    return true;
  });
  Send(window, kCmdJoinMonos);
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  ASSERT_TRUE(ShowsARender(view, wave));
  EXPECT_LE(MaxDeviation(Played(view), before, 0, kFrames), 1);

  ProjektInfo* stereo = nullptr;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    if (s != nullptr && s->si_Channels == 2) stereo = p;
  }
  ASSERT_NE(stereo, nullptr);
  ASSERT_EQ(stereo->pi_Length, kFrames);
  const std::vector<int16_t> joined = Values(stereo);
  ASSERT_EQ(joined.size(), static_cast<size_t>(2 * kFrames));
  const std::vector<int16_t> others = Values(other);
  int worstLeft = 0, worstRight = 0;
  for (int64_t f = 0; f < kFrames; ++f) {
    worstLeft = std::max(worstLeft, std::abs(joined[static_cast<size_t>(2 * f)] - source[static_cast<size_t>(f)]));
    worstRight = std::max(worstRight, std::abs(joined[static_cast<size_t>(2 * f + 1)] - others[static_cast<size_t>(f)]));
  }
  EXPECT_LE(worstLeft, 1);
  EXPECT_EQ(worstRight, 0);

  // The render replaced the view's objects; Undo in the view brings them
  // back as they were, and the view plays as before.
  Send(window, kCmdUndo);
  EXPECT_TRUE(Objects(view) == objects) << "the view's objects are back after Undo";
  EXPECT_FALSE(ShowsARender(view, wave));
  EXPECT_LE(MaxDeviation(Played(view), before, 0, kFrames), 1);
}

}  // namespace
}  // namespace rx
