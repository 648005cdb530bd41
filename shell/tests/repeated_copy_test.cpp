// The object placing dialogs of an arrangement, sent through the main frame
// as the menu sends them: the repeated copy (distance, duration and count
// kept in step, the beat grid, the group), the even arrangement with a gap,
// the CD pause settings and the lock options. Every edit is undone through
// Undo.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "engine/playback/object_limits.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/wave_undo.h"
#include "engine/playback/object_positions.h"
#include "engine/project/project_shell.h"
#include "engine/services/settings_flags.h"
#include "engine/tests/core_test_util.h"
#include "engine/tests/edit_object_util.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/environment.h"
#include "shell/objecteditor/lock_options.h"
#include "shell/objecteditor/object_gaps.h"
#include "shell/objecteditor/pause_dialogs.h"
#include "shell/objecteditor/repeated_copy.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/arrangement_command_fixture.h"
#include "shell/tests/scratch_home.h"

namespace rx {
namespace {

class StillView : public CView {
  DECLARE_DYNCREATE(StillView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(StillView, CView)

constexpr uint32_t kUndo = 32968;
constexpr int64_t kSecond = 44100;

// A field typed as a user types it: the text, then the focus leaves.
void Type(HWND dialog, int id, const char* text) {
  ::SetDlgItemText(dialog, id, text);
  HWND field = ::GetDlgItem(dialog, id);
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(field));
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(field));
}

class PlacingDialogs : public ArrangementCommandTest {
 protected:
  PlacingDialogs() : ArrangementCommandTest(RUNTIME_CLASS(StillView)) {}
  void SetUp() override {
    ArrangementCommandTest::SetUp();
    if (HasFatalFailure()) return;
    GetWaveUndoSettings().undoFlags |= 0x1;
    RepeatedCopyCount() = 10;
    RememberedObjectGapMs() = 0.0;
    settings_ = Settings();
    wave_ = Ramp("placesrc", 3 * kSecond);
    vip_ = Windowed(Arrangement("placing", 2, 44100, 20 * kSecond));
  }
  void TearDown() override {
    ui::win::SetModalLoopHook({});
    Settings() = settings_;
    GetProjectSettings().autoCrossfade = false;
    ArrangementCommandTest::TearDown();
  }
  PlayListEntry* Place(int track, int64_t at, int64_t length, bool selected = true) {
    PlayListEntry* o = edittest::PlaceObject(vip_, wave_, track, at, 0, length, selected);
    EXPECT_NE(o, nullptr);
    return o;
  }
  void Clear() {
    for (int track = 0; track < 2; ++track) {
      for (PlayListEntry* o : edittest::TrackObjects(vip_, track)) DeleteVipObject(vip_, GetProjektSample(vip_, track), o);
    }
  }
  std::vector<int64_t> Starts(int track) {
    std::vector<int64_t> starts;
    for (const PlayListEntry* o : edittest::TrackObjects(vip_, track)) starts.push_back(o->ple_StartZeit);
    return starts;
  }
  // Runs a command whose dialog `fill` fills (null: Cancel) before OK.
  template <typename F>
  void Run(uint32_t command, F&& fill, const char* grab = nullptr) {
    ui::win::SetModalLoopHook([&](HWND h) {
      if (grab != nullptr) GrabArrangementScreen(grab);
      if (!fill(h)) {
        ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    Send(command);
    ui::win::SetModalLoopHook({});
  }

  ProgramSettings settings_;
  ProjektInfo* wave_ = nullptr;
  ProjektInfo* vip_ = nullptr;
};

// The dialog starts with the selection's span as the distance and the
// count it kept; what is typed decides distance and count, the copies lie
// at i x distance behind their source, and one Undo takes them all away.
TEST_F(PlacingDialogs, TheRepeatedCopyPlacesCopiesAtMultiplesOfTheDistance) {
  struct Case {
    const char* name;
    // Fields typed in this order (id, text); none: OK at once.
    std::vector<std::pair<int, const char*>> typed;
    double tempo;
    std::vector<int64_t> starts;  // of track 0 after OK, the source first
  };
  const int64_t at = 2 * kSecond;
  const Case cases[] = {
      {"count 3 at one second", {{kMultiCount, "3"}}, 0.0, {at, at + kSecond, at + 2 * kSecond, at + 3 * kSecond}},
      {"count 0 is held at one copy, the duration divides by it",
       {{kMultiCount, "0"}, {kMultiDurationSamples, "88.200"}}, 0.0, {at, at + 2 * kSecond}},
      {"a duration over the count", {{kMultiCount, "4"}, {kMultiDurationMs, "2.000"}}, 0.0,
       {at, at + 22050, at + 44100, at + 66150, at + 88200}},
      {"a distance in time code", {{kMultiCount, "2"}, {kMultiDifferenceSmpte, "00:00:00:05"}}, 0.0,
       {at, at + 8820, at + 17640}},
      // 120 BPM in 4/4: a beat of 22050 over four is 5512.5, which the
      // distance lies within a sample of.
      {"a distance next to the beat grid", {{kMultiCount, "3"}, {kMultiDifferenceSamples, "5512"}}, 120.0,
       {at, at + 5512, at + 11025, at + 16537}},
      {"a distance off the beat grid", {{kMultiCount, "2"}, {kMultiDifferenceSamples, "5500"}}, 120.0,
       {at, at + 5500, at + 11000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vip_->pi_Tempo = c.tempo;
    vip_->pi_TimeSigNum = 4;
    vip_->pi_Length = 20 * kSecond;
    Place(0, at, kSecond);
    Place(1, 0, kSecond, false);
    std::string difference, count;
    std::vector<LRESULT> limits;
    ASSERT_TRUE(Enabled(kCmdCopyRepeatedly));
    Run(kCmdCopyRepeatedly, [&](HWND h) {
      difference = ::GetDlgItemString(h, kMultiDifferenceSamples);
      count = ::GetDlgItemString(h, kMultiCount);
      for (int id : {kMultiDifferenceSamples, kMultiDifferenceMs, kMultiDifferenceSmpte, kMultiDurationSamples,
                     kMultiDurationMs, kMultiDurationSmpte}) {
        limits.push_back(::SendDlgItemMessage(h, id, EM_GETLIMITTEXT, 0, 0));
      }
      for (const auto& [id, text] : c.typed) Type(h, id, text);
      return true;
    }, "repeated-copy");
    EXPECT_EQ(difference, "44.100");
    EXPECT_EQ(count, "10");
    EXPECT_EQ(limits, std::vector<LRESULT>(6, 20)) << "each time field takes twenty characters";
    EXPECT_EQ(Starts(0), c.starts);
    EXPECT_EQ(Starts(1), std::vector<int64_t>{0});
    // Every copy has its source's length and the new group, selected.
    const std::vector<PlayListEntry*> objects = edittest::TrackObjects(vip_, 0);
    for (const PlayListEntry* o : objects) {
      EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, kSecond);
      EXPECT_EQ(o->ple_Group, objects.front()->ple_Group);
      EXPECT_NE(o->ple_Group, 0);
      EXPECT_TRUE((o->ple_Flags & kObjectSelected) != 0);
    }
    // Room behind the copies: two distances more than they take.
    const int64_t distance = c.starts[1] - at;
    EXPECT_GE(vip_->pi_Length, at + distance * static_cast<int64_t>(c.starts.size() + 1));
    EXPECT_EQ(RepeatedCopyCount(), static_cast<int>(c.starts.size()) - 1);
    RepeatedCopyCount() = 10;
    // One Undo takes every copy away.
    Send(kUndo);
    EXPECT_EQ(Starts(0), std::vector<int64_t>{at});
    EXPECT_EQ(edittest::TrackObjects(vip_, 0).front()->ple_Group, 0);
    Clear();
  }
}

// A distance within a sample of the beat grid lands on it: at 120 BPM the
// grid is a beat over the signature's count, a count of none taken as 4.
TEST_F(PlacingDialogs, ADistanceNextToTheGridLandsOnIt) {
  const struct {
    double tempo;
    int signature;
    int64_t step;
    double snapped;
  } cases[] = {
      {120.0, 4, 5512, 5512.5}, {120.0, 0, 5512, 5512.5}, {120.0, 3, 7350, 7350.0},
      {120.0, 3, 5512, 5512.0}, {120.0, 5, 4410, 4410.0}, {120.0, 5, 5512, 5512.0},
      {0.0, 4, 5512, 5512.0},   {120.0, 4, 5513, 5512.5}, {120.0, 4, 5514, 5514.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tempo << " BPM in " << c.signature << ", " << c.step);
    vip_->pi_Tempo = c.tempo;
    vip_->pi_TimeSigNum = c.signature;
    EXPECT_DOUBLE_EQ(SnapStepToBeat(vip_, nullptr, c.step), c.snapped);
  }
}

// Without the group check the copies stay ungrouped and nothing is
// selected afterwards; the source keeps its former group in its second
// group word. Cancel copies nothing and takes no step.
TEST_F(PlacingDialogs, TheRepeatedCopyWithoutAGroupAndCancelled) {
  PlayListEntry* source = Place(0, kSecond, kSecond);
  source->ple_Group = 7;
  const int32_t undoCount = vip_->pi_UndoCount;
  Run(kCmdCopyRepeatedly, [](HWND) { return false; });
  EXPECT_EQ(Starts(0), std::vector<int64_t>{kSecond});
  EXPECT_EQ(vip_->pi_UndoCount, undoCount);
  Run(kCmdCopyRepeatedly, [](HWND h) {
    Type(h, kMultiCount, "2");
    ::CheckDlgButton(h, kMultiGroupCheck, BST_UNCHECKED);
    return true;
  });
  EXPECT_EQ(Starts(0), (std::vector<int64_t>{kSecond, 2 * kSecond, 3 * kSecond}));
  for (const PlayListEntry* o : edittest::TrackObjects(vip_, 0)) {
    EXPECT_EQ(o->ple_Group, 0);
    EXPECT_EQ(o->ple_Flags & kObjectSelected, 0u);
  }
  EXPECT_EQ(edittest::TrackObjects(vip_, 0).front()->ple_SavedGroup, 7);
  EXPECT_GT(vip_->pi_UndoCount, undoCount);
}

// Count x distance passes 32 bits: the duration shows the whole product
// and the last copy lies where 64 bits put it. A row that would leave the
// longest arrangement is refused with a message, nothing copied.
TEST_F(PlacingDialogs, TheRepeatedCopyCountsInSixtyFourBits) {
  coretest::ScopedBridge bridge;
  Place(0, 0, kSecond);
  std::string duration;
  Run(kCmdCopyRepeatedly, [&](HWND h) {
    Type(h, kMultiDifferenceSamples, "300.000");
    Type(h, kMultiCount, "7200");
    duration = ::GetDlgItemString(h, kMultiDurationSamples);
    return true;
  });
  EXPECT_EQ(duration, "2.160.000.000");
  const std::vector<int64_t> starts = Starts(0);
  ASSERT_EQ(starts.size(), 7201u);
  EXPECT_EQ(starts.back(), int64_t{300000} * 7200);
  EXPECT_GE(vip_->pi_Length, int64_t{300000} * 7202);
  Send(kUndo);
  const int32_t undoCount = vip_->pi_UndoCount;
  Run(kCmdCopyRepeatedly, [](HWND h) {
    Type(h, kMultiDifferenceSamples, "26.000.000.000");
    Type(h, kMultiCount, "2");
    return true;
  });
  EXPECT_EQ(Starts(0), std::vector<int64_t>{0});
  EXPECT_EQ(vip_->pi_UndoCount, undoCount);
  ASSERT_FALSE(bridge.bridge.Questions().empty());
  EXPECT_NE(bridge.bridge.Questions().back().text.find("beyond the longest"), std::string::npos);
  // The last copy may end at the longest arrangement's end, not a sample past it.
  const struct {
    const char* difference;
    std::vector<int64_t> starts;
  } ends[] = {
      {"26.671.635.901", {0}},
      {"26.671.635.900", {0, 26671635900}},
  };
  for (const auto& c : ends) {
    SCOPED_TRACE(c.difference);
    Run(kCmdCopyRepeatedly, [&](HWND h) {
      Type(h, kMultiDifferenceSamples, c.difference);
      Type(h, kMultiCount, "1");
      return true;
    });
    EXPECT_EQ(Starts(0), c.starts);
  }
  ASSERT_EQ(kMaxVirtualLength, 26671635900 + kSecond);
}

// The pause settings: the length in samples, milliseconds and h:m:s, held
// to what each setting allows, stored on OK; Cancel keeps the setting.
TEST_F(PlacingDialogs, ThePauseDialogsStoreTheirSettings) {
  ScratchHome home("pause-dialogs");
  coretest::ScopedBridge bridge;
  struct Case {
    const char* name;
    uint32_t command;
    int field;  // 0: Cancel
    const char* text;
    int32_t ProgramSettings::*setting;
    int32_t stored;
    const char* hmsAfter = nullptr;  // the auto pause's h:m:s field once the typed field lost the focus
  };
  const Case cases[] = {
      {"auto pause in samples", kCmdSetAutoPause, kPauseSamples, "1.000", &ProgramSettings::CDPauseInSamples, 1000},
      {"auto pause in h:m:s", kCmdSetAutoPause, kPauseHms, "00:00:03", &ProgramSettings::CDPauseInSamples, 132300},
      {"auto pause in ms", kCmdSetAutoPause, kPauseMs, "500", &ProgramSettings::CDPauseInSamples, 22050},
      {"auto pause not negative", kCmdSetAutoPause, kPauseSamples, "-5", &ProgramSettings::CDPauseInSamples, 0},
      // The field itself holds no pause below 0: a second before it shows 0.
      {"auto pause a second below 0", kCmdSetAutoPause, kPauseSamples, "-44.100", &ProgramSettings::CDPauseInSamples, 0,
       "00:00:00"},
      // The setting is a 32-bit count: a longer pause is held to it, and the
      // fields show what is stored before OK (13.5 hours at 44.1 kHz).
      {"auto pause past 32 bits", kCmdSetAutoPause, kPauseSamples, "3.000.000.000",
       &ProgramSettings::CDPauseInSamples, 2147483647, "13:31:35"},
      {"auto pause of a day", kCmdSetAutoPause, kPauseHms, "24:00:00", &ProgramSettings::CDPauseInSamples,
       2147483647, "13:31:35"},
      {"auto pause cancelled", kCmdSetAutoPause, 0, "", &ProgramSettings::CDPauseInSamples, 88200},
      {"start pause of 50 s", kCmdSetStartPause, 302, "00:00:50.000", &ProgramSettings::StartPauseSamples, 1764000},
      {"start pause beyond 40 s", kCmdSetStartPause, 302, "00:01:10.000", &ProgramSettings::StartPauseSamples,
       1764000},
      {"start pause of 1 s", kCmdSetStartPause, 302, "00:00:01.000", &ProgramSettings::StartPauseSamples, 44100},
      {"edge offset", kCmdTrackMarkerEdgeOffset, 302, "00:00:00.100", &ProgramSettings::CDAutoTimeOffset, 4410},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings() = settings_;
    Settings().CDPauseInSamples = 88200;
    Settings().StartPauseSamples = 88200;
    std::string caption, shown, after;
    Run(c.command, [&](HWND h) {
      char text[128] = {};
      ::GetWindowText(h, text, sizeof text);
      caption = text;
      shown = ::GetDlgItemString(h, c.command == kCmdSetAutoPause ? kPauseHms : 302);
      if (c.field == 0) return false;
      Type(h, c.field, c.text);
      if (c.hmsAfter != nullptr) after = ::GetDlgItemString(h, kPauseHms);
      return true;
    }, c.command == kCmdSetAutoPause ? "pause" : nullptr);
    EXPECT_EQ(Settings().*c.setting, c.stored);
    if (c.hmsAfter != nullptr) {
      EXPECT_EQ(after, c.hmsAfter);
    }
    if (c.command == kCmdSetAutoPause) {
      EXPECT_EQ(caption, "Set length of pause...");
      EXPECT_EQ(shown, "00:00:02");
      // In effect at once for the CD code, which reads the ini.
      if (c.field != 0) {
        EXPECT_EQ(ReadProgramIniInt("Factors", "CDPauseInSamples", -1), c.stored);
      }
    }
  }
  // The start pause warns first that a CD player may not expect it.
  bool warned = false;
  for (const auto& q : bridge.bridge.Questions()) warned = warned || q.text.find("CD Audio Standard") != std::string::npos;
  EXPECT_TRUE(warned);
}

// Arranged evenly: every selected object that follows another starts the
// gap after that one's end, the row laid out from the moved ends; a group
// moves as one; a negative gap overlaps with an automatic crossfade while
// those are on. One Undo puts everything back.
TEST_F(PlacingDialogs, TheEvenArrangementLaysTheSelectedObjectsOutWithTheGap) {
  struct Case {
    const char* name;
    const char* gap;  // typed in milliseconds
    bool autoCrossfade;
    int grouping;     // 1: objects 2 and 3 of track 0 and the one of track 1 form a group;
                      // 2: objects 0 and 1 of track 0 do (the group leads the row);
                    // 3: objects 1 and 2 of track 0 do (a group inside the row);
                    // 4: object 3 of track 0 and the one of track 1 do
    std::vector<int64_t> starts0, starts1;
  };
  // Track 0: one-second objects at 0, 3 s, 7 s and 12 s; track 1: one at 8 s.
  const Case cases[] = {
      {"half a second", "500", false, 0, {0, 66150, 132300, 198450}, {8 * kSecond}},
      {"no gap", "0", false, 0, {0, 44100, 88200, 132300}, {8 * kSecond}},
      {"an overlap with crossfades", "-250", true, 0, {0, 33075, 66150, 99225}, {8 * kSecond}},
      // The group's first member leads: the two others keep their distance
      // to it, and the row would go on behind the last member.
      {"a group moves whole", "500", false, 1, {0, 66150, 132300, 352800}, {176400}},
      // A group that starts the row stays where it is, whole (it once moved
      // its first member before the arrangement's start), and the row goes on
      // behind its last member.
      {"a group leads the row without a gap", "0", false, 2, {0, 3 * kSecond, 176400, 220500}, {8 * kSecond}},
      {"a group leads the row", "500", false, 2, {0, 3 * kSecond, 198450, 264600}, {8 * kSecond}},
      // The last object and the one of track 1 (at 8 s) form a group: an
      // overlap pulls the group towards 0 only as far as its member on the
      // other track can go.
      {"a group's member on another track holds it at the start", "-1000", false, 4, {0, 0, 0, 176400}, {0}},
      // The group moves whole behind the first object; the next object
      // follows the group's last member on the track, not its first.
      {"a group inside the row", "500", false, 3, {0, 66150, 242550, 308700}, {8 * kSecond}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PlayListEntry*> row;
    for (int64_t s : {0, 3, 7, 12}) row.push_back(Place(0, s * kSecond, kSecond));
    PlayListEntry* other = Place(1, 8 * kSecond, kSecond, false);
    GetProjectSettings().autoCrossfade = c.autoCrossfade;
    if (c.grouping == 1) row[2]->ple_Group = row[3]->ple_Group = other->ple_Group = 9;
    if (c.grouping == 1) row[3]->ple_Flags &= ~kObjectSelected;
    if (c.grouping == 2) row[0]->ple_Group = row[1]->ple_Group = 7;
    if (c.grouping == 3) row[1]->ple_Group = row[2]->ple_Group = 5;
    if (c.grouping == 4) row[3]->ple_Group = other->ple_Group = 4;
    Run(kCmdArrangeWithGaps, [&](HWND h) {
      Type(h, kPauseMs, c.gap);
      return true;
    }, c.grouping == 1 ? "gaps" : nullptr);
    EXPECT_EQ(Starts(0), c.starts0);
    EXPECT_EQ(Starts(1), c.starts1);
    const std::vector<PlayListEntry*> moved = edittest::TrackObjects(vip_, 0);
    EXPECT_EQ((moved[1]->ple_Flags & kObjectAutoCrossfade) != 0, c.autoCrossfade);
    Send(kUndo);
    EXPECT_EQ(Starts(0), (std::vector<int64_t>{0, 3 * kSecond, 7 * kSecond, 12 * kSecond}));
    EXPECT_EQ(Starts(1), std::vector<int64_t>{8 * kSecond});
    Clear();
  }
  // The gap is offered again next time.
  std::string offered;
  Place(0, 0, kSecond);
  Run(kCmdArrangeWithGaps, [&](HWND h) {
    offered = ::GetDlgItemString(h, kPauseMs);
    return false;
  });
  EXPECT_EQ(offered, "500");
}

// The gap dialog names its question in its caption and over its fields,
// in place of the pause dialog's own.
TEST_F(PlacingDialogs, TheGapDialogNamesItsQuestion) {
  Place(0, 0, kSecond);
  std::string caption, frame;
  Run(kCmdArrangeWithGaps, [&](HWND h) {
    char text[128] = {};
    ::GetWindowText(h, text, sizeof text);
    caption = text;
    frame = ::GetDlgItemString(h, 606);
    return false;
  });
  EXPECT_EQ(caption, "Sets the Length of the pause between loaded Wave Projects");
  EXPECT_EQ(frame, caption);
}

// Every track lays out its own row, the last object included; a locked
// object that may not move keeps its place and the row goes on behind it;
// every moved object gets the automatic crossfade of an overlap; a row
// that runs past the end makes the arrangement longer.
TEST_F(PlacingDialogs, EveryTrackLaysOutItsRowAroundALockedObject) {
  const uint32_t flags1 = GetSettingsFlags(1);
  SetSettingsFlagBits(1, 0x8000, true);  // locked objects are not moved
  GetProjectSettings().autoCrossfade = true;
  std::vector<PlayListEntry*> row0, row1;
  for (int64_t s : {0, 3, 7, 12}) row0.push_back(Place(0, s * kSecond, kSecond));
  for (int64_t s : {8, 11, 19}) row1.push_back(Place(1, s * kSecond, kSecond));
  row0[2]->ple_Flags |= kObjectLocked;
  const int32_t changes = vip_->pi_ChangeCount;
  Run(kCmdArrangeWithGaps, [&](HWND h) {
    Type(h, kPauseMs, "-250");
    return true;
  });
  // A quarter second of overlap: each object starts 0.75 s after the one before.
  const int64_t step = kSecond * 3 / 4;
  EXPECT_EQ(Starts(0), (std::vector<int64_t>{0, step, 7 * kSecond, 7 * kSecond + step}));
  EXPECT_EQ(Starts(1), (std::vector<int64_t>{8 * kSecond, 8 * kSecond + step, 8 * kSecond + 2 * step}));
  const std::vector<PlayListEntry*> moved0 = edittest::TrackObjects(vip_, 0), moved1 = edittest::TrackObjects(vip_, 1);
  for (size_t i : {1u, 3u}) EXPECT_NE(moved0[i]->ple_Flags & kObjectAutoCrossfade, 0u) << "track 0, object " << i;
  EXPECT_EQ(moved0[2]->ple_Flags & kObjectAutoCrossfade, 0u) << "the locked object did not move";
  for (size_t i : {1u, 2u}) EXPECT_NE(moved1[i]->ple_Flags & kObjectAutoCrossfade, 0u) << "track 1, object " << i;
  EXPECT_EQ(vip_->pi_ChangeCount, changes + 1);
  Send(kUndo);
  EXPECT_EQ(Starts(1), (std::vector<int64_t>{8 * kSecond, 11 * kSecond, 19 * kSecond}));
  Clear();
  // A row that ends past the arrangement's end makes it longer, by a
  // second beyond the last object's end.
  ASSERT_EQ(vip_->pi_Length, 20 * kSecond);
  Place(0, 0, kSecond);
  Place(0, 10 * kSecond, 3 * kSecond);
  Run(kCmdArrangeWithGaps, [&](HWND h) {
    Type(h, kPauseMs, "19000");
    return true;
  });
  EXPECT_EQ(Starts(0), (std::vector<int64_t>{0, 20 * kSecond}));
  EXPECT_EQ(vip_->pi_Length, 24 * kSecond);
  SetSettingsFlags(1, flags1);
}

// The lock options show the flags and write back each check the dialog
// shows; a flag without a check there keeps its state.
TEST_F(PlacingDialogs, TheLockOptionsWriteTheirFlags) {
  const uint32_t words[] = {GetSettingsFlags(1), GetSettingsFlags(4), GetSettingsFlags(8)};
  SetSettingsFlagBits(1, 0x8000, true);
  SetSettingsFlagBits(1, 0x10000 | 0x20000 | 0x40000, false);
  SetSettingsFlagBits(8, 0x80, false);
  SetSettingsFlagBits(4, 0x20 | 0x1000, true);
  bool shift = false, volume = true;
  ui::win::SetModalLoopHook([&](HWND h) {
    GrabArrangementScreen("lock-options");
    shift = ::IsDlgButtonChecked(h, 277) == BST_CHECKED;
    volume = ::IsDlgButtonChecked(h, 278) == BST_CHECKED;
    ::CheckDlgButton(h, 277, BST_UNCHECKED);
    ::CheckDlgButton(h, 280, BST_CHECKED);
    ::CheckDlgButton(h, 284, BST_CHECKED);
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(EditLockOptions());
  ui::win::SetModalLoopHook({});
  EXPECT_TRUE(shift);
  EXPECT_FALSE(volume);
  EXPECT_FALSE(SettingsFlag(1, 0x8000));
  EXPECT_TRUE(SettingsFlag(1, 0x20000));
  EXPECT_FALSE(SettingsFlag(1, 0x10000 | 0x40000));
  EXPECT_TRUE(SettingsFlag(8, 0x80));
  EXPECT_TRUE(SettingsFlag(4, 0x20));
  EXPECT_TRUE(SettingsFlag(4, 0x1000));
  SetSettingsFlags(1, words[0]);
  SetSettingsFlags(4, words[1]);
  SetSettingsFlags(8, words[2]);
}

// Every check of the lock options with the flag it stands for, as the
// settings know them; each check the dialog shows opens as its flag is and
// writes it back turned either way, an inverted one the other way round.
TEST_F(PlacingDialogs, EveryLockCheckStandsForItsFlagBothWays) {
  const LockOption kWanted[] = {
      {277, 1, 0x8000, false}, {278, 1, 0x10000, false}, {280, 1, 0x20000, false},
      {281, 1, 0x40000, false}, {285, 8, 0x4000, false},  {279, 4, 0x20, false},
      {284, 8, 0x80, false},   {282, 4, 0x2000, true},   {283, 4, 0x1000, true},
  };
  int count = 0;
  const LockOption* table = LockOptions(&count);
  ASSERT_EQ(count, static_cast<int>(std::size(kWanted)));
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(kWanted[i].control);
    EXPECT_EQ(table[i].control, kWanted[i].control);
    EXPECT_EQ(table[i].word, kWanted[i].word);
    EXPECT_EQ(table[i].bit, kWanted[i].bit);
    EXPECT_EQ(table[i].inverted, kWanted[i].inverted);
  }
  const uint32_t words[] = {GetSettingsFlags(1), GetSettingsFlags(4), GetSettingsFlags(8)};
  const int shown[] = {277, 278, 280, 281, 284};
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "flags set" : "flags clear");
    for (const LockOption& o : kWanted) SetSettingsFlagBits(o.word, o.bit, on);
    std::vector<int> opened;
    ui::win::SetModalLoopHook([&](HWND h) {
      for (int id : shown) {
        opened.push_back(::IsDlgButtonChecked(h, id) == BST_CHECKED ? 1 : 0);
        ::CheckDlgButton(h, id, on ? BST_UNCHECKED : BST_CHECKED);
      }
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(EditLockOptions());
    ui::win::SetModalLoopHook({});
    EXPECT_EQ(opened, std::vector<int>(std::size(shown), on ? 1 : 0));
    for (const LockOption& o : kWanted) {
      const bool isShown = std::find(std::begin(shown), std::end(shown), o.control) != std::end(shown);
      EXPECT_EQ(SettingsFlag(o.word, o.bit), isShown ? !on : on) << "check " << o.control;
    }
  }
  SetSettingsFlags(1, words[0]);
  SetSettingsFlags(4, words[1]);
  SetSettingsFlags(8, words[2]);
}

}  // namespace
}  // namespace rx
