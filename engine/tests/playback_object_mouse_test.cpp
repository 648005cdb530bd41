#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_crossfade.h"
#include "engine/playback/object_limits.h"
#include "engine/playback/object_mouse.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/object_selection.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/project/objects.h"
#include "engine/project/view_snap.h"
#include "engine/project/viewmap.h"
#include "engine/project/zoom_history.h"
#include "engine/services/effproc_envelope.h"
#include "engine/services/project_engine.h"
#include "engine/storage/envelope_range.h"
#include "engine/storage/progress.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

// ---- limits on a lone object ----------------------------------------------------------------

// An object of `length` frames at `start` over source [0, length) at speed 1.
PlayListEntry Lone(int64_t start, int64_t length) {
  PlayListEntry o{};
  o.ple_Kind = kEntryObject;
  o.ple_Stretch = 1.0f;
  o.ple_StartZeit = start;
  o.ple_EndZeit = o.ple_EffEndZeit = start + length;
  o.ple_SourceEnd = length;
  o.ple_SourceOutSamples = static_cast<int32_t>(length);
  UpdateObjectDerivedPositions(&o, 0x30, 0);
  return o;
}

TEST(ObjectLimits, DeltasStopAtTheirBounds) {
  PlayListEntry at100 = Lone(100, 1000);
  EXPECT_EQ(ClampObjectMoveDelta(&at100, -500, 0), -100);
  EXPECT_EQ(ClampObjectMoveDelta(&at100, 500, 0), 500);
  PlayListEntry nearEnd = Lone(kMaxProjectPosition - 2000, 1000);
  EXPECT_EQ(ClampObjectMoveDelta(&nearEnd, 5000, 0), 1000);

  // Stretching by the right edge: 1/4 .. 4 times the source span, 1/10 ..
  // 10 times in the resample mode.
  PlayListEntry source1000 = Lone(0, 1000);
  PlayListEntry resampling = Lone(0, 1000);
  resampling.ple_Flags2 |= kObjectResampleMode;
  struct Case {
    PlayListEntry* object;
    int64_t delta, allowed;
  };
  const Case stretches[] = {
      {&source1000, 5000, 3000},  {&source1000, -900, -750}, {&source1000, 2000, 2000},
      {&resampling, 20000, 9000}, {&resampling, -950, -900},
  };
  for (const Case& c : stretches) EXPECT_EQ(ClampRightTrimDelta(c.object, c.delta, 1), c.allowed) << c.delta;
  // Without stretch the source ends the trim; a fixed right edge does not move.
  EXPECT_EQ(ClampRightTrimDelta(&source1000, 500, 0), 0);
  SetCutMarks(&source1000, kCutRightEdgeFixed);
  EXPECT_EQ(ClampRightTrimDelta(&source1000, -500, 1), 0);
  FreeObjectExtension(&source1000);

  // A fade-in never grows beyond 2^24 samples, in either fade mode.
  PlayListEntry longOne = Lone(0, 40000000);
  EXPECT_EQ(ClampFadeInChange(&longOne, 20000000, 1, 0), kMaxFadeLength);
  EXPECT_EQ(ClampFadeInChange(&longOne, 20000000, 0, 0), kMaxFadeLength);
  EXPECT_EQ(ClampFadeInChange(&longOne, 1000, 0, 0), 1000);
  // ... nor past the fade-out.
  longOne.ple_FadeOut = 39999000;
  EXPECT_EQ(ClampFadeInChange(&longOne, 5000, 1, 0), 1000);
}

TEST(ObjectLimits, SlidesTrimsAndAnchorsStayInsideTheSource) {
  // 1000 frames at 5000 over source [2000, 3000) of a 4000-frame source,
  // fades of 100 and 200 anchored halfway.
  ProjektInfo source{};
  source.pi_Length = 4000;
  PlayListEntry o = Lone(5000, 1000);
  o.ple_PI = &source;
  o.ple_SourceOffset = 2000;
  o.ple_SourceEnd = 3000;
  o.ple_FadeIn = 100;
  o.ple_FadeOut = 200;
  o.ple_FadeInOffset = o.ple_FadeOutOffset = 0.5;
  UpdateObjectDerivedPositions(&o, 0x30, 0);
  struct Case {
    const char* name;
    int64_t (*clamp)(const PlayListEntry*, int64_t);
    int64_t delta, allowed;
  };
  const Case cases[] = {
      {"slide left", &ClampSlideDelta, -5000, -2000},
      {"slide right", &ClampSlideDelta, 5000, 1000},
      {"head trim", &ClampHeadTrimKeepStart, 5000, 700},
      {"head trim back", &ClampHeadTrimKeepStart, -5000, -2000},
      {"tail trim", &ClampTailTrimKeepEnd, 5000, 700},
      {"tail trim back", &ClampTailTrimKeepEnd, -5000, -1000},
      {"fade-out anchor", &ClampFadeOutAnchorMove, 500, 100},
      {"fade-out anchor back", &ClampFadeOutAnchorMove, -500, -100},
  };
  for (const Case& c : cases) EXPECT_EQ(c.clamp(&o, c.delta), c.allowed) << c.name;
  EXPECT_EQ(ClampLeftTrimDelta(&o, -5000, 0), -2000);  // the source's start
  EXPECT_EQ(ClampLeftTrimDelta(&o, 5000, 0), 700);     // the fades meet
  EXPECT_EQ(ClampFadeInAnchorMove(&o, 500, 0), 50);    // the anchor stays inside the fade
  EXPECT_EQ(ClampFadeInAnchorMove(&o, -500, 0), -50);
  o.ple_FadeIn = 0;
  EXPECT_EQ(ClampFadeInAnchorMove(&o, -500, 0), 0);  // no fade, no anchor move
}

TEST(ObjectLimits, PermissionsFollowSelectionLocksAndCutMarks) {
  coretest::ScopedBridge bridge;
  TransportSettings& settings = GetTransportSettings();
  const TransportSettings saved = settings;
  PlayListEntry o = Lone(0, 1000);
  EXPECT_EQ(CanMoveObject(nullptr, &o, nullptr, kOpMouse), 0);  // not selected
  o.ple_Flags = kObjectFollowMark;
  EXPECT_EQ(CanMoveObject(nullptr, &o, nullptr, 33411), 1);     // follows a cut's right object
  o.ple_Flags = kObjectSelected;
  struct Case {
    uint32_t marks;
    int code, allowed;
  };
  const Case moves[] = {{0, kOpMouse, 1},          {0, 33912, 1},  {0, 33390, 0}, {kCutLeftObject, 33390, 1},
                        {kCutRightObject, 40, 0}, {0, 40, 1},     {0, 12345, 0}};
  for (const Case& c : moves) {
    SetCutMarks(&o, c.marks);
    EXPECT_EQ(CanMoveObject(nullptr, &o, nullptr, c.code), c.allowed) << c.marks << " " << c.code;
  }
  SetCutMarks(&o, 0);
  // The fade lock is its own switch; Alt lifts it.
  o.ple_Flags |= kObjectLocked;
  settings.flags = kFlagsMoveLocks;
  EXPECT_EQ(CanEditFadeIn(&o, nullptr, kOpMouse), 1);
  EXPECT_EQ(CanSlideObjectContent(nullptr, &o, 1, kOpMouse), 0);
  settings.flags = kFlagsFadeLocks;
  EXPECT_EQ(CanEditFadeIn(&o, nullptr, kOpMouse), 0);
  EXPECT_EQ(CanEditFadeOut(&o, nullptr, 3, 0), 0);
  bridge.bridge.SetKeyDown(kVkMenu, true);
  EXPECT_EQ(CanEditFadeIn(&o, nullptr, kOpMouse), 1);
  bridge.bridge.SetKeyDown(kVkMenu, false);
  // The words the lock options write: "Fade-in/out changes" 0x20000 locks
  // the fades, "Length changes" 0x40000 leaves them free.
  for (const auto& [flags, allowed] : {std::pair<uint32_t, int>{0x20000, 0}, {0x40000, 1}, {0x60000, 0}}) {
    settings.flags = flags;
    EXPECT_EQ(CanEditFadeIn(&o, nullptr, kOpMouse), allowed) << std::hex << flags;
    EXPECT_EQ(CanEditFadeOut(&o, nullptr, 3, 0), allowed) << std::hex << flags;
  }
  // A fade edit is shared with objects whose fade is the same.
  PlayListEntry twin = o, other = Lone(10, 1000);
  EXPECT_EQ(ShareFadeInEdit(&o, &twin, kOpMouse), 1);
  EXPECT_EQ(ShareFadeInEdit(&o, &other, kOpMouse), 0);
  EXPECT_EQ(SameFadeOut(&o, &other, kOpFadeOthers), 1);
  FreeObjectExtension(&o);
  settings = saved;
}

TEST(ObjectLimits, NeighboursAndEditModes) {
  SampleInfo track{};
  ListInit(&track.si_Objects, &track.si_ObjectCount);
  PlayListEntry left = Lone(0, 1000), right = Lone(2000, 1000);
  left.ple_FadeIn = 300;
  ListAddTail(&track.si_Objects, AsNode(&left), &track.si_ObjectCount, -1);
  ListAddTail(&track.si_Objects, AsNode(&right), &track.si_ObjectCount, -1);
  // It may overlap the previous object only behind its fade-in.
  EXPECT_EQ(ClampObjectMoveDelta(&right, -5000, 1), -1699);
  EXPECT_EQ(ClampObjectMoveDelta(&right, -5000, 0), -2000);
  // Mode 2 lets a selected neighbour move along.
  left.ple_Flags |= kObjectSelected;
  EXPECT_EQ(ClampObjectMoveDelta(&right, -5000, 2), -2000);
  EXPECT_EQ(ClampObjectMoveDelta(&left, 5000, 1), 1699);  // its fade-in ends before the next

  ObjectEditSettings& s = GetObjectEditSettings();
  const ObjectEditSettings saved = s;
  s.objectMode = kEditModeAllTracks;
  SetEditModeOverrideKey(2);
  EXPECT_EQ(GetObjectEditMode(nullptr), 0);  // loses 2, 4 and 0x20
  s.objectMode = kEditModeNormal;
  SetEditModeOverrideKey(2);
  EXPECT_EQ(GetObjectEditMode(nullptr), kEditModeNormal | kEditModeAllTracks);
  SetEditModeOverrideKey(1);
  EXPECT_EQ(GetObjectEditMode(nullptr), kEditModeNormal | kEditModeTrackBehind);
  SetEditModeOverrideKey(0);
  EXPECT_EQ(GetObjectEditMode(nullptr), kEditModeNormal);
  s = saved;
}

// ---- fade areas under the mouse ------------------------------------------------------------

// A lane of 1000 pixels at y 100 .. 140 showing 10 frames a pixel; objects
// of 800 pixels' worth from pixel 100 (frames 1000 .. 9000) with fades of
// the given lengths. The body between the fades is what a press can move.
TEST(ObjectFadeArea, TheFadesOfTheObjectOrOfAnyOnTheTrackHaveAnArea) {
  ViewMapping lane{};
  lane.vm_Y0 = 100;
  lane.vm_Width = 1000;
  lane.vm_Height = 40;
  lane.vm_Last = 10000;
  struct Case {
    const char* what;
    int32_t fadeIn, fadeOut;
    int32_t x, y;
    bool fade, grab;
  };
  const Case cases[] = {
      {"first pixel of the fade-in", 2000, 3000, 100, 120, true, true},
      {"last pixel of the fade-in", 2000, 3000, 299, 120, true, true},
      {"first pixel after the fade-in", 2000, 3000, 300, 120, false, true},
      {"middle of the body", 2000, 3000, 450, 120, false, true},
      {"last pixel before the fade-out", 2000, 3000, 599, 120, false, true},
      {"first pixel of the fade-out", 2000, 3000, 600, 100, true, true},
      {"last pixel of the fade-out", 2000, 3000, 899, 140, true, true},
      {"right of the object", 2000, 3000, 900, 120, false, false},
      {"left of the object", 2000, 3000, 99, 120, false, false},
      {"above the lane", 2000, 3000, 150, 99, false, false},
      {"below the lane", 2000, 3000, 150, 141, false, false},
      {"no fades at the start", 0, 0, 100, 120, false, true},
      {"no fades at the end", 0, 0, 899, 120, false, true},
      {"only a fade-out, at the start", 0, 3000, 100, 120, false, true},
      {"only a fade-in, at the end", 2000, 0, 899, 120, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayListEntry o = Lone(1000, 8000);
    o.ple_FadeIn = o.ple_FadeInLen = c.fadeIn;
    o.ple_FadeOut = o.ple_FadeOutLen = c.fadeOut;
    SampleInfo track{};
    ListInit(&track.si_Objects, &track.si_ObjectCount);
    ListAddTail(&track.si_Objects, &o.node, &track.si_ObjectCount, -1);
    EXPECT_EQ(IsInFadeArea(nullptr, &track, &lane, &o, c.x, c.y), c.fade);
    EXPECT_EQ(IsInFadeArea(nullptr, &track, &lane, nullptr, c.x, c.y), c.fade) << "any object of the track";
    EXPECT_EQ(CanGrabObjectAt(nullptr, &track, &lane, &o, c.x, c.y), c.grab);
    ListRemove(&o.node, &track.si_ObjectCount, -1);
  }
  // A track without objects, and no lane, have no fade.
  SampleInfo empty{};
  ListInit(&empty.si_Objects, &empty.si_ObjectCount);
  EXPECT_FALSE(IsInFadeArea(nullptr, &empty, &lane, nullptr, 150, 120));
  PlayListEntry o = Lone(1000, 8000);
  o.ple_FadeIn = o.ple_FadeInLen = 2000;
  EXPECT_FALSE(IsInFadeArea(nullptr, nullptr, nullptr, &o, 150, 120));
}

// ---- the mouse on an arrangement ---------------------------------------------------------------

// Lanes 100 pixels high, 1000 pixels wide, 100 frames a pixel.
constexpr int32_t kLaneHeight = 100;
constexpr int64_t kFramesPerPixel = 100;

class ObjectMouse : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ResetDragState();
    GetObjectMouseHooks() = ObjectMouseHooks{};
    GetObjectMouseHooks().statusText = [this](const char* text) { status_.push_back(text); };
    GetObjectEditSettings() = ObjectEditSettings{};
    GetObjectEditSettings().objectMode = kEditModeNormal;
    saved_ = GetTransportSettings();
    mono_ = Wave("mono", 200000, 44100, 16, kSiRam, 1);
    stereo_ = Wave("stereo", 200000, 44100, 16, kSiRam | kSiStereo, 1);
    ASSERT_NE(mono_, nullptr);
    ASSERT_NE(stereo_, nullptr);
  }
  void TearDown() override {
    GetTransportSettings() = saved_;
    GetObjectMouseHooks() = ObjectMouseHooks{};
    GetObjectEditSettings() = ObjectEditSettings{};
    ResetDragState();
    bridge_->bridge.SetKeyDown(kVkMenu, false);
    ProjectTest::TearDown();
  }

  // An arrangement whose tracks are mono, except the listed stereo ones.
  ProjektInfo* Lanes(const char* name, int tracks, std::vector<int> stereo = {}) {
    ProjektInfo* a = Arrangement(name, std::min(tracks, 2), 44100, 1000000);
    EXPECT_NE(a, nullptr);
    while (a->pi_Mode < tracks) EXPECT_NE(CreateTrackLike(a, ListFirstAs<SampleInfo>(&a->pi_Samples)), nullptr);
    a->pi_Displays = 1;
    int i = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
      ViewMapping& m = t->si_Views[0];
      m.vm_X0 = 0;
      m.vm_Y0 = i * kLaneHeight;
      m.vm_Width = 1000;
      m.vm_Height = kLaneHeight - 1;
      m.vm_ValueTop = 32767.0f;
      m.vm_ValueBottom = -32768.0f;
      m.vm_First = 0;
      m.vm_Last = 1000 * kFramesPerPixel;
      t->si_Channels = 1;
      for (int s : stereo) {
        if (s == i) t->si_Channels = 2;
      }
    }
    return a;
  }

  PlayListEntry* Put(ProjektInfo* a, int track, int64_t start, int64_t length, bool stereo = false) {
    ProjektInfo* wave = stereo ? stereo_ : mono_;
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    o->ple_Id = NewObjectId();
    o->ple_PI = wave;
    o->ple_SI = ListFirstAs<SampleInfo>(&wave->pi_Samples);
    LockSample(o->ple_SI);
    o->ple_Stretch = 1.0f;
    o->ple_StartZeit = start;
    o->ple_EndZeit = o->ple_EffEndZeit = start + length;
    o->ple_SourceEnd = length;
    o->ple_SourceOutSamples = static_cast<int32_t>(length);
    UpdateObjectDerivedPositions(o, 0x30, 0);
    InsertObjectSorted(o, GetTrack(a, track));
    return o;
  }

  static int Objects(ProjektInfo* a, int track) { return GetTrack(a, track)->si_ObjectCount; }
  static PlayListEntry* First(ProjektInfo* a, int track) {
    return ListFirstAs<PlayListEntry>(&GetTrack(a, track)->si_Objects);
  }
  // Above the lane's middle, where the volume handle of a selected object lies.
  static int32_t Y(int track) { return track * kLaneHeight + 30; }

  // Press, steps and release with the left button.
  void Drag(ProjektInfo* a, int32_t x0, int32_t y0, const std::vector<std::pair<int32_t, int32_t>>& steps,
            uint32_t keys = 0) {
    ObjectPress(a, x0, y0, kMouseLeftButton | keys);
    for (auto [x, y] : steps) ObjectDragStep(a, x, y, kMouseLeftButton | keys);
    const auto last = steps.empty() ? std::make_pair(x0, y0) : steps.back();
    ObjectRelease(a, last.first, last.second, keys);
  }

  TransportSettings saved_;
  ProjektInfo* mono_ = nullptr;
  ProjektInfo* stereo_ = nullptr;
  std::vector<std::string> status_;
};

TEST_F(ObjectMouse, ALockedObjectHoldsTheMoveUnlessAltIsHeld) {
  ProjektInfo* a = Lanes("locks", 2);
  PlayListEntry* o = Put(a, 0, 10000, 20000);  // pixels 100 .. 300
  o->ple_Flags |= kObjectLocked | kObjectSelected;
  GetTransportSettings().flags |= kFlagsMoveLocks;
  Drag(a, 200, Y(0), {{250, Y(0)}, {260, Y(0)}});
  EXPECT_EQ(o->ple_StartZeit, 10000);
  ASSERT_EQ(status_.size(), 1u);  // reported once per drag
  EXPECT_EQ(status_[0], "Object(s) locked!");

  bridge_->bridge.SetKeyDown(kVkMenu, true);
  Drag(a, 200, Y(0), {{250, Y(0)}});
  EXPECT_EQ(o->ple_StartZeit, 15000);

  // Without the lock switch the lock flag does not hold.
  bridge_->bridge.SetKeyDown(kVkMenu, false);
  GetTransportSettings().flags &= ~kFlagsMoveLocks;
  Drag(a, 250, Y(0), {{150, Y(0)}});
  EXPECT_EQ(o->ple_StartZeit, 5000);
  // The start of the project ends a move to the left; Shift moves a tenth.
  Drag(a, 100, Y(0), {{0, Y(0)}});
  EXPECT_EQ(o->ple_StartZeit, 0);
  Drag(a, 100, Y(0), {{200, Y(0)}}, kMouseShift);
  EXPECT_EQ(o->ple_StartZeit, 1000);
}

TEST_F(ObjectMouse, ACopyDragCopiesOnceBeyondFivePixels) {
  ProjektInfo* a = Lanes("copy", 1);
  PlayListEntry* original = Put(a, 0, 10000, 20000);
  original->ple_Flags |= kObjectSelected;
  ObjectPress(a, 200, Y(0), kMouseLeftButton | kMouseControl);
  ObjectDragStep(a, 205, Y(0), kMouseLeftButton | kMouseControl);
  EXPECT_EQ(Objects(a, 0), 1);
  ObjectDragStep(a, 206, Y(0), kMouseLeftButton | kMouseControl);
  EXPECT_EQ(Objects(a, 0), 2);
  ObjectDragStep(a, 230, Y(0), kMouseLeftButton | kMouseControl);
  ObjectRelease(a, 230, Y(0), kMouseControl);
  ASSERT_EQ(Objects(a, 0), 2);
  // The original stays; the copy went with the mouse.
  EXPECT_EQ(original->ple_StartZeit, 10000);
  PlayListEntry* copy = ListNextAs(original);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ple_StartZeit, 13000);
  EXPECT_NE(copy->ple_Id, original->ple_Id);
  EXPECT_TRUE(copy->ple_Flags & kObjectSelected);
  EXPECT_FALSE(original->ple_Flags & kObjectSelected);
}

TEST_F(ObjectMouse, AStereoObjectDoesNotLandOnAMonoTrack) {
  ProjektInfo* a = Lanes("formats", 3, {0, 2});
  PlayListEntry* o = Put(a, 0, 10000, 20000, true);
  Drag(a, 200, Y(0), {{200, Y(1)}});
  EXPECT_EQ(Objects(a, 0), 1);
  EXPECT_EQ(Objects(a, 1), 0);
  const auto asked = Messages();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("stereo samples"), std::string::npos);
  // A stereo track takes it, and below the last track it stays there.
  bridge_->bridge.ClearQuestions();
  Drag(a, 200, Y(0), {{200, Y(2)}, {200, Y(2) + 300}});
  EXPECT_EQ(Objects(a, 2), 1);
  EXPECT_EQ(First(a, 2), o);
  EXPECT_TRUE(Messages().empty());
}

// An object moved to another track of its arrangement redraws the track it
// left and the one it reached; a move along its own track redraws neither.
TEST_F(ObjectMouse, AMoveBetweenTracksRedrawsBothTracks) {
  ProjektInfo* p = Lanes("p", 3);
  PlayListEntry* o = Put(p, 0, 10000, 20000);
  o->ple_Flags |= kObjectSelected;
  MarkSelectedTrackRange(p, 0);
  std::vector<int> redrawn;
  GetObjectDisplayHooks().redrawTrack = [&](ProjektInfo*, int t) { redrawn.push_back(t); };
  EXPECT_EQ(MoveSelectedObjectsStep(p, p, 100, 0, kOpMouse), 100);
  EXPECT_TRUE(redrawn.empty());
  MarkSelectedTrackRange(p, 0);
  MoveSelectedObjectsStep(p, p, 0, 2, kOpMouse);
  EXPECT_EQ(First(p, 2), o);
  EXPECT_EQ(redrawn, (std::vector<int>{0, 2}));
  GetObjectDisplayHooks() = ObjectDisplayHooks{};
}

TEST_F(ObjectMouse, ADropBeyondTheLastTrackOfAnotherProjectIsRefused) {
  ProjektInfo* source = Lanes("from", 3);
  PlayListEntry* top = Put(source, 0, 10000, 20000);
  PlayListEntry* bottom = Put(source, 2, 10000, 20000);
  top->ple_Flags |= kObjectSelected;
  bottom->ple_Flags |= kObjectSelected;
  MarkSelectedTrackRange(source, 0);
  ProjektInfo* small = Lanes("small", 2);
  EXPECT_EQ(MoveSelectedObjectsStep(source, small, 500, 0, kOpMouse), 0);
  // Nothing was freed: both stay where they were, the target is untouched.
  EXPECT_EQ(First(source, 0), top);
  EXPECT_EQ(First(source, 2), bottom);
  EXPECT_EQ(top->ple_StartZeit, 10000);
  EXPECT_EQ(Objects(small, 0) + Objects(small, 1), 0);
  // A project with room takes both.
  ProjektInfo* large = Lanes("large", 3);
  EXPECT_EQ(MoveSelectedObjectsStep(source, large, 500, 0, kOpMouse), 500);
  EXPECT_EQ(First(large, 0), top);
  EXPECT_EQ(First(large, 2), bottom);
  EXPECT_EQ(Objects(source, 0) + Objects(source, 2), 0);
  EXPECT_EQ(bottom->ple_StartZeit, 10500);
}

TEST_F(ObjectMouse, AnObjectLandedOnGoesBehindByTheGapAndFollows) {
  ProjektInfo* a = Lanes("push", 1);
  PlayListEntry* moved = Put(a, 0, 10000, 20000);
  PlayListEntry* landed = Put(a, 0, 50000, 20000);
  ObjectPress(a, 200, Y(0), kMouseLeftButton);
  ObjectDragStep(a, 250, Y(0), kMouseLeftButton);  // still clear of it
  EXPECT_EQ(landed->ple_StartZeit, 50000);
  ObjectDragStep(a, 450, Y(0), kMouseLeftButton);  // 35000 .. 55000: on it
  EXPECT_EQ(moved->ple_StartZeit, 35000);
  EXPECT_EQ(landed->ple_StartZeit, 55000 + 88200);
  ObjectDragStep(a, 460, Y(0), kMouseLeftButton);
  EXPECT_EQ(landed->ple_StartZeit, 56000 + 88200);
  ObjectRelease(a, 460, Y(0), 0);
  EXPECT_FALSE(landed->ple_Flags & kObjectFollowMark);
  EXPECT_EQ(ListNextAs(moved), landed);
}

TEST_F(ObjectMouse, DraggedIntoAnotherWindowTheSelectionLandsOnlyWhereTracksExist) {
  ProjektInfo* source = Lanes("drag-from", 3);
  PlayListEntry* top = Put(source, 0, 10000, 20000);
  PlayListEntry* bottom = Put(source, 2, 10000, 20000);
  top->ple_Flags |= kObjectSelected;
  bottom->ple_Flags |= kObjectSelected;
  ObjectPress(source, 200, Y(0), kMouseLeftButton);  // on a selected object: the selection stays
  ProjektInfo* small = Lanes("drag-small", 2);
  ObjectDragStep(small, 200, Y(0), kMouseLeftButton);
  ObjectRelease(small, 200, Y(0), 0);
  EXPECT_EQ(First(source, 0), top);
  EXPECT_EQ(First(source, 2), bottom);
  EXPECT_EQ(Objects(small, 0) + Objects(small, 1), 0);

  ProjektInfo* large = Lanes("drag-large", 3);
  ObjectPress(source, 200, Y(0), kMouseLeftButton);
  ObjectDragStep(large, 250, Y(0), kMouseLeftButton);
  ObjectRelease(large, 250, Y(0), 0);
  EXPECT_EQ(First(large, 0), top);
  EXPECT_EQ(First(large, 2), bottom);
  EXPECT_EQ(top->ple_StartZeit, 15000);
  EXPECT_EQ(Objects(source, 0) + Objects(source, 2), 0);
}

// Every entry of every track, in list order, as bytes.
std::vector<std::vector<std::string>> ObjectBytes(ProjektInfo* a) {
  std::vector<std::vector<std::string>> tracks;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    auto& entries = tracks.emplace_back();
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      entries.emplace_back(reinterpret_cast<const char*>(o), sizeof(PlayListEntry));
    }
    entries.push_back("count " + std::to_string(t->si_ObjectCount));
  }
  return tracks;
}

TEST_F(ObjectMouse, ARefusedDropLeavesTheSourceAsThePressFoundIt) {
  struct Case {
    const char* name;
    uint32_t keys;
    bool moveInSourceFirst;   // the drag moved (and copied) inside the source first
    bool releaseInSource;     // the source window holds the mouse capture
  };
  const Case cases[] = {
      {"copy straight into the window", kMouseControl, false, false},
      {"copy moved in the source first", kMouseControl, true, false},
      {"copy released over the source's capture", kMouseControl, true, true},
      {"move moved in the source first", 0, true, false},
  };
  for (const Case& c : cases) {
    ProjektInfo* source = Lanes("refuse-from", 3);
    PlayListEntry* top = Put(source, 0, 10000, 20000);
    Put(source, 0, 60000, 20000);  // unselected, behind it
    PlayListEntry* bottom = Put(source, 2, 10000, 20000);
    top->ple_Flags |= kObjectSelected;
    bottom->ple_Flags |= kObjectSelected;
    ProjektInfo* small = Lanes("refuse-small", 2);
    const auto before = ObjectBytes(source);

    ObjectPress(source, 200, Y(0), kMouseLeftButton | c.keys);
    if (c.moveInSourceFirst) {
      ObjectDragStep(source, 260, Y(0), kMouseLeftButton | c.keys);
      ASSERT_NE(ObjectBytes(source), before) << c.name;  // it did change on the way
    }
    ObjectDragStep(small, 280, Y(0), kMouseLeftButton | c.keys);  // track 2 has nowhere to go
    ObjectRelease(c.releaseInSource ? source : small, 280, Y(0), c.keys);

    EXPECT_EQ(ObjectBytes(source), before) << c.name;
    // No move was recorded (a copy leaves at most the state before the first edit).
    const ProjektInfo* step = ListFirstAs<ProjektInfo>(&source->pi_UndoList);
    EXPECT_TRUE(step == nullptr || std::string(step->pi_UndoName).rfind("Moving objects", 0) != 0) << c.name;
    EXPECT_EQ(Objects(small, 0) + Objects(small, 1), 0) << c.name;
    // The next drag in the source works on what is there.
    Drag(source, 200, Y(0), {{210, Y(0)}});
    EXPECT_EQ(top->ple_StartZeit, 11000) << c.name;
    EXPECT_EQ(bottom->ple_StartZeit, 11000) << c.name;
    EXPECT_EQ(Objects(source, 0), 2) << c.name;
  }
}

TEST_F(ObjectMouse, ALockedTrackHoldsItsObjectsWhileTheLockOptionIsOn) {
  struct Case {
    const char* name;
    bool option, alt;
    int64_t start;  // after a drag of 50 pixels right and one track down
    int track;
    size_t reports;
  };
  const Case cases[] = {
      {"locked track, option on", true, false, 10000, 0, 1},
      {"Alt lifts the lock", true, true, 15000, 1, 0},
      {"option off", false, false, 15000, 1, 0},
  };
  for (const Case& c : cases) {
    ProjektInfo* a = Lanes("track-lock", 2);
    PlayListEntry* o = Put(a, 0, 10000, 20000);
    GetTrack(a, 0)->si_MixFlags |= kTrackLocked;
    if (c.option) GetTransportSettings().flags |= kFlagsMoveLocks;
    else GetTransportSettings().flags &= ~kFlagsMoveLocks;
    bridge_->bridge.SetKeyDown(kVkMenu, c.alt);
    status_.clear();
    Drag(a, 200, Y(0), {{250, Y(1)}});
    EXPECT_EQ(o->ple_StartZeit, c.start) << c.name;
    EXPECT_EQ(First(a, c.track), o) << c.name;
    EXPECT_EQ(status_.size(), c.reports) << c.name;
  }
  bridge_->bridge.SetKeyDown(kVkMenu, false);
  // The volume handle of an object on a locked track is refused while the
  // volume lock is on.
  ProjektInfo* a = Lanes("track-lock-volume", 1);
  PlayListEntry* o = Put(a, 0, 10000, 20000);  // pixels 100 .. 300, handle at 200
  o->ple_Flags |= kObjectSelected;
  o->ple_Gain = 0xFFFF;
  GetTrack(a, 0)->si_MixFlags |= kTrackLocked;
  GetTransportSettings().flags |= kFlagsVolumeLocks;
  const int32_t handleY = ValueToPixelY(&GetTrack(a, 0)->si_Views[0], (0xFFFF - 0x10000) / 2.0f);
  EXPECT_EQ(ObjectPress(a, 200, handleY, kMouseLeftButton), 0);
  GetTransportSettings().flags &= ~kFlagsVolumeLocks;
  EXPECT_EQ(ObjectPress(a, 200, handleY, kMouseLeftButton), 1);
  EXPECT_EQ(GetObjectDragState().volumeDrag, 1);
  ObjectRelease(a, 200, handleY, 0);
}

TEST_F(ObjectMouse, AnObjectDroppedIntoItsPredecessorIsMarkedForACrossfade) {
  struct Case {
    bool option;
    int32_t toX;  // where the later object's start is dragged to
    bool marked;
  };
  // The first object spans pixels 100 .. 300; the second starts at 400.
  // Landing deeper than two pixels would push the first one behind it.
  const Case cases[] = {{true, 299, true}, {true, 300, false}, {false, 299, false}};
  for (const Case& c : cases) {
    ProjektInfo* a = Lanes("overlap", 1);
    PlayListEntry* before = Put(a, 0, 10000, 20000);
    PlayListEntry* later = Put(a, 0, 40000, 20000);
    GetProjectSettings().autoCrossfade = c.option;
    Drag(a, 500, Y(0), {{500 - (400 - c.toX), Y(0)}});
    EXPECT_EQ(later->ple_StartZeit, c.toX * kFramesPerPixel);
    EXPECT_EQ((later->ple_Flags & kObjectAutoCrossfade) != 0, c.marked) << c.option << " " << c.toX;
    EXPECT_FALSE(before->ple_Flags & kObjectAutoCrossfade);
  }
  GetProjectSettings().autoCrossfade = false;
}

TEST_F(ObjectMouse, DraggingTheStartOfACrossfadedObjectDerivesItsCrossfadeAgain) {
  for (const bool flagged : {true, false}) {
    ProjektInfo* a = Lanes("refresh", 1);
    PlayListEntry* before = Put(a, 0, 10000, 20000);  // pixels 100 .. 300
    PlayListEntry* later = Put(a, 0, 29000, 20000);   // pixels 290 .. 490
    later->ple_SourceOffset = 5000;
    later->ple_SourceEnd = 25000;
    later->ple_Flags |= kObjectSelected | (flagged ? kObjectAutoCrossfade : 0u);
    Drag(a, 291, Y(0), {{281, Y(0)}});  // the left edge, 1000 frames earlier
    ASSERT_EQ(later->ple_StartZeit, 28000) << flagged;
    // The overlap of 2000 frames is the crossfade on both sides.
    EXPECT_EQ(later->ple_FadeInLen, flagged ? 2000 : 0) << flagged;
    EXPECT_EQ(before->ple_FadeOutLen, flagged ? 2000 : 0) << flagged;
  }
}

TEST_F(ObjectMouse, ACutClickCutsTheClickedObjectWithTheSelection) {
  ProjektInfo* a = Lanes("cut", 2);
  PlayListEntry* clicked = Put(a, 0, 10000, 20000);  // pixels 100 .. 300
  PlayListEntry* selected = Put(a, 1, 0, 50000);
  PlayListEntry* other = Put(a, 1, 60000, 20000);
  selected->ple_Flags |= kObjectSelected;
  const int steps = a->pi_UndoCount;
  EXPECT_EQ(CutModeClick(a, 250, Y(0)), 1);
  ASSERT_EQ(Objects(a, 0), 2);
  EXPECT_EQ(clicked->ple_EndZeit, 25000);
  EXPECT_EQ(ListNextAs(clicked)->ple_StartZeit, 25000);
  ASSERT_EQ(Objects(a, 1), 3);  // the selected one is cut at the same place
  EXPECT_EQ(selected->ple_EndZeit, 25000);
  EXPECT_EQ(other->ple_StartZeit, 60000);
  EXPECT_GT(a->pi_UndoCount, steps);
  // Outside every lane nothing happens.
  EXPECT_EQ(CutModeClick(a, 250, 5000), 0);
}

// The points of a track curve as (position, value).
std::vector<std::pair<int64_t, float>> CurvePoints(SampleInfo* t, int lane) {
  std::vector<std::pair<int64_t, float>> points;
  RubberBand& band = t->si_Envelopes[lane];
  if (band.points.first == nullptr) return points;
  for (auto* p = ListFirstAs<RubberListEntry>(&band.points); p != nullptr; p = ListNextAs(p)) {
    points.emplace_back(p->position, p->value);
  }
  return points;
}

TEST_F(ObjectMouse, TheCurveModesInsertAndDragTrackCurvePoints) {
  int mode = kMouseModeVolumeCurve;
  GetObjectMouseHooks().mouseMode = [&mode](const ProjektInfo*) { return mode; };
  ProjektInfo* a = Lanes("curves", 1);
  SampleInfo* t = GetTrack(a, 0);
  // One curve value a pixel, so that pixels and values map back exactly.
  t->si_Views[0].vm_ValueTop = 50.0f;
  t->si_Views[0].vm_ValueBottom = -49.0f;
  const ViewMapping* pane = &t->si_Views[0];
  auto value = [pane](int32_t y) { return PixelYToValue(pane, y); };
  ASSERT_EQ(ValueToPixelY(pane, value(20)), 20);
  auto lastStep = [a]() {
    const ProjektInfo* s = ListFirstAs<ProjektInfo>(&a->pi_UndoList);
    const std::string name = s != nullptr ? s->pi_UndoName : "";
    return name.substr(0, name.find('\t'));
  };

  // A press on the empty curve inserts a point; a release takes the step.
  ASSERT_EQ(ObjectPress(a, 400, 20, kMouseLeftButton), 1);
  ObjectRelease(a, 400, 20, 0);
  ASSERT_EQ(CurvePoints(t, 0).size(), 1u);
  EXPECT_EQ(CurvePoints(t, 0)[0].first, 40000);
  EXPECT_EQ(CurvePoints(t, 0)[0].second, value(20));
  EXPECT_EQ(lastStep(), "Edit automation curves");

  struct Step {
    int32_t x, y;
    uint32_t keys;
    int64_t position;  // where the point is after the step
    int32_t valueY;
  };
  // A press on the point picks it up; it stays within 3 pixels, then
  // follows; Shift moves it by the mouse's way from the press.
  const Step steps[] = {
      {403, 23, 0, 40000, 20},
      {410, 30, 0, 41000, 30},
      {421, 41, kMouseShift, 42000, 40},  // the press was 1 pixel off the point each way
  };
  ObjectPress(a, 401, 21, kMouseLeftButton);
  for (const Step& c : steps) {
    ObjectDragStep(a, c.x, c.y, kMouseLeftButton | c.keys);
    ASSERT_EQ(CurvePoints(t, 0).size(), 1u) << c.x;
    EXPECT_EQ(CurvePoints(t, 0)[0].first, c.position) << c.x;
    EXPECT_EQ(CurvePoints(t, 0)[0].second, value(c.valueY)) << c.x;
  }
  ObjectRelease(a, 421, 41, 0);

  // Neighbours hold it; with Alt it takes a neighbour's value close by.
  (void)AddTrackEnvelopePoint(t, 0, 50000, value(60));
  ObjectPress(a, 420, 40, kMouseLeftButton);
  ObjectDragStep(a, 700, 62, kMouseLeftButton);
  EXPECT_EQ(CurvePoints(t, 0)[0].first, 49999);
  EXPECT_EQ(CurvePoints(t, 0)[0].second, value(62));
  bridge_->bridge.SetKeyDown(kVkMenu, true);
  ObjectDragStep(a, 450, 58, kMouseLeftButton);
  EXPECT_EQ(CurvePoints(t, 0)[0].first, 45000);
  EXPECT_EQ(CurvePoints(t, 0)[0].second, value(60));
  bridge_->bridge.SetKeyDown(kVkMenu, false);
  ObjectRelease(a, 450, 58, 0);

  // The delete mode takes the point under the mouse.
  mode = kMouseModeDelete;
  ASSERT_EQ(ObjectPress(a, 500, ValueToPixelY(pane, value(60)), kMouseLeftButton), 1);
  ASSERT_EQ(CurvePoints(t, 0).size(), 1u);
  EXPECT_EQ(CurvePoints(t, 0)[0].first, 45000);
  EXPECT_EQ(lastStep(), "New volume handles");

  // The pan curve; inside the marked range its ends are anchored first,
  // unless a point lies within 100 samples of one.
  mode = kMouseModePanCurve;
  (void)AddTrackEnvelopePoint(t, 1, 20050, 10.0f);
  a->pi_RangeInfo.ri_Left = 20000;
  a->pi_RangeInfo.ri_Right = 60000;
  ObjectPress(a, 400, 80, kMouseLeftButton);
  ObjectRelease(a, 400, 80, 0);
  const auto pan = CurvePoints(t, 1);
  ASSERT_EQ(pan.size(), 3u);
  EXPECT_EQ(pan[0].first, 20050);
  EXPECT_EQ(pan[1].first, 40000);
  EXPECT_EQ(pan[1].second, value(80));
  EXPECT_EQ(pan[2].first, 60000);
  EXPECT_EQ(pan[2].second, 0.0f);  // behind its last point the curve gives the track's own pan
  EXPECT_EQ(CurvePoints(t, 0).size(), 1u);
}

TEST_F(ObjectMouse, LinkingAllTracksRipplesFromTheStartOfThePressedObjectsGroup) {
  GetObjectEditSettings().objectMode = kEditModeAllTracks;
  struct Case {
    uint16_t group;
    bool between;  // the object starting between the group's start and the pressed one follows
  };
  for (const Case& c : {Case{0, false}, Case{7, true}}) {
    ProjektInfo* a = Lanes("group-ripple", 3);
    PlayListEntry* pressed = Put(a, 0, 30000, 10000);  // pixels 300 .. 400
    PlayListEntry* member = Put(a, 1, 10000, 5000);
    PlayListEntry* between = Put(a, 2, 20000, 5000);
    PlayListEntry* behind = Put(a, 2, 50000, 5000);
    pressed->ple_Group = member->ple_Group = c.group;
    int track = -2;
    EXPECT_EQ(FindGroupStart(a, pressed, &track), c.group != 0 ? 10000 : 30000);
    EXPECT_EQ(track, c.group != 0 ? 1 : 0);
    Drag(a, 350, Y(0), {{360, Y(0)}});
    EXPECT_EQ(pressed->ple_StartZeit, 31000) << c.group;
    EXPECT_EQ(member->ple_StartZeit, c.group != 0 ? 11000 : 10000) << c.group;  // selected with its group
    EXPECT_EQ(between->ple_StartZeit, c.between ? 21000 : 20000) << c.group;
    EXPECT_EQ(behind->ple_StartZeit, 51000) << c.group;
  }
}

TEST_F(ObjectMouse, LinkedCurvesMoveWithTheirObjects) {
  struct Case {
    int mode;
    bool carried;
  };
  for (const Case& c : {Case{kEditModeNormal, false}, Case{kEditModeNormal | kEditModeCurves, true}}) {
    GetObjectEditSettings().objectMode = c.mode;
    ProjektInfo* a = Lanes("curves-along", 1);
    SampleInfo* t = GetTrack(a, 0);
    // A volume ramp of one step per 1000 frames.
    (void)AddTrackEnvelopePoint(t, 0, 0, 0.0f);
    (void)AddTrackEnvelopePoint(t, 0, 100000, 100.0f);
    PlayListEntry* o = Put(a, 0, 10000, 20000);  // pixels 100 .. 300
    Drag(a, 200, Y(0), {{300, Y(0)}});
    ASSERT_EQ(o->ple_StartZeit, 20000);
    auto at = [t](int64_t position) { return GetEnvelopeValue(&t->si_Envelopes[0], position, 0, -1.0, nullptr); };
    struct Probe {
      int64_t position;
      double moved, kept;  // the curve there with the segment carried along, or left
    };
    const Probe probes[] = {{5000, 5, 5}, {20000, 10, 20}, {30000, 20, 30}, {40000, 30, 40}, {60000, 60, 60}};
    for (const Probe& p : probes) {
      EXPECT_NEAR(at(p.position), c.carried ? p.moved : p.kept, 0.01) << c.mode << " at " << p.position;
    }
    EXPECT_EQ((t->si_MixFlags & 0x4000u) != 0, c.carried);  // the volume curve shows
    EXPECT_TRUE(o->ple_Ext == nullptr || o->ple_Ext->oe_Envelopes == nullptr);
    // A copy-drag takes a copy of the segment to the copy's place.
    Drag(a, 300, Y(0), {{500, Y(0)}}, kMouseControl);
    ASSERT_EQ(Objects(a, 0), 2);
    EXPECT_EQ(ListNextAs(o)->ple_StartZeit, 40000);
    EXPECT_NEAR(at(30000), c.carried ? 20 : 30, 0.01);  // under the original: as it was
    EXPECT_NEAR(at(50000), c.carried ? 20 : 50, 0.01);
    for (PlayListEntry* e = o; e != nullptr; e = ListNextAs(e)) {
      EXPECT_TRUE(e->ple_Ext == nullptr || e->ple_Ext->oe_Envelopes == nullptr);
    }
  }
}

TEST_F(ObjectMouse, ACurvePointOfALinkedPairMovesOnBothTracks) {
  GetObjectMouseHooks().mouseMode = [](const ProjektInfo*) { return kMouseModeVolumeCurve; };
  ProjektInfo* a = Lanes("pair", 3);
  SampleInfo* left = GetTrack(a, 0);
  SampleInfo* right = GetTrack(a, 1);
  SampleInfo* alone = GetTrack(a, 2);
  left->si_Flags |= kSiLeftTrack;
  right->si_Flags |= kSiRightTrack;
  auto value = [left](int32_t y) { return PixelYToValue(&left->si_Views[0], y); };
  // Pressed on the right track: the left one gets the point as well.
  ObjectPress(a, 400, Y(1), kMouseLeftButton);
  ObjectDragStep(a, 450, Y(1) + 20, kMouseLeftButton);
  ObjectRelease(a, 450, Y(1) + 20, 0);
  for (SampleInfo* t : {left, right}) {
    ASSERT_EQ(CurvePoints(t, 0).size(), 1u);
    EXPECT_EQ(CurvePoints(t, 0)[0].first, 45000);
    EXPECT_EQ(CurvePoints(t, 0)[0].second, value(50));  // Y(1) + 20 is 50 into its lane
  }
  // A track outside a pair keeps its points to itself.
  ObjectPress(a, 400, Y(2), kMouseLeftButton);
  ObjectRelease(a, 400, Y(2), 0);
  EXPECT_EQ(CurvePoints(alone, 0).size(), 1u);
  EXPECT_EQ(CurvePoints(right, 0).size(), 1u);
}

TEST_F(ObjectMouse, ADoubleClickOpensTheObjectItsSourceOrACurvePoint) {
  int mode = 2;  // the object mode
  std::vector<std::string> opened;
  auto& hooks = GetObjectMouseHooks();
  hooks.mouseMode = [&mode](const ProjektInfo*) { return mode; };
  hooks.openObjectEditor = [&opened](ProjektInfo*, PlayListEntry*) { opened.push_back("editor"); };
  hooks.openObjectSource = [&opened](ProjektInfo*, PlayListEntry*) { opened.push_back("source"); };
  hooks.editEnvelopePoint = [&opened](ProjektInfo*, SampleInfo*, int lane, RubberListEntry*) {
    opened.push_back("point " + std::to_string(lane));
  };
  ProjektInfo* a = Lanes("double", 1);
  PlayListEntry* o = Put(a, 0, 10000, 20000);  // pixels 100 .. 300
  struct Case {
    int mode;
    uint32_t sourceFlags, keys;
    const char* opened;
  };
  const Case cases[] = {
      {2, kSiDisk, 0, "editor"},
      {2, kSiDisk, kMouseShift, "source"},
      {2, kSiRam, kMouseShift, "editor"},                   // no file to show
      {2, kSiDisk | kSiMp3Source, kMouseShift, "editor"},  // compressed
      {kMouseModeScrub, kSiDisk, kMouseShift, "editor"},
  };
  SampleInfo* source = o->ple_SI;
  const uint32_t sourceFlags = source->si_Flags;
  for (const Case& c : cases) {
    mode = c.mode;
    source->si_Flags = c.sourceFlags;
    opened.clear();
    EXPECT_EQ(ObjectDoubleClick(a, 200, Y(0), kMouseLeftButton | c.keys), 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], c.opened) << c.mode << " " << c.sourceFlags << " " << c.keys;
  }
  source->si_Flags = sourceFlags;
  opened.clear();
  EXPECT_EQ(ObjectDoubleClick(a, 500, Y(0), kMouseLeftButton), 0);  // beside the object
  // The pan curve: a point goes in where there is none, then opens.
  mode = kMouseModePanCurve;
  EXPECT_EQ(ObjectDoubleClick(a, 500, 50, kMouseLeftButton), 1);
  ASSERT_EQ(CurvePoints(GetTrack(a, 0), 1).size(), 1u);
  EXPECT_EQ(CurvePoints(GetTrack(a, 0), 1)[0].first, 50000);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(ObjectDoubleClick(a, 501, 51, kMouseLeftButton), 1);
  EXPECT_EQ(CurvePoints(GetTrack(a, 0), 1).size(), 1u);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "point 1");
}

TEST_F(ObjectMouse, EachDragEndsWithTheUndoStepNamedAfterIt) {
  ProjektInfo* a = Lanes("undo", 1);
  PlayListEntry* o = Put(a, 0, 10000, 20000);  // pixels 100 .. 300
  auto lastStep = [a]() {
    const ProjektInfo* s = ListFirstAs<ProjektInfo>(&a->pi_UndoList);
    return s != nullptr ? std::string(s->pi_UndoName).substr(0, std::string(s->pi_UndoName).find('\t'))
                        : std::string();
  };
  struct Case {
    int32_t x0, y0, x1;
    const char* step;
  };
  // Fade handles at the top on the fades' inner ends, edges at the sides,
  // the body between.
  const Case cases[] = {
      {100, 4, 150, "Object Fade In"},
      {299, 4, 279, "Object Fade Out"},
      {100, 30, 120, "Object Start change"},
      {299, 30, 290, "Object End change"},
      {200, 30, 210, "Moving objects"},
  };
  for (const Case& c : cases) {
    const int before = a->pi_UndoCount;
    Drag(a, c.x0, c.y0, {{c.x1, c.y0}});
    EXPECT_EQ(a->pi_UndoCount, before + 1) << c.step;
    EXPECT_EQ(lastStep(), c.step);
  }
  EXPECT_EQ(o->ple_FadeIn, 5000);
  EXPECT_EQ(o->ple_FadeOut, 2000);
  EXPECT_EQ(o->ple_StartZeit, 13000);  // trimmed to 12000, then moved by 1000
  EXPECT_EQ(o->ple_SourceOffset, 2000);
  // A press without movement takes no step.
  const int before = a->pi_UndoCount;
  Drag(a, 200, 30, {});
  EXPECT_EQ(a->pi_UndoCount, before);
}

TEST_F(ObjectMouse, ALongTakeIsOfferedASplitBeforeItsEffectsOpen) {
  ProjektInfo* a = Lanes("split", 4);
  std::vector<PlayListEntry*> opened;
  GetObjectMouseHooks().openObjectEffects = [&](ProjektInfo*, PlayListEntry* o) { opened.push_back(o); };
  PlayListEntry* take = Put(a, 0, 0, 901LL * 44100);
  PlayListEntry* shorter = Put(a, 1, 0, 900LL * 44100);
  PlayListEntry* other = Put(a, 2, 0, 1000LL * 44100);
  PlayListEntry* part = Put(a, 3, 0, 1000);
  GetObjectMouseHooks().splitTake = [&](ProjektInfo*, PlayListEntry*) { return part; };
  // The effect button lies at the bottom left of the object.
  auto pressButton = [&](int track) { ObjectPress(a, 10, track * kLaneHeight + 90, kMouseLeftButton); };
  bridge_->bridge.QueueRequesterAnswer(0);  // "Split"
  pressButton(0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], part);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("split into parts"), std::string::npos);
  // Asked once per take.
  pressButton(0);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(opened.back(), take);
  // A take of 900 seconds is never asked about.
  pressButton(1);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(opened.back(), shorter);
  // Another take asks too; with the box ticked the question is off for good.
  bridge_->bridge.QueueRequesterAnswer(1, true);  // "Continue", do not ask again
  pressButton(2);
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(opened.back(), other);
  EXPECT_TRUE(GetObjectEditSettings().splitQuestionOff);
}

TEST_F(ObjectMouse, ZoomClicksHalveAndDoubleAroundTheClick) {
  ProjektInfo* a = Lanes("zoom", 2);
  const ViewMapping& v = GetTrack(a, 0)->si_Views[0];
  ZoomModeClick(a, 400, Y(0), kMouseLeftButton, 1);  // at 40000 of [0, 100000]
  EXPECT_EQ(v.vm_First, 20000);
  EXPECT_EQ(v.vm_Last, 70000);
  // The section left behind is kept for stepping back out.
  int64_t first = -1, last = -1;
  ASSERT_EQ(ZoomHistoryDepth(a, 0), 1);
  EXPECT_EQ(GetTrack(a, 1)->si_Views[0].vm_First, 20000);
  ZoomModeClick(a, 500, Y(0), kMouseRightButton, 0);  // at 45000: back out
  EXPECT_EQ(v.vm_First, 0);  // -5000 kept at the start
  EXPECT_EQ(v.vm_Last, 95000);
  EXPECT_EQ(ZoomHistoryDepth(a, 0), 1);  // zooming out keeps nothing
  ASSERT_EQ(PopZoomHistory(a, 0, &first, &last), 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 100000);
  EXPECT_EQ(PopZoomHistory(a, 0, &first, &last), 0);
  bridge_->bridge.SetKeyDown(kVkMenu, true);  // Alt turns a zoom in into a zoom out
  ZoomModeClick(a, 500, Y(0), kMouseLeftButton, 1);
  EXPECT_EQ(v.vm_Last, 142500);
  bridge_->bridge.SetKeyDown(kVkMenu, false);
  // Shift: the tracks shown; one less while four or fewer show, none below one.
  a->pi_VisibleStartChannels[0] = 0;
  a->pi_VisibleEndChannels[0] = 2;
  ZoomModeClick(a, 500, Y(1), kMouseShift, 1);
  EXPECT_EQ(a->pi_VisibleStartChannels[0], 1);
  EXPECT_EQ(a->pi_VisibleEndChannels[0], 2);
  ZoomModeClick(a, 500, Y(1), kMouseShift, 1);
  EXPECT_EQ(a->pi_VisibleEndChannels[0] - a->pi_VisibleStartChannels[0], 1);
  ZoomModeClick(a, 500, Y(1), kMouseShift, 0);
  EXPECT_EQ(a->pi_VisibleStartChannels[0], 0);
  EXPECT_EQ(a->pi_VisibleEndChannels[0], 2);
}

TEST(ViewSnap, BeatGridAndFrames) {
  ProjektInfo p{};
  p.pi_Rate = 44100;
  p.pi_Tempo = 0.0;  // below 1: 120 BPM, a beat of 22050
  p.pi_SnapMode = 3;
  EXPECT_EQ(SnapPosition(&p, nullptr, 11025, 0), 0);  // exactly half stays
  EXPECT_EQ(SnapPosition(&p, nullptr, 11026, 0), 22050);
  EXPECT_EQ(SnapPosition(&p, nullptr, 23050, -1), 0);
  EXPECT_EQ(SnapPosition(&p, nullptr, 23050, 1), 44100);
  p.pi_GridFactor = 4;
  EXPECT_EQ(SnapPosition(&p, nullptr, 6000, 0), 5512);
  p.pi_SnapFlags = kSnapGridMultiplies;
  EXPECT_EQ(SnapPosition(&p, nullptr, 50000, 0), 88200);
  p.pi_SnapMode = kSnapFrames;
  p.pi_TimeUnit = 13;  // 25 frames: 1764 samples
  EXPECT_EQ(SnapPosition(&p, nullptr, 882, 0), 0);
  EXPECT_EQ(SnapPosition(&p, nullptr, 883, 0), 1764);
  p.pi_TimeUnit = 2;
  EXPECT_EQ(SnapPosition(&p, nullptr, 883, 0), 883);
}


// Any delta a caller computes, up to the ends of int64, is limited like one
// just beyond every bound: no sum inside a limit may overflow into a wrong
// answer.
TEST(ObjectLimits, DeltasAtTheEndsOfTheRangeAreLimitedLikeLargeOnes) {
  const PlayListEntry at100 = Lone(100, 1000);
  const PlayListEntry* o = &at100;
  struct Limit {
    const char* name;
    std::function<int64_t(int64_t)> clamp;
  } limits[] = {
      {"move", [o](int64_t d) { return ClampObjectMoveDelta(o, d, 1); }},
      {"slide", [o](int64_t d) { return ClampSlideDelta(o, d); }},
      {"left trim", [o](int64_t d) { return ClampLeftTrimDelta(o, d, 1); }},
      {"right trim", [o](int64_t d) { return ClampRightTrimDelta(o, d, 0); }},
      {"stretch", [o](int64_t d) { return ClampRightTrimDelta(o, d, 1); }},
      {"head trim", [o](int64_t d) { return ClampHeadTrimKeepStart(o, d); }},
      {"tail trim", [o](int64_t d) { return ClampTailTrimKeepEnd(o, d); }},
      {"fade-in length", [o](int64_t d) { return ClampFadeInChange(o, d, 1, 1); }},
      {"fade-in edge", [o](int64_t d) { return ClampFadeInChange(o, d, 0, 1); }},
      {"fade-out length", [o](int64_t d) { return ClampFadeOutChange(o, d, 1, 1); }},
      {"fade-out edge", [o](int64_t d) { return ClampFadeOutChange(o, d, 0, 1); }},
  };
  const int64_t large = 3 * kMaxProjectPosition;
  for (const Limit& l : limits) {
    EXPECT_EQ(l.clamp(std::numeric_limits<int64_t>::max()), l.clamp(large)) << l.name;
    EXPECT_EQ(l.clamp(std::numeric_limits<int64_t>::min()), l.clamp(-large)) << l.name;
  }
  // The values themselves, from the object's bounds.
  EXPECT_EQ(ClampObjectMoveDelta(o, std::numeric_limits<int64_t>::max(), 1), kMaxProjectPosition - 1100);
  EXPECT_EQ(ClampSlideDelta(o, std::numeric_limits<int64_t>::max()), 0);
  EXPECT_EQ(ClampFadeOutChange(o, std::numeric_limits<int64_t>::max(), 0, 1), 0);
  EXPECT_EQ(ClampFadeOutChange(o, std::numeric_limits<int64_t>::min(), 0, 1), -1000);
  EXPECT_EQ(ClampFadeInChange(o, std::numeric_limits<int64_t>::min(), 0, 1), 0);
}

// What undo must give back of each object, track by track.
struct Snap {
  int track;
  int64_t start, end, eff, in, out;
  int32_t fi, fo;
  uint32_t id;
  uint32_t gain;
  bool operator==(const Snap&) const = default;
};

std::vector<Snap> SnapOf(ProjektInfo* a) {
  std::vector<Snap> v;
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      v.push_back({i, o->ple_StartZeit, o->ple_EndZeit, o->ple_EffEndZeit, o->ple_SourceOffset, o->ple_SourceEnd,
                   o->ple_FadeIn, o->ple_FadeOut, static_cast<uint32_t>(o->ple_Id), o->ple_Gain});
    }
  }
  return v;
}

// Every kind of drag is one undo step: undo gives back the object lists as
// they were (positions, source range, fades, ids), redo the dragged ones.
TEST_F(ObjectMouse, UndoAfterEachDragRestoresTheObjectListsAndRedoRepeatsIt) {
  struct Case {
    int32_t x0, y0, x1, y1;
    uint32_t keys;
    const char* what;
  };
  const Case cases[] = {
      {100, 4, 150, 4, 0, "fade in"},       {299, 4, 279, 4, 0, "fade out"},
      {100, 30, 120, 30, 0, "start"},       {299, 30, 290, 30, 0, "end"},
      {200, 30, 210, 30, 0, "move"},        {200, 30, 200, Y(1), 0, "track move"},
      {200, 30, 260, 30, kMouseControl, "copy"}, {200, 30, 500, 30, 0, "onto next"},
      {299, 30, 390, 30, kMouseShift, "end shift"}, {200, 30, 180, Y(1), kMouseControl, "copy to track"},
  };
  int n = 0;
  for (const Case& c : cases) {
    ProjektInfo* a = Lanes(("undo-each-" + std::to_string(n++)).c_str(), 2);
    Put(a, 0, 10000, 20000);
    Put(a, 0, 40000, 20000);
    Put(a, 1, 10000, 20000);
    CreateUndoProjekt(a, 0, kUndoForce, 0, 0);
    const std::vector<Snap> before = SnapOf(a);
    const int undo = a->pi_UndoCount;
    Drag(a, c.x0, c.y0, {{c.x1, c.y1}}, c.keys);
    const std::vector<Snap> after = SnapOf(a);
    ASSERT_EQ(a->pi_UndoCount, undo + 1) << c.what;
    ASSERT_FALSE(after == before) << c.what;
    UndoProjektStep(a, 1);
    const std::vector<Snap> undone = SnapOf(a);
    EXPECT_TRUE(undone == before) << c.what;
    RedoProjektStep(a);
    EXPECT_TRUE(SnapOf(a) == after) << c.what << " redo";
  }
}


// The arrangement and its curves as undo must give them back.
struct ArrangementState {
  std::vector<Snap> objects;
  std::vector<std::vector<std::pair<int64_t, float>>> curves;  // track by track, four lanes each
  bool operator==(const ArrangementState&) const = default;
};

ArrangementState StateOf(ProjektInfo* a) {
  ArrangementState s{SnapOf(a), {}};
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (int lane = 0; lane < 4; ++lane) s.curves.push_back(CurvePoints(t, lane));
  }
  return s;
}

// Every mouse edit of objects and curves is one step: undo gives back the
// objects and the curves as they were, redo the edited ones, and a second
// undo the first state again.
TEST_F(ObjectMouse, UndoRedoUndoAfterEachMouseEditGivesBackObjectsAndCurves) {
  int mode = 2;
  GetObjectMouseHooks().mouseMode = [&mode](const ProjektInfo*) { return mode; };
  struct Case {
    const char* what;
    int mouseMode, editMode;
    std::function<void(ProjektInfo*)> edit;
  };
  auto drag = [this](int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t keys = 0) {
    return [=, this](ProjektInfo* a) { Drag(a, x0, y0, {{x1, y1}}, keys); };
  };
  // The volume curve's point at 50000 (pixel 500) sits at value 0.
  ViewMapping lane{};
  lane.vm_Width = 1000;
  lane.vm_Height = kLaneHeight - 1;
  lane.vm_ValueTop = 32767.0f;
  lane.vm_ValueBottom = -32768.0f;
  lane.vm_Last = 1000 * kFramesPerPixel;
  const int32_t pointY = ValueToPixelY(&lane, 0.0f);
  const Case cases[] = {
      {"curve insert", kMouseModeVolumeCurve, kEditModeNormal, drag(700, 20, 700, 20)},
      {"curve point drag", kMouseModeVolumeCurve, kEditModeNormal, drag(500, pointY, 560, pointY + 20)},
      {"first point drag", kMouseModeVolumeCurve, kEditModeNormal, drag(0, pointY, 30, pointY - 20)},
      {"pan insert in a range", kMouseModePanCurve, kEditModeNormal,
       [this](ProjektInfo* a) {
         a->pi_RangeInfo.ri_Left = 20000;
         a->pi_RangeInfo.ri_Right = 60000;
         Drag(a, 400, 20, {{420, 30}});
       }},
      {"curve point delete", kMouseModeDelete, kEditModeNormal, drag(500, pointY, 500, pointY)},
      {"object delete", kMouseModeDelete, kEditModeNormal, drag(200, Y(1), 200, Y(1))},
      {"cut click", 2, kEditModeNormal, [](ProjektInfo* a) { (void)CutModeClick(a, 250, Y(0)); }},
      {"double click insert", kMouseModeVolumeCurve, kEditModeNormal,
       [](ProjektInfo* a) { (void)ObjectDoubleClick(a, 800, 40, 0); }},
      {"move with curves", 2, kEditModeNormal | kEditModeCurves, drag(200, Y(0), 330, Y(0))},
      {"copy with curves", 2, kEditModeNormal | kEditModeCurves, drag(200, Y(0), 660, Y(0), kMouseControl)},
      {"move to another track", 2, kEditModeNormal | kEditModeCurves, drag(200, Y(0), 200, Y(1))},
      {"fade in", 2, kEditModeNormal, drag(100, 4, 150, 4)},
      {"point of a linked pair", kMouseModeVolumeCurve, kEditModeNormal,
       [this](ProjektInfo* a) {
         GetTrack(a, 0)->si_Flags |= kSiLeftTrack;
         GetTrack(a, 1)->si_Flags |= kSiRightTrack;
         Drag(a, 600, Y(1), {{640, Y(1) + 20}});
         ASSERT_EQ(CurvePoints(GetTrack(a, 0), 0).size(), 4u);  // the pair's other track has it too
       }},
      {"volume", 2, kEditModeNormal,
       [this, pointY](ProjektInfo* a) {
         // The handle: the middle of a selected object, on its volume line.
         First(a, 0)->ple_Flags |= kObjectSelected;
         First(a, 1)->ple_Flags |= kObjectSelected;
         Drag(a, 200, pointY, {{200, 20}});
         const ProjektInfo* step = ListFirstAs<ProjektInfo>(&a->pi_UndoList);
         EXPECT_EQ(std::string(step->pi_UndoName).rfind("Object volume change", 0), 0u);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    mode = c.mouseMode;
    GetObjectEditSettings().objectMode = c.editMode;
    ProjektInfo* a = Lanes(("undo-curves-" + std::to_string(n++)).c_str(), 2);
    SampleInfo* t = GetTrack(a, 0);
    (void)AddTrackEnvelopePoint(t, 0, 0, 1000.0f);
    (void)AddTrackEnvelopePoint(t, 0, 50000, 0.0f);
    (void)AddTrackEnvelopePoint(t, 0, 90000, -2000.0f);
    (void)AddTrackEnvelopePoint(t, 1, 15000, 500.0f);
    Put(a, 0, 10000, 20000);  // pixels 100 .. 300
    Put(a, 1, 10000, 20000);
    CreateUndoProjekt(a, 0, kUndoForce, 0, 0);
    const ArrangementState before = StateOf(a);
    const int steps = a->pi_UndoCount;
    c.edit(a);
    const ArrangementState after = StateOf(a);
    ASSERT_EQ(a->pi_UndoCount, steps + 1) << c.what;
    ASSERT_FALSE(after == before) << c.what;
    UndoProjektStep(a, 1);
    EXPECT_TRUE(StateOf(a) == before) << c.what << " undo";
    RedoProjektStep(a);
    EXPECT_TRUE(StateOf(a) == after) << c.what << " redo";
    UndoProjektStep(a, 1);
    EXPECT_TRUE(StateOf(a) == before) << c.what << " undo again";
  }
}

// The output refill mixes under PlayBufferLock and walks the object lists
// and curves meanwhile: a mouse edit waits until the mix is through, so
// what the mix walked stays as it was for the whole of its block.
TEST_F(ObjectMouse, AMouseEditWaitsForTheMixToFinishItsBlock) {
  int mode = 2;
  GetObjectMouseHooks().mouseMode = [&mode](const ProjektInfo*) { return mode; };
  ProjektInfo* small = Lanes("mix-lock-small", 1);
  struct Case {
    const char* what;
    int mouseMode;
    std::function<void(ProjektInfo*)> press;  // before the mix takes its block
    std::function<void(ProjektInfo*)> edit;   // while the mix holds it
  };
  const Case cases[] = {
      {"drag step", 2, [](ProjektInfo* a) { ObjectPress(a, 200, Y(0), kMouseLeftButton); },
       [](ProjektInfo* a) { ObjectDragStep(a, 200, Y(1), kMouseLeftButton); }},
      {"release of a refused drop", 2,
       [this, small](ProjektInfo* a) {
         // Both tracks selected: in the one-track window track 1 has nowhere to go.
         First(a, 0)->ple_Flags |= kObjectSelected;
         Put(a, 1, 10000, 20000)->ple_Flags |= kObjectSelected;
         ObjectPress(a, 200, Y(0), kMouseLeftButton);
         ObjectDragStep(a, 260, Y(0), kMouseLeftButton);
         ObjectDragStep(small, 280, Y(0), kMouseLeftButton);
       },
       [small](ProjektInfo* a) {
         (void)a;
         ObjectRelease(small, 200, Y(0), 0);
       }},
      {"cut click", 2, [](ProjektInfo*) {}, [](ProjektInfo* a) { (void)CutModeClick(a, 250, Y(0)); }},
      {"curve press", kMouseModeVolumeCurve, [](ProjektInfo*) {},
       [](ProjektInfo* a) { ObjectPress(a, 700, 20, kMouseLeftButton); }},
      {"object delete", kMouseModeDelete, [](ProjektInfo*) {},
       [](ProjektInfo* a) { ObjectPress(a, 200, Y(0), kMouseLeftButton); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    mode = c.mouseMode;
    ProjektInfo* a = Lanes(("mix-lock-" + std::to_string(n++)).c_str(), 2);
    Put(a, 0, 10000, 20000);
    Put(a, 0, 40000, 20000);
    c.press(a);
    const ArrangementState start = StateOf(a);
    std::atomic<int> holding{0};
    ArrangementState first, last;
    std::thread mix([&] {
      PlayBufferLock lock(1);
      first = StateOf(a);
      holding.store(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      last = StateOf(a);
    });
    while (holding.load() == 0) std::this_thread::yield();
    c.edit(a);
    mix.join();
    EXPECT_TRUE(first == last) << c.what << ": the lists changed under the mix";
    EXPECT_FALSE(StateOf(a) == start) << c.what << ": the edit did nothing";
    ObjectRelease(a, 0, 0, 0);
  }
}


// With curves linked to objects the press gives each moved object its piece
// of the curves; a drop the other window refuses leaves the source as the
// press found it and frees those pieces, none left behind.
TEST_F(ObjectMouse, ARefusedDropWithLinkedCurvesFreesWhatThePressCarried) {
  GetObjectEditSettings().objectMode = kEditModeNormal | kEditModeCurves;
  ProjektInfo* source = Lanes("refuse-curves", 3);
  for (int track : {0, 2}) {
    (void)AddTrackEnvelopePoint(GetTrack(source, track), 0, 0, 1000.0f);
    (void)AddTrackEnvelopePoint(GetTrack(source, track), 0, 100000, -1000.0f);
    Put(source, track, 10000, 20000)->ple_Flags |= kObjectSelected;
  }
  ProjektInfo* small = Lanes("refuse-curves-small", 2);
  const ArrangementState before = StateOf(source);
  const int64_t work = MemTypeTotal(mem::kWorkBuffer);
  ObjectPress(source, 200, Y(0), kMouseLeftButton);
  ObjectDragStep(source, 260, Y(0), kMouseLeftButton);
  ObjectDragStep(small, 280, Y(0), kMouseLeftButton);  // track 2 has nowhere to go
  ObjectRelease(small, 280, Y(0), 0);
  EXPECT_TRUE(StateOf(source) == before);
  EXPECT_EQ(MemTypeTotal(mem::kWorkBuffer), work);  // the carried pieces
  for (int track : {0, 2}) {
    const PlayListEntry* o = First(source, track);
    EXPECT_TRUE(o->ple_Ext == nullptr || o->ple_Ext->oe_Envelopes == nullptr) << track;
  }
}


// The zoom history keeps the newest sixteen sections a pane left, newest
// first, and goes with its project.
TEST_F(ObjectMouse, TheZoomHistoryKeepsSixteenSectionsAndGoesWithItsProject) {
  ProjektInfo* a = Lanes("zoom-deep", 1);
  const ViewMapping& v = GetTrack(a, 0)->si_Views[0];
  std::vector<std::pair<int64_t, int64_t>> left;
  for (int i = 0; i < 20; ++i) {
    left.emplace_back(v.vm_First, v.vm_Last);
    ZoomModeClick(a, 0, Y(0), kMouseLeftButton, 1);  // always at the start: [0, last / 2]
  }
  EXPECT_EQ(ZoomHistoryDepth(a, 0), kZoomHistoryDepth);
  EXPECT_EQ(ZoomHistoryDepth(a, 1), 0);  // another pane has its own
  for (int i = 19; i >= 20 - kZoomHistoryDepth; --i) {
    int64_t first = -1, last = -1;
    ASSERT_EQ(PopZoomHistory(a, 0, &first, &last), 1) << i;
    EXPECT_EQ(std::make_pair(first, last), left[static_cast<std::size_t>(i)]) << i;
  }
  EXPECT_EQ(PopZoomHistory(a, 0, nullptr, nullptr), 0);
  ZoomModeClick(a, 0, Y(0), kMouseLeftButton, 1);
  ASSERT_EQ(ZoomHistoryDepth(a, 0), 1);
  ASSERT_EQ(DeleteProjekt(a), 1);
  EXPECT_EQ(ZoomHistoryDepth(a, 0), 0);  // a project made at the same place starts without one
}

}  // namespace
}  // namespace rx
