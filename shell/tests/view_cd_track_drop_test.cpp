// A CD track start dragged in the ruler past another track start, as a
// user does it: the question answered, and on Continue the whole track
// moves with its audio and markers, one undo step that gives back every
// value, marker and object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/import/sampledata.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/project/viewmap.h"
#include "engine/services/cd_markers.h"
#include "engine/services/effproc_envelope.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/tests/esc_bridge.h"
#include "engine/tests/project_test_util.h"
#include "io/cd/cd_layout.h"
#include "platform/ui/testing/harness.h"
#include "engine/services/settings_flags.h"
#include "engine/edit/wave_undo.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/view/envelope_edit.h"
#include "shell/view/markers.h"
#include "shell/view/project_window.h"
#include "shell/view/ruler_gestures.h"
#include "shell/view/section.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

using viewtest::ViewMouseTest;
namespace ut = ui::testing;

// One CD frame at 44100 Hz: the drag puts a moved CD marker on one.
constexpr int64_t F = 588;
constexpr int kContinue = 0, kCancel = 1;

struct MarkerState {
  int64_t position;
  std::string name;
  bool operator==(const MarkerState&) const = default;
};

std::vector<MarkerState> Markers(const ProjektInfo* p) {
  std::vector<MarkerState> out;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
    out.push_back({m->ml_Position, m->ml_Name != nullptr ? m->ml_Name : ""});
  }
  return out;
}

// The names of the CD track starts in track-number order.
std::vector<std::string> TrackOrder(const ProjektInfo* p) {
  std::vector<std::pair<int, std::string>> numbered;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (IsCdTrackMarker(m)) numbered.emplace_back(m->ml_Number, m->ml_Name != nullptr ? m->ml_Name : "");
  }
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::string> out;
  for (auto& [n, name] : numbered) out.push_back(name);
  return out;
}

// Read through the sample store, not the cursors the move writes with.
std::vector<int16_t> Values(SampleInfo* s) {
  WriteAllPagesForSI(nullptr, s, 0);
  std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
  EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size()) * 2));
  return v;
}

MarkerListEntry* Named(ProjektInfo* p, const char* name) {
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
    if (m->ml_Name != nullptr && name == std::string(m->ml_Name)) return m;
  }
  return nullptr;
}

class CdTrackDropTest : public ViewMouseTest {
 protected:
  // A project's range steps go with it only while the range undo is
  // installed, and the fixture closes the last projects after the test:
  // the ones still open are rid of their steps before the undo goes.
  static void RemoveRangeUndo() {
    for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); q; q = ListNextAs(q))
      DiscardRangeUndoList(q);
    RemoveWaveRangeUndo();
  }
  // Track starts "One" .. "Four" at 0, 10, 20 and 30 frames of a 40-frame
  // project, a plain marker "inside" in the third track, and with
  // `oneSample` a track start "Five" one sample after the third's, which
  // leaves the third track one sample long.
  void AddTracks(ProjektInfo* p, bool oneSample) {
    const std::pair<int64_t, const char*> starts[] = {{0, "One"}, {10 * F, "Two"}, {20 * F, "Three"}, {30 * F, "Four"}};
    for (const auto& [at, name] : starts) ASSERT_NE(AddCdMarker(p, at, 0, name), nullptr);
    if (oneSample) {
      ASSERT_NE(AddCdMarker(p, 20 * F + 1, 0, "Five"), nullptr);
    }
    MarkerListEntry* inside = SetMarker(p, 7, 25 * F);
    ASSERT_NE(inside, nullptr);
    SetMarkerName(inside, "inside");
    SortMarkersAndNumberCdTracks(p);
  }

  // The window of `p` showing all of it; the ruler's row.
  int ShowAll(ProjektInfo* p) {
    view_ = Show(p, 800, 400);
    mapping_ = GetMasterMapping(p, 0);
    mapping_->vm_First = 0;
    mapping_->vm_Last = 40 * F;
    ApplyPaneSection(p, 0, 0, 0);
    return view_->Layout().panes[0].top - 12;
  }

  // The marker at `from` held and dropped at `to`; the question's texts
  // are kept and answered with `answer`.
  void DragMarker(int64_t from, int64_t to, int answer, int mods = ut::kNone) {
    ui::SetDialogAnswerer([this, answer](const ui::DialogQuestion& q) -> std::optional<int> {
      asked_.push_back(q.text);
      return answer;
    });
    const int y = view_->Layout().panes[0].top - 12;
    const int x0 = PositionToPixel(mapping_, from), x1 = PositionToPixel(mapping_, to);
    ut::Advance(1000);
    ut::MouseDown(view_->m_hWnd, POINT{x0, y}, ut::kLeft, mods);
    ut::Advance(300);
    ut::MouseMove(view_->m_hWnd, POINT{x0 + (x1 < x0 ? -10 : 10), y}, ut::kLeft, mods);
    ut::MouseMove(view_->m_hWnd, POINT{x1, y}, ut::kLeft, mods);
    ut::MouseUp(view_->m_hWnd, POINT{x1, y}, ut::kLeft, mods);
  }

  CVel4View* view_ = nullptr;
  ViewMapping* mapping_ = nullptr;
  std::vector<std::string> asked_;
};

// The frames [a, b) of `values` (of `channels` values a frame) in order.
std::vector<int16_t> Pieces(const std::vector<int16_t>& values, int channels,
                            std::initializer_list<std::pair<int64_t, int64_t>> spans) {
  std::vector<int16_t> out;
  for (const auto& [a, b] : spans) out.insert(out.end(), values.begin() + a * channels, values.begin() + b * channels);
  return out;
}

TEST_F(CdTrackDropTest, AWaveProjectsTrackMovesWithItsSamplesAndMarkersAndUndoGivesAllBack) {
  GetWaveUndoSettings() = WaveUndoSettings{};
  InstallWaveRangeUndo();
  struct Case {
    const char* what;
    int channels;
    bool oneSample;
    int64_t from, to;
    int answer;
    const char* question;
    std::initializer_list<std::pair<int64_t, int64_t>> after;  // the old frames, in their new order
    std::vector<std::string> order;
    int64_t inside;  // where the plain marker of the third track stands then
  };
  const Case cases[] = {
      {"3 before 2", 1, false, 20 * F, 6 * F, kContinue,
       "place the 3. Track \"Three\"\nbefore the 2. Track \"Two\" ?",
       {{0, 10 * F}, {20 * F, 30 * F}, {10 * F, 20 * F}, {30 * F, 40 * F}},
       {"One", "Three", "Two", "Four"}, 15 * F},
      {"2 behind 3, stereo", 2, false, 10 * F, 26 * F, kContinue,
       "place the 2. Track \"Two\"\nbehind the 3. Track \"Three\" ?",
       {{0, 10 * F}, {20 * F, 30 * F}, {10 * F, 20 * F}, {30 * F, 40 * F}},
       {"One", "Three", "Two", "Four"}, 15 * F},
      {"the last track, to the project's end, before 2", 1, false, 30 * F, 6 * F, kContinue,
       "place the 4. Track \"Four\"\nbefore the 2. Track \"Two\" ?",
       {{0, 10 * F}, {30 * F, 40 * F}, {10 * F, 30 * F}},
       {"One", "Four", "Two", "Three"}, 35 * F},
      {"2 behind the last track, to the project's end", 1, false, 10 * F, 36 * F, kContinue,
       "place the 2. Track \"Two\"\nbehind the 4. Track \"Four\" ?",
       {{0, 10 * F}, {20 * F, 40 * F}, {10 * F, 20 * F}},
       {"One", "Three", "Four", "Two"}, 15 * F},
      {"a track of one sample before 2", 1, true, 20 * F, 6 * F, kContinue,
       "place the 3. Track \"Three\"\nbefore the 2. Track \"Two\" ?",
       {{0, 10 * F}, {20 * F, 20 * F + 1}, {10 * F, 20 * F}, {20 * F + 1, 40 * F}},
       {"One", "Three", "Two", "Five", "Four"}, 25 * F},
      {"cancelled", 1, false, 20 * F, 6 * F, kCancel,
       "place the 3. Track \"Three\"\nbefore the 2. Track \"Two\" ?",
       {{0, 40 * F}},
       {"One", "Three", "Two", "Four"}, 25 * F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = Wave("cdwave", 40 * F, 44100, 16, c.channels == 2 ? kSiRam | kSiStereo : kSiRam, c.channels);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    {
      VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 1);
      for (int64_t i = 0; i < s->si_Size; ++i) WriteVPointerSample(vp, static_cast<float>((i * 37) % 30011 - 15005));
      FreeVPointer(vp, __FILE__, __LINE__);
    }
    AddTracks(p, c.oneSample);
    ShowAll(p);
    const std::vector<int16_t> before = Values(s);
    ASSERT_EQ(before.size(), static_cast<size_t>(40 * F * c.channels));
    const std::vector<MarkerState> markers = Markers(p);
    asked_.clear();
    DragMarker(c.from, c.to, c.answer);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_NE(asked_[0].find(c.question), std::string::npos) << asked_[0];
    EXPECT_EQ(Values(s), Pieces(before, c.channels, c.after));
    EXPECT_EQ(TrackOrder(p), c.order);
    ASSERT_NE(Named(p, "inside"), nullptr);
    EXPECT_EQ(Named(p, "inside")->ml_Position, c.inside);
    EXPECT_EQ(p->pi_Length, 40 * F);
    if (c.answer == kCancel) {
      EXPECT_EQ(Named(p, "Three")->ml_Position, AlignToCdFrame(p, PixelToPosition(mapping_, PositionToPixel(mapping_, c.to)), false));
      EXPECT_EQ(CanUndoRangeStep(p), 0);
    } else {
      ASSERT_EQ(UndoRangeStep(p), 1);
      EXPECT_EQ(Values(s), before);
      EXPECT_EQ(Markers(p), markers);
      EXPECT_EQ(CanUndoRangeStep(p), 0) << "one step for the whole move";
      ASSERT_EQ(RedoRangeStep(p), 1);
      EXPECT_EQ(Values(s), Pieces(before, c.channels, c.after));
      EXPECT_EQ(TrackOrder(p), c.order);
    }
  }
  CloseAllProjekte(0);
  ut::Pump();
  RemoveRangeUndo();
  GetWaveUndoSettings() = WaveUndoSettings{};
}

// A drop counts as crossing a track start that it lands on, but not one a
// frame further: the question comes only then. Past several starts it
// names the farthest one the drop passed.
TEST_F(CdTrackDropTest, ADropOnAnotherTrackStartCrossesItAndOneAFrameShortDoesNot) {
  GetWaveUndoSettings() = WaveUndoSettings{};
  InstallWaveRangeUndo();
  struct Case {
    const char* what;
    int64_t from, to;
    const char* question;  // null: none asked
  };
  const Case cases[] = {
      {"3 onto the start of 2", 20 * F, 10 * F, "place the 3. Track \"Three\"\nbefore the 2. Track \"Two\" ?"},
      {"3 a frame behind the start of 2", 20 * F, 11 * F, nullptr},
      {"2 onto the start of 3", 10 * F, 20 * F, "place the 2. Track \"Two\"\nbehind the 3. Track \"Three\" ?"},
      {"2 a frame before the start of 3", 10 * F, 19 * F, nullptr},
      {"3 onto the start of 1, past 2", 20 * F, 0, "place the 3. Track \"Three\"\nbefore the 1. Track \"One\" ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = Wave("cdedge", 40 * F, 44100, 16, kSiRam, 1);
    ASSERT_NE(p, nullptr);
    AddTracks(p, false);
    ShowAll(p);
    asked_.clear();
    DragMarker(c.from, c.to, kCancel);
    const char* dragged = c.from == 20 * F ? "Three" : "Two";
    ASSERT_NE(Named(p, dragged), nullptr);
    ASSERT_EQ(Named(p, dragged)->ml_Position, c.to) << "the drop stays where it fell";
    if (c.question == nullptr) {
      EXPECT_TRUE(asked_.empty());
    } else {
      ASSERT_EQ(asked_.size(), 1u);
      EXPECT_NE(asked_[0].find(c.question), std::string::npos) << asked_[0];
    }
    CloseAllProjekte(0);
    ut::Pump();
  }
  RemoveRangeUndo();
  GetWaveUndoSettings() = WaveUndoSettings{};
}

// Escape during the move of a wave project's track: the samples and
// markers stay as they were, and no undo step is left behind.
TEST_F(CdTrackDropTest, AWaveTrackMoveStoppedByEscapeLeavesEverythingAsItWas) {
  GetWaveUndoSettings() = WaveUndoSettings{};
  InstallWaveRangeUndo();
  ProjektInfo* p = Wave("cdesc", 40 * F, 44100, 16, kSiDisk | kSiWaveFile, 1);
  ASSERT_NE(p, nullptr);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  {
    VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 1);
    for (int64_t i = 0; i < s->si_Size; ++i) WriteVPointerSample(vp, static_cast<float>((i * 37) % 30011 - 15005));
    FreeVPointer(vp, __FILE__, __LINE__);
  }
  AddTracks(p, false);
  const std::vector<int16_t> before = Values(s);
  const std::vector<MarkerState> markers = Markers(p);
  EXPECT_FALSE(progresstest::WithEscapeOnce([&] { return MoveCdTrack(p, 20 * F, 30 * F, 10 * F); }));
  EXPECT_EQ(Values(s), before);
  EXPECT_EQ(Markers(p), markers);
  EXPECT_EQ(CanUndoRangeStep(p), 0);
  CloseAllProjekte(0);
  ut::Pump();
  RemoveRangeUndo();
  GetWaveUndoSettings() = WaveUndoSettings{};
}

// In an arrangement the objects of the two tracks trade places, cut at the
// track starts; whichever of the two is dragged, the result is the same.
TEST_F(CdTrackDropTest, AnArrangementsTrackMovesWithItsObjectsCutAtTheTrackStarts) {
  struct Case {
    const char* what;
    int64_t from, to;
    bool asks;  // the question is not switched off
    int mods;
  };
  // With Ctrl the markers behind the dragged one follow it during the
  // drag; a track move on the drop puts them back with it. (Dragged to the
  // right with Ctrl a track start crosses none: the later ones go along.)
  const Case cases[] = {{"3 before 2", 20 * F, 6 * F, true, ut::kNone},
                        {"2 behind 3", 10 * F, 26 * F, true, ut::kNone},
                        {"2 behind 3, the question switched off", 10 * F, 26 * F, false, ut::kNone},
                        {"3 before 2 with Ctrl", 20 * F, 6 * F, true, ut::kCtrl}};
  const std::vector<std::string> moved = {
      "0:0-5880@0",          "0:5880-11760@11760", "0:11760-17640@5880", "0:17640-23520@17640",
      "1:2940-5880@0",       "1:5880-8820@8820",   "1:11760-17640@2940",
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* source = Wave("cdsrc", 40 * F);
    ProjektInfo* vip = Arrangement("cdvip", 2, 44100, 40 * F);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(vip, nullptr);
    SampleInfo* first = ListFirstAs<SampleInfo>(&vip->pi_Samples);
    ASSERT_NE(projecttest::PlaceObject(first, source, 0, 40 * F, 0), nullptr);
    ASSERT_NE(projecttest::PlaceObject(ListNextAs(first), source, 5 * F, 25 * F, 0), nullptr);
    AddTracks(vip, false);
    ShowAll(vip);
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);
    const std::vector<std::string> objects = projecttest::ObjectSpans(vip);
    const std::vector<MarkerState> markers = Markers(vip);
    const int undo = vip->pi_UndoCount;
    asked_.clear();
    SetSettingsFlagBits(3, kFlags3NoCdTrackQuestion, !c.asks);
    ut::SaveSnapshot(ut::Snapshot(frame_->m_hWnd), std::string("cd-drop-before-") + (c.from < c.to ? "right" : "left"));
    DragMarker(c.from, c.to, kContinue, c.mods);
    ut::Pump();
    ut::SaveSnapshot(ut::Snapshot(frame_->m_hWnd), std::string("cd-drop-after-") + (c.from < c.to ? "right" : "left"));
    SetSettingsFlagBits(3, kFlags3NoCdTrackQuestion, false);
    EXPECT_EQ(asked_.size(), c.asks ? 1u : 0u);
    EXPECT_EQ(projecttest::ObjectSpans(vip), moved);
    EXPECT_EQ(TrackOrder(vip), (std::vector<std::string>{"One", "Three", "Two", "Four"}));
    EXPECT_EQ(Named(vip, "inside")->ml_Position, 15 * F);
    EXPECT_EQ(vip->pi_RangeInfo.ri_Left, c.from < c.to ? 20 * F : 10 * F) << "the cursor on the moved track";
    EXPECT_EQ(vip->pi_UndoCount, undo + 1);
    ASSERT_GE(UndoProjektStep(vip, 0), 0);
    EXPECT_EQ(projecttest::ObjectSpans(vip), objects);
    EXPECT_EQ(Markers(vip), markers);
  }
}

// Everything else that stands in the moved track goes with it, in a wave
// project and in an arrangement: the beat markers, the stored ranges and
// the points of the tracks' envelopes; Undo puts them back and Redo moves
// them again.
TEST_F(CdTrackDropTest, BeatsRangesAndEnvelopesMoveWithTheTrackAndComeBackWithUndo) {
  GetWaveUndoSettings() = WaveUndoSettings{};
  InstallWaveRangeUndo();
  struct Positions {
    std::vector<int64_t> beats, ranges, points;
    bool operator==(const Positions&) const = default;
  };
  auto positions = [](ProjektInfo* p) {
    Positions out;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[1]); m; m = ListNextAs(m)) out.beats.push_back(m->ml_Position);
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Ranges); m; m = ListNextAs(m)) {
      out.ranges.push_back(m->ml_Position);
      out.ranges.push_back(m->ml_End);
    }
    RubberBand* e = GetTrackEnvelope(ListFirstAs<SampleInfo>(&p->pi_Samples), 0);
    for (RubberListEntry* r = ListFirstAs<RubberListEntry>(&e->points); r; r = ListNextAs(r)) out.points.push_back(r->position);
    return out;
  };
  // Track three (frames 20 to 30) goes before track two (10 to 20).
  // Beat and point i stand i samples after frame 5 of track i + 1.
  const std::vector<int64_t> before = {5 * F, 15 * F + 1, 25 * F + 2, 35 * F + 3};
  const std::vector<int64_t> after = {5 * F, 15 * F + 2, 25 * F + 1, 35 * F + 3};
  const Positions placed{before, {21 * F, 24 * F}, before};
  const Positions moved{after, {11 * F, 14 * F}, after};
  for (const bool wave : {true, false}) {
    SCOPED_TRACE(wave ? "wave project" : "arrangement");
    ProjektInfo* source = wave ? nullptr : Wave("cdbeatsrc", 40 * F);
    ProjektInfo* p = wave ? Wave("cdbeats", 40 * F) : Arrangement("cdbeatvip", 2, 44100, 40 * F);
    ASSERT_NE(p, nullptr);
    if (!wave) {
      ASSERT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&p->pi_Samples), source, 0, 40 * F, 0), nullptr);
    }
    AddTracks(p, false);
    for (int i = 0; i < 4; ++i) {
      MarkerRequest r;
      r.start = r.end = (5 + 10 * i) * F + i;
      r.name = "Beat";
      ASSERT_NE(NewCursorEntry(p, r, 1), nullptr);
      ASSERT_NE(AddEnvelopePoint(GetTrackEnvelope(ListFirstAs<SampleInfo>(&p->pi_Samples), 0), (5 + 10 * i) * F + i,
                                 1000.0f * static_cast<float>(i + 1), 0, 0.0),
                nullptr);
    }
    MarkerRequest range;
    range.start = 21 * F;
    range.end = 24 * F;
    range.name = "chorus";
    ASSERT_NE(NewRangeEntry(p, range), nullptr);
    ShowAll(p);
    if (!wave) (void)CreateUndoProjekt(p, 503, 0, 0, 0);
    ASSERT_EQ(positions(p), placed);
    auto values = [&] {
      std::vector<float> out;
      RubberBand* e = GetTrackEnvelope(ListFirstAs<SampleInfo>(&p->pi_Samples), 0);
      for (RubberListEntry* r = ListFirstAs<RubberListEntry>(&e->points); r; r = ListNextAs(r)) out.push_back(r->value);
      return out;
    };
    // The curve each stretch had, sampled before the move.
    RubberBand* band = GetTrackEnvelope(ListFirstAs<SampleInfo>(&p->pi_Samples), 0);
    const auto curve = [&] {
      std::vector<double> out;
      for (int64_t x = 0; x < 40 * F; x += 7) out.push_back(GetEnvelopeValue(band, x, 0, -1.0, nullptr));
      return out;
    };
    const auto movedTo = [](int64_t x) { return x >= 20 * F && x < 30 * F ? x - 10 * F : x >= 10 * F && x < 20 * F ? x + 10 * F : x; };
    const std::vector<double> placedCurve = curve();
    DragMarker(20 * F, 6 * F, kContinue);
    const auto movedMatches = [&] {
      Positions now = positions(p);
      for (const int64_t at : after) {
        EXPECT_NE(std::find(now.points.begin(), now.points.end(), at), now.points.end()) << "no point at " << at;
      }
      now.points = after;
      EXPECT_EQ(now, moved);
      // The moved material keeps its curve, also where a line ran across
      // a border of the stretches.
      int wrong = 0;
      for (size_t i = 0; i < placedCurve.size(); ++i) {
        const int64_t x = static_cast<int64_t>(i) * 7;
        const double v = GetEnvelopeValue(band, movedTo(x), 0, -1.0, nullptr);
        if (std::abs(v - placedCurve[i]) > 0.01 && wrong++ < 3) {
          ADD_FAILURE() << "frame " << x << " had " << placedCurve[i] << ", at " << movedTo(x) << " it has " << v;
        }
      }
      EXPECT_EQ(wrong, 0);
    };
    movedMatches();
    if (wave) {
      ASSERT_EQ(UndoRangeStep(p), 1);
    } else {
      ASSERT_GE(UndoProjektStep(p, 0), 0);
    }
    EXPECT_EQ(positions(p), placed);
    EXPECT_EQ(values(), (std::vector<float>{1000.0f, 2000.0f, 3000.0f, 4000.0f}));
    if (wave) {
      ASSERT_EQ(RedoRangeStep(p), 1);
    } else {
      ASSERT_GE(RedoProjektStep(p), 0);
    }
    movedMatches();
    CloseAllProjekte(0);
    ut::Pump();
  }
  RemoveRangeUndo();
  GetWaveUndoSettings() = WaveUndoSettings{};
}

}  // namespace
}  // namespace rx
