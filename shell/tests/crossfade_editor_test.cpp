// The crossfade editor opened from its menu command on an arrangement of
// two overlapping objects: what the user types and clicks reaches the
// objects at once, OK leaves one undo step, Cancel gives every object
// back, the fields hold their ranges and the defaults go to the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/edit/arr_objects.h"
#include "engine/edit/crossfade_ops.h"
#include "engine/edit/crossfade_presets.h"
#include "engine/mixing/fade_gain.h"
#include "engine/mixing/object_render.h"
#include "engine/playback/object_positions.h"
#include "engine/tests/edit_object_util.h"
#include "engine/storage/storage_diskspace.h"
#include "shell/objecteditor/crossfade_editor.h"
#include "shell/objecteditor/nudge_selection.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/menu_dialog_fixture.h"

namespace rx {
namespace {

constexpr uint32_t kCmdUndo = 32968;
enum : int {
  kSamples = 205, kInEdit = 143, kOutEdit = 149, kInFader = 1148, kInExp = 141, kOutExp = 147,
  kLenPlus1 = 509, kLenMinus1 = 507, kShiftPlus1 = 512, kInCosineBox = 471, kAsym = 573, kInOffset = 580, kOutOffset = 581, kSymmetric = 583, kGet = 270, kSet = 271, kOff = 3,
};

// The object flags the editor may change.
constexpr uint32_t kCrossfadeFlags = kObjectAutoCrossfade | kObjCrossfadeAsymmetric | kObjCosineFadeIn | kObjCosineFadeOut;
// The fields of an object that the editor may change.
struct ObjectState {
  int64_t start, end, sourceOffset, sourceEnd;
  int32_t fadeIn, fadeOut;
  int16_t shapeIn, shapeOut;
  uint32_t flags;
  double inOffset, outOffset;
  bool operator==(const ObjectState&) const = default;
};
ObjectState StateOf(const PlayListEntry* o) {
  return {o->ple_StartZeit, o->ple_EndZeit,   o->ple_SourceOffset, o->ple_SourceEnd,
          o->ple_FadeIn,    o->ple_FadeOut,   o->ple_FadeShape[0], o->ple_FadeShape[1],
          o->ple_Flags & kCrossfadeFlags, o->ple_FadeInOffset, o->ple_FadeOutOffset};
}

void PrintTo(const ObjectState& s, std::ostream* os) {
  *os << "start " << s.start << " end " << s.end << " source " << s.sourceOffset << ".." << s.sourceEnd << " fades "
      << s.fadeIn << "/" << s.fadeOut << " shapes " << s.shapeIn << "/" << s.shapeOut << " flags " << std::hex
      << s.flags << std::dec << " offsets " << s.inOffset << "/" << s.outOffset;
}

std::string Field(HWND h, int id) { return ::GetDlgItemString(h, id); }

class CrossFadeEditorTest : public MenuDialogTest {
 protected:
  void SetUp() override {
    MenuDialogTest::SetUp();
    savedDefaults_ = CrossfadePresets()[0];
    source_ = Ramp("xfe-src", 100000);
    arr_ = Windowed(Arrangement("xfe-arr", 1, 44100, 100000));
    // The earlier object over [0, 40000), the later one over [20000, 60000).
    early_ = edittest::PlaceObject(arr_, source_, 0, 0, 0, 40000, false);
    late_ = edittest::PlaceObject(arr_, source_, 0, 20000, 0, 40000, true);
    ASSERT_NE(early_, nullptr);
    ASSERT_NE(late_, nullptr);
    UpdateTrackObjectFades(arr_, ListFirstAs<SampleInfo>(&arr_->pi_Samples));
  }
  void TearDown() override {
    CrossfadePresets()[0] = savedDefaults_;
    MenuDialogTest::TearDown();
  }
  // The two objects again (an undo step may rebuild the track's list).
  void Refind() {
    const std::vector<PlayListEntry*> objects = edittest::TrackObjects(arr_, 0);
    ASSERT_EQ(objects.size(), 2u);
    early_ = objects[0];
    late_ = objects[1];
  }
  bool Edit(std::function<void(HWND)> act) { return SendAnswered(kCmdCrossFadeEditor, std::move(act)); }

  CrossfadePreset savedDefaults_;
  ProjektInfo* source_ = nullptr;
  ProjektInfo* arr_ = nullptr;
  PlayListEntry* early_ = nullptr;
  PlayListEntry* late_ = nullptr;
};

// A length typed in samples and "Exp." on both sides make a symmetric
// crossfade of that length whose gains are the formula's; OK leaves one
// undo step, and Undo takes the crossfade away again.
TEST_F(CrossFadeEditorTest, TypedLengthAndShapesMakeTheCrossfadeThatOkKeeps) {
  ASSERT_EQ(arr_->pi_UndoCount, 0);
  const ObjectState before = StateOf(late_);
  ASSERT_TRUE(Edit([&](HWND h) {
    Type(h, kSamples, "8000");
    Leave(h, kSamples);
    EXPECT_EQ(Field(h, kSamples), "8.000");
    Click(h, kInExp);
    Click(h, kOutExp);
    EXPECT_EQ(Field(h, kInEdit), "100");
    EXPECT_EQ(Field(h, kOutEdit), "100");
    Click(h, IDOK);
  }));
  Refind();
  EXPECT_EQ(late_->ple_FadeIn, 8000);
  EXPECT_NE(late_->ple_Flags & kObjectAutoCrossfade, 0u);
  EXPECT_EQ(late_->ple_FadeShape[0], 100);
  EXPECT_EQ(early_->ple_FadeShape[1], 100);
  EXPECT_EQ(early_->ple_EffEndZeit, 28000);
  EXPECT_EQ(early_->ple_FadeOutLen, 8000);
  // Half way through the crossfade both sides play at 2t - t^2 = 0.75.
  EXPECT_NEAR(GetObjectFadeInGain(late_, 4000), 0.75, 1e-9);
  EXPECT_NEAR(GetObjectFadeOutGain(early_, 24000), 0.75, 1e-9);
  // The fade selection is over: the selection is the one from before.
  EXPECT_EQ(late_->ple_Flags & kObjectSelected, kObjectSelected);
  EXPECT_EQ(early_->ple_Flags & kObjectSelected, 0u);
  EXPECT_EQ(early_->ple_Flags2 & (kFadeInSelected | kFadeOutSelected), 0u);
  // The first edit's history holds the state before it and the edit.
  EXPECT_EQ(arr_->pi_UndoCount, 2);
  Send(kCmdUndo);
  Refind();
  EXPECT_EQ(StateOf(late_), before);
}

// Every preset button of both sides: its shape in the side's edit, the
// cosine box of that side, and after OK the shape and the cosine switch on
// the object's side of the crossfade.
TEST_F(CrossFadeEditorTest, EveryPresetButtonGivesItsSideItsShape) {
  const struct Preset {
    int button;
    const char* text;
    bool fadeIn;
    int16_t shape;
    bool cosine;
  } presets[] = {
      {141, "Exp.", true, 100, false},   {142, "Linear", true, 0, false},   {145, "Log.", true, -100, false},
      {155, "Cosine", true, 100, true},  {154, "Sin/Cos", true, -100, true},
      {147, "Exp.", false, 100, false},  {148, "Linear", false, 0, false},  {151, "Log.", false, -100, false},
      {153, "Cosine", false, 100, true}, {152, "Sin/Cos", false, -100, true},
  };
  for (const Preset& p : presets) {
    SCOPED_TRACE(p.button);
    std::string edit;
    bool box = !p.cosine;
    ASSERT_TRUE(Edit([&](HWND h) {
      // The button is there for the user to press, with its name.
      EXPECT_NE(::GetDlgItem(h, p.button), nullptr);
      EXPECT_EQ(Field(h, p.button), p.text);
      // Start from the other shape of that side, so that the button changes it.
      Click(h, p.fadeIn ? (p.shape == 0 ? 141 : 142) : (p.shape == 0 ? 147 : 148));
      Click(h, p.button);
      edit = Field(h, p.fadeIn ? kInEdit : 149);
      box = ::IsDlgButtonChecked(h, p.fadeIn ? kInCosineBox : 470) == BST_CHECKED;
      Click(h, IDOK);
    }));
    Refind();
    EXPECT_EQ(edit, std::to_string(p.shape));
    EXPECT_EQ(box, p.cosine);
    if (p.fadeIn) {
      EXPECT_EQ(late_->ple_FadeShape[0], p.shape);
      EXPECT_EQ((late_->ple_Flags & kObjCosineFadeIn) != 0, p.cosine);
    } else {
      EXPECT_EQ(early_->ple_FadeShape[1], p.shape);
      EXPECT_EQ((early_->ple_Flags & kObjCosineFadeOut) != 0, p.cosine);
    }
  }
}

// The cosine boxes show each side's cosine switch as the editor opens:
// the later object's for the fade-in, the earlier one's for the fade-out.
TEST_F(CrossFadeEditorTest, TheCosineBoxesShowEachObjectsSwitch) {
  for (const bool in : {false, true}) {
    for (const bool out : {false, true}) {
      SCOPED_TRACE(testing::Message() << "in " << in << " out " << out);
      late_->ple_Flags = (late_->ple_Flags & ~kObjCosineFadeIn) | (in ? kObjCosineFadeIn : 0u);
      early_->ple_Flags = (early_->ple_Flags & ~kObjCosineFadeOut) | (out ? kObjCosineFadeOut : 0u);
      bool inShown = !in, outShown = !out;
      ASSERT_TRUE(Edit([&](HWND h) {
        inShown = ::IsDlgButtonChecked(h, kInCosineBox) == BST_CHECKED;
        outShown = ::IsDlgButtonChecked(h, 470) == BST_CHECKED;
        Click(h, IDCANCEL);
      }));
      EXPECT_EQ(inShown, in);
      EXPECT_EQ(outShown, out);
      Refind();
    }
  }
}

// Cancel after every kind of change - length, shapes, cosine, asymmetric,
// offsets, the crossfade switched off - gives both objects back exactly,
// takes no undo step and leaves the arrangement unchanged.
TEST_F(CrossFadeEditorTest, CancelGivesBackEveryObject) {
  late_->ple_Flags |= kObjectAutoCrossfade;
  late_->ple_FadeIn = 4000;
  UpdateTrackObjectFades(arr_, ListFirstAs<SampleInfo>(&arr_->pi_Samples));
  const ObjectState early = StateOf(early_), late = StateOf(late_);
  const int32_t steps = arr_->pi_UndoCount, changes = arr_->pi_ChangeCount;
  ASSERT_TRUE(Edit([&](HWND h) {
    EXPECT_EQ(Field(h, kSamples), "4.000") << "the length is the later object's fade-in";
    Type(h, kSamples, "12000");
    Leave(h, kSamples);
    Click(h, kInExp);
    CheckDlgButton(h, kInCosineBox, BST_CHECKED);
    Click(h, kInCosineBox);
    CheckDlgButton(h, kAsym, BST_CHECKED);
    Click(h, kAsym);
    Type(h, kOutOffset, "30");
    Click(h, kOff);
    Click(h, IDCANCEL);
  }));
  Refind();
  EXPECT_EQ(StateOf(early_), early);
  EXPECT_EQ(StateOf(late_), late);
  EXPECT_EQ(arr_->pi_UndoCount, steps);
  EXPECT_EQ(arr_->pi_ChangeCount, changes);
}

// ">>" and "<<" end the editor with its changes and open it again on the
// neighbouring crossfade: ">>" on the next one, the object fading in and
// the one after it selected; "<<" on the one before, the earlier object
// alone selected; from the last object ">>" finds no further one and the
// editor opens on that object alone.
TEST_F(CrossFadeEditorTest, NextAndPreviousOpenTheNeighbouringCrossfade) {
  // A third object over [50000, 90000), crossfading into the later one.
  PlayListEntry* last = edittest::PlaceObject(arr_, source_, 0, 50000, 0, 40000, false);
  ASSERT_NE(last, nullptr);
  UpdateTrackObjectFades(arr_, ListFirstAs<SampleInfo>(&arr_->pi_Samples));
  const std::vector<PlayListEntry*> objects = edittest::TrackObjects(arr_, 0);
  ASSERT_EQ(objects.size(), 3u);
  const int64_t starts[3] = {objects[0]->ple_StartZeit, objects[1]->ple_StartZeit, objects[2]->ple_StartZeit};
  // The selection as starts of the selected objects.
  const auto selected = [&] {
    std::vector<int64_t> out;
    for (const PlayListEntry* o : edittest::TrackObjects(arr_, 0)) {
      if ((o->ple_Flags & kObjectSelected) != 0) out.push_back(o->ple_StartZeit);
    }
    return out;
  };
  struct Case {
    const char* name;
    std::vector<int> before;  // the objects selected at the start
    int button;
    std::vector<int> after;   // the objects selected when the editor opens again
  };
  const Case cases[] = {
      {"next from the middle", {1}, 715, {1, 2}},
      {"previous from the middle", {1}, 716, {0}},
      {"next from the last", {2}, 715, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (PlayListEntry* o : edittest::TrackObjects(arr_, 0)) {
      const int index = static_cast<int>(std::find(std::begin(starts), std::end(starts), o->ple_StartZeit) - starts);
      const bool on = std::find(c.before.begin(), c.before.end(), index) != c.before.end();
      o->ple_Flags = on ? o->ple_Flags | kObjectSelected : o->ple_Flags & ~kObjectSelected;
    }
    int opened = 0;
    std::vector<int64_t> again;
    ASSERT_TRUE(Edit([&](HWND h) {
      ++opened;
      if (opened == 1) {
        EXPECT_NE(IsWindowEnabled(GetDlgItem(h, c.button)), FALSE);
        Click(h, c.button);
      } else {
        again = selected();
        Click(h, IDCANCEL);
      }
    }));
    std::vector<int64_t> want;
    for (int index : c.after) want.push_back(starts[index]);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(again, want);
  }
}

// "Cross-fade off" makes the two objects meet in the middle of the
// crossfade the editor opened with: the later one starts there (its source
// along), the earlier one ends there, neither fades, the later one's
// crossfade flag goes; OK keeps it so.
TEST_F(CrossFadeEditorTest, CrossfadeOffMakesTheObjectsMeetInItsMiddle) {
  for (const int32_t fade : {4000, 9000}) {
    SCOPED_TRACE(fade);
    Refind();
    // [0, 40000) and [20000, 60000) again, the later one fading in.
    late_->ple_StartZeit = 20000;
    late_->ple_SourceOffset = 0;
    early_->ple_EndZeit = 40000;
    early_->ple_SourceEnd = 40000;
    late_->ple_Flags |= kObjectAutoCrossfade;
    late_->ple_FadeIn = fade;
    UpdateTrackObjectFades(arr_, ListFirstAs<SampleInfo>(&arr_->pi_Samples));
    const int64_t lateStart = late_->ple_StartZeit, lateSource = late_->ple_SourceOffset;
    const int64_t earlyEnd = early_->ple_EndZeit, earlySource = early_->ple_SourceEnd;
    std::string shown;
    ASSERT_TRUE(Edit([&](HWND h) {
      Click(h, kOff);
      shown = Field(h, kSamples);
      Click(h, IDOK);
    }));
    Refind();
    const int64_t meet = lateStart + fade / 2;
    EXPECT_EQ(late_->ple_StartZeit, meet);
    EXPECT_EQ(late_->ple_SourceOffset, lateSource + (meet - lateStart));
    EXPECT_EQ(early_->ple_EndZeit, meet);
    EXPECT_EQ(early_->ple_SourceEnd, earlySource + (meet - earlyEnd));
    EXPECT_EQ(late_->ple_FadeIn, 0);
    EXPECT_EQ(early_->ple_FadeOut, 0);
    EXPECT_EQ(late_->ple_Flags & kObjectAutoCrossfade, 0u);
    EXPECT_EQ(shown, "0");
  }
}

// The Escape that leaves the editor is the editor's: its key messages still
// queued for the arrangement when the editor goes are dropped (the
// arrangement would stop or drop its selection on them), while any other
// key after them is the user's next one and stays.
TEST_F(CrossFadeEditorTest, TheEscapeThatClosesTheEditorNeverReachesTheArrangement) {
  const HWND view = static_cast<CFrameWnd*>(arr_->pi_Window)->GetSafeHwnd();
  struct Case {
    const char* name;
    std::vector<WPARAM> queued;
    std::vector<WPARAM> left;
  } cases[] = {
      {"the Escape's key-down repeat and key-up", {VK_ESCAPE, VK_ESCAPE}, {}},
      {"a key after it", {VK_ESCAPE, 'A'}, {'A'}},
      {"no Escape at all", {'B'}, {'B'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool opened = false;
    {
      ui::testing::ModalGuard guard(
          [&](HWND h) {
            opened = true;
            for (size_t i = 0; i < c.queued.size(); ++i)
              PostMessage(view, i + 1 == c.queued.size() ? WM_KEYUP : WM_KEYDOWN, c.queued[i], 0);
            Click(h, IDCANCEL);
          },
          5000);
      // Looked at before anything pumps the queue: what the editor left
      // there is what the arrangement would get next.
      frame_->SendMessage(WM_COMMAND, kCmdCrossFadeEditor, 0);
    }
    ASSERT_TRUE(opened);
    std::vector<WPARAM> left;
    MSG m;
    while (PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) left.push_back(m.wParam);
    EXPECT_EQ(left, c.left);
  }
}

// What is typed into a shape or offset field is held to its range and
// written back; the side's fader follows its shape; the offset buttons
// put one value into both fields.
TEST_F(CrossFadeEditorTest, FieldsHoldTheirRanges) {
  struct Case {
    int field;
    const char* typed;
    const char* shown;
  } cases[] = {
      {kInEdit, "150", "100"},      {kInEdit, "-40", "-40"},      {kOutEdit, "-250", "-100"},
      {kInOffset, "120", "100.0000"}, {kOutOffset, "-5", "0.0000"}, {kInOffset, "25", "25"},
  };
  ASSERT_TRUE(Edit([&](HWND h) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      Type(h, c.field, c.typed);
      EXPECT_EQ(Field(h, c.field), c.shown);
    }
    EXPECT_EQ(CurrentFadeOut().LinLog, -100);
    Type(h, kInEdit, "150");
    EXPECT_EQ(CurrentFadeIn().LinLog, 100);
    // The fader's top is +100.
    EXPECT_EQ(SendDlgItemMessage(h, kInFader, TBM_GETPOS, 0, 0), 0);
    Click(h, kSymmetric);
    EXPECT_EQ(Field(h, kInOffset), "50.0000");
    EXPECT_EQ(Field(h, kOutOffset), "50.0000");
    Click(h, IDOK);
  }));
  Refind();
  EXPECT_DOUBLE_EQ(late_->ple_FadeInOffset, 0.5);
  EXPECT_DOUBLE_EQ(early_->ple_FadeOutOffset, 0.5);
  EXPECT_EQ(late_->ple_FadeShape[0], 100);
}

// A length longer than the material gives stops at the longest crossfade
// there can be; asked again, it stays there, and the field shows the
// crossfade as the objects have it.
TEST_F(CrossFadeEditorTest, ALengthBeyondTheMaterialStopsAtTheLongestCrossfade) {
  std::vector<std::string> shown;
  std::vector<int32_t> fades;
  ASSERT_TRUE(Edit([&](HWND h) {
    for (const char* typed : {"8000", "900000", "900000", "8000"}) {
      Type(h, kSamples, typed);
      Leave(h, kSamples);
      shown.push_back(Field(h, kSamples));
      fades.push_back(late_->ple_FadeIn);
    }
    Click(h, IDCANCEL);
  }));
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], "8.000");
  EXPECT_EQ(fades[0], 8000);
  EXPECT_GT(fades[1], 8000);
  EXPECT_LT(fades[1], 900000);
  EXPECT_EQ(shown[2], shown[1]) << "nothing more to give";
  EXPECT_EQ(fades[2], fades[1]);
  EXPECT_EQ(shown[3], "8.000");
  EXPECT_EQ(fades[3], 8000);
}

// Each fader sets its own side's shape and field, its top the "Exp." end
// (+100) and its bottom -100; the other side keeps its shape.
TEST_F(CrossFadeEditorTest, EachFaderSetsItsOwnSidesShape) {
  constexpr int kOutFader = 1147;
  struct Case {
    int fader, position;
    int field;
    const char* shown;
    int16_t in, out;  // the shapes afterwards
  };
  ASSERT_TRUE(Edit([&](HWND h) {
    Type(h, kInEdit, "10");
    Type(h, kOutEdit, "-10");
    for (const Case& c : {Case{kInFader, 20, kInEdit, "80", 80, -10}, Case{kOutFader, 150, kOutEdit, "-50", 80, -50},
                          Case{kInFader, 200, kInEdit, "-100", -100, -50}, Case{kOutFader, 0, kOutEdit, "100", -100, 100},
                          Case{kInFader, 99, kInEdit, "1", 1, 100}}) {
      SCOPED_TRACE(testing::Message() << c.fader << " at " << c.position);
      const HWND fader = GetDlgItem(h, c.fader);
      ASSERT_NE(fader, nullptr);
      SendMessage(fader, TBM_SETPOS, TRUE, c.position);
      SendMessage(h, WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, c.position), reinterpret_cast<LPARAM>(fader));
      EXPECT_EQ(Field(h, c.field), c.shown);
      EXPECT_EQ(CurrentFadeIn().LinLog, c.in);
      EXPECT_EQ(CurrentFadeOut().LinLog, c.out);
    }
    Click(h, IDCANCEL);
  }));
}

// The offset fields show each side's offset in percent with four places:
// the objects' own when the editor opens, the defaults' after "Get".
TEST_F(CrossFadeEditorTest, TheOffsetFieldsShowTheObjectsAndThenTheDefaultsOffsets) {
  late_->ple_FadeInOffset = 0.125;
  early_->ple_FadeOutOffset = 0.375;
  CrossfadePresets()[0].inRatio = 0.2f;
  CrossfadePresets()[0].outRatio = 0.75f;
  std::vector<std::string> shown;
  ASSERT_TRUE(Edit([&](HWND h) {
    shown.push_back(Field(h, kInOffset));
    shown.push_back(Field(h, kOutOffset));
    Click(h, kGet);
    shown.push_back(Field(h, kInOffset));
    shown.push_back(Field(h, kOutOffset));
    Click(h, kOff);
  }));
  EXPECT_EQ(shown, (std::vector<std::string>{"12.5000", "37.5000", "20.0000", "75.0000"}));
}

// Without any object the length comes from the defaults (35 ms: 1543
// samples at 44100 Hz) and OK still takes one undo step; "Set" stores the
// length shown in milliseconds and the sides as the defaults.
TEST_F(CrossFadeEditorTest, WithoutObjectsTheDefaultsGiveTheLengthAndSetStoresThem) {
  ProjektInfo* empty = Windowed(Arrangement("xfe-empty", 1, 44100, 100000));
  ASSERT_EQ(empty->pi_UndoCount, 0);
  CrossfadePresets()[0].time = 35;
  ASSERT_TRUE(Edit([&](HWND h) {
    EXPECT_EQ(Field(h, kSamples), "1.543");
    Type(h, kSamples, "44100");
    Leave(h, kSamples);
    Click(h, kOutExp);
    Click(h, kSet);
    Click(h, IDOK);
  }));
  EXPECT_EQ(CrossfadePresets()[0].time, 1000);
  EXPECT_EQ(CrossfadePresets()[0].outTime, 1000);
  EXPECT_EQ(CrossfadePresets()[0].shapeOut, 100);
  EXPECT_EQ(empty->pi_UndoCount, 2) << "the state before and the edit";
}

// The step buttons lengthen and shorten the crossfade by the step widths
// (held to what the fades allow) and shift it: both objects' edges move
// by the width, the crossfade's length stays.
TEST_F(CrossFadeEditorTest, StepAndShiftButtonsUseTheStepWidths) {
  const int32_t width = Settings().ObjectMoveTimeInSamples[SelectedObjectStepWidth()];
  ASSERT_GT(width, 0);
  ASSERT_LT(3 * width, 20000);
  ASSERT_TRUE(Edit([&](HWND h) {
    Click(h, kLenPlus1);
    Click(h, kLenPlus1);
    EXPECT_EQ(late_->ple_FadeIn, 2 * width);
    // The earlier object plays to the end of the crossfade at once.
    EXPECT_EQ(early_->ple_EffEndZeit, 20000 + 2 * width);
    Click(h, kLenMinus1);
    EXPECT_EQ(late_->ple_FadeIn, width);
    EXPECT_EQ(early_->ple_EffEndZeit, 20000 + width);
    EXPECT_EQ(Field(h, kSamples), FormatGroupedNumber64(width));
    Click(h, kShiftPlus1);
    EXPECT_EQ(late_->ple_StartZeit, 20000 + width);
    EXPECT_EQ(late_->ple_FadeIn, width);
    EXPECT_EQ(early_->ple_EffEndZeit, 20000 + 2 * width);
    Click(h, IDOK);
  }));
  Refind();
  EXPECT_EQ(late_->ple_StartZeit, 20000 + width);
  EXPECT_EQ(early_->ple_EffEndZeit, 20000 + 2 * width);
}

// With one object selected and none meeting it, the length buttons give
// that object's fade-in the steps; its fade-out stays as it was.
TEST_F(CrossFadeEditorTest, OnALoneObjectTheLengthButtonsStepItsFadeIn) {
  ProjektInfo* arr = Windowed(Arrangement("xfe-lone", 1, 44100, 100000));
  PlayListEntry* lone = edittest::PlaceObject(arr, source_, 0, 20000, 0, 40000, true);
  ASSERT_NE(lone, nullptr);
  UpdateTrackObjectFades(arr, ListFirstAs<SampleInfo>(&arr->pi_Samples));
  const int32_t width = Settings().ObjectMoveTimeInSamples[SelectedObjectStepWidth()];
  ASSERT_GT(width, 0);
  std::vector<int32_t> fadeIns, fadeOuts;
  ASSERT_TRUE(Edit([&](HWND h) {
    for (const int button : {kLenPlus1, kLenPlus1, kLenMinus1}) {
      Click(h, button);
      fadeIns.push_back(lone->ple_FadeIn);
      fadeOuts.push_back(lone->ple_FadeOut);
    }
    EXPECT_EQ(Field(h, kSamples), FormatGroupedNumber64(width));
    Click(h, IDOK);
  }));
  EXPECT_EQ(fadeIns, (std::vector<int32_t>{width, 2 * width, width}));
  EXPECT_EQ(fadeOuts, (std::vector<int32_t>{0, 0, 0}));
}

}  // namespace
}  // namespace rx
