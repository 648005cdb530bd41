// The pen in a wave view (a wave project shown as an arrangement): the
// stroke goes into a render of the section that takes the objects' place,
// so the wave file keeps its samples, and the arrangement's history holds
// the stroke as one step. What the view plays is read through the
// mixdown, as the file the user would save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/lists.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/range_commands.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/dither.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/project/viewmap.h"
#include "engine/services/periph_mixdown.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "engine/tests/null_transport_util.h"
#include "platform/audio/wave_device.h"
#include "platform/audio/wave_file.h"
#include "engine/project/project_shell.h"
#include "engine/core/runtime.h"
#include "shell/services/view_options.h"
#include "engine/edit/wave_undo.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/caption_status.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/sample_drawing.h"
#include "shell/view/section.h"
#include "shell/view/view_draw.h"

namespace rx {
namespace {

namespace ut = ui::testing;

class WaveViewPenTest : public viewtest::ViewMouseTest {
 protected:
  void SetUp() override {
    ViewMouseTest::SetUp();
    // What the view plays is compared sample for sample: the noise that
    // the dither of an earlier run left in its table stays out.
    std::copy(std::begin(DitherNoiseTable), std::end(DitherNoiseTable), savedNoise_.begin());
    std::fill(std::begin(DitherNoiseTable), std::end(DitherNoiseTable), 0.0f);
    Settings().MouseModeP = kModeWaveDraw;
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      return answer_;
    });
  }
  void TearDown() override {
    Settings().MouseModeP = kModeRange;
    ViewMouseTest::TearDown();
    std::copy(savedNoise_.begin(), savedNoise_.end(), std::begin(DitherNoiseTable));
  }

  // A view of a wave whose every sample differs from its neighbours, so
  // that a render a frame off or a lost loop shows.
  ProjektInfo* View(int64_t frames, int channels, int bits = 16, bool disk = false) {
    const uint32_t memory = disk ? kSiDisk | kSiWaveFile : kSiRam;
    const uint32_t flags = channels == 2 ? memory | kSiStereo : memory;
    ProjektInfo* wave = Wave("pen", frames, 44100, bits, flags, channels);
    if (wave == nullptr) return nullptr;
    SampleInfo* s = ListFirstAs<SampleInfo>(&wave->pi_Samples);
    // The same pattern on the 16-bit scale in every sample width.
    const float scale = bits == 8 ? 1.0f / 256.0f : bits == 32 ? 1.0f / 32768.0f : 1.0f;
    VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < s->si_Size; ++i) {
      float v = static_cast<float>((i * 37) % 20001 - 10000) * scale;
      if (bits == 8) v = std::round(v);
      WriteVPointerSample(vp, v);
    }
    FreeVPointer(vp, __FILE__, __LINE__);
    if (disk && WriteAllPagesForProjekt(wave) != 1) return nullptr;
    return periphery::BuildVipFromWaveProjekt(wave, false);
  }

  // What the view plays over [0, its length), interleaved 16-bit values.
  std::vector<int16_t> Played(ProjektInfo* view, int channels) {
    const std::string path = Folder() + "played.wav";
    ProcessRunFlag.store(1);
    MixdownFormat f;
    f.channels = channels;
    if (!MixdownRangeToWaveFile(view, 0, view->pi_Length, path, f)) return {};
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44) return {};
    std::vector<int16_t> out((bytes.size() - 44) / 2);
    std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
    return out;
  }

  void Section(ProjektInfo* view, int64_t a, int64_t b) {
    ViewMapping* m = GetMasterMapping(view, 0);
    m->vm_First = a;
    m->vm_Last = b;
    ApplyPaneSection(view, 0, 0, 0);
  }

  static void Stroke(HWND w, POINT a, POINT b) {
    ut::Advance(1000);
    ut::MouseDown(w, a);
    ut::MouseMove(w, POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}, ut::kLeft);
    ut::MouseMove(w, b, ut::kLeft);
    ut::MouseUp(w, b);
  }

  // The first interleaved index where two plays differ at or after `from`,
  // or -1.
  static int64_t FirstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int64_t from = 0) {
    for (size_t i = static_cast<size_t>(from); i < std::min(a.size(), b.size()); ++i) {
      if (a[i] != b[i]) return static_cast<int64_t>(i);
    }
    return a.size() == b.size() ? -1 : static_cast<int64_t>(std::min(a.size(), b.size()));
  }

  struct ObjectPlace {
    int64_t start, end, offset, sourceEnd, loopStart, loopEnd;
    uint32_t loop;
    bool operator==(const ObjectPlace&) const = default;
  };
  static std::vector<ObjectPlace> Places(ProjektInfo* view) {
    std::vector<ObjectPlace> out;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&view->pi_Samples); t; t = ListNextAs(t)) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        out.push_back({o->ple_StartZeit, o->ple_EndZeit, o->ple_SourceOffset, o->ple_SourceEnd, o->ple_LoopStart,
                       o->ple_LoopEnd, o->ple_Flags & kObjectLoop});
      }
    }
    return out;
  }

  // The transport plays `p` over [0, frames) into a WAVE file through the
  // file device, one 4096-frame step of the device clock at a time.
  void StartFilePlayback(ProjektInfo* p, int64_t frames) {
    devicePath_ = Folder() + "device.wav";
    transport_.SetUp(devicePath_);
    p->pi_RangeInfo.ri_Left = 0;
    p->pi_RangeInfo.ri_Right = frames;
    p->pi_PlayMode = 8;
    ASSERT_EQ(PreLoadPlay(p, 1.0, 1), 1);
    ASSERT_EQ(StartPreLoadedPlay(p, 0), 1);
  }
  void RunPlayback(int blocks) {
    for (int i = 0; i < blocks && Playback().playing.load() != 0; ++i) {
      transport_.Clock().Advance(4096);
      DispatchPlaybackMessages();
    }
  }
  void StopFilePlayback() { transport_.TearDown(); }
  // The first `frames` stereo frames the device was sent; empty when it
  // got fewer.
  std::vector<int16_t> DevicePlayed(int64_t frames) {
    std::ifstream in(devicePath_, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    audio::WaveFileLayout layout;
    if (!audio::ParseWaveFileHeader(bytes.data(), bytes.size(), &layout) ||
        layout.dataBytes < static_cast<uint64_t>(4 * frames)) {
      return {};
    }
    std::vector<int16_t> played(static_cast<size_t>(2 * frames));
    std::memcpy(played.data(), bytes.data() + layout.dataOffset, played.size() * 2);
    return played;
  }

  int answer_ = 0;  // the button the question at a stroke's end is answered with
  std::vector<float> savedNoise_ = std::vector<float>(kDitherNoiseTableSize);
  std::string devicePath_;
  playtest::NullTransport transport_;
};

// Far out the press only zooms. A stroke is one step "Draw curves": Undo
// brings back the objects and what they play, Redo the stroke, and a
// stroke drawn the other way writes the same line, also over an object
// that starts inside its source and loops.
TEST_F(WaveViewPenTest, AStrokeIsOneStepUndoneAndRedoneExactlyAndTheSameBothWays) {
  struct Case {
    const char* what;
    int64_t offset;               // where the object starts in its source
    int64_t loopStart, loopEnd;   // source time; equal: no loop
    int64_t from, to;             // the section
  };
  const Case cases[] = {
      {"the whole wave as its object", 0, 0, 0, 0, 2500},
      // Its render has the number the first case's had: what that one left
      // beside its file must not come back in its place.
      {"an object with an offset and a loop", 3000, 5000, 6000, 1000, 3500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* view = View(40000, 1);
    ASSERT_NE(view, nullptr);
    PlayListEntry* o = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&view->pi_Samples)->si_Objects);
    ASSERT_NE(o, nullptr);
    if (c.offset != 0 || c.loopEnd > c.loopStart) {
      o->ple_SourceOffset = c.offset;
      o->ple_EndZeit = o->ple_StartZeit + (o->ple_SourceEnd - c.offset);
      o->ple_Flags |= kObjectLoop;
      o->ple_LoopStart = c.loopStart;
      o->ple_LoopEnd = c.loopEnd;
    }
    CVel4View* window = Show(view, 500, 300);
    const HWND w = window->m_hWnd;
    ViewMapping* m = GetMasterMapping(view, 0);
    const int top = m->vm_Y0 + 10, bottom = m->vm_Y0 + m->vm_Height - 10;
    const std::vector<int16_t> before = Played(view, 1);
    ASSERT_EQ(before.size(), static_cast<size_t>(view->pi_Length));
    const std::vector<ObjectPlace> placed = Places(view);
    const int stepsBefore = view->pi_UndoCount;

    // 20 samples a pixel: the press zooms to 8 and draws nothing.
    Section(view, 0, 20 * m->vm_Width);
    ut::Advance(1000);
    ut::Click(w, POINT{m->vm_X0 + 100, (top + bottom) / 2});
    EXPECT_EQ(m->vm_Last - m->vm_First, 8 * m->vm_Width);
    EXPECT_EQ(Played(view, 1), before);
    EXPECT_EQ(view->pi_UndoCount, stepsBefore);

    Section(view, c.from, c.to);
    if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {  // the same before the stroke
      ViewOptionWords()[view->pi_ViewOptionSet] |= kViewOptObjectWaves;
      ::InvalidateRect(w, nullptr, TRUE);
      ::UpdateWindow(w);
      for (int i = 0; i < 20; ++i) ut::Pump();
      EXPECT_EQ(std::system((std::string("import -window root '") + grab + "-before-" +
                             std::to_string(c.offset) + ".png'").c_str()), 0);
    }
    const POINT a{m->vm_X0 + 100, top}, b{m->vm_X0 + 300, bottom};
    Stroke(w, a, b);
    EXPECT_TRUE(shown_.empty()) << "the history keeps the stroke: no question";
    // The status line tells the last point: its position and its value as
    // a volume in dB (the lowest row lies far below 0 dB).
    const std::string status = StatusPaneText(0);
    EXPECT_EQ(status.rfind("P: ", 0), 0u) << status;
    EXPECT_NE(status.find(" dB"), std::string::npos) << status;
    EXPECT_EQ(status, EnvelopePointStatusText(view, PixelToPosition(m, b.x),
                                              static_cast<float>(static_cast<int32_t>(PixelYToValue(m, b.y))), 0));
    const std::vector<int16_t> drawn = Played(view, 1);
    if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {  // a look under Xvfb
      ::InvalidateRect(w, nullptr, TRUE);
      ::UpdateWindow(w);
      for (int i = 0; i < 20; ++i) ut::Pump();
      EXPECT_EQ(std::system((std::string("import -window root '") + grab + "-pen-" +
                             std::to_string(c.offset) + ".png'").c_str()), 0);
    }
    const int64_t lo = PixelToPosition(m, a.x), hi = PixelToPosition(m, b.x);
    EXPECT_EQ(FirstDifference(drawn, before), lo);
    EXPECT_EQ(FirstDifference(drawn, before, hi + 1), -1) << "nothing changes after the stroke";
    EXPECT_GT(drawn[lo], 10000);
    EXPECT_LT(drawn[hi], -10000);
    ASSERT_GT(view->pi_UndoCount, 0);
    EXPECT_EQ(std::string(GetUndoSnapshotAt(view, 0)->pi_UndoName).rfind("Draw curves\t", 0), 0u)
        << GetUndoSnapshotAt(view, 0)->pi_UndoName;

    ASSERT_GE(UndoProjektStep(view, 0), 0);
    EXPECT_EQ(Places(view), placed);
    EXPECT_EQ(FirstDifference(Played(view, 1), before), -1);
    ASSERT_GE(RedoProjektStep(view), 0);
    EXPECT_EQ(FirstDifference(Played(view, 1), drawn), -1);

    // From the other end: the same samples.
    ASSERT_GE(UndoProjektStep(view, 0), 0);
    Section(view, c.from, c.to);
    Stroke(w, b, a);
    EXPECT_EQ(FirstDifference(Played(view, 1), drawn), -1);
    // A second stroke over the first draws into a render of its own: the
    // first one's Undo still finds its samples.
    const std::vector<int16_t> once = Played(view, 1);
    Section(view, c.from, c.to);
    Stroke(w, POINT{a.x + 50, bottom}, POINT{b.x - 50, top});
    ASSERT_NE(FirstDifference(Played(view, 1), once), -1);
    ASSERT_GE(UndoProjektStep(view, 0), 0);
    EXPECT_EQ(FirstDifference(Played(view, 1), once), -1);
    ASSERT_GE(UndoProjektStep(view, 0), 0);
    EXPECT_EQ(FirstDifference(Played(view, 1), before), -1);
    CloseAllProjekte(0);
    ut::Pump();
  }
}

// What the view plays after a stroke is the line between the points the
// pointer passed, whatever the object made of its source (a gain, a fade)
// and whatever width the source has; Undo and Redo, again and again, bring
// back exactly the play before and the line.
TEST_F(WaveViewPenTest, TheViewPlaysTheDrawnLineThroughUndoAndRedo) {
  struct Case {
    const char* what;
    int bits;
    uint32_t gain;      // 0xFFFF unity
    int32_t fadeIn;     // samples
    int tolerance;      // what the source's width leaves of the line
  };
  const Case cases[] = {
      {"16 bit", 16, 0xFFFF, 0, 0},
      {"16 bit, half gain and a fade in under the stroke", 16, 0x7FFF, 1500, 0},
      {"8 bit", 8, 0xFFFF, 0, 128},
      {"float", 32, 0xFFFF, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* view = View(40000, 1, c.bits);
    ASSERT_NE(view, nullptr);
    PlayListEntry* o = ListFirstAs<PlayListEntry>(&ListFirstAs<SampleInfo>(&view->pi_Samples)->si_Objects);
    ASSERT_NE(o, nullptr);
    o->ple_Gain = c.gain;
    o->ple_FadeIn = c.fadeIn;
    CVel4View* window = Show(view, 500, 300);
    const HWND w = window->m_hWnd;
    ViewMapping* m = GetMasterMapping(view, 0);
    Section(view, 0, 2500);
    const std::vector<int16_t> before = Played(view, 1);
    ASSERT_EQ(before.size(), static_cast<size_t>(view->pi_Length));
    const POINT pts[3] = {{m->vm_X0 + 60, m->vm_Y0 + 20}, {m->vm_X0 + 200, m->vm_Y0 + m->vm_Height - 30},
                          {m->vm_X0 + 330, m->vm_Y0 + m->vm_Height / 2 + 7}};
    int64_t pos[3];
    int32_t value[3];
    for (int i = 0; i < 3; ++i) {
      pos[i] = PixelToPosition(m, pts[i].x);
      value[i] = static_cast<int32_t>(PixelYToValue(m, pts[i].y));
    }
    ut::Advance(1000);
    ut::MouseDown(w, pts[0]);
    ut::MouseMove(w, pts[1], ut::kLeft);
    ut::MouseMove(w, pts[2], ut::kLeft);
    ut::MouseUp(w, pts[2]);
    // The line by hand: each segment from its left point, the value cut
    // towards zero along the slope.
    std::vector<int32_t> expected(before.begin(), before.end());
    for (int k = 0; k < 2; ++k) {
      const double slope = static_cast<double>(value[k + 1] - value[k]) / static_cast<double>(pos[k + 1] - pos[k]);
      for (int64_t p = pos[k]; p <= pos[k + 1]; ++p) {
        expected[static_cast<size_t>(p)] = value[k] + static_cast<int32_t>(static_cast<double>(p - pos[k]) * slope);
      }
    }
    const auto matches = [&](const std::vector<int16_t>& played, const char* when) {
      ASSERT_EQ(played.size(), expected.size()) << when;
      int wrong = 0;
      for (size_t i = 0; i < played.size(); ++i) {
        const int tolerance = static_cast<int64_t>(i) >= pos[0] && static_cast<int64_t>(i) <= pos[2] ? c.tolerance : 0;
        if (std::abs(played[i] - expected[i]) > tolerance && wrong++ < 3) {
          ADD_FAILURE() << when << ": frame " << i << " plays " << played[i] << ", expected " << expected[i];
        }
      }
      EXPECT_EQ(wrong, 0) << when;
    };
    matches(Played(view, 1), "drawn");
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      ASSERT_GE(UndoProjektStep(view, 0), 0);
      EXPECT_EQ(FirstDifference(Played(view, 1), before), -1) << "after Undo";
      ASSERT_GE(RedoProjektStep(view), 0);
      matches(Played(view, 1), "after Redo");
    }
    CloseAllProjekte(0);
    ut::Pump();
  }
}

// Where the arrangement keeps no steps the user is asked at the end:
// "take over" keeps the stroke, "Undo" takes all of it back, also where
// the section scrolled on under the held button.
TEST_F(WaveViewPenTest, WithoutAHistoryTheQuestionKeepsOrTakesBackTheWholeStroke) {
  struct Case {
    const char* what;
    int answer;
    bool kept;
  };
  for (const Case& c : {Case{"take over", 0, true}, Case{"Undo", 1, false}}) {
    SCOPED_TRACE(c.what);
    GetProjectSettings().undoVirtual = false;
    answer_ = c.answer;
    shown_.clear();
    ProjektInfo* view = View(40000, 1);
    ASSERT_NE(view, nullptr);
    CVel4View* window = Show(view, 500, 300);
    const HWND w = window->m_hWnd;
    ViewMapping* m = GetMasterMapping(view, 0);
    const std::vector<int16_t> before = Played(view, 1);
    Section(view, 0, 2500);
    ut::Advance(1000);
    ut::MouseDown(w, POINT{m->vm_X0 + 100, m->vm_Y0 + 5});
    ut::MouseMove(w, POINT{m->vm_X0 + m->vm_Width - 5, m->vm_Y0 + 20}, ut::kLeft);
    Section(view, 2500, 5000);  // as the auto-scroll moves it
    ut::MouseMove(w, POINT{m->vm_X0 + 300, m->vm_Y0 + m->vm_Height - 5}, ut::kLeft);
    ut::MouseUp(w, POINT{m->vm_X0 + 300, m->vm_Y0 + m->vm_Height - 5});
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], "Drawing finished\nShall the new Wave shape be taken over?");
    const std::vector<int16_t> after = Played(view, 1);
    if (c.kept) {
      EXPECT_NE(after[1000], before[1000]);
      EXPECT_NE(after[4000], before[4000]);
    } else {
      EXPECT_EQ(FirstDifference(after, before), -1);
    }
    CloseAllProjekte(0);
    ut::Pump();
  }
  GetProjectSettings().undoVirtual = true;
}

// The volume pen in a wave view: a stroke along the lane's middle leaves
// what plays alone, one along its top doubles it, limited to full scale.
TEST_F(WaveViewPenTest, TheVolumePenKeepsTheMiddleAndDoublesAtTheTop) {
  struct Case {
    const char* what;
    bool top;
  };
  for (const Case& c : {Case{"middle", false}, Case{"top", true}}) {
    SCOPED_TRACE(c.what);
    Settings().MouseModeP = kModeWaveVolume;
    ProjektInfo* view = View(40000, 1);
    ASSERT_NE(view, nullptr);
    CVel4View* window = Show(view, 500, 300);
    ViewMapping* m = GetMasterMapping(view, 0);
    Section(view, 0, 2500);
    const std::vector<int16_t> before = Played(view, 1);
    // The first row at or below the middle of the lane's span, or the top.
    int y = m->vm_Y0;
    const double middle = (static_cast<double>(m->vm_ValueTop) + m->vm_ValueBottom) / 2;
    if (!c.top) {
      while (y < m->vm_Y0 + m->vm_Height && static_cast<int32_t>(PixelYToValue(m, y)) > middle) ++y;
    }
    const POINT a{m->vm_X0 + 100, y}, b{m->vm_X0 + 300, y};
    Stroke(window->m_hWnd, a, b);
    const std::vector<int16_t> after = Played(view, 1);
    const int64_t lo = PixelToPosition(m, a.x), hi = PixelToPosition(m, b.x);
    const double gain = (static_cast<int32_t>(PixelYToValue(m, y)) - m->vm_ValueBottom) * 2.0 / (m->vm_ValueTop - m->vm_ValueBottom);
    int wrong = 0;
    for (int64_t q = 0; q < static_cast<int64_t>(after.size()); ++q) {
      const int16_t was = before[static_cast<size_t>(q)];
      const int want = q >= lo && q < hi ? static_cast<int>(std::clamp(std::trunc(was * gain), -32768.0, 32767.0)) : was;
      if (after[static_cast<size_t>(q)] != want && wrong++ < 3) ADD_FAILURE() << q << ": " << after[static_cast<size_t>(q)] << " != " << want;
    }
    EXPECT_EQ(wrong, 0);
    CloseAllProjekte(0);
    ut::Pump();
  }
  Settings().MouseModeP = kModeWaveDraw;
}

// A stroke while the view plays draws as one at rest, and is one step.
TEST_F(WaveViewPenTest, AStrokeWhileTheViewPlaysDrawsAndIsOneStep) {
  ProjektInfo* view = View(40000, 1);
  ASSERT_NE(view, nullptr);
  CVel4View* window = Show(view, 500, 300);
  ViewMapping* m = GetMasterMapping(view, 0);
  Section(view, 0, 2500);
  const std::vector<int16_t> before = Played(view, 1);
  const int steps = view->pi_UndoCount;
  Playback().playProject = view;
  Playback().playing = 1;
  Stroke(window->m_hWnd, POINT{m->vm_X0 + 100, m->vm_Y0 + 10}, POINT{m->vm_X0 + 300, m->vm_Y0 + m->vm_Height - 10});
  Playback().playing = 0;
  Playback().playProject = nullptr;
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  const std::vector<int16_t> drawn = Played(view, 1);
  EXPECT_EQ(FirstDifference(drawn, before), PixelToPosition(m, m->vm_X0 + 100));
  EXPECT_EQ(view->pi_UndoCount, steps + 1);
  ASSERT_GE(UndoProjektStep(view, 0), 0);
  EXPECT_EQ(FirstDifference(Played(view, 1), before), -1);
  CloseAllProjekte(0);
  ut::Pump();
}

// Without a history each stroke's render takes the place of the one
// before, which nothing plays any more: its number is used again, so the
// strokes go on past the ten render files, each keeping what the earlier
// ones drew around it.
TEST_F(WaveViewPenTest, WithoutAHistoryTheStrokesGoOnPastTheRenderFiles) {
  GetProjectSettings().undoVirtual = false;
  answer_ = 0;  // take over
  ProjektInfo* view = View(40000, 1);
  ASSERT_NE(view, nullptr);
  CVel4View* window = Show(view, 500, 300);
  ViewMapping* m = GetMasterMapping(view, 0);
  std::vector<int16_t> last = Played(view, 1);
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    Section(view, 0, 2500);
    shown_.clear();
    const POINT a{m->vm_X0 + 50 + 20 * i, i % 2 ? m->vm_Y0 + 10 : m->vm_Y0 + m->vm_Height - 10};
    const POINT b{m->vm_X0 + 350 - 10 * i, i % 2 ? m->vm_Y0 + m->vm_Height - 10 : m->vm_Y0 + 10};
    Stroke(window->m_hWnd, a, b);
    ASSERT_EQ(shown_.size(), 1u);
    ASSERT_EQ(shown_[0], "Drawing finished\nShall the new Wave shape be taken over?");
    const std::vector<int16_t> now = Played(view, 1);
    const int64_t lo = PixelToPosition(m, std::min(a.x, b.x)), hi = PixelToPosition(m, std::max(a.x, b.x));
    // (Its first frame may hold the value an earlier stroke left there.)
    const int64_t first = FirstDifference(now, last);
    EXPECT_GE(first, lo);
    EXPECT_LE(first, hi);
    EXPECT_EQ(FirstDifference(now, last, hi + 1), -1) << "an earlier stroke was lost";
    last = now;
  }
  CloseAllProjekte(0);
  ut::Pump();
  GetProjectSettings().undoVirtual = true;
}

// A stroke carried past the pane's edge scrolls the section from the
// heartbeat and draws on when the pointer comes back into the lane;
// answered with "Undo", the whole stroke goes, in a wave view as in a wave
// project, and "take over" keeps what was drawn beyond the section of the
// press.
TEST_F(WaveViewPenTest, AStrokeThatScrolledOnIsTakenBackWhole) {
  struct Case {
    const char* what;
    bool view;
    int answer;
  };
  const Case cases[] = {{"view, Undo", true, 1}, {"view, take over", true, 0}, {"wave, Undo", false, 1},
                        {"wave, take over", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetProjectSettings().undoVirtual = false;
    answer_ = c.answer;
    shown_.clear();
    ProjektInfo* view = View(60000, 1);
    ASSERT_NE(view, nullptr);
    ProjektInfo* wave = Wave("plain", 60000, 44100, 16, kSiRam, 1);
    ASSERT_NE(wave, nullptr);
    SampleInfo* s = ListFirstAs<SampleInfo>(&wave->pi_Samples);
    VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < s->si_Size; ++i) WriteVPointerSample(vp, static_cast<float>((i * 37) % 20001 - 10000));
    FreeVPointer(vp, __FILE__, __LINE__);
    ProjektInfo* p = c.view ? view : wave;
    const auto values = [&] {
      if (c.view) return Played(view, 1);
      std::vector<int16_t> out(static_cast<size_t>(s->si_Size));
      VPointer* rp = CreateVPointerAuto(s, 0, 0, __FILE__, __LINE__, 0);
      for (int16_t& v : out) v = static_cast<int16_t>(ReadVPointerSample(rp));
      FreeVPointer(rp, __FILE__, __LINE__);
      return out;
    };
    CVel4View* window = Show(p, 500, 300);
    ASSERT_NE(window, nullptr);
    const HWND w = window->m_hWnd;
    ViewMapping* m = GetMasterMapping(p, 0);
    const std::vector<int16_t> before = values();
    Section(p, 0, 2500);
    ut::Advance(1000);
    ut::MouseDown(w, POINT{m->vm_X0 + 100, m->vm_Y0 + 5});
    ut::Advance(300);
    ut::MouseMove(w, POINT{m->vm_X0 + m->vm_Width - 2, m->vm_Y0 + 20}, ut::kLeft);
    for (int i = 0; i < 6; ++i) {
      ut::MouseMove(w, POINT{m->vm_X0 + m->vm_Width + 10 + (i % 2), m->vm_Y0 + 30 + i}, ut::kLeft);
      Tick(30);
    }
    const int64_t scrolledTo = m->vm_Last;
    const POINT back{m->vm_X0 + m->vm_Width - 20, m->vm_Y0 + m->vm_Height - 5};
    ut::MouseMove(w, back, ut::kLeft);
    ut::MouseUp(w, back);
    EXPECT_GT(scrolledTo, 2600) << "the section scrolled on";
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], "Drawing finished\nShall the new Wave shape be taken over?");
    const std::vector<int16_t> after = values();
    if (c.answer == 1) {
      EXPECT_EQ(FirstDifference(after, before), -1);
    } else {
      EXPECT_NE(after[1000], before[1000]);
      EXPECT_NE(FirstDifference(after, before, 2600), -1) << "drawn beyond the section of the press";
    }
    CloseAllProjekte(0);
    ut::Pump();
  }
  GetProjectSettings().undoVirtual = true;
}

// Every stroke in a wave view takes a render file of its own; once none
// is left the press says so and changes nothing, and the strokes before
// still come back one by one with Undo.
TEST_F(WaveViewPenTest, WhenNoRenderFileIsLeftThePressSaysSoAndLosesNothing) {
  ProjektInfo* view = View(40000, 1);
  ASSERT_NE(view, nullptr);
  CVel4View* window = Show(view, 500, 300);
  const HWND w = window->m_hWnd;
  ViewMapping* m = GetMasterMapping(view, 0);
  const int top = m->vm_Y0 + 10, bottom = m->vm_Y0 + m->vm_Height - 10;
  std::vector<std::vector<int16_t>> plays{Played(view, 1)};
  const std::vector<ObjectPlace> placed = Places(view);
  int strokes = 0;
  for (int i = 0; i < 12 && shown_.empty(); ++i) {
    Section(view, 0, 2500);
    Stroke(w, POINT{m->vm_X0 + 50 + 20 * i, i % 2 ? top : bottom}, POINT{m->vm_X0 + 350 - 10 * i, i % 2 ? bottom : top});
    if (!shown_.empty()) break;
    ++strokes;
    plays.push_back(Played(view, 1));
    ASSERT_NE(FirstDifference(plays.back(), plays[plays.size() - 2]), -1) << i;
  }
  ASSERT_EQ(shown_.size(), 1u) << strokes << " strokes";
  EXPECT_EQ(shown_[0], "No free render file is left; save the project first!");
  EXPECT_GE(strokes, 9);
  EXPECT_EQ(FirstDifference(Played(view, 1), plays.back()), -1) << "the refused press changed the play";
  for (int i = strokes; i > 0; --i) {
    SCOPED_TRACE(i);
    ASSERT_GE(UndoProjektStep(view, 0), 0);
    EXPECT_EQ(FirstDifference(Played(view, 1), plays[static_cast<size_t>(i - 1)]), -1);
  }
  EXPECT_EQ(Places(view), placed);
  CloseAllProjekte(0);
  ut::Pump();
}

// A stroke over the border of two objects that cross-fade draws one line
// over both; the play around it and Undo keep the cross-fade as it was.
TEST_F(WaveViewPenTest, AStrokeOverACrossfadeDrawsOneLineAndUndoKeepsTheFade) {
  ProjektInfo* view = View(40000, 1);
  ASSERT_NE(view, nullptr);
  SampleInfo* t = ListFirstAs<SampleInfo>(&view->pi_Samples);
  PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
  ASSERT_NE(o, nullptr);
  PlayListEntry* right = SplitObjectAt(view, t, o, 1200, 0, 0);
  ASSERT_NE(right, nullptr);
  // The right one starts 300 earlier in time and in its source: the two
  // overlap over [900, 1200) and fade across.
  right->ple_StartZeit -= 300;
  right->ple_SourceOffset -= 300;
  right->ple_FadeIn = 300;
  o->ple_FadeOut = 300;
  CVel4View* window = Show(view, 500, 300);
  const HWND w = window->m_hWnd;
  ViewMapping* m = GetMasterMapping(view, 0);
  Section(view, 0, 2500);
  const std::vector<int16_t> before = Played(view, 1);
  const std::vector<ObjectPlace> placed = Places(view);
  const POINT a{PositionToPixel(m, 600), m->vm_Y0 + 30}, b{PositionToPixel(m, 1600), m->vm_Y0 + m->vm_Height - 30};
  const int64_t pa = PixelToPosition(m, a.x), pb = PixelToPosition(m, b.x);
  const int32_t va = static_cast<int32_t>(PixelYToValue(m, a.y)), vb = static_cast<int32_t>(PixelYToValue(m, b.y));
  ut::Advance(1000);
  ut::MouseDown(w, a);
  ut::MouseMove(w, b, ut::kLeft);
  ut::MouseUp(w, b);
  const std::vector<int16_t> drawn = Played(view, 1);
  const double slope = static_cast<double>(vb - va) / static_cast<double>(pb - pa);
  int wrong = 0;
  for (int64_t q = 0; q < static_cast<int64_t>(drawn.size()); ++q) {
    const int32_t want = q >= pa && q <= pb ? va + static_cast<int32_t>(static_cast<double>(q - pa) * slope)
                                            : before[static_cast<size_t>(q)];
    if (drawn[static_cast<size_t>(q)] != want && wrong++ < 3) ADD_FAILURE() << q << ": " << drawn[static_cast<size_t>(q)] << " != " << want;
  }
  EXPECT_EQ(wrong, 0);
  ASSERT_GE(UndoProjektStep(view, 0), 0);
  EXPECT_EQ(Places(view), placed);
  EXPECT_EQ(FirstDifference(Played(view, 1), before), -1);
  CloseAllProjekte(0);
  ut::Pump();
}

// In the range mode a drag over a wave view's object marks a range and
// leaves the object and what it plays alone, before a stroke and after
// one (whose render object then lies under the drag); Undo of the stroke
// keeps the range marked after it.
TEST_F(WaveViewPenTest, ARangeDragInAWaveViewMarksARangeAndMovesNoObject) {
  ProjektInfo* view = View(40000, 1);
  ASSERT_NE(view, nullptr);
  CVel4View* window = Show(view, 500, 300);
  const HWND w = window->m_hWnd;
  ViewMapping* m = GetMasterMapping(view, 0);
  Section(view, 0, 2500);
  const int y = m->vm_Y0 + m->vm_Height / 2;
  for (const bool stroke : {false, true}) {
    SCOPED_TRACE(stroke ? "after a stroke" : "before");
    if (stroke) {
      Settings().MouseModeP = kModeWaveDraw;
      Stroke(w, POINT{m->vm_X0 + 80, m->vm_Y0 + 10}, POINT{m->vm_X0 + 380, m->vm_Y0 + m->vm_Height - 10});
      Section(view, 0, 2500);
    }
    Settings().MouseModeP = kModeRange;
    const std::vector<ObjectPlace> placed = Places(view);
    const std::vector<int16_t> before = Played(view, 1);
    ut::Advance(1000);
    ut::Drag(w, POINT{m->vm_X0 + 150, y}, POINT{m->vm_X0 + 320, y}, 6);
    EXPECT_EQ(view->pi_RangeInfo.ri_Left, PixelToPosition(m, m->vm_X0 + 150));
    EXPECT_EQ(view->pi_RangeInfo.ri_Right, PixelToPosition(m, m->vm_X0 + 320));
    EXPECT_EQ(Places(view), placed);
    EXPECT_EQ(FirstDifference(Played(view, 1), before), -1);
  }
  const RangeInfo marked = view->pi_RangeInfo;
  ASSERT_GE(UndoProjektStep(view, 0), 0);
  ASSERT_GE(RedoProjektStep(view), 0);
  EXPECT_EQ(view->pi_RangeInfo.ri_Left, marked.ri_Left);
  EXPECT_EQ(view->pi_RangeInfo.ri_Right, marked.ri_Right);
  CloseAllProjekte(0);
  ut::Pump();
}

// A stereo view shown with its channels apart: the lower half draws the
// right channel only; shown together, a stroke draws both.
TEST_F(WaveViewPenTest, TheLowerHalfOfASplitStereoViewDrawsTheRightChannel) {
  struct Case {
    const char* what;
    bool split;
    bool leftChanges;
  };
  for (const Case& c : {Case{"split", true, false}, Case{"together", false, true}}) {
    SCOPED_TRACE(c.what);
    ProjektInfo* view = View(20000, 2);
    ASSERT_NE(view, nullptr);
    CVel4View* window = Show(view, 500, 300);
    uint32_t& word = ViewOptionWords()[view->pi_ViewOptionSet];
    const uint32_t options = word;
    word = c.split ? options | kViewOptStereoSplit : options & ~kViewOptStereoSplit;
    ViewMapping* m = GetMasterMapping(view, 0);
    Section(view, 0, 2500);
    const std::vector<int16_t> before = Played(view, 2);
    ASSERT_EQ(before.size(), 40000u);
    const int lower = m->vm_Y0 + m->vm_Height * 3 / 4;
    Stroke(window->m_hWnd, POINT{m->vm_X0 + 100, lower - 20}, POINT{m->vm_X0 + 300, lower + 20});
    const std::vector<int16_t> after = Played(view, 2);
    int changed[2] = {0, 0};
    for (size_t i = 0; i < after.size(); ++i) changed[i % 2] += after[i] != before[i] ? 1 : 0;
    EXPECT_GT(changed[1], 500);
    if (c.leftChanges) {
      EXPECT_GT(changed[0], 500);
    } else {
      EXPECT_EQ(changed[0], 0);
    }
    word = options;
    CloseAllProjekte(0);
    ut::Pump();
  }
}


// A wave project opened read-only from files the user may write: the pen
// opens them for writing and draws, and Undo brings back every sample.
// With the file protected on disk the press says the project is read-only
// and neither the samples nor the file change.
TEST_F(WaveViewPenTest, AReadOnlyWaveProjectIsOpenedForWritingWhereTheDiskAllows) {
  GetWaveUndoSettings() = WaveUndoSettings{};
  InstallWaveRangeUndo();
  auto values = [](SampleInfo* s) {
    std::vector<int16_t> out;
    VPointer* vp = CreateVPointerAuto(s, 0, 0, __FILE__, __LINE__, 1);
    for (int64_t i = 0; i < s->si_Size; ++i) out.push_back(static_cast<int16_t>(ReadVPointerSample(vp)));
    FreeVPointer(vp, __FILE__, __LINE__);
    return out;
  };
  auto fileBytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  struct Case {
    const char* name;
    bool protectedOnDisk;
  };
  for (const Case& c : {Case{"writable", false}, Case{"protected", true}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Wave(c.name, 20000, 44100, 16, kSiDisk | kSiWaveFile, 1);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 1);
    for (int64_t i = 0; i < s->si_Size; ++i) WriteVPointerSample(vp, static_cast<float>((i * 37) % 20001 - 10000));
    FreeVPointer(vp, __FILE__, __LINE__);
    ASSERT_EQ(WriteAllPagesForProjekt(p), 1);
    const std::vector<int16_t> before = values(s);
    const std::string file = s->si_Extension->sfi_Name;
    const std::string bytes = fileBytes(file);
    // As an open with write protection leaves the project.
    p->pi_Flags |= kPiNoWrite;
    p->pi_Flags2 |= kPi2OpenedReadOnly;
    s->si_Flags2 |= 0x20000;
    ASSERT_EQ(ReOpenSampleFile(s), 1);
    // Mode bits do not stop root: there the file is moved aside instead,
    // which no open for writing gets past either.
    const bool aside = c.protectedOnDisk && ::geteuid() == 0;
    if (c.protectedOnDisk) {
      ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    }
    if (aside) std::filesystem::rename(file, file + ".aside");
    CVel4View* window = Show(p, 500, 300);
    ViewMapping* m = GetMasterMapping(p, 0);
    m->vm_First = 0;
    m->vm_Last = 2500;
    ApplyPaneSection(p, 0, 0, 0);
    shown_.clear();
    const size_t messages = Messages().size();
    Stroke(window->m_hWnd, POINT{m->vm_X0 + 100, m->vm_Y0 + 10}, POINT{m->vm_X0 + 300, m->vm_Y0 + m->vm_Height - 10});
    if (aside) std::filesystem::rename(file + ".aside", file);
    std::vector<std::string> said = shown_;
    const std::vector<std::string> all = Messages();
    said.insert(said.end(), all.begin() + static_cast<std::ptrdiff_t>(messages), all.end());
    if (c.protectedOnDisk) {
      // A file moved aside is also reported missing as the pen tries it.
      ASSERT_EQ(said.size(), aside ? 3u : 1u);
      EXPECT_EQ(said.back().rfind("This is a Read-Only project!", 0), 0u) << said.back();
      EXPECT_EQ(p->pi_Flags & kPiNoWrite, kPiNoWrite);
      EXPECT_EQ(fileBytes(file), bytes);
      if (!aside) {
        EXPECT_EQ(values(s), before);
      }
    } else {
      EXPECT_TRUE(said.empty()) << said.front();
      EXPECT_EQ(p->pi_Flags & kPiNoWrite, 0u);
      const std::vector<int16_t> drawn = values(s);
      const int64_t first = PixelToPosition(m, m->vm_X0 + 100);
      EXPECT_NE(drawn[first + 10], before[first + 10]);
      EXPECT_NE(fileBytes(file), bytes) << "the stroke reaches the file";
      ASSERT_EQ(UndoRangeStep(p), 1);
      EXPECT_EQ(values(s), before);
    }
    ::chmod(file.c_str(), 0644);
    CloseAllProjekte(0);
    ut::Pump();
  }
  RemoveWaveRangeUndo();
  GetWaveUndoSettings() = WaveUndoSettings{};
}


// A stroke in a wave project while the transport really plays it into a
// file: the stroke is one step, the play goes on, and what plays after the
// stroke, ahead of the buffers filled before the press, is the drawn line.
TEST_F(WaveViewPenTest, AStrokeDuringRealPlaybackIsOneStepAndTheDrawnLinePlays) {
  constexpr int64_t kFrames = 200000;
  GetWaveUndoSettings() = WaveUndoSettings{};
  InstallWaveRangeUndo();
  ProjektInfo* p = Wave("playing", kFrames, 44100, 16, kSiRam | kSiStereo, 2);
  ASSERT_NE(p, nullptr);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  auto values = [s] {
    std::vector<int16_t> out;
    VPointer* vp = CreateVPointerAuto(s, 0, 0, __FILE__, __LINE__, 1);
    for (int64_t i = 0; i < s->si_Size; ++i) out.push_back(static_cast<int16_t>(ReadVPointerSample(vp)));
    FreeVPointer(vp, __FILE__, __LINE__);
    return out;
  };
  VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 1);
  for (int64_t i = 0; i < s->si_Size; ++i) WriteVPointerSample(vp, static_cast<float>((i * 37) % 20001 - 10000));
  FreeVPointer(vp, __FILE__, __LINE__);
  const std::vector<int16_t> before = values();
  CVel4View* window = Show(p, 500, 300);
  ViewMapping* m = GetMasterMapping(p, 0);

  StartFilePlayback(p, kFrames);
  RunPlayback(2);
  ASSERT_NE(Playback().playing.load(), 0);
  ASSERT_EQ(CanUndoRangeStep(p), 0);
  Section(p, 120000, 122500);
  const POINT a{m->vm_X0 + 100, m->vm_Y0 + 10}, b{m->vm_X0 + 300, m->vm_Y0 + m->vm_Height - 10};
  const int64_t from = PixelToPosition(m, a.x);
  Stroke(window->m_hWnd, a, b);
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  EXPECT_NE(Playback().playing.load(), 0) << "the stroke leaves the play running";
  RunPlayback(80);  // past the end, which the device file's length shows
  StopFilePlayback();

  const std::vector<int16_t> drawn = values();
  ASSERT_EQ(FirstDifference(drawn, before), 2 * from);
  const std::vector<int16_t> played = DevicePlayed(kFrames);
  ASSERT_EQ(played.size(), static_cast<size_t>(2 * kFrames));
  // Past the start fade the device played the drawn samples throughout:
  // the old ones up to the stroke, the line from there.
  EXPECT_EQ(FirstDifference(played, drawn, 2000), -1);
  EXPECT_NE(FirstDifference(played, before, 2000), -1);
  // One step takes the whole stroke back.
  ASSERT_EQ(UndoRangeStep(p), 1);
  EXPECT_EQ(values(), before);
  EXPECT_EQ(CanUndoRangeStep(p), 0);
  CloseAllProjekte(0);
  ut::Pump();
  RemoveWaveRangeUndo();
  GetWaveUndoSettings() = WaveUndoSettings{};
}

// The render a stroke draws in takes the place of objects on the track, so
// it holds what the objects sound before the track's volume and the
// arrangement's mix shift: played again through them it sounds as the
// objects did, outside the stroke sample for sample, not turned down twice.
TEST_F(WaveViewPenTest, WhatTheTrackDoesToTheObjectsIsHeardOnceAfterAStroke) {
  struct Case {
    const char* what;
    int32_t volume;  // the track's, 0x7fff unity
    int32_t shift;   // the arrangement's mix shift
  };
  for (const Case& c : {Case{"the track at half volume", 0x4000, 0}, Case{"a mix shift", 0x7fff, 2}}) {
    SCOPED_TRACE(c.what);
    ProjektInfo* view = View(40000, 1);
    ASSERT_NE(view, nullptr);
    ListFirstAs<SampleInfo>(&view->pi_Samples)->si_MixSettings.volume = c.volume;
    view->pi_MixShift = c.shift;
    CVel4View* window = Show(view, 500, 300);
    ViewMapping* m = GetMasterMapping(view, 0);
    Section(view, 10000, 12500);
    const std::vector<int16_t> before = Played(view, 1);
    ASSERT_EQ(before.size(), 40000u);
    const POINT a{m->vm_X0 + 100, m->vm_Y0 + 10}, b{m->vm_X0 + 300, m->vm_Y0 + m->vm_Height - 10};
    const int64_t lo = PixelToPosition(m, a.x), hi = PixelToPosition(m, b.x);
    Stroke(window->m_hWnd, a, b);
    const std::vector<int16_t> drawn = Played(view, 1);
    // The render reaches 8000 frames beyond the section on each side.
    EXPECT_EQ(FirstDifference(drawn, before), lo);
    EXPECT_EQ(FirstDifference(drawn, before, hi + 1), -1);
    CloseAllProjekte(0);
    ut::Pump();
  }
}

// A stroke in a wave view while the transport plays the view: the render
// it draws in is made beside the play, which goes on with its devices
// open; what plays from the stroke on is the drawn line, and Undo brings
// back the objects and every sample the view plays.
TEST_F(WaveViewPenTest, AStrokeInAPlayingWaveViewLeavesThePlayRunningAndTheLineIsHeard) {
  constexpr int64_t kFrames = 200000;
  struct Case {
    const char* what;
    int channels;
    bool disk;  // the wave read from its file, as the play's disk cache streams it
  };
  for (const Case& c : {Case{"mono", 1, false}, Case{"stereo", 2, false}, Case{"mono from disk", 1, true}}) {
    SCOPED_TRACE(c.what);
    ProjektInfo* view = View(kFrames, c.channels, 16, c.disk);
    ASSERT_NE(view, nullptr);
    CVel4View* window = Show(view, 500, 300);
    ViewMapping* m = GetMasterMapping(view, 0);
    const std::vector<int16_t> before = Played(view, 2);
    ASSERT_EQ(before.size(), static_cast<size_t>(2 * kFrames));
    const std::vector<ObjectPlace> placed = Places(view);
    const int stepsBefore = view->pi_UndoCount;

    StartFilePlayback(view, kFrames);
    RunPlayback(2);
    ASSERT_NE(Playback().playing.load(), 0);
    Section(view, 120000, 122500);
    const POINT a{m->vm_X0 + 100, m->vm_Y0 + 10}, b{m->vm_X0 + 300, m->vm_Y0 + m->vm_Height - 10};
    const int64_t lo = PixelToPosition(m, a.x), hi = PixelToPosition(m, b.x);
    Stroke(window->m_hWnd, a, b);
    EXPECT_TRUE(shown_.empty()) << shown_.front();
    EXPECT_NE(Playback().playing.load(), 0) << "the stroke leaves the play running";
    EXPECT_EQ(view->pi_UndoCount, stepsBefore + 1);
    RunPlayback(80);  // past the end, which the device file's length shows
    StopFilePlayback();

    const std::vector<int16_t> played = DevicePlayed(kFrames);
    ASSERT_EQ(played.size(), static_cast<size_t>(2 * kFrames)) << "the device got every frame of the play";
    const std::vector<int16_t> drawn = Played(view, 2);
    EXPECT_EQ(FirstDifference(drawn, before), 2 * lo);
    EXPECT_EQ(FirstDifference(drawn, before, 2 * (hi + 1)), -1) << "nothing changes after the stroke";
    EXPECT_GT(drawn[static_cast<size_t>(2 * lo)], 10000);
    EXPECT_LT(drawn[static_cast<size_t>(2 * hi)], -10000);
    // Past the start fade the device played what the view plays now: the
    // old samples up to the stroke, the line from there.
    EXPECT_EQ(FirstDifference(played, drawn, 2000), -1);
    ASSERT_GE(UndoProjektStep(view, 0), 0);
    EXPECT_EQ(Places(view), placed);
    EXPECT_EQ(FirstDifference(Played(view, 2), before), -1);
    CloseAllProjekte(0);
    ut::Pump();
  }
}

}  // namespace
}  // namespace rx
