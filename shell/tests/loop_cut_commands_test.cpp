// The project mode items, the soft loop of a wave project's range, the
// join of the last object cut, and the commands the document passes on to
// parts that only have their entry points yet, sent through the main frame
// as a menu item or shortcut sends them; every edit is undone again.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "effectui/services/visualisation_opening.h"
#include "engine/playback/object_limits.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/services/project_chains.h"
#include "effects/tests/test_effects.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_range_edits.h"
#include "engine/playback/dither.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/periphery/waveview.h"
#include "engine/services/edit_markers.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/edit_test_util.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/track_mix.h"
#include "io/mixer/aux_sends.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_input.h"
#include "shell/document/doc_commands.h"
#include "shell/document/loop_cut_commands.h"
#include "shell/document/vel4_doc.h"
#include "engine/services/settings_flags.h"
#include "engine/edit/wave_undo.h"
#include "shell/tests/arrangement_command_fixture.h"
#include "shell/tests/window_redraws.h"

namespace rx {
namespace {

class PlainView : public CView {
  DECLARE_DYNCREATE(PlainView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(PlainView, CView)

constexpr uint32_t kUndo = 32968, kRedo = 32969;
constexpr uint32_t kCreateLoop = 32967, kSplitAtCursor = 32942, kUndoCut = 39839;
constexpr uint32_t kUnity = 0x10000;
constexpr const char* kRefusal = "is not part of this version yet. Nothing was changed.";

class LoopCutCommands : public ArrangementCommandTest {
 protected:
  LoopCutCommands() : ArrangementCommandTest(RUNTIME_CLASS(PlainView)) {}
  void SetUp() override {
    ArrangementCommandTest::SetUp();
    if (HasFatalFailure()) return;
    GetWaveUndoSettings().undoFlags |= 0x1;
    device_ = GetTransportSettings().outputDevice;
    // A wave view's loop renders through the mixdown, which adds the dither
    // noise table; a test before this one may have filled it. The loop's
    // own writing is compared with the silent table.
    dither_ = GetDitherSettings();
    noise_.assign(DitherNoiseTable, DitherNoiseTable + kDitherNoiseTableSize);
    SilenceDither();
  }
  void TearDown() override {
    SetDitherSettings(dither_);
    std::copy(noise_.begin(), noise_.end(), DitherNoiseTable);
    GetTransportSettings().outputDevice = device_;
    ArrangementCommandTest::TearDown();
  }
  static void Range(ProjektInfo* p, int64_t left, int64_t right) {
    p->pi_RangeInfo.ri_Left = left;
    p->pi_RangeInfo.ri_Right = right;
  }

  void SilenceDither() {
    SetDitherSettings({dither_.bits, kDitherNone});
    SetupDitherNoise();
  }
  // Dither as the program's dither dialog leaves it: triangular noise of
  // one bit in the table.
  static void FillDither() {
    SetDitherSettings({1.0f, kDitherTriangular});
    SetupDitherNoise();
  }

  int device_ = 0;
  DitherSettings dither_;
  std::vector<float> noise_;
};

// The loop [2000, 3000) of a 16-bit ramp (value i is 7 i + 1): its last
// frames fade into the frames before its start, ending on the frame right
// before it, so the jump from the loop's end to its start continues the
// ramp instead of stepping back by 7000. The fade starts at the nearest
// marker within one loop length before the start, else half a loop before.

// Nothing else changes; Undo and Redo give back each state byte for byte.
TEST_F(LoopCutCommands, TheSoftLoopsEndRunsIntoItsStartAndUndoGivesTheRangeBack) {
  struct Case {
    const char* name;
    int64_t marker;  // -1 none
    int64_t fade;    // the crossfade's length
  };
  const Case cases[] = {
      {"half a loop", -1, 500},
      {"at a marker", 1800, 200},
      {"a marker too far before", 900, 500},
      {"a marker inside the loop", 2400, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Windowed(Ramp(c.name, 4000));
    if (c.marker >= 0) {
      ASSERT_NE(AddNamedMarker(p, "m", c.marker), nullptr);
    }
    Range(p, 2000, 3000);
    EXPECT_EQ(SoftLoopFadeStart(p, 2000, 3000), 2000 - c.fade);
    ASSERT_TRUE(Enabled(kCreateLoop));
    const std::vector<int16_t> before = Values(p);
    const int32_t undoCount = p->pi_WaveUndoCount;
    {
      WindowRedraws redraws(p);
      Send(kCreateLoop);
      EXPECT_TRUE(redraws.AllIn(0)) << "laid out and painted at once";
    }
    const std::vector<int16_t> after = Values(p);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(p->pi_Length, 4000);
    EXPECT_EQ(p->pi_WaveUndoCount, undoCount + 1);
    // The seam: the loop's last frame is the frame before its start.
    EXPECT_EQ(after[2999], before[1999]);
    EXPECT_EQ(after[2999] + 7, before[2000]);
    const int64_t from = 3000 - c.fade;
    for (int64_t i = 0; i < 4000; ++i) {
      if (i < from || i >= 3000) {
        ASSERT_EQ(after[i], before[i]) << "frame " << i << " outside the fade changed";
        continue;
      }
      const double t = static_cast<double>(i - from + 1) / static_cast<double>(c.fade);
      // Frame i fades into the frame one loop length before it.
      const double want = before[i] * (1.0 - t) + before[i - 1000] * t;
      // 16-bit values are cut toward zero.
      ASSERT_NEAR(after[i], want, 1.001) << "frame " << i;
    }
    // The loop stays marked.
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, 2000);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, 3000);
    for (int round = 0; round < 2; ++round) {
      Send(kUndo);
      EXPECT_EQ(Values(p), before);
      Send(kRedo);
      EXPECT_EQ(Values(p), after);
    }
    Send(kUndo);
    EXPECT_EQ(Values(p), before);
  }
}

// What the first track of an arrangement plays at each of its frames
// (objects at unit speed, 16-bit mono sources); 0 in gaps.
std::vector<int16_t> Played(ProjektInfo* vip) {
  std::vector<int16_t> out(static_cast<size_t>(vip->pi_Length), 0);
  for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&GetProjektSample(vip, 0)->si_Objects); e;
       e = ListNextAs(e)) {
    const PlayListEntry* o = ResolveEntry(e);
    if (o == nullptr || o->ple_SI == nullptr) continue;
    SampleInfo* src = o->ple_SI;
    WriteAllPagesForSI(nullptr, src, 0);
    std::vector<int16_t> v(static_cast<size_t>(src->si_Size));
    EXPECT_TRUE(ReadSampleValues(src, 0, v.data(), static_cast<int64_t>(v.size()) * 2));
    for (int64_t x = std::max<int64_t>(o->ple_StartZeit, 0); x < std::min(o->ple_EndZeit, vip->pi_Length); ++x) {
      const int64_t i = x - o->ple_StartZeit + o->ple_SourceOffset;
      if (i >= 0 && i < static_cast<int64_t>(v.size())) out[static_cast<size_t>(x)] = v[static_cast<size_t>(i)];
    }
  }
  return out;
}

// The wave view of a wave project loops the material it plays as the wave
// itself would (the loop's end faded into what comes before its start,
// ending on the frame before it), at a marker of the view or half a loop
// before; one step of the view takes it back and gives it again. With
// dither on, the span the loop reads from (one loop length before it, and
// the loop) is rendered as playback would send it, so its frames may move
// by the dither's one step; no frame outside that span changes.
TEST_F(LoopCutCommands, TheWaveViewLoopsWhatItPlaysAndItsUndoGivesTheMaterialBack) {
  struct Case {
    const char* name;
    int64_t marker;  // -1 none
    int64_t fade;
    bool dither;
  };
  for (const Case& c : {Case{"half a loop", -1, 500, false}, Case{"at a marker", 1800, 200, false},
                        Case{"dither on", -1, 500, true}}) {
    SCOPED_TRACE(c.name);
    if (c.dither) FillDither();
    ProjektInfo* w = Windowed(Ramp(c.name, 4000));
    Send(33890);  // the destructive view: the wave shown by an arrangement
    ProjektInfo* view = periphery::FindVipForWaveProjekt(w);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->pi_Flags & kPiWaveView, 0u);
    ASSERT_NE(view->pi_Window, nullptr);
    frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
    if (c.marker >= 0) {
      ASSERT_NE(AddNamedMarker(view, "m", c.marker), nullptr);
    }
    Range(view, 2000, 3000);
    ASSERT_TRUE(Enabled(kCreateLoop));
    const std::vector<int16_t> before = Played(view);
    ASSERT_EQ(before[1234], static_cast<int16_t>(1234 * 7 + 1));
    const int32_t changes = view->pi_ChangeCount, undoCount = view->pi_UndoCount;
    const size_t messages = Messages().size();
    Send(kCreateLoop);
    EXPECT_EQ(Messages().size(), messages) << (Messages().empty() ? "" : Messages().back());
    EXPECT_GT(view->pi_ChangeCount, changes) << "the view counts the change";
    EXPECT_GT(view->pi_UndoCount, undoCount) << "the view took its step";
    EXPECT_EQ(view->pi_Length, 4000);
    const std::vector<int16_t> after = Played(view);
    const double step = c.dither ? 1.0 : 0.0;
    EXPECT_NEAR(after[2999], before[1999], step) << "the seam";
    const int64_t fadeFrom = 3000 - c.fade;
    for (int64_t i = 0; i < 4000; ++i) {
      if (i < 1000 || i >= 3000) {
        ASSERT_EQ(after[i], before[i]) << "frame " << i << " outside the rendered span changed";
        continue;
      }
      if (i < fadeFrom) {
        ASSERT_NEAR(after[i], before[i], step) << "frame " << i << " outside the fade changed";
        continue;
      }
      const double t = static_cast<double>(i - fadeFrom + 1) / static_cast<double>(c.fade);
      ASSERT_NEAR(after[i], before[i] * (1.0 - t) + before[i - 1000] * t, 1.001 + step) << "frame " << i;
    }
    EXPECT_EQ(view->pi_RangeInfo.ri_Left, 2000);
    EXPECT_EQ(view->pi_RangeInfo.ri_Right, 3000);
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(Enabled(kUndo));
      Send(kUndo);
      EXPECT_EQ(Played(view), before) << "undo, round " << round;
      ASSERT_TRUE(Enabled(kRedo));
      Send(kRedo);
      EXPECT_EQ(Played(view), after) << "redo, round " << round;
    }
    SilenceDither();
  }
}

// Apply all real-time effects in a file's view asks first: Cancel keeps
// the view and its chain as they are; Continue with the box ticked writes
// the chain's sound into the view (one undo step, the member switched off
// so that it is not heard twice) and asks no more. Undo gives the sound
// back.
TEST_F(LoopCutCommands, ApplyingAViewsRealtimeEffectsAsksUntilTheBoxIsTicked) {
  constexpr uint32_t kApply = 33172, kNoQuestion = 0x1000;
  const uint32_t flags5 = GetSettingsFlags(5);
  SetSettingsFlags(5, flags5 & ~kNoQuestion);
  ProjektInfo* w = Windowed(Ramp("applyfx", 4000, false, true));
  Send(33890);  // the file's view
  ProjektInfo* view = periphery::FindVipForWaveProjekt(w);
  ASSERT_NE(view, nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
  ASSERT_NE(effects::GetMasterFxChain(view, true), nullptr);
  ASSERT_TRUE(effects::EnsureMasterAudioFXChain(view));
  auto* gain = new GainEffect(0.5f);
  ASSERT_GE(static_cast<CAudioEffChain*>(*effects::GetMasterFxChain(view, false))->AppendEffect(gain), 0);
  ASSERT_TRUE(Enabled(kApply));
  const auto first = [view] { return ListFirstAs<PlayListEntry>(&GetProjektSample(view, 0)->si_Objects); };
  const ProjektInfo* played = first()->ple_PI;
  const int steps = view->pi_UndoCount;
  size_t asked = Messages().size();
  bridge_->bridge.QueueRequesterAnswer(1);  // Cancel
  Send(kApply);
  EXPECT_EQ(Messages().size(), asked + 1) << "asked";
  EXPECT_EQ(view->pi_UndoCount, steps);
  EXPECT_TRUE(gain->IsOn());
  EXPECT_EQ(first()->ple_PI, played);
  bridge_->bridge.QueueRequesterAnswer(0, true);  // Continue, don't ask again
  Send(kApply);
  EXPECT_EQ(view->pi_UndoCount, steps + 1);
  EXPECT_FALSE(gain->IsOn());
  EXPECT_NE(first()->ple_PI, played) << "the view plays its render";
  EXPECT_NE(GetSettingsFlags(5) & kNoQuestion, 0u);
  Send(kUndo);
  EXPECT_EQ(first()->ple_PI, played) << "undo";
  gain->SetSwitchFlags(0, true);
  asked = Messages().size();
  Send(kApply);
  EXPECT_EQ(Messages().size(), asked) << "without a question";
  EXPECT_FALSE(gain->IsOn()) << "applied again";
  SetSettingsFlags(5, flags5);
  bridge_->bridge.ClearQuestions();
}

// A loop with nothing before it cannot run into its start: a range at the
// project's start, and no range at all (which becomes the whole project),
// change no sample and take no undo step, in a wave and in a file's view.
TEST_F(LoopCutCommands, ALoopWithNothingBeforeItChangesNoSample) {
  struct Case {
    const char* name;
    int64_t left, right;
  };
  for (const Case& c : {Case{"at the start", 0, 1000}, Case{"no range", 1500, 1500}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Windowed(Ramp(c.name, 3000));
    Range(p, c.left, c.right);
    const std::vector<int16_t> before = Values(p);
    const int32_t undoCount = p->pi_WaveUndoCount;
    Send(kCreateLoop);
    EXPECT_EQ(Values(p), before);
    EXPECT_EQ(p->pi_WaveUndoCount, undoCount);
    if (c.left == c.right) {
      EXPECT_EQ(p->pi_RangeInfo.ri_Left, 0);
      EXPECT_EQ(p->pi_RangeInfo.ri_Right, 3000);
    }
  }
  // The same in a file's view: nothing is rendered, the view takes no step.
  for (const Case& c : {Case{"view, at the start", 0, 1000}, Case{"view, no range", 1500, 1500}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* w = Windowed(Ramp(c.name, 3000));
    Send(33890);
    ProjektInfo* view = periphery::FindVipForWaveProjekt(w);
    ASSERT_NE(view, nullptr);
    frame_->MDIActivate(static_cast<CFrameWnd*>(view->pi_Window));
    Range(view, c.left, c.right);
    const std::vector<int16_t> before = Played(view);
    const int32_t changes = view->pi_ChangeCount, undoCount = view->pi_UndoCount;
    Send(kCreateLoop);
    EXPECT_EQ(Played(view), before);
    EXPECT_EQ(view->pi_ChangeCount, changes);
    EXPECT_EQ(view->pi_UndoCount, undoCount);
  }
}

// The mode items set the project's mode word; in the default-device mode
// the output device list shows the program's default device checked, in
// the other modes the current track's own device.
TEST_F(LoopCutCommands, TheModeItemsChooseWhichOutputDeviceTheListShows) {
  ProjektInfo* vip = Windowed(Arrangement("modes", 2));
  EXPECT_EQ(vip->pi_ModeWord, kProjectModeDefault);
  const int own = GetTrackOutputPair(GetProjektSample(vip, 0));
  const int fallback = own == 3 ? 4 : 3;
  GetTransportSettings().outputDevice = fallback;
  struct Case {
    uint32_t id;
    int32_t mode;
    int checked;
  };
  for (const Case& c : {Case{33290, 1, fallback}, Case{33291, 2, own}, Case{33290, 1, fallback}}) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(Enabled(c.id));
    const int32_t undoCount = vip->pi_UndoCount;
    {
      WindowRedraws redraws(vip);
      Send(c.id);
      EXPECT_TRUE(redraws.AllIn(5)) << "marked for the next paint with the track headers";
    }
    EXPECT_EQ(vip->pi_ModeWord, c.mode);
    EXPECT_EQ(vip->pi_UndoCount, undoCount) << "a mode is no edit";
    EXPECT_TRUE(Checked(34000 + static_cast<uint32_t>(c.checked)));
    EXPECT_FALSE(Checked(34000 + static_cast<uint32_t>(c.checked == own ? fallback : own)));
    EXPECT_FALSE(IsDocCommandPending(c.id));
  }
}

// An object cut at the cursor is joined back by "undo cut" into the object
// it was, in one undo step; pieces whose source no longer runs on from one
// into the other stay apart with the incompatibility message, and pieces of
// different volumes are joined only when the user goes on.
TEST_F(LoopCutCommands, UndoCutJoinsTheLastCutsPiecesOnlyWhereTheirSourceRunsOn) {
  struct Case {
    const char* name;
    int64_t slide;      // the right piece's content slid by this much after the cut
    uint32_t gain;      // the right piece's gain after the cut
    int answer;         // the volume question's button (-1 not asked)
    bool joined;
    bool incompatible;  // the message shows
    int64_t longer = 0;  // the right piece's end moved out by this much after the cut
    double speed = 1.0;  // the object's speed (source samples per project sample)
  };
  const Case cases[] = {
      {"pieces of one cut", 0, kUnity, -1, true, false},
      {"content slid on", 300, kUnity, -1, false, true},
      {"content slid back", -300, kUnity, -1, true, false},
      {"louder, go on", 0, 2 * kUnity, 0, true, false},
      {"louder, keep apart", 0, 2 * kUnity, 1, false, false},
      // The left piece's run would need 300 frames more than the source has.
      {"slid back and longer than the source runs on", -300, kUnity, -1, false, true, 18300},
      // Stretched objects: the joined one plays the whole's source samples.
      {"half speed", 0, kUnity, -1, true, false, 0, 0.5},
      {"slower by a third", 0, kUnity, -1, true, false, 0, 0.75},
      // At double speed the source's 40000 samples last 20000 frames: the
      // left piece, whose source ends at frame 6000, can run on the 14000
      // frames to a right piece lengthened by 9000, not 14500 for 9500.
      {"double speed, longer than the source runs on", 0, kUnity, -1, false, true, 9500, 2.0},
      {"double speed, as far as the source runs on", 0, kUnity, -1, true, false, 9000, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* wave = Ramp("cutsrc", 40000);
    ProjektInfo* vip = Windowed(Arrangement(c.name, 1, 44100, 100000));
    PlayListEntry* whole = edittest::PlaceObject(vip, wave, 0, 10000, 2000, 22000, true);
    ASSERT_NE(whole, nullptr);
    whole->ple_Gain = kUnity;
    (void)UpdateObjectDerivedPositions(whole, 0x33, 0x20000);
    if (c.speed != 1.0) SetObjectStretchFactor(vip, whole, c.speed, 0);
    const int64_t wholeEnd = whole->ple_EndZeit, wholeSourceEnd = whole->ple_SourceEnd;
    const int64_t wholeIn = whole->ple_SourceOffset, wholeOutSamples = whole->ple_SourceOutSamples;
    const int64_t wholeInSamples = whole->ple_SourceInSamples;
    frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
    Range(vip, 15000, 15000);
    ASSERT_TRUE(Enabled(kSplitAtCursor));
    Send(kSplitAtCursor);
    std::vector<PlayListEntry*> pieces = edittest::TrackObjects(vip, 0);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(GetRememberedCutPosition(), pieces[1]->ple_StartZeit);
    for (PlayListEntry* o : pieces) o->ple_Flags |= kObjFlagSelected;
    pieces[1]->ple_SourceOffset += c.slide;
    pieces[1]->ple_SourceEnd += c.slide;
    pieces[1]->ple_Gain = c.gain;
    if (c.longer != 0) {
      pieces[1]->ple_EndZeit += c.longer;
      pieces[1]->ple_SourceEnd += c.longer;
      (void)UpdateObjectDerivedPositions(pieces[1], 0x30, 0);
    }
    const int64_t leftEnd = pieces[0]->ple_EndZeit, leftSourceEnd = pieces[0]->ple_SourceEnd;
    if (c.answer >= 0) bridge_->bridge.QueueRequesterAnswer(c.answer);
    const size_t messages = Messages().size();
    const int32_t undoCount = vip->pi_UndoCount;
    ASSERT_TRUE(Enabled(kUndoCut));
    EXPECT_FALSE(IsDocCommandPending(kUndoCut));
    {
      WindowRedraws redraws(vip);
      Send(kUndoCut);
      if (c.joined) {
        EXPECT_TRUE(redraws.AllIn(0)) << "laid out and painted at once";
      } else {
        EXPECT_TRUE(redraws.modes.empty()) << "nothing changed to draw";
      }
    }
    std::vector<PlayListEntry*> now = edittest::TrackObjects(vip, 0);
    ASSERT_EQ(now.size(), c.joined ? 1u : 2u);
    const bool told = Messages().size() > messages + (c.answer >= 0 ? 1 : 0);
    EXPECT_EQ(told, c.incompatible);
    if (told) {
      EXPECT_NE(Messages().back().find("Cannot undo cut!"), std::string::npos);
    }
    if (!c.joined) {
      EXPECT_EQ(vip->pi_UndoCount, undoCount);
      EXPECT_EQ(now[0]->ple_EndZeit, leftEnd) << "the left piece is as it was";
      EXPECT_EQ(now[0]->ple_SourceEnd, leftSourceEnd);
      continue;
    }
    EXPECT_EQ(now[0]->ple_StartZeit, 10000);
    EXPECT_EQ(now[0]->ple_EndZeit, wholeEnd + c.longer);
    EXPECT_EQ(now[0]->ple_SourceOffset, wholeIn);
    EXPECT_FLOAT_EQ(now[0]->ple_Stretch, static_cast<float>(c.speed));
    EXPECT_EQ(now[0]->ple_SourceInSamples, wholeInSamples);
    EXPECT_EQ(now[0]->ple_SourceOutSamples, wholeOutSamples + std::llround(static_cast<double>(c.longer) * c.speed));
    EXPECT_LE(now[0]->ple_SourceOutSamples, wave->pi_Length) << "never past the source's end";
    EXPECT_EQ(now[0]->ple_EndZeit - now[0]->ple_StartZeit, now[0]->ple_SourceEnd - now[0]->ple_SourceOffset);
    // The joined object plays on from the left piece's run of the source.
    EXPECT_EQ(now[0]->ple_SourceEnd, wholeSourceEnd + c.longer);
    EXPECT_EQ(vip->pi_UndoCount, undoCount + 1);
    // Undo gives the two pieces back.
    Send(kUndo);
    now = edittest::TrackObjects(vip, 0);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[1]->ple_StartZeit, 15000);
    EXPECT_EQ(now[0]->ple_EndZeit, 15000);
  }
}

// The commands whose work lies with a part that only has its entry point:
// enabled where the document's rule says, and when sent they tell the user
// what is missing and change nothing. The mixer strip's option item stays
// disabled (no strip holds the focus); rebuilding the current track's strip
// does nothing without one.
TEST_F(LoopCutCommands, CommandsPassedOnTellWhatIsMissingAndChangeNothing) {
  ProjektInfo* wave = Windowed(Ramp("fwdwave", 2000));
  ProjektInfo* vip = Windowed(Arrangement("fwdvip", 2, 44100, 100000));
  ASSERT_NE(edittest::PlaceObject(vip, Ramp("fwdsrc", 5000), 0, 1000, 0, 4000, true), nullptr);
  frame_->MDIActivate(static_cast<CFrameWnd*>(vip->pi_Window));
  struct Case {
    uint32_t id;
    bool onWave, onVip;  // enabled
    const char* area;    // the refusal's subject; null: nothing is said
  };
  const Case cases[] = {
      {33878, false, false, "The mixer window"},
      {34408, false, true, nullptr},
      {33885, true, true, nullptr},  // the current track has no AUX sends to reset
      {42063, false, true, "The mixer window"},
      {42064, false, true, "The mixer window"},
      {39824, true, true, "The mixer window"},
      {33001, false, true, "The mixer window"},
      {33041, false, true, "The object lasso"},
      {33895, false, true, "The track view options"},
      {33896, false, true, "The track view options"},
      {33057, true, true, "The system information"},
      {39789, false, true, "Copying the waves"},
      {33007, true, true, "Synchronisation"},
      {39713, true, true, nullptr},  // opens the analyser windows
      {33172, false, true, "CD and DVD functions"},
      {33367, true, true, "The object processing"},
  };
  for (const Case& c : cases) {
    for (ProjektInfo* p : {wave, vip}) {
      SCOPED_TRACE(testing::Message() << c.id << " on " << p->pi_Name);
      frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
      EXPECT_FALSE(IsDocCommandPending(c.id));
      const bool enabled = p == wave ? c.onWave : c.onVip;
      EXPECT_EQ(Enabled(c.id), enabled);
      if (!enabled) continue;
      const std::vector<int16_t> samples = p == wave ? Values(p) : std::vector<int16_t>{};
      const int32_t changes = p->pi_ChangeCount, undoCount = p->pi_UndoCount;
      const size_t messages = Messages().size();
      Send(c.id);
      CloseVisualisationWindows();  // the ones 39713 opened
      EXPECT_EQ(p->pi_ChangeCount, changes);
      EXPECT_EQ(p->pi_UndoCount, undoCount);
      if (p == wave) {
        EXPECT_EQ(Values(p), samples);
      }
      if (c.area == nullptr) {
        EXPECT_EQ(Messages().size(), messages);
        continue;
      }
      ASSERT_EQ(Messages().size(), messages + 1);
      EXPECT_EQ(Messages().back().rfind(c.area, 0), 0u) << Messages().back();
      EXPECT_NE(Messages().back().find(kRefusal), std::string::npos);
    }
  }
  // The wave view's save is its own view's command only.
  EXPECT_FALSE(Enabled(33817));
  EXPECT_FALSE(IsDocCommandPending(33817));
}

// The AUX send menu's commands through the frame: the pre-fader switch
// (33878) is offered only for the current track's pending send once it has
// a bus, checked while its pre-fader bit is set; "Reset AUX Sends" (33885)
// takes the current track's sends away. Neither marks the arrangement
// modified nor leaves an undo step.
TEST_F(LoopCutCommands, TheAuxSendCommandsActOnTheCurrentTracksSends) {
  constexpr uint32_t kPreFader = 33878, kResetSends = 33885;
  ProjektInfo* vip = Windowed(Arrangement("auxcmd", 3, 44100, 100000));
  GetTrackByIndex(vip, 1)->si_TrackFlags |= kBusAux;
  const int32_t auxes = GetMixerLayout().visible_auxes;
  GetMixerLayout().visible_auxes = 2;
  ProjectMixer* m = CreateProjectMixer(vip);
  ASSERT_NE(m, nullptr);
  auto turn = [&](int column, double value) {
    SctrlControl* knob = SctrlFindControl(&m->window, 202, 0, column);
    ASSERT_NE(knob, nullptr) << column;
    SctrlSetValue(knob, value, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
  };
  TrackMixSettings* sends = &GetTrackByIndex(vip, 0)->si_MixSettings;
  auto send = [&](int n) { return &AuxSendEntries(sends->auxSends)[n]; };
  turn(0, 0.5);  // takes bus 1
  turn(1, 0.5);  // no second bus: pending, without a target
  ASSERT_GE(AuxSendCount(sends->auxSends), 2);
  ASSERT_EQ(send(1)->target, kAuxSendFree);
  EXPECT_FALSE(Enabled(kPreFader)) << "the pending send has no bus yet";
  // The bus the main window adds for it; the next turn takes it.
  GetTrackByIndex(vip, 2)->si_TrackFlags |= kBusAux;
  turn(1, 0.5);
  ASSERT_EQ(send(1)->target, 2);

  struct Step {
    const char* what;
    int32_t flagsAfter;  // of send 1, pre-fader bit only
  } steps[] = {{"switched to pre-fader", kAuxSendFaderBit}, {"and back", 0}};
  const int32_t changes = vip->pi_ChangeCount, undoCount = vip->pi_UndoCount;
  ASSERT_TRUE(Enabled(kPreFader));
  EXPECT_FALSE(Checked(kPreFader));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Send(kPreFader);
    EXPECT_EQ(send(1)->flags & kAuxSendFaderBit, step.flagsAfter);
    EXPECT_EQ(Checked(kPreFader), step.flagsAfter != 0);
    EXPECT_EQ(send(0)->flags & kAuxSendFaderBit, 0) << "the other send stays as it was";
  }

  ASSERT_TRUE(Enabled(kResetSends));
  const size_t messages = Messages().size();
  Send(kResetSends);
  EXPECT_EQ(sends->auxSends, nullptr);
  EXPECT_EQ(Messages().size(), messages) << "nothing to tell";
  EXPECT_EQ(SctrlAsSlider(SctrlFindControl(&m->window, 202, 0, 0))->sc_value, 0.0) << "the knob follows";
  EXPECT_FALSE(Enabled(kPreFader)) << "no pending send any more";
  EXPECT_EQ(FreeRetiredAuxSendLists(), 0);
  EXPECT_EQ(vip->pi_ChangeCount, changes);
  EXPECT_EQ(vip->pi_UndoCount, undoCount);
  DestroyProjectMixer(vip);
  GetMixerLayout().visible_auxes = auxes;
}

}  // namespace
}  // namespace rx
