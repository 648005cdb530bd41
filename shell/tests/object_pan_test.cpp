// An object's pan settings: the texts and numbers shown for its placement
// in each pan mode, the stored values a typed number or a turned knob
// gives, and the dialog opened from the object menus' command on the
// selected object: what the user sets reaches the object at once, OK
// leaves one undo step, Cancel gives every pan field back. The object's
// other effect slots open their editor on the object's own record; the
// AUX send and the plug-in chains open nothing here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "effectui/dialogs/paraeq_dialog.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/object_positions.h"
#include "engine/services/mix_state.h"
#include "engine/tests/edit_object_util.h"
#include "guikit/legacy/jon_knob.h"
#include "io/plugins/plugin_chain_editor.h"
#include "shell/objecteditor/object_editor_commands.h"
#include "shell/objecteditor/object_fx_slots.h"
#include "shell/objecteditor/object_pan.h"
#include "shell/objecteditor/object_pan_dialog.h"
#include "shell/objecteditor/object_state_text.h"
#include "shell/tests/menu_dialog_fixture.h"

namespace rx {
namespace {

constexpr uint32_t kCmdUndo = 32968;

PlayListEntry Placed(uint32_t flags, uint32_t flags1, int32_t pan, float width) {
  PlayListEntry o{};
  o.ple_Flags = flags;
  o.ple_Flags1 = flags1;
  o.ple_Pan = pan;
  o.ple_Width = width;
  return o;
}

// What each mode shows: the text of each side and the number behind it,
// and the smallest step beside each threshold: one step off a side's end is
// a level, not "off", and one step off the centre is that side, with its
// sign.
// The chain effect an object's slot opens: 32, 34..37, 77, 78 and 80 have
// one; the dynamics slot 4 opens the object's own record instead, and no
// other slot has a chain effect.
TEST(ObjectFxSlots, OnlyTheChainSlotsOpenAChainEffect) {
  const std::map<int, int> kinds = {{32, 362}, {34, 350}, {35, 201}, {36, 235},
                                    {37, 234}, {77, 84},  {78, 101}, {80, 24}};
  for (int slot = -1; slot <= 90; ++slot) {
    const auto it = kinds.find(slot);
    EXPECT_EQ(GetSlotEffectKind(slot), it != kinds.end() ? it->second : 0) << slot;
  }
}

TEST(ObjectPanTexts, EachModeShowsItsSidesAsTheUserReadsThem) {
  struct Case {
    const char* name;
    uint32_t flags, flags1;
    int32_t pan;
    float width;
    const char* left;
    double leftValue;
    const char* right;
    double rightValue;
  };
  const double step = 20.0 * std::log10(1.0 / 32768.0);  // one pan step from the end, in dB
  const double nearCentre = 20.0 * std::log10(1.0 - 1.0 / 32768.0);
  const Case cases[] = {
      {"balance, right side down", 0, 0, -16384, 0.0f, "R -6.0", -6.0206, "Stereo", 100},
      {"balance, left side down", 0, 0, 16384, 0.5f, "L -6.0", 6.0206, "150", 150},
      {"balance centred, mono", 0, 0, 0, -1.0f, "Pan", 0, "Mono", 0},
      {"balance, widest", 0, 0, 0, 1.0f, "Pan", 0, "Enhan.", 200},
      {"balance, right off", 0, 0, -32768, 0.0f, "R off", -50, "Stereo", 100},
      {"-4.5 dB centred", kPanModePan45, 0, 0, 0.0f, "Pan", -4.5, "Stereo", 100},
      {"-4.5 dB, left off", kPanModePan45, 0, 32768, 0.0f, "L off", 50, "Stereo", 100},
      {"-4.5 dB, half right", kPanModePan45, 0, -16384, 0.0f, "R -10.5", -10.5206, "Stereo", 100},
      {"panorama at its start", kPanModePanorama, 0, -32768, 1.0f, "R off", -50, "L off", 50},
      {"panorama, both centred", kPanModePanorama, 0, 0, 0.0f, "Pan", -4.5, "Stereo", 0},
      {"panorama, right channel half left", kPanModePanorama, 0, 0, -0.5f, "Pan", -4.5, "R -10.5", -10.5206},
      {"volume, left off", 0, kPanModeVolume, -32768, 0.0f, "L off", -90, "Vol R", 0},
      {"volume, left at 0 dB, right half", 0, kPanModeVolume, 0, -0.5f, "Vol L", 0, "R -6.0dB", -6.0206},
      {"volume, left raised", 0, kPanModeVolume, 16384, 0.0f, "L 3.5dB", 3.5218, "Vol R", 0},
      // One step beside each threshold.
      {"balance, one step from right off", 0, 0, -32767, 0.0f, "R -90.3", step, "Stereo", 100},
      {"balance, one step from left off", 0, 0, 32767, 0.0f, "L -90.3", -step, "Stereo", 100},
      {"balance, one step right of the centre", 0, 0, -1, 0.0f, "R -0.0", nearCentre, "Stereo", 100},
      {"balance, one step left of the centre", 0, 0, 1, 0.0f, "L -0.0", -nearCentre, "Stereo", 100},
      {"-4.5 dB, one step from right off", kPanModePan45, 0, -32767, 0.0f, "R -94.8", step - 4.5, "Stereo", 100},
      {"-4.5 dB, one step from left off", kPanModePan45, 0, 32767, 0.0f, "L -94.8", 4.5 - step, "Stereo", 100},
      {"volume, one step from left off", 0, kPanModeVolume, -32767, 0.0f, "L -90.3dB", step, "Vol R", 0},
      {"volume, right nearly off", 0, kPanModeVolume, 0, -0.99999f, "Vol L", 0.0, "R -100.0dB", 20.0 * std::log10(1.0 - double{0.99999f})},
      {"volume, right off", 0, kPanModeVolume, 0, -1.0f, "Vol L", 0.0, "R off", -90},
      {"balance, nearly mono", 0, 0, 0, -0.99f, "Pan", 0.0, "1", 1},
      {"balance, nearly widest", 0, 0, 0, 0.99f, "Pan", 0.0, "199", 199},
      {"panorama, right channel off", kPanModePanorama, 0, 0, -1.0f, "Pan", -4.5, "R off", -50},
      {"panorama, right channel at the left", kPanModePanorama, 0, 0, 1.0f, "Pan", -4.5, "L off", 50},
      {"panorama, right channel nearly left", kPanModePanorama, 0, 0, 0.5f, "Pan", -4.5, "L -10.5", 10.5206},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayListEntry o = Placed(c.flags, c.flags1, c.pan, c.width);
    const ObjectPanTexts t = FormatObjectPanTexts(&o);
    EXPECT_EQ(t.left, c.left);
    EXPECT_NEAR(t.leftValue, c.leftValue, 1e-4);
    EXPECT_EQ(t.right, c.right);
    EXPECT_NEAR(t.rightValue, c.rightValue, 1e-4);
  }
  // The object label's tag: a mono width with a centred pan is "pan ".
  const PlayListEntry mono = Placed(0, 0, 0, -1.0f);
  EXPECT_EQ(GetObjectPanState(&mono), -1);
  EXPECT_EQ(GetObjectPanState(nullptr), 0);
}

// Typed numbers by mode, and the knobs: the typed path scales the pan by
// 32768 and truncates toward zero, the knob path scales by 32767.
TEST(ObjectPanTexts, TypedNumbersAndKnobsStoreTheValuesOfTheirMode) {
  struct Case {
    const char* name;
    uint32_t flags, flags1;
    bool left;  // else the right field
    double typed;
    int32_t pan;
    float width;
  };
  const float panoramaFifty = static_cast<float>(1.0 - std::pow(10.0, -2.275));
  const Case cases[] = {
      {"balance -6 dB right", 0, 0, true, -6.0, -16344, 0.0f},
      {"balance 50 dB is the left side off", 0, 0, true, 50.0, 32768, 0.0f},
      {"balance 3 dB left", 0, 0, true, 3.0, 9570, 0.0f},
      {"-4.5 dB mode: -4.5 is the centre", kPanModePan45, 0, true, -4.5, 0, 0.0f},
      {"-4.5 dB mode: -10.5 right", kPanModePan45, 0, true, -10.5, -16344, 0.0f},
      {"volume -6 dB left", 0, kPanModeVolume, true, -6.0, -16344, 0.0f},
      {"volume +20 dB is held to the range", 0, kPanModeVolume, true, 20.0, 32768, 0.0f},
      {"balance width 150 %", 0, 0, false, 150.0, 0, 0.5f},
      {"balance width 0 % is mono", 0, 0, false, 0.0, 0, -1.0f},
      {"balance width beyond the range", 0, 0, false, 500.0, 0, 1.0f},
      {"panorama 50 is not quite full", kPanModePanorama, 0, false, 50.0, 0, panoramaFifty},
      {"panorama 51 is full", kPanModePanorama, 0, false, 51.0, 0, 1.0f},
      {"volume right -6 dB", 0, kPanModeVolume, false, -6.0, 0, static_cast<float>(std::pow(10.0, -0.3) - 1.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayListEntry o = Placed(c.flags, c.flags1, 0, 0.0f);
    if (c.left) {
      SetTypedObjectPan(&o, c.typed);
    } else {
      SetTypedObjectWidth(&o, c.typed);
    }
    EXPECT_EQ(o.ple_Pan, c.pan);
    EXPECT_FLOAT_EQ(o.ple_Width, c.width);
  }
  PlayListEntry o = Placed(0, 0, 0, 0.0f);
  SetObjectPanFromLeftKnob(&o, 200);
  EXPECT_EQ(o.ple_Pan, 32767);
  SetObjectPanFromLeftKnob(&o, 50);
  EXPECT_EQ(o.ple_Pan, -16383);
  SetObjectPanFromRightKnob(&o, 0);
  EXPECT_EQ(o.ple_Width, -1.0f);
  EXPECT_EQ(ObjectPanLeftKnobPosition(&o), 50);
  EXPECT_EQ(ObjectPanRightKnobPosition(&o), 0);
}

// Each mode button leaves its own bit alone set, with the mode's start
// values and knob centres; Reset comes back to the plain placement.
TEST(ObjectPanTexts, ModeButtonsSetTheirStartValuesAndResetClearsAll) {
  struct Case {
    int button;
    ObjectPanMode mode;
    int32_t pan;
    float width;
    int leftKnob, rightKnob, leftCentre, rightCentre;
  };
  const Case cases[] = {
      {160, ObjectPanMode::kBalance, 0, 0.0f, 100, 100, 100, 100},
      {161, ObjectPanMode::kPan45, 0, 0.0f, 100, 100, 100, 100},
      {162, ObjectPanMode::kPanorama, -32768, 1.0f, 0, 200, 0, 200},
      {163, ObjectPanMode::kVolume, 0, 0.0f, 100, 100, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Start from every other mode's bits and a placement of its own.
    PlayListEntry o = Placed(kPanModePan45 | kPanModePanorama | kObjectSelected, kPanModeVolume | 0x400, 1234, 0.3f);
    ASSERT_TRUE(SelectObjectPanMode(&o, c.button));
    EXPECT_EQ(GetObjectPanMode(&o), c.mode);
    EXPECT_EQ(o.ple_Pan, c.pan);
    EXPECT_EQ(o.ple_Width, c.width);
    EXPECT_EQ(ObjectPanLeftKnobPosition(&o), c.leftKnob);
    EXPECT_EQ(ObjectPanRightKnobPosition(&o), c.rightKnob);
    EXPECT_EQ(ObjectPanLeftKnobCentre(&o), c.leftCentre);
    EXPECT_EQ(ObjectPanRightKnobCentre(&o), c.rightCentre);
    const int bits = ((o.ple_Flags & kPanModePan45) != 0) + ((o.ple_Flags & kPanModePanorama) != 0) +
                     ((o.ple_Flags1 & kPanModeVolume) != 0);
    EXPECT_EQ(bits, c.mode == ObjectPanMode::kBalance ? 0 : 1);
    EXPECT_NE(o.ple_Flags & kObjectSelected, 0u) << "other flags stay";
    EXPECT_NE(o.ple_Flags1 & 0x400u, 0u) << "other switches stay";
  }
  PlayListEntry o = Placed(kPanModePanorama | kPanSwapBit, kPanModeVolume, -32768, 1.0f);
  EXPECT_FALSE(SelectObjectPanMode(&o, 164));
  EXPECT_EQ(o.ple_Pan, -32768);
  ResetObjectPan(&o);
  EXPECT_EQ(o.ple_Flags, 0u);
  EXPECT_EQ(o.ple_Flags1, 0u);
  EXPECT_EQ(o.ple_Pan, 0);
  EXPECT_EQ(o.ple_Width, 0.0f);
}

class ObjectPanDialogTest : public MenuDialogTest {
 protected:
  void SetUp() override {
    MenuDialogTest::SetUp();
    source_ = Ramp("pan-src", 20000);
    arr_ = Windowed(Arrangement("pan-arr", 1, 44100, 40000));
    object_ = edittest::PlaceObject(arr_, source_, 0, 0, 0, 20000, true);
    ASSERT_NE(object_, nullptr);
  }
  void Refind() {
    const std::vector<PlayListEntry*> objects = edittest::TrackObjects(arr_, 0);
    ASSERT_EQ(objects.size(), 1u);
    object_ = objects[0];
  }
  static void Choose(HWND h, int id) { SendMessage(GetDlgItem(h, id), BM_CLICK, 0, 0); }

  ProjektInfo* source_ = nullptr;
  ProjektInfo* arr_ = nullptr;
  PlayListEntry* object_ = nullptr;
};

// The user types -6 into the left field of a centred object: the field
// reads "R -6.0", the object holds -16344 at once, OK leaves one undo
// step, Undo brings the object back to the centre.
TEST_F(ObjectPanDialogTest, ATypedValueReachesTheObjectAndOkLeavesOneUndoStep) {
  ASSERT_EQ(arr_->pi_UndoCount, 0);
  std::string caption, left, right;
  int32_t live = 0;
  ASSERT_TRUE(SendAnswered(kCmdObjectPanSettings, [&](HWND h) {
    char text[128] = {};
    GetWindowText(h, text, sizeof text);
    caption = text;
    EXPECT_EQ(GetDlgItemString(h, CObjectPanSettings::kLeftField), "Pan");
    EXPECT_EQ(IsDlgButtonChecked(h, CObjectPanSettings::kBalanceMode), BST_CHECKED);
    Type(h, CObjectPanSettings::kLeftField, "-6");
    Leave(h, CObjectPanSettings::kLeftField);
    live = object_->ple_Pan;
    left = GetDlgItemString(h, CObjectPanSettings::kLeftField);
    right = GetDlgItemString(h, CObjectPanSettings::kRightField);
    Grab("object-pan");
    Click(h, IDOK);
  }));
  EXPECT_EQ(caption, "Object Editor - Pan Settings");
  EXPECT_EQ(live, -16344) << "the mix hears the change while the dialog is open";
  EXPECT_EQ(left, "R -6.0");
  EXPECT_EQ(right, "Stereo");
  Refind();
  EXPECT_EQ(object_->ple_Pan, -16344);
  EXPECT_EQ(GetObjectStateText(object_).find("Pan "), 0u);
  EXPECT_EQ(arr_->pi_UndoCount, 2) << "the state before and the edit";
  Send(kCmdUndo);
  Refind();
  EXPECT_EQ(object_->ple_Pan, 0);
}

// A field is read up to its 19th character: a 6 in the 19th place pans
// the object by -6, one in the 20th is not read.
TEST_F(ObjectPanDialogTest, ATypedValueIsReadUpToItsNineteenthCharacter) {
  struct Case {
    std::string typed;
    int32_t pan;
  };
  for (const Case& c : {Case{"-" + std::string(17, '0') + "6", -16344}, Case{"-" + std::string(18, '0') + "6", 0}}) {
    SCOPED_TRACE(c.typed.size());
    object_->ple_Pan = 0;
    int32_t live = 1;
    ASSERT_TRUE(SendAnswered(kCmdObjectPanSettings, [&](HWND h) {
      Type(h, CObjectPanSettings::kLeftField, c.typed.c_str());
      Leave(h, CObjectPanSettings::kLeftField);
      live = object_->ple_Pan;
      Click(h, IDCANCEL);
    }));
    EXPECT_EQ(live, c.pan);
    Refind();
  }
}

// A value typed and confirmed with OK at once (the field never left)
// counts too; OK without any change takes no undo step.
TEST_F(ObjectPanDialogTest, OkTakesAValueStillInItsFieldAndNoChangeTakesNoStep) {
  ASSERT_TRUE(SendAnswered(kCmdObjectPanSettings, [&](HWND h) { Click(h, IDOK); }));
  EXPECT_LE(arr_->pi_UndoCount, 1) << "at most the state before, no step of an edit";
  ASSERT_TRUE(SendAnswered(kCmdObjectPanSettings, [&](HWND h) {
    Type(h, CObjectPanSettings::kRightField, "0");
    Click(h, IDOK);
  }));
  Refind();
  EXPECT_EQ(object_->ple_Width, -1.0f);
  EXPECT_EQ(object_->ple_Pan, 0);
  EXPECT_EQ(arr_->pi_UndoCount, 2);
}

// A field left with a text that holds no number - the mode's own word
// put back, a slip - keeps the value and shows its text again.
TEST_F(ObjectPanDialogTest, AFieldWithoutANumberKeepsItsValue) {
  object_->ple_Pan = -16384;
  object_->ple_Width = 0.5f;
  std::string left, right;
  ASSERT_TRUE(SendAnswered(kCmdObjectPanSettings, [&](HWND h) {
    Type(h, CObjectPanSettings::kLeftField, "Pan");
    Leave(h, CObjectPanSettings::kLeftField);
    Type(h, CObjectPanSettings::kRightField, "Stereo");
    Leave(h, CObjectPanSettings::kRightField);
    left = GetDlgItemString(h, CObjectPanSettings::kLeftField);
    right = GetDlgItemString(h, CObjectPanSettings::kRightField);
    Click(h, IDOK);
  }));
  EXPECT_EQ(left, "R -6.0");
  EXPECT_EQ(right, "150");
  Refind();
  EXPECT_EQ(object_->ple_Pan, -16384);
  EXPECT_EQ(object_->ple_Width, 0.5f);
}

// Each knob shows a grey ring and a black mark at its centre, and its
// pointer in the knob colour (dark blue), or in grey while it stands at
// the centre: an object panned to the right has a blue pointer on the left
// knob and a grey one on the width knob left at its centre.
TEST_F(ObjectPanDialogTest, TheKnobsShowTheirCentreAndAPointerColouredByWhereItStands) {
  object_->ple_Pan = -16384;
  const auto count = [](const QImage& image, COLORREF colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += ui::testing::PixelAt(image, x, y) == colour ? 1 : 0;
    return n;
  };
  struct Seen {
    int ring = 0, mark = 0, pointer = 0, atCentre = 0;
  } left, right;
  ASSERT_TRUE(SendAnswered(kCmdObjectPanSettings, [&](HWND h) {
    ui::testing::Pump();
    for (auto [id, seen] : {std::pair{CObjectPanSettings::kLeftKnob, &left}, std::pair{CObjectPanSettings::kRightKnob, &right}}) {
      HWND knob = GetDlgItem(h, id);
      ASSERT_NE(knob, nullptr);
      const QImage image = ui::testing::Snapshot(knob);
      ui::testing::SaveSnapshot(image, "object-pan-knob-" + std::to_string(id));
      seen->ring = count(image, RGB(0x80, 0x80, 0x80));
      seen->mark = count(image, RGB(0, 0, 0));
      seen->pointer = count(image, 0x800000);
      seen->atCentre = count(image, 0x646464);
    }
    Click(h, IDCANCEL);
  }));
  for (const Seen* s : {&left, &right}) {
    EXPECT_GT(s->ring, 20) << "the ring";
    EXPECT_GT(s->mark, 3) << "the centre mark";
  }
  EXPECT_GT(left.pointer, 3) << "away from its centre: the knob colour";
  EXPECT_EQ(left.atCentre, 0);
  EXPECT_GT(right.atCentre, 3) << "at its centre: grey";
  EXPECT_EQ(right.pointer, 0);
}

// Cancel after every kind of change - the panorama mode with its start
// values, the knobs, typed values, the swap box, Reset - gives the object
// back exactly (flag words, pan, width) and takes no undo step.
TEST_F(ObjectPanDialogTest, CancelGivesBackEveryPanField) {
  object_->ple_Flags |= kPanModePan45 | kPanSwapBit;
  object_->ple_Flags1 |= 0x400;
  object_->ple_Pan = 12345;
  object_->ple_Width = 0.25f;
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
  };
  const Case cases[] = {
      {"panorama chosen", [](HWND h) { Choose(h, CObjectPanSettings::kPanoramaMode); }},
      {"knobs turned",
       [](HWND h) {
         SendMessage(h, WM_JONKNOB_CHANGED, CObjectPanSettings::kLeftKnob, 200);
         SendMessage(h, WM_JONKNOB_CHANGED, CObjectPanSettings::kRightKnob, 0);
       }},
      {"values typed",
       [](HWND h) {
         Type(h, CObjectPanSettings::kLeftField, "-20");
         Leave(h, CObjectPanSettings::kLeftField);
         Type(h, CObjectPanSettings::kRightField, "30");
         Leave(h, CObjectPanSettings::kRightField);
       }},
      {"swap off and volume mode",
       [](HWND h) {
         Choose(h, CObjectPanSettings::kSwap);
         Choose(h, CObjectPanSettings::kVolumeMode);
       }},
      {"reset", [](HWND h) { Click(h, CObjectPanSettings::kReset); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ObjectPanSnapshot before = TakeObjectPanSnapshot(object_);
    bool changed = false;
    ASSERT_TRUE(SendAnswered(kCmdObjectPanSettings, [&](HWND h) {
      c.act(h);
      changed = !SameObjectPan(before, TakeObjectPanSnapshot(object_));
      Click(h, IDCANCEL);
    }));
    EXPECT_TRUE(changed) << "the dialog changes the object while it is open";
    Refind();
    const ObjectPanSnapshot after = TakeObjectPanSnapshot(object_);
    EXPECT_EQ(after.flags, before.flags);
    EXPECT_EQ(after.flags1, before.flags1);
    EXPECT_EQ(after.pan, before.pan);
    EXPECT_EQ(std::memcmp(&after.width, &before.width, sizeof before.width), 0);
    EXPECT_LE(arr_->pi_UndoCount, 1) << "at most the state before, no step of an edit";
  }
}

// The panorama button shows its start: both channels at their own side,
// each other side off; the knobs and the texts follow.
TEST_F(ObjectPanDialogTest, ThePanoramaButtonShowsBothChannelsAtTheirSide) {
  std::string left, right;
  ASSERT_TRUE(SendAnswered(kCmdObjectPanSettings, [&](HWND h) {
    Choose(h, CObjectPanSettings::kPanoramaMode);
    left = GetDlgItemString(h, CObjectPanSettings::kLeftField);
    right = GetDlgItemString(h, CObjectPanSettings::kRightField);
    EXPECT_EQ(IsDlgButtonChecked(h, CObjectPanSettings::kBalanceMode), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(h, CObjectPanSettings::kPanoramaMode), BST_CHECKED);
    SendMessage(h, WM_JONKNOB_CHANGED, CObjectPanSettings::kLeftKnob, 100);
    EXPECT_EQ(GetDlgItemString(h, CObjectPanSettings::kLeftField), "Pan");
    Click(h, IDOK);
  }));
  EXPECT_EQ(left, "R off");
  EXPECT_EQ(right, "L off");
  Refind();
  EXPECT_EQ(GetObjectPanMode(object_), ObjectPanMode::kPanorama);
  EXPECT_EQ(object_->ple_Pan, 0);
  EXPECT_EQ(object_->ple_Width, 1.0f);
}

// The object's other slots: the AUX send, a slot with no effect kind and a
// null object open nothing and change nothing; the plug-in chains open the
// object's chain editor;
// the EQ slot opens the equaliser on the object's record, whose Cancel
// leaves every band exactly as it was.
TEST_F(ObjectPanDialogTest, TheObjectsSlotsOpenTheirEditorsOrNothing) {
  const bool installed = GetEffectSlotHooks().openObjectEq != nullptr;
  if (!installed) InstallParaEqDialogs();
  struct Case {
    int slot;
    int result;
  };
  const Case nothing[] = {{73, 0}, {76, 0}, {11, 0}};
  // The plug-in slots open the object's chain editor, titled with its
  // name, beside the object editor; closed, it leaves the object as it was.
  for (const int slot : {38, 70}) {
    SCOPED_TRACE(slot);
    const uint32_t flags = object_->ple_Flags, flags1 = object_->ple_Flags1;
    std::string caption;
    EXPECT_EQ(OpenObjectFxSlot(arr_, object_, slot, kObjectSlotSwitchOn), 0);
    if (const HWND h = PluginChainEditorOf(reinterpret_cast<PluginSlotTable**>(&object_->ple_PluginSlots))) {
      char text[256] = {};
      GetWindowText(h, text, sizeof text);
      caption = text;
      SendMessage(h, WM_COMMAND, IDCANCEL, 0);
      EXPECT_FALSE(IsWindow(h)) << "Cancel left the chain editor open";
    }
    EXPECT_EQ(caption, object_->ple_Name != nullptr ? object_->ple_Name : "");
    EXPECT_FALSE(caption.empty()) << "the chain editor opened";
    // The view draws while the editor runs, which marks the selection drawn.
    EXPECT_EQ(object_->ple_Flags & ~0x2u, flags & ~0x2u);
    EXPECT_EQ(object_->ple_Flags1, flags1);
    EXPECT_EQ(object_->ple_PluginSlots, nullptr);
  }
  for (const Case& c : nothing) {
    SCOPED_TRACE(c.slot);
    const uint32_t flags = object_->ple_Flags, flags1 = object_->ple_Flags1;
    bool opened = false;
    ui::testing::ModalGuard guard(
        [&](HWND h) {
          opened = true;
          SendMessage(h, WM_COMMAND, IDCANCEL, 0);
        },
        500);
    EXPECT_EQ(OpenObjectFxSlot(arr_, object_, c.slot, kObjectSlotSwitchOn), c.result);
    EXPECT_FALSE(opened);
    EXPECT_EQ(object_->ple_Flags, flags);
    EXPECT_EQ(object_->ple_Flags1, flags1);
    EXPECT_EQ(object_->objectEq, nullptr);
    EXPECT_EQ(object_->objectDynamics, nullptr);
  }
  EXPECT_EQ(OpenObjectFxSlot(arr_, nullptr, kObjectSlotPan, 1), 0);
  EXPECT_EQ(GetSlotEffectKind(80), 24);
  EXPECT_EQ(GetSlotEffectKind(75), 0);

  ChannelEq* eq = GetOrCreateObjectEq(object_);
  ASSERT_NE(eq, nullptr);
  eq->bands[2].gain = 4.5f;
  const ChannelEq before = *eq;
  bool opened = false;
  float live = 0.0f;
  {
    ui::testing::ModalGuard guard(
        [&](HWND h) {
          opened = true;
          SetDlgItemText(h, CParaEQ::kGainIds[2], "-9");
          SendMessage(h, WM_COMMAND, MAKEWPARAM(CParaEQ::kGainIds[2], EN_KILLFOCUS),
                      reinterpret_cast<LPARAM>(GetDlgItem(h, CParaEQ::kGainIds[2])));
          ui::testing::Pump();
          if (object_->objectEq != nullptr) live = object_->objectEq->bands[2].gain;
          SendMessage(h, WM_COMMAND, IDCANCEL, 0);
        },
        5000);
    EXPECT_EQ(OpenObjectFxSlot(arr_, object_, kObjectSlotEq, kObjectSlotSwitchOn), 1);
  }
  EXPECT_TRUE(opened);
  EXPECT_FLOAT_EQ(live, -9.0f) << "the band moved while the dialog was open";
  ASSERT_NE(object_->objectEq, nullptr);
  EXPECT_EQ(std::memcmp(object_->objectEq, &before, sizeof before), 0) << "Cancel gives back the record exactly";
  if (!installed) RemoveParaEqDialogs();
}

}  // namespace
}  // namespace rx
