/*
 * Lays out an arrangement object's handles as pixel rectangles, keeps them per pane in the
 * object's extension record, and draws the selection by inverting marks at those rectangles.
 * ComputeObjectHandles is the centre: it refreshes the object's derived positions, maps them
 * through the lane's ViewMapping and stores the result, which GetStoredObjectHandles reads back
 * later without a new layout. DrawObjectSelection runs that layout itself before it draws, while
 * the track and project passes run it without drawing. Because marks are inverted, taking them
 * away needs a second call with the same object, mapping, handle sizes and style. The icon
 * functions at the end stand apart: they work out their rectangle on each call and store nothing.
 */
#include "shell/view/object_handles.h"

#include <algorithm>
#include <atomic>

#include "effectui/rack/audio_fx_page.h"
#include "engine/core/lists.h"
#include "engine/playback/object_positions.h"
#include "engine/project/viewmap.h"
#include "engine/services/project_engine.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "shell/services/frame_handle_glyph.h"
#include "engine/services/settings_flags.h"
#include "shell/services/view_options.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/object_frames.h"
#include "shell/view/position_marks.h"
#include "shell/view/view_draw.h"
#include "shell/view/view_skin.h"

namespace rx {
namespace {

// Indexed by view option set. The accessors hand out these arrays for writing without a range
// check, so the readers clamp the values before use.
int g_handleWidths[kViewOptionSetCount] = {6, 6, 6, 6, 6, 6, 6, 6};
int g_handleHeights[kViewOptionSetCount] = {6, 6, 6, 6, 6, 6, 6, 6};
// Atomic, like the flag below, so a read from another thread is well defined; the rest of the
// state here has no such protection.
std::atomic<int> g_selectionStyle{1};
std::atomic<bool> g_viewChangeRunning{false};

constexpr uint32_t kTempoPitchAutomated = 0x4;  // ple_TempoPitchFlags

// Both ends count as inside: a position equal to vm_Last still gets its handle.
bool Inside(const ViewMapping* m, int64_t p) { return p >= m->vm_First && p <= m->vm_Last; }

// A missing project or a set number out of range falls back to set 0, so the result can index the
// size arrays directly.
int SetIndex(const ProjektInfo* project) {
  const int set = project != nullptr ? project->pi_ViewOptionSet : 0;
  return set >= 0 && set < kViewOptionSetCount ? set : 0;
}

// An effective end at or before the start counts as not set, and the nominal end is used instead.
int64_t EffectiveEnd(const PlayListEntry* o) {
  return o->ple_EffEndZeit > o->ple_StartZeit ? o->ple_EffEndZeit : o->ple_EndZeit;
}

// The object after `o` in its track's list (null for the last, or when the
// track is not known).
const PlayListEntry* NextObject(const SampleInfo* track, const PlayListEntry* o) {
  if (track == nullptr) return nullptr;
  // A track that shares another's objects has to be searched in the list of the track that owns
  // them.
  const SampleInfo* owner = track->si_SharedObjects != nullptr ? track->si_SharedObjects : track;
  bool seen = false;
  for (const ListNode* n = ListFirst(&owner->si_Objects); n != nullptr; n = ListNext(n)) {
    const PlayListEntry* e = ResolveEntry(n);
    if (e == nullptr) continue;
    if (seen) return e;
    // The flag is set after the test above, so the entry returned is the next one that resolves,
    // never `o` itself.
    if (e == o) seen = true;
  }
  return nullptr;
}

// Mirror of NextObject, walking from the front and remembering the last entry that resolved. Null
// when `o` is the first object and also when it is not in the list.
const PlayListEntry* PreviousObject(const SampleInfo* track, const PlayListEntry* o) {
  if (track == nullptr) return nullptr;
  const SampleInfo* owner = track->si_SharedObjects != nullptr ? track->si_SharedObjects : track;
  const PlayListEntry* before = nullptr;
  for (const ListNode* n = ListFirst(&owner->si_Objects); n != nullptr; n = ListNext(n)) {
    const PlayListEntry* e = ResolveEntry(n);
    if (e == nullptr) continue;
    if (e == o) return before;
    before = e;
  }
  return nullptr;
}

// Where the object's visible part ends: its effective end, cut where the
// next object starts.
int64_t VisibleEnd(const SampleInfo* track, const PlayListEntry* o) {
  const int64_t end = EffectiveEnd(o);
  const PlayListEntry* next = NextObject(track, o);
  // A next object at the very same start does not cut, as that would leave a visible length of
  // zero. Example: an object from 0 to 1000 with the next at 800 ends visibly at 800; with the
  // next at 0 it still ends at 1000.
  return next != nullptr && next->ple_StartZeit > o->ple_StartZeit ? std::min(end, next->ple_StartZeit) : end;
}

// The fade-out start the handles stand at: the effective end less the
// effective fade-out, not past the start of the object that follows.
int64_t HandleFadeOutStart(const SampleInfo* track, const PlayListEntry* o) {
  int64_t at = EffectiveEnd(o) - std::max(o->ple_FadeOutLen, 0);
  // Unlike VisibleEnd, an equal start counts here, so the fade-out start may be pulled back as far
  // as the object's own start.
  if (const PlayListEntry* next = NextObject(track, o); next != nullptr && next->ple_StartZeit >= o->ple_StartZeit) {
    at = std::min(at, next->ple_StartZeit);
  }
  return at;
}

// Writes the pane's column of the handle table, one row of panes for each kind.
// GetStoredObjectHandles uses the same index formula, so the two must change together. The
// extension record is asked for with creation, but a null result is tolerated and the handles are
// then not kept.
void Store(PlayListEntry* o, int pane, const ObjectHandles& h) {
  if (pane < 0 || pane >= kObjectHandlePanes) return;
  ObjectExtension* ext = GetObjectExtension(o, 1);
  if (ext == nullptr) return;
  for (int k = 0; k < kObjectHandleKinds; ++k) {
    const RECT& r = h.rects[k];
    int32_t* out = ext->oe_Handles[k * kObjectHandlePanes + pane];
    out[0] = r.left;
    out[1] = r.top;
    out[2] = r.right;
    out[3] = r.bottom;
  }
}

// Absent, empty and reversed rectangles are dropped here, so callers may pass computed edges
// without checking them first.
void Invert(HDC dc, const RECT& r, const ProjektInfo* project) {
  if (ObjectHandles::Exists(r) && r.right > r.left && r.bottom > r.top) ViewInvertRect(dc, r, project);
}

// One column inverted: `on` pixels every `period` from yFrom while below yTo.
void InvertColumnPattern(HDC dc, int x, int yFrom, int yTo, int on, int period, const ProjektInfo* project) {
  for (int y = yFrom; y < yTo; y += period) {
    // The last run is cut at yTo. Example: 4 on, period 8, from 10 to 21 inverts rows 10 to 13 and
    // 18 to 20.
    ViewInvertRect(dc, RECT{x, y, x + 1, std::min(y + on, yTo)}, project);
  }
}

// The glyph's pixels at (x, y), the rows from top to below bottom only.
void InvertGlyph(HDC dc, const HandleGlyph& g, int x, int y, int top, int bottom, const ProjektInfo* project) {
  for (int row = 0; row < g.height; ++row) {
    // Clips by rows, so a glyph placed above a trim handle near the lane's top does not spill into
    // the lane above. Columns are not clipped here.
    if (y + row < top || y + row >= bottom) continue;
    for (int c = 0; c < g.width;) {
      if (!g.Set(c, row)) {
        ++c;
        continue;
      }
      // Neighbouring set pixels are joined into one rectangle per run. The runs do not overlap, so
      // each set pixel is inverted once per call and a second call restores it.
      int end = c;
      while (end < g.width && g.Set(end, row)) ++end;
      ViewInvertRect(dc, RECT{x + c, y + row, x + end, y + row + 1}, project);
      c = end;
    }
  }
}

}  // namespace

int* ViewHandleWidths() { return g_handleWidths; }
int* ViewHandleHeights() { return g_handleHeights; }

// Values outside 0 to 4 are pulled to the nearest end instead of being refused.
void SetObjectSelectionStyle(int style) { g_selectionStyle = std::clamp(style, 0, 4); }
int GetObjectSelectionStyle() { return g_selectionStyle.load(); }

// Returns a reference to the one stored value, so callers set the allowance by assigning to the
// result. A change shows up at the next layout.
int32_t& EffectIconFadeAllowanceMs() {
  static int32_t ms = 0;
  return ms;
}

void SetViewChangeRunning(bool running) { g_viewChangeRunning = running; }
bool IsViewChangeRunning() { return g_viewChangeRunning.load(); }

bool IsViewQuietWhileMoving() {
  // "Flags" 0x1 without 0x2: quiet drawing while the view moves or plays.
  const uint32_t flags = GetSettingsFlags(1);
  return (flags & 0x1) != 0 && (flags & 0x2) == 0 && (IsViewChangeRunning() || IsPlaybackRunning());
}

// Once the object and mapping are known to exist, every way out goes through Store, also with an
// empty set. Otherwise an object that became too narrow or left the pane would keep old
// rectangles, and the mouse code would find handles that are no longer there.
ObjectHandles ComputeObjectHandles(ProjektInfo* project, SampleInfo* track, PlayListEntry* o, const ViewMapping* m,
                                   int pane) {
  ObjectHandles h;
  if (o == nullptr || m == nullptr) return h;
  const bool validPane = pane >= 0 && pane < kObjectHandlePanes;
  if (validPane && project != nullptr && track != nullptr && !IsTrackInPane(project, track, pane)) {
    Store(o, pane, h);
    return h;
  }
  (void)UpdateObjectDerivedPositions(o, 0x30, 0x20000);
  // Tested after the positions were refreshed. The height test also guarantees a valid upper bound
  // for the clamp of the handle height below.
  if (o->ple_EndZeit <= o->ple_StartZeit || m->vm_Height <= 0) {
    Store(o, pane, h);
    return h;
  }
  const int64_t end = EffectiveEnd(o);
  const int xs = PositionToPixel(m, o->ple_StartZeit), xe = PositionToPixel(m, end);
  if (xe - xs < kMinHandleObjectWidth) {
    Store(o, pane, h);
    return h;
  }
  const int set = SetIndex(project);
  const uint32_t trackFlags = track != nullptr ? track->si_Flags2 : 0;
  const int hw = std::max(g_handleWidths[set], 1), hh = std::clamp(g_handleHeights[set], 1, m->vm_Height);
  const int laneLeft = m->vm_X0, laneRight = m->vm_X0 + m->vm_Width;
  // The lane's bottom is its last row, where the frame's bottom line runs.
  const int top = m->vm_Y0, bottom = GetObjectBottomY(m);
  const int mid = top + m->vm_Height / 2;

  // Trim handles: in a band at the object's volume, not above the middle.
  const float trimValue = (trackFlags & kTrackVolumeHandle) != 0 ? static_cast<float>(o->ple_Gain) / 2 - 0x8000 : 0.0f;
  // Pixel y grows downwards, so the max keeps the band from rising above a centred position. A
  // gain of 0x10000 gives 0x8000 - 0x8000 = 0, the same value a track without the volume flag
  // uses.
  const int trimY = std::max(ValueToPixelY(m, trimValue), mid - hh / 2);
  const int trimTop = trimY + 1, trimBottom = std::min(trimY + hh + 1, bottom);
  if (ShowsTrimHandles(project, track)) {
    if (xs + hw + 1 <= laneRight && Inside(m, o->ple_StartZeit)) {
      h.rects[kHandleTrimStart] = RECT{xs + 1, trimTop, xs + hw + 1, trimBottom};
    }
    // The end handle needs the effective end to equal the nominal one. An object whose effective
    // end was moved gets no end trim handle.
    if (xe - hw >= laneLeft && Inside(m, end) && end == o->ple_EndZeit) {
      h.rects[kHandleTrimEnd] = RECT{xe - hw, trimTop, xe, trimBottom};
    }
  }

  // The fade band under the object's top; at a low top the lane's last rows.
  const int objectTop = GetObjectTopY(project, track, m, o);
  int bandTop = objectTop + 1, bandBottom = objectTop + hh + 1;
  // Example: with the lane's last row at 99, 6-pixel handles and the object's top at 95, the band
  // would be 96 to 102; it becomes 93 to 99 instead.
  if (bandBottom > bottom) {
    bandTop = std::max(bottom - hh, top);
    bandBottom = bottom;
  }
  // The top fade-in handle follows the nominal fade and the bottom one the effective length, so
  // the two stand at different columns when those lengths differ.
  const int64_t fadeInNominalEnd = o->ple_StartZeit + std::max(o->ple_FadeIn, 0);
  const int64_t fadeInEnd = o->ple_StartZeit + std::max(o->ple_FadeInLen, 0);
  const int64_t fadeOutStart = HandleFadeOutStart(track, o);
  // Both fade-out handles appear only where the effective fade-out start, already cut by the next
  // object, equals the nominal one. Example: end 1000, nominal fade 100, effective fade 150 gives
  // 850 against 900, so neither handle is laid out.
  const bool fadeOutHandles = fadeOutStart == end - std::max(o->ple_FadeOut, 0) && Inside(m, fadeOutStart);
  if ((trackFlags & kTrackFadeHandles) != 0) {
    const int xi = PositionToPixel(m, fadeInNominalEnd);
    if (fadeInNominalEnd >= m->vm_First && xi + hw + 1 <= laneRight) {
      h.rects[kHandleFadeIn] = RECT{xi + 1, bandTop, xi + hw + 1, bandBottom};
    }
    const int xo = PositionToPixel(m, fadeOutStart);
    if (fadeOutHandles && xo - hw >= laneLeft) {
      h.rects[kHandleFadeOut] = RECT{xo - hw, bandTop, xo, bandBottom};
      RECT& in = h.rects[kHandleFadeIn];
      RECT& out = h.rects[kHandleFadeOut];
      // Handles that would overlap move apart, the fade-in one not before
      // the object's start.
      if (ObjectHandles::Exists(in) && out.left < in.right) {
        // The shift is shared, and what the fade-in handle cannot give up goes to the fade-out
        // one. Example: start column 100, fade-in 104 to 110, fade-out 106 to 112 overlap by 4;
        // each moves 2 and they meet at 108. With the fade-in already at 101 it stays, and the
        // fade-out handle moves by the whole overlap.
        const int overlap = in.right - out.left;
        const int back = std::clamp(overlap / 2, 0, std::max(in.left - (xs + 1), 0));
        in.left -= back;
        in.right -= back;
        out.left += overlap - back;
        out.right += overlap - back;
      }
    }
    const int xb = PositionToPixel(m, fadeInEnd);
    if (fadeInEnd >= m->vm_First && xb + hw + 1 <= laneRight) {
      h.rects[kHandleFadeInBottom] = RECT{xb + 1, bottom - hh + 2, xb + hw + 1, bottom};
    }
    if (fadeOutHandles && xo - hw >= laneLeft) {
      h.rects[kHandleFadeOutBottom] = RECT{xo - hw, bottom - hh + 2, xo, bottom};
    }
  }

  // The effect icon of a selected object between its fade-in handles.
  const int iconSize = GetViewSkinPart(kSkinHandleEffectIcon).width;
  const RECT& fiTop = h.rects[kHandleFadeIn];
  const RECT& fiBottom = h.rects[kHandleFadeInBottom];
  // Both fade-in handles must exist and leave a gap between them at least as high as the icon, so
  // the icon does not cover either one.
  if ((o->ple_Flags & kObjectSelected) != 0 && iconSize > 0 && ObjectHandles::Exists(fiTop) &&
      ObjectHandles::Exists(fiBottom) && fiBottom.top - fiTop.bottom >= iconSize) {
    // Rate of the object's source, else of the project, else 44100, so the threshold below never
    // comes from a zero rate.
    const int64_t rate = o->ple_SI != nullptr && o->ple_SI->si_Rate > 0 ? o->ple_SI->si_Rate
                         : project != nullptr && project->pi_Rate > 0 ? project->pi_Rate
                                                                      : 44100;
    const PlayListEntry* previous = PreviousObject(track, o);
    const bool overlapped = previous != nullptr && previous->ple_EndZeit > o->ple_StartZeit;
    // The allowance widens (or, negative, narrows) the 10 ms under which a
    // fade-in is too short to hold the icon.
    const int64_t least = rate / 100 - rate * EffectIconFadeAllowanceMs() / 1000;
    // An object that starts before the previous one ends gets the icon however short its fade-in
    // is.
    if (o->ple_FadeIn > least || overlapped) {
      const int middle = (fiTop.bottom + fiBottom.top) / 2;
      const int width = GetViewSkinPart(kSkinHandleEffectIcon).height;
      h.rects[kHandleEffectIcon] = RECT{fiBottom.left, middle - iconSize / 2, fiBottom.left + width, middle + iconSize / 2};
    }
  }

  // The volume handle over the middle of the body between the fades.
  if ((trackFlags & kTrackVolumeHandle) != 0) {
    // The body is cut to the visible section first, so the handle is centred on the part on screen
    // and shifts as the lane scrolls. If the fade-in ends beyond the section, bodyStart is past
    // vm_Last and the Inside test below drops the handle.
    const int64_t bodyStart = std::max(fadeInEnd, m->vm_First), bodyEnd = std::min(fadeOutStart, m->vm_Last);
    const int centre = (PositionToPixel(m, bodyStart) + PositionToPixel(m, bodyEnd)) / 2;
    if (centre - hw / 2 + 1 >= laneLeft && Inside(m, bodyStart)) {
      // One column wider than the others for an even width: 6 pixels at centre 200 gives 198 to
      // 205, which is 7 columns.
      h.rects[kHandleVolume] = RECT{centre - hw / 2 + 1, bandTop, centre + hw / 2 + 2, bandBottom};
    }
  }
  Store(o, pane, h);
  return h;
}

void ComputeTrackObjectHandles(ProjektInfo* project, SampleInfo* t, int pane) {
  if (project == nullptr || t == nullptr || pane < 0 || pane >= kObjectHandlePanes) return;
  const SampleInfo* owner = t->si_SharedObjects != nullptr ? t->si_SharedObjects : t;
  // A copy, so the whole pass lays its objects out against one and the same mapping.
  const ViewMapping copy = t->si_Views[pane];
  for (const ListNode* n = ListFirst(&owner->si_Objects); n != nullptr; n = ListNext(n)) {
    PlayListEntry* o = const_cast<PlayListEntry*>(ResolveEntry(n));
    if (o == nullptr) continue;
    // Objects outside the section skip the layout, but their stored rectangles must still be
    // cleared, or hits would land on positions from before a scroll. An object that just touches
    // the section's edge is laid out.
    if (o->ple_EndZeit < copy.vm_First || o->ple_StartZeit > copy.vm_Last) {
      Store(o, pane, ObjectHandles{});
      continue;
    }
    (void)ComputeObjectHandles(project, t, o, &copy, pane);
  }
}

void ComputeAllObjectHandles(ProjektInfo* project) {
  if (project == nullptr) return;
  // A display count of 0 still fills pane 0, and a count above the table's pane number is cut to
  // it.
  const int panes = std::clamp(project->pi_Displays, 1, kObjectHandlePanes);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (int pane = 0; pane < panes; ++pane) ComputeTrackObjectHandles(project, t, pane);
  }
}

// Compares the lane's origin, not its size or section. A mapping passed as a copy is therefore
// recognised, and the first pane with that origin wins.
int PaneOfLane(const SampleInfo* track, const ViewMapping* m) {
  if (track == nullptr || m == nullptr) return -1;
  for (int p = 0; p < kObjectHandlePanes; ++p) {
    if (m->vm_X0 == track->si_Views[p].vm_X0 && m->vm_Y0 == track->si_Views[p].vm_Y0) return p;
  }
  return -1;
}

bool ShowsTrimHandles(const ProjektInfo* project, const SampleInfo* track) {
  const uint32_t trackFlags = track != nullptr ? track->si_Flags2 : 0;
  // A null track leaves the decision to the window's option alone.
  return (trackFlags & kTrackTrimHandles) != 0 || (ProjectViewOptions(project) & kViewOptEdgeColours) != 0;
}

// Gives what the last layout left and does not refresh it, so the object or view must be laid out
// again after a change before this is relied on.
ObjectHandles GetStoredObjectHandles(const PlayListEntry* o, int pane) {
  ObjectHandles h;
  if (o == nullptr || o->ple_Ext == nullptr || pane < 0 || pane >= kObjectHandlePanes) return h;
  for (int k = 0; k < kObjectHandleKinds; ++k) {
    const int32_t* r = o->ple_Ext->oe_Handles[k * kObjectHandlePanes + pane];
    h.rects[k] = RECT{r[0], r[1], r[2], r[3]};
  }
  return h;
}

void DrawFadeMarkers(const ProjektInfo* project, const SampleInfo* track, const PlayListEntry* o, const ViewMapping* m,
                     HDC dc) {
  if (dc == nullptr || o == nullptr || m == nullptr || o->ple_EndZeit <= o->ple_StartZeit) return;
  // Part of the draw-twice rule: a pair of calls cancels out only if both get the same answer
  // here.
  if (IsViewQuietWhileMoving()) return;
  const int yFrom = GetObjectTopY(project, track, m, o), yTo = GetObjectBottomY(m) + 1;
  const int64_t start = o->ple_StartZeit, end = EffectiveEnd(o);
  // The anchors the fades keep in the source, in project samples.
  const int64_t fadeInAnchor = GetObjectPosition(o, kObjFadeInAnchor, kSpaceProject);
  const int64_t fadeOutAnchor = GetObjectPosition(o, kObjFadeOutAnchor, kSpaceProject);
  // Nominal anchor: the effective fade length times its offset factor, measured in from the
  // object's start, or from its end for the fade-out below.
  const double inAt = static_cast<double>(start) + std::max(o->ple_FadeInLen, 0) * o->ple_FadeInOffset;
  const double outAt = static_cast<double>(end) - std::max(o->ple_FadeOutLen, 0) * o->ple_FadeOutOffset;
  // A mark is wanted for a small difference only, above 0 and below 20 samples. Example: for a
  // nominal 4410 an anchor at 4415 is marked, while 4410 and 4430 are not.
  const auto strays = [](int64_t anchor, double nominal) {
    const double d = std::abs(static_cast<double>(anchor) - nominal);
    return d != 0.0 && d < 20.0;
  };
  if (fadeInAnchor >= m->vm_First && fadeInAnchor <= m->vm_Last && strays(fadeInAnchor, inAt)) {
    InvertColumnPattern(dc, PositionToPixel(m, fadeInAnchor), yFrom, yTo, 1, 2, project);
  }
  // A fade-out anchor at or past the nominal end is left out even when it lies in the section.
  if (fadeOutAnchor < o->ple_EndZeit && fadeOutAnchor >= m->vm_First && fadeOutAnchor <= m->vm_Last &&
      strays(fadeOutAnchor, outAt)) {
    InvertColumnPattern(dc, PositionToPixel(m, fadeOutAnchor), yFrom, yTo, 4, 8, project);
  }
  if (track != nullptr && (track->si_Flags2 & kTrackTrimHandles) != 0) {
    // A lengthened end: the side the last length change moved.
    int64_t at = -1;
    // The fade-in side is tested first, so an object with both flags and both fades gets a single
    // line, at the fade-in.
    if (o->ple_FadeInLen > 0 && (o->ple_State & kObjStateFadeInLengthened) != 0) {
      at = start + o->ple_FadeInLen;
    } else if (o->ple_FadeOutLen > 0 && (o->ple_State & kObjStateFadeOutLengthened) != 0) {
      at = end - o->ple_FadeOutLen;
    }
    if (at >= m->vm_First && at <= m->vm_Last) {
      const int x = PositionToPixel(m, at);
      ViewInvertRect(dc, RECT{x, yFrom, x + 2, yTo}, project);
    }
  }
}

// Lays the handles out anew and so also updates the stored ones, even when called to take the
// marks away. Taking the marks away must therefore happen before the object, its mapping or the
// handle sizes change, or the second inversion hits other pixels.
int DrawObjectSelection(ProjektInfo* project, SampleInfo* track, PlayListEntry* o, const ViewMapping* m, HDC dc) {
  if (dc == nullptr || o == nullptr || m == nullptr || o->ple_EndZeit <= o->ple_StartZeit) return -1;
  // The wave view of a linked arrangement shows no objects' marks.
  if (project != nullptr && (project->pi_Flags & kPiWaveView) != 0) return -1;
  // With no matching pane or no project this is -1: the marks are still drawn, but the handles are
  // not stored and the visible-track test is skipped.
  const int pane = project != nullptr ? PaneOfLane(track, m) : -1;
  // Tests the track's own flag and not ShowsTrimHandles, so the window's option alone does not
  // suppress the fade markers.
  if (track == nullptr || (track->si_Flags2 & kTrackTrimHandles) == 0) DrawFadeMarkers(project, track, o, m, dc);
  const ObjectHandles h = ComputeObjectHandles(project, track, o, m, pane);
  const int xs = PositionToPixel(m, o->ple_StartZeit), xe = PositionToPixel(m, EffectiveEnd(o));
  // The height may be zero or negative here, since an empty layout does not end this function; the
  // inner max keeps the clamp's bounds in order.
  const int hh = std::clamp(g_handleHeights[SetIndex(project)], 1, std::max(m->vm_Height, 1));
  const int bottom = GetObjectBottomY(m);
  switch (GetObjectSelectionStyle()) {
    case 1:
      // The lane's last row is included, hence the + 1. Example: bottom 99 and height 6 inverts
      // rows 94 to 99.
      Invert(dc, RECT{xs + 1, bottom - hh + 1, xe, bottom + 1}, project);
      break;
    case 2: {
      const RECT& in = h.At(kHandleFadeIn);
      const RECT& out = h.At(kHandleFadeOut);
      // A missing fade handle lets the strip run to that edge of the object. Without a fade-in
      // handle its row also falls back to the lane's top.
      const int from = ObjectHandles::Exists(in) ? in.right : xs + 1;
      const int to = ObjectHandles::Exists(out) ? out.left : xe;
      const int bandTop = ObjectHandles::Exists(in) ? in.top : m->vm_Y0 + 1;
      Invert(dc, RECT{from, bandTop, to, bandTop + hh}, project);
      break;
    }
    default:
      break;
  }
  // The frame's handle glyph on each handle that lies inside the object:
  // above the trim handles (at the object's outer edges), on the others.
  const HandleGlyph& glyph = FrameHandleGlyph();
  for (int k : {kHandleTrimStart, kHandleTrimEnd, kHandleFadeIn, kHandleFadeOut, kHandleFadeInBottom,
                kHandleFadeOutBottom, kHandleVolume}) {
    const RECT& r = h.At(k);
    // A handle that sticks out of the object is still laid out and stored, but gets no glyph.
    if (!ObjectHandles::Exists(r) || r.left < xs || r.right > xe + 1) continue;
    // The end glyph is aligned by its right edge, so a glyph wider or narrower than the handle
    // still ends at the object's edge.
    const int x = k == kHandleTrimEnd ? r.right - glyph.width : r.left;
    const int y = k == kHandleTrimStart || k == kHandleTrimEnd ? r.top - glyph.height : r.top;
    InvertGlyph(dc, glyph, x, y, m->vm_Y0, bottom + 1, project);
  }
  // The time-stretch mode drags the object's speed at its volume handle's
  // column; an object whose tempo and pitch follow an automation curve has
  // no single speed to show there.
  const RECT& volume = h.At(kHandleVolume);
  if ((GetMouseMode(project) & kModeStretch) != 0 && (o->ple_TempoPitchFlags & kTempoPitchAutomated) == 0 &&
      ObjectHandles::Exists(volume) && volume.left >= xs && volume.right <= xe + 1) {
    // One column through the handle's middle, over the full height of the lane.
    const int x = (volume.left + volume.right) / 2;
    Invert(dc, RECT{x, m->vm_Y0, x + 1, bottom + 1}, project);
  }
  // The effect icon's picture, inverted in as every mark here is, so that
  // drawing the selection again takes it away.
  if (const RECT& icon = h.At(kHandleEffectIcon); ObjectHandles::Exists(icon)) {
    (void)InvertSkinElementPart(kSkinHandleEffectIcon, 0, 0, dc, icon, project);
  }
  return pane;
}

void DrawObjectDiagonal(const ProjektInfo* project, const SampleInfo* track, const PlayListEntry* o,
                        const ViewMapping* m, HDC dc) {
  if (dc == nullptr || o == nullptr || m == nullptr || o->ple_EndZeit <= o->ple_StartZeit) return;
  // The pen is red, but inverting leaves only the pen's shape.
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  if (pen == nullptr) return;
  // The old pen has to be selected back before this one is deleted, because GDI must not delete a
  // pen that is still selected into a DC. The raster operation is restored too, as the DC belongs
  // to the caller.
  HGDIOBJ old = ::SelectObject(dc, pen);
  const int rop = ::SetROP2(dc, R2_NOT);
  DrawViewLine(dc, PositionToPixel(m, o->ple_StartZeit), m->vm_Y0, PositionToPixel(m, VisibleEnd(track, o)),
               m->vm_Y0 + m->vm_Height, project);
  ::SetROP2(dc, rop);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

bool GetObjectIconRect(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* m,
                       const PlayListEntry* o, RECT* rect, bool* small) {
  (void)project;
  // The outputs are set before any test, so a caller that ignores the result reads an absent
  // rectangle and not leftover values.
  if (rect != nullptr) *rect = RECT{-1, -1, -1, -1};
  if (small != nullptr) *small = false;
  if (m == nullptr || o == nullptr || o->ple_EndZeit <= o->ple_StartZeit) return false;
  const int xs = PositionToPixel(m, o->ple_StartZeit), xe = PositionToPixel(m, VisibleEnd(track, o));
  const int room = xe - xs;
  SkinSize size = GetViewSkinPart(kSkinObjectIcon, 0);
  bool isSmall = false;
  // The fit is strict: an icon exactly as wide as the visible part is refused. A missing skin
  // element reports no size and fails the same test, which leads to the small variant and then to
  // false.
  if (!(size.width > 0 && size.height > 0 && size.width < room && size.height < m->vm_Height - 6)) {
    size = GetViewSkinPart(kSkinObjectIcon, 1);
    isSmall = true;
    if (!(size.width > 0 && size.height > 0 && size.width < room && size.height < m->vm_Height - 6)) return false;
  }
  const int bottom = m->vm_Y0 + m->vm_Height;  // the icon's last row is the lane's
  // Example: a visible part from 100 to 180 and an icon 20 wide gives 100 + 60 / 2 = 130.
  const int left = xs + (room - size.width) / 2;
  if (rect != nullptr) *rect = RECT{left, bottom - size.height, left + size.width, bottom};
  if (small != nullptr) *small = isSmall;
  return true;
}

bool DrawObjectIcon(ProjektInfo* project, const SampleInfo* track, PlayListEntry* o, const ViewMapping* m, HDC dc,
                    int state) {
  if (dc == nullptr) return false;
  RECT r;
  bool small = false;
  if (!GetObjectIconRect(project, track, m, o, &r, &small)) return false;
  // The lowest bit is the highlight and 2 is added for active effects. Example: state 2 for the
  // object the rack shows, with active effects, gives 1 + 2 = 3; state 0 is never highlighted.
  int part = state == 1 || (state != 0 && IsAudioFXPageObject(project, o)) ? 1 : 0;
  if (ObjectHasActiveEffects(project, o)) part += 2;
  return DrawSkinElementPart(kSkinObjectIcon, small ? 1 : 0, part, dc, r.left, r.top, project) != FALSE;
}

bool HitObjectIcon(const ProjektInfo* project, const SampleInfo* track, const PlayListEntry* o, const ViewMapping* m,
                   int x, int y) {
  RECT r;
  if (!GetObjectIconRect(project, track, m, o, &r, nullptr)) return false;
  // Right and bottom are exclusive, matching how the rectangle was built. It is computed afresh,
  // so the hit test agrees with the drawing without anything stored.
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace rx
