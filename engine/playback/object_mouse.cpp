#include "engine/playback/object_mouse.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_crossfade.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/length_limits.h"
#include "engine/edit/object_duplicate.h"
#include "engine/mixing/mix_curves.h"
#include "engine/mixing/track_mix.h"
#include "engine/output/play_range.h"
#include "engine/playback/object_limits.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/object_selection.h"
#include "engine/playback/transport.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/project/view_snap.h"
#include "engine/project/viewmap.h"
#include "engine/project/zoom_history.h"
#include "engine/services/effproc_envelope.h"
#include "engine/services/mix_records.h"
#include "engine/services/object_mix.h"
#include "engine/services/project_engine.h"
#include "engine/storage/envelope_range.h"
#include "engine/storage/progress.h"

namespace rx {

namespace {

// Hit geometry in pixels.
constexpr int32_t kEdgeWidth = 4;
constexpr int32_t kHandleHalf = 4;
constexpr int32_t kHandleHeight = 8;
constexpr int32_t kButtonSize = 12;
constexpr int32_t kCopyThreshold = 5;   // a copy-drag starts beyond this many pixels
constexpr int32_t kNearFadeOut = 10;    // body presses this close before the fade-out pull the end
constexpr int kMaxComparedTracks = 1024;
constexpr const char* kLockedText = "Object(s) locked!";

// An object's span on the screen and its lane.
struct ObjectRect {
  int32_t x0, x1, top, bottom;
};

ObjectRect RectOf(const ViewMapping* pane, const PlayListEntry* o) {
  return {PositionToPixel(pane, o->ple_StartZeit), PositionToPixel(pane, o->ple_EndZeit), pane->vm_Y0,
          pane->vm_Y0 + pane->vm_Height};
}

bool Inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}

bool Selected(const PlayListEntry* o) { return (o->ple_Flags & kObjectSelected) != 0; }
bool AltDown() { return IsAltKeyDown(); }

int MouseMode(const ProjektInfo* project) {
  const auto& hooks = GetObjectMouseHooks();
  return hooks.mouseMode ? hooks.mouseMode(project) : 0;
}

bool RightKeyScheme() {
  const auto& hooks = GetObjectMouseHooks();
  return hooks.rightKeyScheme && hooks.rightKeyScheme();
}

void ViewCursor(ProjektInfo* project, int kind) {
  if (const auto& f = GetObjectMouseHooks().setViewCursor) f(project, kind);
}

void Redraw(ProjektInfo* project) {
  if (const auto& f = GetObjectMouseHooks().redraw) f(project);
}

int TrackCount(const ProjektInfo* p) {
  int n = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) ++n;
  return n;
}

template <class F>
void ForEachObject(ProjektInfo* project, F f) {
  int index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++index) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr;) {
      PlayListEntry* next = ListNextAs(o);
      if (o->ple_Kind == kEntryObject) f(t, index, o);
      o = next;
    }
  }
}

// The effective ends and fades follow each step of a drag at once, as the
// paint of the lanes derives them: the play's read-ahead streams up to the
// effective end, and a window that does not paint (minimised, covered, or
// no display at all) would leave the play reading the ends of before the
// drag. A track that shows another's objects derives nothing of its own.
void DeriveObjectFades(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    if (t->si_SharedObjects == nullptr) UpdateTrackObjectFades(project, t);
  }
}

void DeselectAll(ProjektInfo* project) {
  ForEachObject(project, [](SampleInfo*, int, PlayListEntry* o) { o->ple_Flags &= ~kObjectSelected; });
}

void SelectGroup(ProjektInfo* project, uint16_t group, bool on) {
  if (group == 0) return;
  ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
    if (o->ple_Group != group) return;
    if (on) o->ple_Flags |= kObjectSelected;
    else o->ple_Flags &= ~kObjectSelected;
  });
}

// The output refill mixes the playing arrangement under PlayBufferLock
// and walks the object lists and curves while it does; a gesture that
// changes them holds the same lock, as undo does, so the mix never sees a
// list half relinked. Never held across a question to the user or a
// playback stop. Held() false: the lock gave up, the edit must not run.
using MixEditLock = PlayBufferLock;

// The pane mapping of a track at a pane index (null without one).
const ViewMapping* PaneOf(const ProjektInfo* project, int track, int pane) {
  const SampleInfo* t = GetTrack(project, track);
  return t != nullptr ? &t->si_Views[pane] : nullptr;
}

// A press that starts a drag in its own window.
void BeginDrag(ProjektInfo* project, int track, int pane, int64_t position) {
  ObjectDragState& s = GetObjectDragState();
  s.active = 1;
  s.project = s.sourceProject = s.holder = project;
  s.pressedTrack = track;
  s.pane = pane;
  s.pressPosition = position;
}

// ---- the track curves of the curve modes ----

constexpr int32_t kPointRadius = 4;     // pixels around an envelope point that hit it
constexpr int32_t kPointDeadZone = 3;   // the point follows once the mouse is further away
constexpr int32_t kSnapToNeighbour = 3; // with Alt, pixels within which a neighbour's value is taken
constexpr int64_t kRangeEndNear = 100;  // a point this close to a range end serves as its anchor
constexpr float kCurveTop = 32767.0f, kCurveBottom = -32768.0f;

// Mouse mode 64 edits the pan curve (1), every other the volume curve (0).
int CurveLane(int mode) { return (mode & kMouseModePanCurve) != 0 ? 1 : 0; }

float CurveValueAtY(const ViewMapping* pane, int32_t y) {
  return std::clamp(PixelYToValue(pane, y), kCurveBottom, kCurveTop);
}

// The curve's value at a position; where it has no points, the track's
// fixed volume or pan.
float TrackCurveValue(SampleInfo* t, int lane, int64_t position) {
  const double fixed = lane == 1 ? t->si_MixSettings.pan : t->si_MixSettings.volume;
  return static_cast<float>(GetEnvelopeValue(&t->si_Envelopes[lane], position, 0, fixed, nullptr));
}

RubberListEntry* PointUnder(SampleInfo* t, int lane, const ViewMapping* pane, int32_t x, int32_t y) {
  RubberListEntry* p = FindTrackEnvelopePoint(t, lane, PixelToPosition(pane, x), PixelsToLength(pane, kPointRadius));
  if (p == nullptr || std::abs(ValueToPixelY(pane, p->value) - y) > kPointRadius) return nullptr;
  return p;
}

void ClearEnvelopeSelection(ProjektInfo* project) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (RubberBand& band : t->si_Envelopes) band.marked = nullptr;
  }
}

// ---- curves that move with their objects ----

// A curve value at a position that lies inside the curve's points.
bool CurveValueInside(RubberBand* band, int64_t position, float* value) {
  if (band->points.first == nullptr || ListIsEmpty(&band->points)) return false;
  uint32_t flags = 0;
  const double v = GetEnvelopeValue(band, position, 0, 0.0, &flags);
  if ((flags & kEnvelopeOutside) != 0) return false;
  *value = static_cast<float>(v);
  return true;
}

// The points of a carried curve segment (relative to the object's start).
RubberListEntry* AddCarriedPoint(RubberBand* band, int64_t position, const RubberListEntry* from) {
  RubberListEntry* p = CreateRubberListEntry(__FILE__, __LINE__);
  if (p == nullptr) return nullptr;
  p->position = position;
  p->value = from->value;
  p->pointFlags = from->pointFlags;
  p->clickMark = from->clickMark;
  p->relative = from->relative;
  ListAddTail(&band->points, &p->node, &band->count, -1);
  return p;
}

// The undo text of the finished drag.
int UndoTextOf(const ObjectDragState& s) {
  if (s.contentSlide) return kUndoTextContentSlide;
  if (s.moveState) return kUndoTextMoveObjects;
  if (s.leftEdge) return kUndoTextObjectStart;
  if (s.rightEdge) return kUndoTextObjectEnd;
  if (s.fadeIn) return kUndoTextFadeIn;
  if (s.fadeOut) return kUndoTextFadeOut;
  if (s.fadeInRatioDrag || s.fadeOutRatioDrag) return kUndoTextFadeRatio;
  if (s.volumeDrag) return kUndoTextObjectVolume;
  return 0;
}

// The part of the object the drag edits, as the view's edit status counts
// them; a slide of the content inside the object shows none.
int EditedPart(const ObjectDragState& s) {
  if (s.contentSlide) return 8;
  if (s.moveState) return 5;
  if (s.leftEdge) return 1;
  if (s.rightEdge) return 2;
  if (s.fadeIn) return 3;
  if (s.fadeOut) return 4;
  if (s.fadeInRatioDrag) return 6;
  if (s.fadeOutRatioDrag) return 7;
  if (s.volumeDrag) return 0;
  return 8;
}

// The reference position of the pressed zone.
int64_t ReferenceOf(const ObjectDragState& s, const PlayListEntry* o) {
  if (s.contentSlide) return -o->ple_SourceOffset;
  if (s.fadeIn) return GetObjectPosition(o, kObjFadeInEnd, 0);
  if (s.fadeOut) return GetObjectPosition(o, kObjFadeOutStart, 0);
  if (s.fadeInRatioDrag) return o->ple_StartZeit;
  if (s.fadeOutRatioDrag || s.rightEdge) return o->ple_EndZeit;
  return o->ple_StartZeit;
}

int64_t ObjectGain(const PlayListEntry* o) { return static_cast<int64_t>(o->ple_Gain); }

// A take longer than 900 seconds is offered a split into its songs before
// its effects open, once per take, until the user switches the question
// off. The object to go on with.
PlayListEntry* AskSplitBeforeEffects(ProjektInfo* project, PlayListEntry* o) {
  ObjectEditSettings& settings = GetObjectEditSettings();
  const int64_t length = o->ple_EndZeit - o->ple_StartZeit;
  const ObjectExtension* ext = o->ple_Ext;
  if (settings.splitQuestionOff || length <= kSplitQuestionSeconds * project->pi_Rate ||
      (ext != nullptr && (ext->oe_EditMarks & kSplitAsked) != 0)) {
    return o;
  }
  if (ObjectExtension* marks = GetObjectExtension(o, 1)) marks->oe_EditMarks |= kSplitAsked;
  int askAgain = 1;
  const int split = TwoReqId(kMessageSplitForEffects, kCaptionSplit, kCaptionContinue, &askAgain, 0);
  if (askAgain == 0) settings.splitQuestionOff = true;
  if (split != 1) return o;
  StopPlayback(0x11);
  const auto& hook = GetObjectMouseHooks().splitTake;
  PlayListEntry* part = hook ? hook(project, o) : nullptr;
  return part != nullptr ? part : o;
}

// The source as the press found it, so that a drop the target refuses can
// give it back whole: a copy-drag's copies go again, moved objects return
// to their tracks, places and flags. Objects are copied bytewise; a drag
// inside its own project changes only their plain fields and list links.
struct SavedObject {
  PlayListEntry* object;
  PlayListEntry bytes;
};
struct SourceRestorePoint {
  ProjektInfo* project = nullptr;
  std::vector<std::vector<SavedObject>> tracks;
  std::vector<int32_t> counts;
  // With curves linked to objects the press puts break points into the
  // track curves: the points of the four curves of each track, in order.
  bool curves = false;
  std::vector<std::vector<RubberListEntry>> points;  // track x 4 + lane
};
SourceRestorePoint g_restore;

void TakeRestorePoint(ProjektInfo* project, bool curves) {
  g_restore = SourceRestorePoint{};
  g_restore.project = project;
  g_restore.curves = curves;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (int lane = 0; curves && lane < 4; ++lane) {
      auto& points = g_restore.points.emplace_back();
      const RubberBand& band = t->si_Envelopes[lane];
      if (band.points.first == nullptr) continue;
      for (const auto* p = ListFirstAs<RubberListEntry>(&band.points); p != nullptr; p = ListNextAs(p)) {
        points.push_back(*p);
      }
    }
    auto& saved = g_restore.tracks.emplace_back();
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      SavedObject entry{o, {}};
      std::memcpy(static_cast<void*>(&entry.bytes), o, sizeof(PlayListEntry));
      saved.push_back(entry);
    }
    g_restore.counts.push_back(t->si_ObjectCount);
  }
}

// 0 when the project is not the one saved or its tracks changed since.
int GoBackToRestorePoint(ProjektInfo* project) {
  ObjectListEdit edit;
  if (project == nullptr || g_restore.project != project) return 0;
  std::vector<SampleInfo*> tracks;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    tracks.push_back(t);
  }
  if (tracks.size() != g_restore.tracks.size()) {
    InternalFailure("GoBackToRestorePoint: tracks changed during the drag", __FILE__, __LINE__, 0);
    return 0;
  }
  std::vector<const PlayListEntry*> known;
  for (const auto& saved : g_restore.tracks) {
    for (const SavedObject& e : saved) known.push_back(e.object);
  }
  std::sort(known.begin(), known.end());
  // What the drag made (the copies) goes; the rest is linked again in the
  // saved order and gets its saved fields back.
  for (SampleInfo* t : tracks) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr;) {
      PlayListEntry* next = ListNextAs(o);
      if (!std::binary_search(known.begin(), known.end(), o)) DeleteVipObject(project, t, o);
      o = next;
    }
    ListInit(&t->si_Objects, nullptr);
  }
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    SampleInfo* t = tracks[i];
    for (const SavedObject& e : g_restore.tracks[i]) {
      ListAddTail(&t->si_Objects, AsNode(e.object), nullptr, -1);
      // The extension stays the object's own: the press may have made it
      // (to carry curves), and its carried pieces are freed by the caller.
      ObjectExtension* ext = e.object->ple_Ext;
      std::memcpy(reinterpret_cast<char*>(e.object) + sizeof(ListNode),
                  reinterpret_cast<const char*>(&e.bytes) + sizeof(ListNode), sizeof(PlayListEntry) - sizeof(ListNode));
      e.object->ple_Ext = ext;
    }
    t->si_ObjectCount = g_restore.counts[i];
    for (int lane = 0; g_restore.curves && lane < 4; ++lane) {
      RubberBand& band = t->si_Envelopes[lane];
      while (band.points.first != nullptr && !ListIsEmpty(&band.points)) {
        RemoveTrackEnvelopePoint(t, lane, ListFirstAs<RubberListEntry>(&band.points));
      }
      for (const RubberListEntry& saved : g_restore.points[i * 4 + static_cast<std::size_t>(lane)]) {
        if (RubberListEntry* p = AddTrackEnvelopePoint(t, lane, saved.position, saved.value)) {
          p->pointFlags = saved.pointFlags;
          p->clickMark = saved.clickMark;
          p->relative = saved.relative;
        }
      }
    }
  }
  g_restore = SourceRestorePoint{};
  return 1;
}

}  // namespace

ObjectDragState& GetObjectDragState() {
  static ObjectDragState state;
  return state;
}

void ResetDragState() {
  GetObjectDragState() = ObjectDragState{};
  g_restore = SourceRestorePoint{};
}

ObjectMouseHooks& GetObjectMouseHooks() {
  static ObjectMouseHooks hooks;
  return hooks;
}

// ---- small tests ------------------------------------------------------------------------

int IsCopyModifier(uint32_t keyFlags) {
  if (RightKeyScheme()) return (keyFlags & kMouseShift) != 0 ? 1 : 0;
  return (keyFlags & kMouseControl) != 0 && (keyFlags & kMouseRightButton) == 0 ? 1 : 0;
}

int IsUpperHalfClick(const ProjektInfo* project, const ViewMapping* pane, int32_t y) {
  if (project != nullptr && project->pi_Kind == kProjektWave) return 1;  // the field mode
  if (pane == nullptr) return 0;
  return y < pane->vm_Y0 + pane->vm_Height / 2 ? 1 : 0;
}

int IsNearVolumeLine(const ViewMapping* pane, const PlayListEntry* o, int32_t y) {
  if (pane == nullptr || o == nullptr) return 0;
  const float value = static_cast<float>((ObjectGain(o) - 0x10000) / 2);
  return std::abs(y - ValueToPixelY(pane, value)) <= kHandleHalf ? 1 : 0;
}

// ---- hit test ---------------------------------------------------------------------------

namespace {

// The zone of the handle under the point, the one drawn last first.
int HandleZone(const ObjectHandles& h, const PlayListEntry* o, int32_t x, int32_t y, int overlap) {
  if (h.Contains(kHandleEffectIcon, x, y)) return kZoneEffects;
  if (Selected(o) && h.Contains(kHandleVolume, x, y)) return kZoneVolume;
  if (h.Contains(kHandleFadeOutBottom, x, y)) return kZoneFadeOutRatio;
  if (h.Contains(kHandleFadeInBottom, x, y)) return kZoneFadeInRatio;
  if (h.Contains(kHandleFadeOut, x, y)) return kZoneFadeOut;
  if (h.Contains(kHandleFadeIn, x, y)) return kZoneFadeIn;
  if (h.Contains(kHandleTrimEnd, x, y)) return kZoneRightEdge;
  if (h.Contains(kHandleTrimStart, x, y)) return kZoneLeftEdge | overlap;
  return kZoneNone;
}

// Without a view: the fades' handles at the top on their inner ends, the
// overlap-ratio handles at the bottom on the fades' anchors, the effect
// and menu buttons at the bottom left.
int OwnZone(const ViewMapping* pane, const PlayListEntry* o, const ObjectRect& r, int32_t x, int32_t y, int overlap) {
  const int32_t fadeInX = PositionToPixel(pane, o->ple_StartZeit + o->ple_FadeIn);
  const int32_t fadeOutX = PositionToPixel(pane, o->ple_EndZeit - o->ple_FadeOut);
  if (Inside(x, y, fadeInX - kHandleHalf, r.top, fadeInX + kHandleHalf, r.top + kHandleHeight)) return kZoneFadeIn;
  if (Inside(x, y, fadeOutX - kHandleHalf, r.top, fadeOutX + kHandleHalf, r.top + kHandleHeight)) {
    return kZoneFadeOut;
  }
  if (o->ple_FadeIn > 0) {
    const int32_t ax = PositionToPixel(pane, GetObjectPosition(o, kObjFadeInAnchor, 0));
    if (Inside(x, y, ax - kHandleHalf, r.bottom - kHandleHeight, ax + kHandleHalf, r.bottom)) return kZoneFadeInRatio;
  }
  if (o->ple_FadeOut > 0) {
    const int32_t ax = PositionToPixel(pane, GetObjectPosition(o, kObjFadeOutAnchor, 0));
    if (Inside(x, y, ax - kHandleHalf, r.bottom - kHandleHeight, ax + kHandleHalf, r.bottom)) {
      return kZoneFadeOutRatio;
    }
  }
  if (r.x1 - r.x0 >= 4 * kButtonSize && pane->vm_Height >= 2 * kButtonSize) {
    const int32_t bottom = r.bottom - 2, top = bottom - kButtonSize;
    if (Inside(x, y, r.x0 + 4, top, r.x0 + 4 + kButtonSize, bottom)) return kZoneEffects;
    if (Inside(x, y, r.x0 + 6 + kButtonSize, top, r.x0 + 6 + 2 * kButtonSize, bottom)) return kZoneMenu | overlap;
  }
  return kZoneNone;
}

}  // namespace

int HitTestObject(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* pane, int paneIndex,
                  const PlayListEntry* o, int32_t x, int32_t y, int64_t position) {
  if (pane == nullptr || o == nullptr) return kZoneNone;
  const ObjectRect r = RectOf(pane, o);
  if (y < r.top || y > r.bottom) return kZoneNone;
  const PlayListEntry* prev = ListPrevAs(o);
  const int overlap = prev != nullptr && position < prev->ple_EndZeit ? kZoneOverlap : 0;
  const auto& hooks = GetObjectMouseHooks();
  const bool view = static_cast<bool>(hooks.handleRects);
  if (view) {
    // The handles may reach a pixel beyond the span (the fade-in handle
    // right of a fade that ends at the object's end).
    if (const int zone = HandleZone(hooks.handleRects(o, paneIndex), o, x, y, overlap); zone != kZoneNone) return zone;
  }
  if (position < o->ple_StartZeit || position >= o->ple_EndZeit) return kZoneNone;
  if (view) {
    if (hooks.hitObjectIcon && hooks.hitObjectIcon(project, track, o, pane, x, y)) return kZoneEffects;
  } else if (const int zone = OwnZone(pane, o, r, x, y, overlap); zone != kZoneNone) {
    return zone;
  }
  // The frame's edges trim unless the track shows trim handles for that.
  if (!view || !hooks.trimHandlesShown || !hooks.trimHandlesShown(project, track)) {
    const int32_t edge = std::min(kEdgeWidth, (r.x1 - r.x0) / 3);
    if (x <= r.x0 + edge) return kZoneLeftEdge | overlap;
    if (x >= r.x1 - edge) return kZoneRightEdge;
  }
  if (!view && Selected(o) && std::abs(x - (r.x0 + r.x1) / 2) <= kHandleHalf && IsNearVolumeLine(pane, o, y)) {
    return kZoneVolume;
  }
  return kZoneBody | overlap;
}

namespace {

// Calls `test` for `object`, or for every object of the track when it is
// null, until one answers true.
template <typename Test>
bool AnyObject(const SampleInfo* track, const PlayListEntry* object, Test test) {
  if (object != nullptr) return test(object);
  if (track == nullptr) return false;
  for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr; o = ListNextAs(o)) {
    if (o->ple_Kind == kEntryObject && test(o)) return true;
  }
  return false;
}

bool InLane(const ViewMapping* pane, int32_t y) { return y >= pane->vm_Y0 && y <= pane->vm_Y0 + pane->vm_Height; }

}  // namespace

bool IsInFadeArea(const ProjektInfo*, const SampleInfo* track, const ViewMapping* pane, const PlayListEntry* object,
                  int32_t x, int32_t y) {
  if (pane == nullptr || !InLane(pane, y)) return false;
  const int64_t position = PixelToPosition(pane, x);
  return AnyObject(track, object, [position](const PlayListEntry* o) {
    const int64_t start = o->ple_StartZeit, end = o->ple_EndZeit;
    if (position < start || position >= end) return false;
    // Half-open, so a fade of no length covers no sample.
    if (o->ple_FadeIn > 0 && position < GetObjectPosition(o, kObjFadeInEnd, 0)) return true;
    return o->ple_FadeOut > 0 && position >= GetObjectPosition(o, kObjFadeOutStart, 0);
  });
}

bool CanGrabObjectAt(const ProjektInfo*, const SampleInfo* track, const ViewMapping* pane, const PlayListEntry* object,
                     int32_t x, int32_t y) {
  if (pane == nullptr || !InLane(pane, y)) return false;
  const int64_t position = PixelToPosition(pane, x);
  return AnyObject(track, object,
                   [position](const PlayListEntry* o) { return position >= o->ple_StartZeit && position < o->ple_EndZeit; });
}

// ---- selection and links ------------------------------------------------------------------

void MarkSelectedTrackRange(ProjektInfo* project, int draw) {
  ObjectDragState& s = GetObjectDragState();
  s.firstTrack = s.lastTrack = -1;
  if (project == nullptr) return;
  ForEachObject(project, [&](SampleInfo*, int index, PlayListEntry* o) {
    if (!Selected(o)) return;
    if (s.firstTrack < 0 || index < s.firstTrack) s.firstTrack = index;
    if (index > s.lastTrack) s.lastTrack = index;
  });
  if (draw) Redraw(project);
}

void ExtendObjectSelection(ProjektInfo* project, PlayListEntry* clicked, int track) {
  if (project == nullptr || clicked == nullptr) return;
  int64_t start = clicked->ple_StartZeit, end = clicked->ple_EndZeit;
  int first = track, last = track;
  ForEachObject(project, [&](SampleInfo*, int index, PlayListEntry* o) {
    if (!Selected(o)) return;
    start = std::min(start, o->ple_StartZeit);
    end = std::max(end, o->ple_EndZeit);
    first = std::min(first, index);
    last = std::max(last, index);
  });
  ForEachObject(project, [&](SampleInfo*, int index, PlayListEntry* o) {
    if (index >= first && index <= last && o->ple_StartZeit >= start && o->ple_EndZeit <= end) {
      o->ple_Flags |= kObjectSelected;
    }
  });
}

void AddEnvelopeBreakPoints(SampleInfo* track, int64_t start, int64_t end) {
  if (track == nullptr) return;
  for (int lane = 0; lane < 4; ++lane) {
    RubberBand* band = &track->si_Envelopes[lane];
    for (const int64_t at : {start, end}) {
      float value = 0.0f;
      if (!CurveValueInside(band, at, &value) || FindTrackEnvelopePoint(track, lane, at, 0) != nullptr) continue;
      (void)AddTrackEnvelopePoint(track, lane, at, value);
    }
  }
}

void FreeObjectEnvelopes(ProjektInfo* project) {
  if (project == nullptr) return;
  ForEachObject(project, [](SampleInfo*, int, PlayListEntry* o) { ReleaseObjectExtensionEnvelopes(o); });
}

void CarryEnvelopeWithObjects(ProjektInfo* project) {
  if (project == nullptr) return;
  FreeObjectEnvelopes(project);
  ForEachObject(project, [](SampleInfo* t, int, PlayListEntry* o) {
    if ((o->ple_Flags & (kObjectSelected | kObjectFollowMark)) == 0) return;
    const int64_t start = o->ple_StartZeit, end = o->ple_EndZeit;
    AddEnvelopeBreakPoints(t, start, end);
    bool any = false;
    for (const RubberBand& band : t->si_Envelopes) any = any || (band.points.first != nullptr && band.count > 0);
    if (!any) return;
    ObjectExtension* ext = GetObjectExtension(o, 1);
    if (ext == nullptr) return;
    auto* block = static_cast<RubberBand*>(
        MyGlobalAllocMemPtr(static_cast<int64_t>(sizeof(RubberBand)) * 4, mem::kWorkBuffer));
    if (block == nullptr) return;
    ext->oe_Envelopes = block;
    for (int lane = 0; lane < 4; ++lane) {
      ListInit(&block[lane].points, &block[lane].count);
      const RubberBand& band = t->si_Envelopes[lane];
      if (band.points.first == nullptr) continue;
      for (const auto* p = ListFirstAs<RubberListEntry>(&band.points); p != nullptr; p = ListNextAs(p)) {
        if (p->position >= start && p->position <= end) (void)AddCarriedPoint(&block[lane], p->position - start, p);
      }
    }
  });
}

void WriteBackObjectEnvelopes(ProjektInfo* project) {
  if (project == nullptr) return;
  ForEachObject(project, [project](SampleInfo* t, int, PlayListEntry* o) {
    if (o->ple_Ext == nullptr || o->ple_Ext->oe_Envelopes == nullptr) return;
    RubberBand* carried = o->ple_Ext->oe_Envelopes;
    const int64_t start = o->ple_StartZeit, end = o->ple_EndZeit;
    for (int lane = 0; lane < 4; ++lane) {
      if (carried[lane].points.first == nullptr || ListIsEmpty(&carried[lane].points)) continue;
      RubberBand* band = &t->si_Envelopes[lane];
      // The curve around the new place keeps its values up to the segment.
      float before = 0.0f, after = 0.0f;
      const bool hasBefore = start > 0 && CurveValueInside(band, start - 1, &before);
      const bool hasAfter = CurveValueInside(band, end + 1, &after);
      if (band->points.first != nullptr) {
        for (RubberListEntry* p = ListFirstAs<RubberListEntry>(&band->points); p != nullptr;) {
          RubberListEntry* next = ListNextAs(p);
          if (p->position >= start && p->position <= end) RemoveTrackEnvelopePoint(t, lane, p);
          p = next;
        }
      }
      if (hasBefore && FindTrackEnvelopePoint(t, lane, start - 1, 0) == nullptr) {
        (void)AddTrackEnvelopePoint(t, lane, start - 1, before);
      }
      if (hasAfter && FindTrackEnvelopePoint(t, lane, end + 1, 0) == nullptr) {
        (void)AddTrackEnvelopePoint(t, lane, end + 1, after);
      }
      for (const auto* p = ListFirstAs<RubberListEntry>(&carried[lane].points); p != nullptr; p = ListNextAs(p)) {
        if (RubberListEntry* q = AddTrackEnvelopePoint(t, lane, start + p->position, p->value)) {
          q->pointFlags = p->pointFlags;
        }
      }
      if (lane < 2) ShowTrackCurveLane(project, t, lane);
    }
    ReleaseObjectExtensionEnvelopes(o);
  });
}

void ShowTrackCurveLane(ProjektInfo* project, SampleInfo* track, int lane) {
  if (track == nullptr || lane < 0 || lane > 1) return;
  track->si_MixFlags |= lane == 0 ? kTrackVolumeCurveOn : kTrackPanCurveOn;
  Redraw(project);
}

int64_t FindGroupStart(ProjektInfo* project, const PlayListEntry* object, int* track) {
  if (track != nullptr) *track = -1;
  if (object == nullptr) return 0;
  if (project == nullptr) return object->ple_StartZeit;
  int64_t start = INT64_MAX;
  ForEachObject(project, [&](SampleInfo*, int index, PlayListEntry* o) {
    const bool member = o == object || (object->ple_Group != 0 && o->ple_Group == object->ple_Group);
    if (!member || o->ple_StartZeit >= start) return;
    start = o->ple_StartZeit;
    if (track != nullptr) *track = index;
  });
  // An object outside the project's tracks has its own start.
  return start == INT64_MAX ? object->ple_StartZeit : start;
}

void PrepareLinkedObjects(ProjektInfo* project, PlayListEntry* pressed, uint32_t) {
  if (project == nullptr || pressed == nullptr) return;
  ForEachObject(project, [](SampleInfo*, int, PlayListEntry* o) {
    o->ple_Flags &= ~kObjectFollowMark;
    if (!Selected(o)) o->ple_Flags &= ~0x2u;
  });
  const int mode = GetObjectEditMode(project);
  // A grouped object moves with its group: the group's start counts.
  const int64_t from = FindGroupStart(project, pressed, nullptr);
  if ((mode & kEditModeAllTracks) != 0) {
    // The ripple point: the earliest unselected start at or after the
    // pressed object's (its group's), over all tracks.
    int64_t ripple = -1;
    ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
      if (!Selected(o) && o->ple_StartZeit >= from && (ripple < 0 || o->ple_StartZeit < ripple)) {
        ripple = o->ple_StartZeit;
      }
    });
    if (ripple < 0) return;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
        if (o->ple_StartZeit < ripple || Selected(o)) continue;
        if (IsObjectMoveLocked(o)) break;  // ends this track's chain
        o->ple_Flags |= kObjectFollowMark;
      }
    }
    return;
  }
  if ((mode & (kEditModeTrackBehind | kEditModeToSilence)) == 0) return;
  const PlayListEntry* last = pressed;
  for (PlayListEntry* o = ListNextAs(pressed); o != nullptr; o = ListNextAs(o)) {
    if (Selected(o)) {
      last = o;
      continue;
    }
    if (IsObjectMoveLocked(o)) break;
    if ((mode & kEditModeToSilence) != 0 && o->ple_StartZeit > last->ple_EndZeit) break;
    o->ple_Flags |= kObjectFollowMark;
    last = o;
  }
}

void FinishLinkedMove(ProjektInfo* project, PlayListEntry*, int64_t, int cancel) {
  if (project == nullptr) return;
  ForEachObject(project, [](SampleInfo*, int, PlayListEntry* o) { o->ple_Flags &= ~kObjectFollowMark; });
  // Curves carried along land at the objects' new places.
  if (cancel) FreeObjectEnvelopes(project);
  else WriteBackObjectEnvelopes(project);
}

void SetDragCursor(ProjektInfo* project, const PlayListEntry*) {
  const ObjectDragState& s = GetObjectDragState();
  int kind = -1;
  if (s.volumeDrag) kind = kCursorVolume;
  else if (s.leftEdge) kind = kCursorLeftEdge;
  else if (s.rightEdge) kind = kCursorRightEdge;
  else if (s.fadeIn) kind = kCursorFadeIn;
  else if (s.fadeOut) kind = kCursorFadeOut;
  else if (s.fadeInRatioDrag) kind = kCursorFadeInRatio;
  else if (s.fadeOutRatioDrag) kind = kCursorFadeOutRatio;
  else if (s.moveState) kind = kCursorMove;
  ViewCursor(project, kind);
}

// ---- formats ------------------------------------------------------------------------------

int CheckDropFormats(const ProjektInfo* source, const ProjektInfo* project, int trackOffset) {
  if (source == nullptr || project == nullptr) return 0;
  int index = 0, fits = 1;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&source->pi_Samples); t != nullptr && index < kMaxComparedTracks;
       t = ListNextAs(t), ++index) {
    const SampleInfo* target = GetTrack(project, index + trackOffset);
    for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (!Selected(o) || o->ple_SI == nullptr || target == nullptr) continue;
      const bool stereoSample = o->ple_SI->si_Channels >= 2;
      const bool stereoTrack = target->si_Channels >= 2;
      if (stereoSample != stereoTrack) fits = 0;
    }
  }
  ObjectDragState& s = GetObjectDragState();
  s.formatMismatch = fits ? 0 : 1;
  if (!fits) ViewCursor(const_cast<ProjektInfo*>(project), kCursorNoDrop);
  return fits;
}

// ---- the steps --------------------------------------------------------------------------------

namespace {

// Objects the lead of a move lands on (overlapping it by more than two
// pixels' worth now, and not before the step) go behind it by the object
// gap and follow it from then on. Objects that overlapped it already, as
// the original under a fresh copy, stay.
void PushLandedOn(PlayListEntry* lead, SampleInfo* track, int64_t delta, bool sameTrack) {
  const ObjectDragState& s = GetObjectDragState();
  const ViewMapping* pane = s.holder != nullptr ? PaneOf(s.holder, std::max(0, s.pressedTrack), s.pane) : nullptr;
  const int64_t twoPixels = pane != nullptr ? PixelsToLength(pane, 2) : 0;
  const int64_t gap = GetObjectEditSettings().objectGap;
  auto overlap = [](int64_t a0, int64_t a1, int64_t b0, int64_t b1) { return std::min(a1, b1) - std::max(a0, b0); };
  bool pushed = false;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr; o = ListNextAs(o)) {
    if (o == lead || o->ple_Kind != kEntryObject || Selected(o) || (o->ple_Flags & kObjectFollowMark) != 0) continue;
    const int64_t now = overlap(lead->ple_StartZeit, lead->ple_EndZeit, o->ple_StartZeit, o->ple_EndZeit);
    const int64_t before = sameTrack ? overlap(lead->ple_StartZeit - delta, lead->ple_EndZeit - delta,
                                               o->ple_StartZeit, o->ple_EndZeit)
                                     : 0;
    if (now <= twoPixels || before > twoPixels) continue;
    ShiftObject(o, lead->ple_EndZeit + gap - o->ple_StartZeit);
    o->ple_Flags |= kObjectFollowMark;
    o->ple_Changed = 1;
    pushed = true;
  }
  if (pushed) SortTrackObjects(0, track);
}

// MoveSelectedObjectsStep, telling whether the objects changed track or
// project.
int64_t MoveSelected(ProjektInfo* project, ProjektInfo* target, int64_t delta, int trackOffset, int code,
                     bool* movedTracks) {
  ObjectListEdit edit;
  *movedTracks = false;
  if (project == nullptr) return 0;
  if (target == nullptr) target = project;
  const ObjectDragState& s = GetObjectDragState();
  // The limit first: one locked object holds the whole selection.
  ForEachObject(project, [&](SampleInfo* t, int, PlayListEntry* o) {
    if (!CanMoveObject(nullptr, o, nullptr, code)) return;
    if (SkipLockedObjectOnTrack(o, t)) {
      delta = 0;
      trackOffset = 0;
      return;
    }
    delta = ClampObjectMoveDelta(o, delta, 0);
  });
  if (delta == 0 && trackOffset == 0 && target == project) return 0;
  auto inRange = [&](int index) { return index >= s.firstTrack && index <= s.lastTrack; };
  // Objects may land only on tracks the target has; a drop beyond its last
  // track is refused as a whole, and the objects stay where they were.
  bool landable = true;
  const int targetTracks = TrackCount(target);
  ForEachObject(project, [&](SampleInfo*, int index, PlayListEntry* o) {
    if (!CanMoveObject(nullptr, o, nullptr, code) || !Selected(o) || !inRange(index)) return;
    const int to = index + trackOffset;
    if (to < 0 || to >= targetTracks) landable = false;
  });
  if (!landable) return 0;

  struct Held {
    PlayListEntry* object;
    int track;
  };
  std::vector<Held> held;
  ForEachObject(project, [&](SampleInfo* t, int index, PlayListEntry* o) {
    if (!CanMoveObject(nullptr, o, nullptr, code)) return;
    ShiftObject(o, delta);
    ListRemove(AsNode(o), &t->si_ObjectCount, 0);
    held.push_back({o, index});
  });
  uint16_t highestGroup = 0;
  if (target != project) {
    ForEachObject(target, [&](SampleInfo*, int, PlayListEntry* o) { highestGroup = std::max(highestGroup, o->ple_Group); });
  }
  // The lead of the move: the pressed object when it moves, else the first
  // selected one that does.
  PlayListEntry* lead = nullptr;
  SampleInfo* leadTrack = nullptr;
  bool leadStays = false;  // on the track it came from
  for (const Held& h : held) {
    PlayListEntry* o = h.object;
    const bool goes = Selected(o) && inRange(h.track);
    ProjektInfo* into = goes ? target : project;
    SampleInfo* track = GetTrack(into, goes ? h.track + trackOffset : h.track);
    if (into != project) {
      // The envelope blocks belong to the curves of the project left behind.
      ReleaseObjectExtensionEnvelopes(o);
      if (o->ple_Group != 0) o->ple_Group = static_cast<uint16_t>(o->ple_Group + highestGroup);
    }
    o->ple_Changed = 1;
    InsertObjectSorted(o, track);
    // The lanes it left and the lanes it reached show the change at once.
    if (goes && trackOffset != 0 && into == project) RedrawTwoTracks(project, h.track, h.track + trackOffset);
    if (Selected(o) && (lead == nullptr || o == s.pressed)) {
      lead = o;
      leadTrack = track;
      leadStays = into == project && !(goes && trackOffset != 0);
    }
  }
  if (lead != nullptr) PushLandedOn(lead, leadTrack, leadStays ? delta : 0, leadStays);
  *movedTracks = trackOffset != 0 || target != project;
  return delta;
}

}  // namespace

int64_t MoveSelectedObjectsStep(ProjektInfo* project, ProjektInfo* target, int64_t delta, int trackOffset,
                                int code) {
  ObjectListEdit edit;
  bool movedTracks = false;
  return MoveSelected(project, target, delta, trackOffset, code, &movedTracks);
}

int64_t EditObjectEdgesStep(ProjektInfo* project, PlayListEntry* pressed, int64_t delta, int code) {
  ObjectListEdit edit;
  if (project == nullptr || pressed == nullptr) return 0;
  const ObjectDragState& s = GetObjectDragState();
  const bool stretch = s.rightEdge && (MouseMode(project) & kMouseModeResample) != 0;
  const bool alt = AltDown();
  auto shares = [&](const PlayListEntry* o) {
    if (o == pressed) return true;
    if (!Selected(o)) return false;
    if (s.fadeIn || s.fadeInRatioDrag) return ShareFadeInEdit(pressed, o, code) != 0;
    if (s.fadeOut || s.fadeOutRatioDrag) return ShareFadeOutEdit(pressed, o, code) != 0;
    return true;
  };
  auto locked = [&](const PlayListEntry* o) {
    if (alt) return false;
    if (s.fadeIn || s.fadeOut) return (o->ple_Flags & kObjectLocked) != 0 && (GetTransportSettings().flags & kFlagsFadeLocks) != 0;
    return IsObjectMoveLocked(o) != 0;
  };
  // The limit over every object that shares the edit; locked ones stay.
  ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) {
    if (!shares(o) || locked(o)) return;
    if (s.leftEdge) delta = ClampLeftTrimDelta(o, delta, 0);
    else if (s.rightEdge) delta = ClampRightTrimDelta(o, delta, stretch ? 1 : 0);
    else if (s.fadeIn) delta = ClampFadeInChange(o, delta, 0, 0);
    else if (s.fadeOut) delta = ClampFadeOutChange(o, delta, 0, 0);
    else if (s.fadeInRatioDrag) delta = ClampFadeInAnchorMove(o, delta, 0);
    else if (s.fadeOutRatioDrag) delta = ClampFadeOutAnchorMove(o, delta);
    else if (s.contentSlide) delta = -ClampSlideDelta(o, -delta);
  });
  if (locked(pressed)) return 0;
  if (stretch) delta = ScaleSpeedDragFactors(project, pressed, delta);
  if (delta == 0) return 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    bool changed = false;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (o->ple_Kind != kEntryObject) continue;
      if (!shares(o) || locked(o)) {
        if ((o->ple_Flags & kObjectFollowMark) != 0 && !Selected(o)) {
          ShiftObject(o, delta);
          changed = true;
        }
        continue;
      }
      if (s.leftEdge) ShiftObjectSourceOffset(o, delta);
      else if (s.rightEdge) ApplyObjectSpeedFactor(o, delta, stretch ? 1 : 0);
      else if (s.fadeIn) SetObjectFadeInLength(o, delta, 0, 1);
      else if (s.fadeOut) SetObjectFadeOutLength(o, delta, 0, 1);
      else if (s.fadeInRatioDrag) MoveObjectStartKeepFadeInAnchor(o, delta, -1.0);
      else if (s.fadeOutRatioDrag) MoveObjectEndKeepFadeOutAnchor(o, delta, -1.0);
      else if (s.contentSlide) SlideObjectContent(o, -delta);
      o->ple_Changed = 1;
      changed = true;
    }
    if (changed) SortTrackObjects(0, t);
  }
  // A moved start or fade-in changes what overlaps the object before it.
  if (s.leftEdge || s.fadeIn) RefreshAutoCrossfades(project);
  return delta;
}

int64_t ScaleSpeedDragFactors(ProjektInfo* project, PlayListEntry* pressed, int64_t delta) {
  if (project == nullptr || pressed == nullptr || (MouseMode(project) & kMouseModeResample) == 0) return delta;
  ObjectDragState& s = GetObjectDragState();
  pressed->ple_Flags2 |= kObjectResampleMode;
  const int64_t length = pressed->ple_EndZeit - pressed->ple_StartZeit;
  const ViewMapping* pane = PaneOf(project, s.pressedTrack, s.pane);
  double tolerance = 0.01;
  if (pane != nullptr && length > 0) tolerance = static_cast<double>(PixelsToLength(pane, 8)) / length;
  if (length + delta <= 0) return delta;
  s.speedDragFactor = static_cast<double>(s.speedReferenceLength) * s.speedReferenceFactor / (length + delta);
  double natural = 1.0;
  if (pressed->ple_SI != nullptr && pressed->ple_SI->si_Rate > 0 && project->pi_Rate > 0 &&
      pressed->ple_SI->si_Rate != project->pi_Rate) {
    natural = static_cast<double>(pressed->ple_SI->si_Rate) / project->pi_Rate;
  }
  if (std::abs(s.speedDragFactor - natural) <= tolerance && !AltDown()) {
    s.speedDragFactor = natural;
    delta = static_cast<int64_t>(s.speedReferenceFactor / natural * s.speedReferenceLength) - length;
  }
  SetSpeedDragFactors(s.speedDragFactor, s.speedReferenceFactor);
  return delta;
}

void SetSpeedDragReference(ProjektInfo* project, PlayListEntry* pressed) {
  if (project == nullptr || pressed == nullptr) return;
  ObjectDragState& s = GetObjectDragState();
  s.speedReferenceFactor = pressed->ple_Stretch;
  s.speedReferenceLength = pressed->ple_EndZeit - pressed->ple_StartZeit;
  s.speedDragFactor = s.speedReferenceFactor;
  SetSpeedDragFactors(s.speedDragFactor, s.speedReferenceFactor);
}

// ---- gestures -------------------------------------------------------------------------------

int ObjectPress(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  const auto& hooks = GetObjectMouseHooks();
  if (project == nullptr) return 0;
  if (hooks.modalKind && hooks.modalKind() != 0) return 0;
  ResetDragState();
  ResetSkippedLockedCount();
  ObjectDragState& s = GetObjectDragState();
  s.pressX = x;
  s.pressY = y;
  int pane = 0, track = -1;
  const ViewMapping* mapping = FindPaneMappingAt(project, x, y, &pane, &track);
  if (mapping == nullptr) {
    if (!IsCopyModifier(keyFlags) && (project->pi_Flags & 0x20000) == 0) {
      project->pi_RangeInfo.ri_Right = project->pi_RangeInfo.ri_Left;
    }
    return 0;
  }
  const int mode = MouseMode(project);
  if ((mode & (kMouseModeVolumeCurve | kMouseModePanCurve)) != 0) return EnvelopePointPress(project, x, y, keyFlags);
  const int64_t position = PixelToPosition(mapping, x);
  SampleInfo* t = GetTrack(project, track);
  // The delete mode takes a curve point under the mouse before an object.
  if ((mode & kMouseModeDelete) != 0) {
    for (int lane = 0; lane < 2; ++lane) {
      if (RubberListEntry* point = PointUnder(t, lane, mapping, x, y)) {
        MixEditLock lock(1);
        if (!lock.Held()) return 0;
        RemoveTrackEnvelopePoint(t, lane, point);
        Redraw(project);
        CreateUndoProjekt(project, kUndoTextNewVolumeHandles, 0, 0, 0);
        return 1;
      }
    }
  }
  PlayListEntry* hit = nullptr;
  int zone = kZoneNone;
  for (PlayListEntry* o = ListLastAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListPrevAs(o)) {
    if (o->ple_Kind != kEntryObject) continue;
    zone = HitTestObject(project, t, mapping, pane, o, x, y, position);
    if (zone != kZoneNone) {
      hit = o;
      break;
    }
  }
  if (hit == nullptr) return 0;
  if ((mode & kMouseModeDelete) != 0) {
    MixEditLock lock(1);
    if (!lock.Held()) return 0;
    DeleteVipObject(project, t, hit);
    Redraw(project);
    CreateUndoProjekt(project, 0, 0, 0, 0);
    return 1;
  }
  BeginDrag(project, track, pane, position);
  s.zone = zone;
  s.pressed = hit;
  s.pressedOriginal = hit;
  const int alt = AltDown() ? 0x100 : 0;
  const int base = zone & ~kZoneOverlap;
  const bool copy = IsCopyModifier(keyFlags) != 0;
  // A move may end in another window that refuses the drop.
  if (base == kZoneBody) TakeRestorePoint(project, (GetObjectEditMode(project) & kEditModeCurves) != 0);
  switch (base) {
    case kZoneBody: {
      const int32_t fadeOutX = PositionToPixel(mapping, hit->ple_EndZeit - hit->ple_FadeOut);
      s.moveState = x < fadeOutX && x >= fadeOutX - kNearFadeOut ? 3 : 1;
      if (copy) {
        if (RightKeyScheme()) s.copyFlag = Selected(hit) ? 1 : 0;
        else s.copyPending = -1;
      }
      if ((keyFlags & kMouseShift) != 0 && !Selected(hit) && !RightKeyScheme()) {
        ExtendObjectSelection(project, hit, track);
      }
      break;
    }
    case kZoneLeftEdge:
      s.leftEdge = 1 | alt;
      break;
    case kZoneRightEdge:
      s.rightEdge = ((keyFlags & kMouseControl) != 0 ? 128 : 1) | alt;
      break;
    case kZoneFadeIn:
      s.fadeIn = 1 | alt;
      break;
    case kZoneFadeOut:
      s.fadeOut = 1 | alt;
      break;
    case kZoneFadeInRatio:
      s.fadeInRatioDrag = 1;
      break;
    case kZoneFadeOutRatio:
      s.fadeOutRatioDrag = 1;
      break;
    case kZoneVolume:
      // Refused on a locked track (or for a locked object) while the volume
      // lock is on.
      if (((hit->ple_Flags & kObjectLocked) != 0 || (t->si_MixFlags & kTrackLocked) != 0) &&
          (GetTransportSettings().flags & kFlagsVolumeLocks) != 0 && !alt) {
        s.active = 0;
        return 0;
      }
      s.volumeDrag = 1;
      s.volumePressGain = ObjectGain(hit);
      break;
    case kZoneEffects:
      s.active = 0;
      hit = AskSplitBeforeEffects(project, hit);
      if (hooks.openObjectEffects) hooks.openObjectEffects(project, hit);
      return 1;
    case kZoneMenu:
      s.active = 0;
      if (hooks.showObjectPopup) hooks.showObjectPopup(project, hit);
      return 1;
    default:
      break;
  }
  MixEditLock lock(1);
  if (!lock.Held()) {
    s.active = 0;
    return 0;
  }
  // Selection: a plain press on an unselected object starts a new one; a
  // press with the copy modifier leaves it to the copy-drag or the release.
  if (!copy) {
    if (!Selected(hit)) {
      DeselectAll(project);
      ClearEnvelopeSelection(project);
      s.selectionChanged = 1;
    }
    hit->ple_Flags |= kObjectSelected;
    SelectGroup(project, hit->ple_Group, true);
  }
  project->pi_CurrentTrack = track;
  s.reference0 = s.reference = ReferenceOf(s, hit);
  if (s.rightEdge && (mode & kMouseModeResample) != 0) SetSpeedDragReference(project, hit);
  if (s.moveState || s.rightEdge) PrepareLinkedObjects(project, hit, 0);
  if (s.moveState && (GetObjectEditMode(project) & kEditModeCurves) != 0) CarryEnvelopeWithObjects(project);
  MarkSelectedTrackRange(project, 0);
  SetDragCursor(project, hit);
  // A stopped transport moves the cursor to a pressed object it lies outside.
  if (base == kZoneBody && !IsPlaybackRunning()) {
    const int64_t cursor = project->pi_RangeInfo.ri_Left;
    if (cursor < hit->ple_StartZeit || cursor >= hit->ple_EndZeit) {
      (void)SetCursorPosition(project, hit->ple_StartZeit, 0, pane);
    }
  }
  return 1;
}

int EnvelopePointPress(ProjektInfo* project, int32_t x, int32_t y, uint32_t) {
  if (project == nullptr) return 0;
  ObjectDragState& s = GetObjectDragState();
  int pane = 0, track = -1;
  const ViewMapping* mapping = FindPaneMappingAt(project, x, y, &pane, &track);
  SampleInfo* t = mapping != nullptr ? GetTrack(project, track) : nullptr;
  if (t == nullptr) return 0;
  const int lane = CurveLane(MouseMode(project));
  const int64_t position = PixelToPosition(mapping, x);
  MixEditLock lock(1);
  if (!lock.Held()) return 0;
  RubberListEntry* point = PointUnder(t, lane, mapping, x, y);
  bool inserted = false;
  if (point == nullptr) {
    // Inside the marked range its ends hold the curve outside it.
    const RangeInfo& r = project->pi_RangeInfo;
    if (r.ri_Left < r.ri_Right && position >= r.ri_Left && position <= r.ri_Right) {
      for (const int64_t end : {r.ri_Left, r.ri_Right}) {
        if (FindTrackEnvelopePoint(t, lane, end, kRangeEndNear) == nullptr) {
          (void)AddTrackEnvelopePoint(t, lane, end, TrackCurveValue(t, lane, end));
        }
      }
    }
    point = AddTrackEnvelopePoint(t, lane, position, CurveValueAtY(mapping, y));
    if (point == nullptr) return 0;
    inserted = true;
  }
  // A linked pair's other curve takes the same point.
  SampleInfo* partnerTrack = GetLinkedTrack(t);
  RubberListEntry* partner = nullptr;
  if (partnerTrack != nullptr) {
    partner = FindTrackEnvelopePoint(partnerTrack, lane, point->position, 0);
    if (partner == nullptr && inserted) {
      partner = AddTrackEnvelopePoint(partnerTrack, lane, point->position, point->value);
    }
  }
  ClearEnvelopeSelection(project);
  t->si_Envelopes[lane].marked = point;
  BeginDrag(project, track, pane, position);
  s.envelopePartnerTrack = partner != nullptr ? partnerTrack : nullptr;
  s.envelopePartner = partner;
  s.pressX = x;
  s.pressY = y;
  s.envelopeDrag = 1;
  s.envelopeTrack = t;
  s.envelopeLane = lane;
  s.envelopePoint = point;
  s.envelopePressPosition = point->position;
  s.envelopePressValue = point->value;
  s.envelopeLastX = PositionToPixel(mapping, point->position);
  s.envelopeLastY = ValueToPixelY(mapping, point->value);
  s.moved = inserted ? 1 : 0;
  Redraw(project);
  return 1;
}

namespace {

// The point follows the mouse once the mouse is more than 3 pixels from
// where the point was last put; with Shift it keeps its offset from the
// press (the reference stays), with Alt it takes a neighbour's value
// within 3 pixels. It never passes its neighbours.
void EnvelopeDragStep(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  ObjectDragState& s = GetObjectDragState();
  const ViewMapping* pane = PaneOf(project, s.pressedTrack, s.pane);
  RubberListEntry* point = s.envelopePoint;
  if (pane == nullptr || point == nullptr) return;
  const bool relative = (keyFlags & kMouseShift) != 0;
  int32_t tx = x, ty = y;
  if (relative) {
    tx = PositionToPixel(pane, s.envelopePressPosition) + (x - s.pressX);
    ty = ValueToPixelY(pane, s.envelopePressValue) + (y - s.pressY);
  }
  if (std::abs(tx - s.envelopeLastX) <= kPointDeadZone && std::abs(ty - s.envelopeLastY) <= kPointDeadZone) return;
  int64_t position = std::max<int64_t>(0, PixelToPosition(pane, tx));
  float value = CurveValueAtY(pane, ty);
  const RubberListEntry* prev = ListPrevAs(point);
  const RubberListEntry* next = ListNextAs(point);
  if (prev != nullptr) position = std::max(position, prev->position + 1);
  if (next != nullptr) position = std::min(position, next->position - 1);
  if (AltDown()) {
    for (const RubberListEntry* n : {prev, next}) {
      if (n != nullptr && std::abs(ValueToPixelY(pane, n->value) - ValueToPixelY(pane, value)) <= kSnapToNeighbour) {
        value = n->value;
        break;
      }
    }
  }
  point->position = position;
  point->value = value;
  s.envelopeTrack->si_Envelopes[s.envelopeLane].cursor = nullptr;  // the cached segment moved
  if (RubberListEntry* partner = s.envelopePartner) {
    // Within its own neighbours, which may lie elsewhere.
    int64_t at = position;
    if (const RubberListEntry* p = ListPrevAs(partner)) at = std::max(at, p->position + 1);
    if (const RubberListEntry* n = ListNextAs(partner)) at = std::min(at, n->position - 1);
    partner->position = at;
    partner->value = value;
    s.envelopePartnerTrack->si_Envelopes[s.envelopeLane].cursor = nullptr;
  }
  if (!relative) {
    s.envelopeLastX = tx;
    s.envelopeLastY = ty;
  }
  s.moved = 1;
  Redraw(project);
}

}  // namespace

void ObjectDragStep(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  ObjectDragState& s = GetObjectDragState();
  if (!s.active || project == nullptr || project->pi_Kind != kProjektVirtual) return;
  if (s.pressed == nullptr && !s.envelopeDrag) return;
  const uint32_t button = RightKeyScheme() ? kMouseRightButton : kMouseLeftButton;
  if ((keyFlags & button) == 0) return;
  MixEditLock lock(1);
  if (!lock.Held()) return;
  if (s.envelopeDrag) {
    if (project == s.project) EnvelopeDragStep(project, x, y, keyFlags);
    return;
  }
  s.lastStepProject = project;
  // In another window the pressed track may not exist: any of its lanes
  // maps time alike.
  const ViewMapping* mapping = PaneOf(project, std::max(0, s.pressedTrack), s.pane);
  if (mapping == nullptr) mapping = PaneOf(project, 0, s.pane);
  if (mapping == nullptr) return;
  const bool alt = AltDown();

  // The track offset of a move, kept inside the window's project. A
  // selection that cannot fit there at all (a smaller project) keeps the
  // offset asked for: the move refuses it.
  int offset = s.trackOffset;
  if (s.moveState) {
    const int under = GetTrackAtY(project, s.pane, y);
    if (under >= 0) offset = under - s.pressedTrack;
    if (s.firstTrack >= 0) {
      const int low = s.trackOffset - s.firstTrack;
      const int high = TrackCount(project) - 1 - s.lastTrack + s.trackOffset;
      if (low <= high) offset = std::clamp(offset, low, high);
    }
    // A locked object or track keeps its track (the time may still be
    // held by the move's own lock test).
    const SampleInfo* pressedTrack = GetTrack(s.holder, s.pressedTrack + s.trackOffset);
    if ((IsObjectMoveLocked(s.pressed) || IsTrackMoveLocked(pressedTrack)) && !alt) offset = s.trackOffset;
    if (!CheckDropFormats(s.holder, project, offset - s.trackOffset)) return;
  }

  // The copy-drag starts once the mouse is more than 5 pixels away.
  if (s.copyPending == -1 && (std::abs(x - s.pressX) > kCopyThreshold || std::abs(y - s.pressY) > kCopyThreshold)) {
    if (!Selected(s.pressed)) {
      s.pressed->ple_Flags |= kObjectSelected;
      SelectGroup(s.holder, s.pressed->ple_Group, true);
    }
    if (DuplicateSelectedObjects(s.holder, 0, 0) > 0) {
      if (PlayListEntry* copy = ListNextAs(s.pressed); copy != nullptr && Selected(copy)) s.pressed = copy;
      PrepareLinkedObjects(s.holder, s.pressed, 0);
      if ((GetObjectEditMode(s.holder) & kEditModeCurves) != 0) CarryEnvelopeWithObjects(s.holder);
    }
    MarkSelectedTrackRange(s.holder, 0);
    s.copyPending = 1;
  }
  // Until then the originals stay where they are.
  if (s.copyPending == -1) return;

  int64_t distance = PixelToPosition(mapping, x) - s.pressPosition;
  if ((keyFlags & kMouseShift) != 0) distance /= 10;  // the fine mode
  int64_t target = s.reference0 + distance;
  if ((project->pi_SnapFlags & kSnapOn) != 0 && !alt) {
    const int kind = project->pi_SnapMode;
    if (kind == kSnapObjectEdges || kind == 2 || kind == 3 || kind == 4 || kind == kSnapFrames) {
      // With move state 3 the object's end is the point that snaps.
      const int64_t tail = s.moveState == 3 ? s.pressed->ple_EndZeit - s.pressed->ple_StartZeit : 0;
      target = SnapPosition(project, mapping, target + tail, 0) - tail;
    }
  }
  const int64_t delta = target - s.reference;

  int64_t used = 0;
  if (s.moveState) {
    const int trackStep = offset - s.trackOffset;
    if (delta != 0 || trackStep != 0 || project != s.holder) {
      bool movedTracks = false;
      used = MoveSelected(s.holder, project, delta, trackStep, kOpMouse, &movedTracks);
      if (movedTracks) {
        s.trackOffset = offset;
        s.holder = project;
        s.moved = 1;
        MarkSelectedTrackRange(project, 0);
      }
    }
    if (SkippedLockedCount() > 0 && !s.lockedReported) {
      s.lockedReported = 1;
      if (const auto& f = GetObjectMouseHooks().statusText) f(kLockedText);
    }
  } else if (s.volumeDrag) {
    // Two gain steps per lane value (gain = 2 x value + 0x10000), counted
    // from the press: the handle sits in the band under the object's top,
    // not on the value its gain maps to, so the value under the pointer
    // itself would jump the level at the first step (up to +6 dB for a
    // press at the lane's top) and a short drag down would raise it. Not
    // held at the lane's edges: a full-level object's handle lies at the
    // top, and the level rises as the pointer goes on above it.
    const double perRow =
        (static_cast<double>(mapping->vm_ValueTop) - mapping->vm_ValueBottom) / std::max(mapping->vm_Height, 1);
    const int64_t gain =
        std::clamp<int64_t>(s.volumePressGain - std::llround(2.0 * perRow * (y - s.pressY)), 0, 0x20000);
    const int64_t before = std::max<int64_t>(1, ObjectGain(s.pressed));
    const double scale = static_cast<double>(gain) / before;
    const bool locks = (GetTransportSettings().flags & kFlagsVolumeLocks) != 0;
    ForEachObject(project, [&](SampleInfo* t, int, PlayListEntry* o) {
      if (!Selected(o) || o == s.pressed) return;
      if (locks && ((o->ple_Flags & kObjectLocked) != 0 || (t->si_MixFlags & kTrackLocked) != 0) && !alt) return;
      o->ple_Gain = static_cast<uint32_t>(std::clamp<double>(o->ple_Gain * scale, 0.0, 0x20000));
      o->ple_Changed = 1;
    });
    s.pressed->ple_Gain = static_cast<uint32_t>(gain);
    s.pressed->ple_Changed = 1;
    s.moved = 1;
  } else if (delta != 0) {
    used = EditObjectEdgesStep(project, s.pressed, delta, kOpMouse);
  }
  if (used != 0) {
    s.reference += used;
    s.moved = 1;
  }
  // Objects may have left the project they came from, or landed here.
  DeriveObjectFades(project);
  if (s.holder != project) DeriveObjectFades(s.holder);
  if (s.sourceProject != project && s.sourceProject != s.holder) DeriveObjectFades(s.sourceProject);
  Redraw(project);
  if (const auto& f = GetObjectMouseHooks().editStatus) f(project, s.pressed, EditedPart(s));
}

void ObjectRelease(ProjektInfo* project, int32_t, int32_t, uint32_t keyFlags) {
  ObjectDragState& s = GetObjectDragState();
  if (!s.active || project == nullptr) {
    s.active = 0;
    return;
  }
  if (s.envelopeDrag) {
    if (s.moved) {
      MixEditLock lock(1);
      Redraw(s.project);
      CreateUndoProjekt(s.project, kUndoTextEditCurves, 0, 0, 0);
    }
    ViewCursor(project, -1);
    s.active = 0;
    return;
  }
  if (s.formatMismatch) ShowMessageId(kMessageDropFormats, 0);
  // Taken after the message box; the release finishes the drag either way
  // (it keeps the lock order, so the guard waits rather than give up).
  MixEditLock lock(1);
  // Released over a window that did not take the objects while they are
  // still in their own project: the drop is refused, and the source goes
  // back to what the press found, without the copies of a copy-drag.
  ProjektInfo* dropWindow = s.lastStepProject != nullptr ? s.lastStepProject : project;
  if (s.moveState && s.holder == s.sourceProject && (dropWindow != s.holder || project != s.holder) &&
      GoBackToRestorePoint(s.sourceProject)) {
    FreeObjectEnvelopes(s.sourceProject);  // curves carried along stay where they were
    DeriveObjectFades(s.sourceProject);
    Redraw(s.sourceProject);
    NotifyObjectChanged(s.sourceProject, s.pressedOriginal, 15);
    ViewCursor(project, -1);
    g_restore = SourceRestorePoint{};
    s.active = 0;
    return;
  }
  g_restore = SourceRestorePoint{};
  if (s.moveState || s.contentSlide) {
    FinishLinkedMove(s.holder, s.pressed, s.reference - s.reference0, s.moved ? 0 : 1);
  }
  if (s.moved) {
    MarkOverlapCrossfades(project);
    // The crossfades just marked change what the step below keeps.
    DeriveObjectFades(project);
    int64_t lastEnd = 0;
    ForEachObject(project, [&](SampleInfo*, int, PlayListEntry* o) { lastEnd = std::max(lastEnd, o->ple_EndZeit); });
    if (lastEnd > project->pi_Length) (void)SetProjektLengthAndRedraw(project, lastEnd + lastEnd / 4, 0);
    Redraw(project);
    CreateUndoProjekt(project, UndoTextOf(s), 0, 0, 0);
    // Objects that came from another project: that one changed too, and
    // the window's project keeps its rate.
    if (s.sourceProject != nullptr && s.sourceProject != project) Redraw(s.sourceProject);
  } else if (IsCopyModifier(keyFlags) && !RightKeyScheme() && s.pressed != nullptr && !s.selectionChanged) {
    const bool on = !Selected(s.pressed);
    if (on) s.pressed->ple_Flags |= kObjectSelected;
    else s.pressed->ple_Flags &= ~kObjectSelected;
    SelectGroup(project, s.pressed->ple_Group, on);
  }
  NotifyObjectChanged(project, s.pressed, static_cast<uint16_t>(s.volumeDrag ? 9 : s.rightEdge && (MouseMode(project) & kMouseModeResample) ? 19 : 15));
  ViewCursor(project, -1);
  s.active = 0;
}

void ZoomModeClick(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags, int zoomIn) {
  if (project == nullptr) return;
  int pane = 0, track = -1;
  const ViewMapping* mapping = FindPaneMappingAt(project, x, y, &pane, &track);
  if (mapping == nullptr) return;
  const bool in = zoomIn != 0 && !AltDown();
  if ((keyFlags & kMouseShift) != 0) {
    if (project->pi_Kind == kProjektVirtual) {
      // The tracks the pane shows, [start, end).
      const int total = TrackCount(project);
      int start = project->pi_VisibleStartChannels[pane];
      int end = project->pi_VisibleEndChannels[pane];
      const int shown = end - start;
      if (in) {
        if (shown <= 1) return;
        const int count = shown <= 4 ? shown - 1 : shown / 2;
        start = track;
        end = start + count;
        if (end > total) {
          end = total;
          start = end - count;
        }
      } else {
        if (shown >= total) return;
        const int more = std::max(1, shown / 2);
        start = std::max(0, start - more);
        end = std::min(total, end + more);
      }
      project->pi_VisibleStartChannels[pane] = start;
      project->pi_VisibleEndChannels[pane] = end;
    } else {
      for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
        ViewMapping& v = t->si_Views[pane];
        const float height = v.vm_ValueTop - v.vm_ValueBottom;
        if (in) {
          v.vm_ValueTop -= height / 4;
          v.vm_ValueBottom += height / 4;
        } else {
          v.vm_ValueTop += height / 2;
          v.vm_ValueBottom -= height / 2;
          if (GetBitWidth(t->si_Bits) < 4) {
            v.vm_ValueTop = std::min(v.vm_ValueTop, static_cast<float>(t->si_MaxValue));
            v.vm_ValueBottom = std::max(v.vm_ValueBottom, static_cast<float>(t->si_MinValue));
          }
        }
      }
    }
    Redraw(project);
    return;
  }
  const int64_t p = PixelToPosition(mapping, x);
  int64_t start = mapping->vm_First, end = mapping->vm_Last;
  if (in) {
    // The view can step back out to what it showed.
    PushZoomHistory(project, pane, start, end);
    start += (p - start) / 2;
    end -= (end - p) / 2;
  } else {
    start = 2 * start - p;
    end = 2 * end - p;
  }
  if (start >= end) {
    start -= 1;
    end += 1;
  }
  start = std::max<int64_t>(0, start);
  end = std::min(project->pi_Length, end);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    t->si_Views[pane].vm_First = start;
    t->si_Views[pane].vm_Last = end;
  }
  Redraw(project);
}

int CutModeClick(ProjektInfo* project, int32_t x, int32_t y) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  int pane = 0, track = -1;
  const ViewMapping* mapping = FindPaneMappingAt(project, x, y, &pane, &track);
  SampleInfo* t = mapping != nullptr ? GetTrack(project, track) : nullptr;
  if (t == nullptr) return 0;
  const int64_t position = PixelToPosition(mapping, x);
  MixEditLock lock(1);
  if (!lock.Held()) return 0;
  // The clicked object is cut with the selection; the top-most drawn wins.
  for (PlayListEntry* o = ListLastAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListPrevAs(o)) {
    if (o->ple_Kind != kEntryObject || position <= o->ple_StartZeit || position >= o->ple_EndZeit) continue;
    if (!Selected(o)) {
      o->ple_Flags |= kObjectSelected;
      SelectGroup(project, o->ple_Group, true);
    }
    break;
  }
  const int cut = SplitObjectsCommand(project, position, position, 1, 0);
  Redraw(project);
  return cut;
}

int ObjectDoubleClick(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags) {
  const auto& hooks = GetObjectMouseHooks();
  if (project == nullptr || (hooks.modalKind && hooks.modalKind() != 0)) return 0;
  int pane = 0, track = -1;
  const ViewMapping* mapping = FindPaneMappingAt(project, x, y, &pane, &track);
  SampleInfo* t = mapping != nullptr ? GetTrack(project, track) : nullptr;
  if (t == nullptr) return 0;
  const int mode = MouseMode(project);
  const int64_t position = PixelToPosition(mapping, x);
  if ((mode & (kMouseModeVolumeCurve | kMouseModePanCurve)) != 0) {
    const int lane = CurveLane(mode);
    if (RubberListEntry* point = PointUnder(t, lane, mapping, x, y)) {
      if (hooks.editEnvelopePoint) hooks.editEnvelopePoint(project, t, lane, point);
      return 1;
    }
    MixEditLock lock(1);
    if (!lock.Held() || AddTrackEnvelopePoint(t, lane, position, CurveValueAtY(mapping, y)) == nullptr) return 0;
    Redraw(project);
    CreateUndoProjekt(project, kUndoTextNewVolumeHandles, 0, 0, 0);
    return 1;
  }
  for (PlayListEntry* o = ListLastAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListPrevAs(o)) {
    if (o->ple_Kind != kEntryObject || HitTestObject(project, t, mapping, pane, o, x, y, position) == kZoneNone) {
      continue;
    }
    // Only a plain file opens as a wave project of its own: compressed
    // and reader sources have no sample file to show.
    constexpr uint32_t kNotPlain = kSiMpegSource | kSiVorbisSource | kSiAiffSource | kSiReader | kSiMp3Source;
    const bool plainFile =
        o->ple_SI != nullptr && (o->ple_SI->si_Flags & kSiDisk) != 0 && (o->ple_SI->si_Flags & kNotPlain) == 0;
    if ((keyFlags & kMouseShift) != 0 && mode != kMouseModeScrub && plainFile) {
      if (hooks.openObjectSource) hooks.openObjectSource(project, o);
    } else if (hooks.openObjectEditor) {
      hooks.openObjectEditor(project, o);
    }
    return 1;
  }
  return 0;
}

}  // namespace rx
