#include "shell/view/object_frames.h"

#include "shell/view/object_handles.h"

#include <algorithm>
#include <vector>

#include "engine/core/lists.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/project/viewmap.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "shell/objecteditor/fade_curves.h"
#include "shell/services/project_view.h"
#include "shell/services/view_options.h"
#include "engine/edit/arr_objects.h"
#include "shell/view/lane_drawing.h"
#include "shell/view/view_draw.h"
#include "shell/view/view_skin.h"

namespace rx {
namespace {

// A pen selected for one drawing, given back at the end.
class PenScope {
 public:
  PenScope(HDC dc, COLORREF colour, int width = 1) : dc_(dc), pen_(::CreatePen(PS_SOLID, width, colour)) {
    if (pen_ != nullptr) old_ = ::SelectObject(dc_, pen_);
  }
  ~PenScope() {
    if (pen_ == nullptr) return;
    ::SelectObject(dc_, old_);
    ::DeleteObject(pen_);
  }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;
  [[nodiscard]] bool ok() const { return pen_ != nullptr; }

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ old_ = nullptr;
};

// The raster operation of a DC for one drawing.
class RopScope {
 public:
  RopScope(HDC dc, int rop, bool keep) : dc_(dc), old_(keep ? 0 : ::SetROP2(dc, rop)) {}
  ~RopScope() {
    if (old_ != 0) ::SetROP2(dc_, old_);
  }
  RopScope(const RopScope&) = delete;
  RopScope& operator=(const RopScope&) = delete;

 private:
  HDC dc_;
  int old_;
};

// A polyline through the points, each segment without its last pixel, so
// that a closed path touches every pixel once.
void Polyline(HDC dc, const std::vector<POINT>& pts, const ProjektInfo* project) {
  for (size_t i = 1; i < pts.size(); ++i) {
    if (pts[i].x == pts[i - 1].x && pts[i].y == pts[i - 1].y) continue;
    ViewMoveTo(dc, pts[i - 1].x, pts[i - 1].y, project);
    ViewLineTo(dc, pts[i].x, pts[i].y, project);
  }
}

// The outline's points from the bottom-left corner round, for the end and
// fade lengths given. A fade with a curve shape follows its curve; else,
// on a track that shows fade slopes, a straight slope, which where the
// section's edge cuts it runs up (or down) that edge to its height there.
std::vector<POINT> OutlinePoints(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* m,
                                 const PlayListEntry* o, int64_t end, int64_t fadeIn, int64_t fadeOut) {
  const int top = GetObjectTopY(project, track, m, o), bottom = GetObjectBottomY(m);
  const bool slopes = track != nullptr && (track->si_Flags2 & kTrackFadeSlopes) != 0;
  const bool curveIn = fadeIn > 0 && HasDrawnFadeCurve(o, 0), curveOut = fadeOut > 0 && HasDrawnFadeCurve(o, 1);
  if (!slopes && !curveIn) fadeIn = 0;
  if (!slopes && !curveOut) fadeOut = 0;
  const int64_t start = o->ple_StartZeit;
  const int xs = PositionToPixel(m, start), xe = PositionToPixel(m, end);
  std::vector<POINT> pts;
  pts.push_back({xs, bottom});
  pts.push_back({xe, bottom});
  // The fade-out side.
  const int64_t foStart = end - fadeOut;
  if (curveOut) {
    const std::vector<POINT> curve = FadeOutCurvePoints(o, m, end, fadeOut, top, bottom);
    pts.insert(pts.end(), curve.begin(), curve.end());
  } else if (fadeOut > 0 && end > m->vm_Last && foStart < m->vm_Last) {
    const int64_t edge = m->vm_Last;
    const int y = top + static_cast<int>(static_cast<int64_t>(bottom - top) * (edge - foStart) / fadeOut);
    pts.push_back({xe, y});
  }
  pts.push_back({PositionToPixel(m, foStart), top});
  // The top and the fade-in side.
  const int64_t fiEnd = start + fadeIn;
  pts.push_back({PositionToPixel(m, fiEnd), top});
  if (curveIn) {
    const std::vector<POINT> curve = FadeInCurvePoints(o, m, fadeIn, top, bottom);
    pts.insert(pts.end(), curve.begin(), curve.end());
  } else if (fadeIn > 0 && start < m->vm_First && fiEnd > m->vm_First) {
    const int64_t edge = m->vm_First;
    const int y = bottom - static_cast<int>(static_cast<int64_t>(bottom - top) * (edge - start) / fadeIn);
    pts.push_back({xs, y});
  }
  pts.push_back({xs, bottom});
  return pts;
}

struct CurveHighlight {
  int32_t level = 0;
  const PlayListEntry* object = nullptr;
};

CurveHighlight& TheCurveHighlight() {
  static CurveHighlight h;
  return h;
}

// The level lines of one lane (or stereo half) between x1 and x2: 2 px at
// the y of +level and -level, filled towards the lane's top and bottom.
void DrawLevelLines(HDC dc, int x1, int x2, int top, int bottom, int yUpper, int yLower, const ProjektInfo* project) {
  yUpper = std::clamp(yUpper, top, bottom);
  yLower = std::clamp(yLower, top, bottom);
  AlphaFillRect(dc, x1, top, x2, yUpper, kLevelIndicatorColour);
  AlphaFillRect(dc, x1, yLower + 2, x2, bottom + 1, kLevelIndicatorColour);
  FillRectWithColour(project, dc, x1, yUpper, x2, std::min(yUpper + 2, bottom + 1), kLevelIndicatorColour);
  FillRectWithColour(project, dc, x1, yLower, x2, std::min(yLower + 2, bottom + 1), kLevelIndicatorColour);
}

}  // namespace

void SetObjectCurveHighlight(ProjektInfo* project, const PlayListEntry* object, int32_t value) {
  CurveHighlight& h = TheCurveHighlight();
  h = value > 0 ? CurveHighlight{value, object} : CurveHighlight{};
  (void)RefreshProjectWindow(project, 3);
}

int32_t GetObjectCurveHighlight(const PlayListEntry** object) {
  if (object != nullptr) *object = TheCurveHighlight().object;
  return TheCurveHighlight().level;
}

void AlphaFillRect(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  if (dc == nullptr || x2 <= x1 || y2 <= y1) return;
  if ((GetTransportSettings().flags6 & kFlags6NoTranslucentFills) != 0) return;
  const int w = x2 - x1, h = y2 - y1;
  HDC mem = ::CreateCompatibleDC(dc);
  if (mem == nullptr) return;
  HBITMAP bmp = ::CreateCompatibleBitmap(dc, w, h);
  if (bmp == nullptr) {
    ::DeleteDC(mem);
    return;
  }
  HGDIOBJ old = ::SelectObject(mem, bmp);
  HBRUSH brush = ::CreateSolidBrush(colour);
  const RECT all{0, 0, w, h};
  ::FillRect(mem, &all, brush);
  ::DeleteObject(brush);
  BLENDFUNCTION blend;
  blend.BlendOp = AC_SRC_OVER;
  blend.SourceConstantAlpha = kLevelFillAlpha;
  ::AlphaBlend(dc, x1, y1, w, h, mem, 0, 0, w, h, blend);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
}

int GetObjectTopY(const ProjektInfo*, const SampleInfo* track, const ViewMapping* m, const PlayListEntry* o) {
  if (m == nullptr) return 0;
  float value = 0x7FFF;
  if (track != nullptr && o != nullptr && (track->si_Flags2 & kTrackVolumeLayout) != 0) {
    value = std::min<float>(static_cast<float>(o->ple_Gain) - 0x8000, 0x7FFF);
  }
  return std::min(ValueToPixelY(m, value), GetObjectBottomY(m));
}

int GetObjectBottomY(const ViewMapping* m) { return m == nullptr ? 0 : m->vm_Y0 + std::max(m->vm_Height - 1, 0); }

void DrawObjectFrame(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* m,
                     const PlayListEntry* o, HDC dc, int64_t a, int64_t b, int64_t offsetPosition, int topY,
                     const PlayListEntry* previous, const PlayListEntry* next) {
  if (dc == nullptr || m == nullptr || o == nullptr) return;
  const uint32_t options = ProjectViewOptions(project);
  const int x1 = PositionToPixel(m, a), x2 = std::max(x1, PositionToPixel(m, b) - 1);
  int bottom = GetObjectBottomY(m);
  const PlayListEntry* owner = nullptr;
  if (const int32_t level = GetObjectCurveHighlight(&owner); level > 0 && (owner == nullptr || owner == o)) {
    const double l = owner != nullptr ? level * (o->ple_Gain / 65535.0) : level;
    const bool split = (options & kViewOptStereoSplit) != 0 && o->ple_SI != nullptr && o->ple_SI->si_Channels == 2;
    if (split) {
      // Each half its own lines, filled towards the lane's outer edges.
      const int middle = m->vm_Y0 + m->vm_Height / 2;
      DrawLevelLines(dc, x1, x2 + 1, m->vm_Y0, middle - 1, ValueToPixelYHalf(m, static_cast<float>(l), 0),
                     ValueToPixelYHalf(m, static_cast<float>(-l), 0), project);
      DrawLevelLines(dc, x1, x2 + 1, middle, bottom, ValueToPixelYHalf(m, static_cast<float>(l), 1),
                     ValueToPixelYHalf(m, static_cast<float>(-l), 1), project);
    } else {
      DrawLevelLines(dc, x1, x2 + 1, m->vm_Y0, bottom, ValueToPixelY(m, static_cast<float>(l)),
                     ValueToPixelY(m, static_cast<float>(-l)), project);
    }
  }
  // A flagged object's frame is the skin's colour at width 3, kept inside
  // the lane by a pixel at the top and the bottom.
  const COLORREF skinFrame = GetViewSkinColour(kSkinColourFrame);
  const bool wide = (o->ple_ColourFlags & kObjectWideFrame) != 0 && skinFrame != kSkinColourUnset;
  const int penWidth = wide ? 3 : 1;
  if (wide) {
    ++topY;
    --bottom;
  }
  const bool plainEdges = track != nullptr && (track->si_Flags2 & kTrackTrimHandles) != 0;
  {
    PenScope light(dc, wide ? skinFrame : 0xFFFFFF, penWidth);
    if (!light.ok()) return;
    ViewMoveTo(dc, x1, bottom, project);
    // The left edge only where the object starts inside the section.
    if (a >= m->vm_First) {
      ViewLineTo(dc, x1, topY, project);
    } else {
      ViewMoveTo(dc, x1, topY, project);
    }
    // A start crossfaded from the previous object: the edge 2 px wide in
    // the crossfade colour, so that the overlap's start stands out.
    const bool crossfadeEdge = previous != nullptr && previous->ple_EndZeit > o->ple_StartZeit &&
                               (o->ple_State & kObjStateStartCrossfaded) != 0 && !plainEdges &&
                               (options & kViewOptCrossfadeEdges) != 0;
    if (crossfadeEdge && a >= m->vm_First) {
      FillRectWithColour(project, dc, x1, topY, x1 + 2, bottom + 1, GetViewColours().crossfadeEdge);
      ViewMoveTo(dc, x1, topY, project);
    }
    ViewLineTo(dc, x2, topY, project);
  }
  // A recorded object's right edge is red while its end is in view and,
  // unless the edges are coloured anyway, no object follows inside it.
  const bool nextInside = next != nullptr && next->ple_StartZeit < o->ple_EndZeit;
  const bool redEdge = (o->ple_State & kObjectRecording) != 0 && b >= m->vm_First && b <= m->vm_Last &&
                       ((options & kViewOptEdgeColours) != 0 || plainEdges || !nextInside);
  {
    PenScope dark(dc, wide ? skinFrame : 0x000000, penWidth);
    if (!dark.ok()) return;
    ViewMoveTo(dc, x2, topY, project);
    if (redEdge) {
      PenScope red(dc, kObjectRecordEdge);
      ViewLineTo(dc, x2, bottom, project);
    } else {
      ViewLineTo(dc, x2, bottom, project);
    }
    ViewLineTo(dc, x1 - 1, bottom, project);
    // Below 1 the display factor shrinks the wave: the line marks where
    // full scale now stands.
    if (m->vm_DisplayFactor < 1.0f) {
      const int y = ValueToPixelY(m, m->vm_DisplayFactor * 65536.0f - 32768.0f);
      ViewMoveTo(dc, x1, y, project);
      ViewLineTo(dc, x2, y, project);
    }
  }
  // The synchronisation point, dotted; while scrolling or playing it is
  // left out when the settings ask for a quiet view.
  if (offsetPosition != 0 && !IsViewQuietWhileMoving()) {
    const int x3 = PositionToPixel(m, offsetPosition);
    for (int y = topY; y <= bottom; y += 2) FillRectWithColour(project, dc, x3, y, x3 + 1, y + 1, kObjectOffsetLine);
  }
  if (plainEdges) DrawFadeMarkers(project, track, o, m, dc);
}

void DrawObjectEdges(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* m, HDC dc,
                     const PlayListEntry* o, const PlayListEntry* previous, const PlayListEntry* next, bool keepRop,
                     int rop) {
  if (dc == nullptr || m == nullptr || o == nullptr) return;
  const int64_t end = o->ple_EffEndZeit > o->ple_StartZeit ? o->ple_EffEndZeit : o->ple_EndZeit;
  const int64_t fadeIn = std::max(o->ple_FadeInLen, 0), fadeOut = std::max(o->ple_FadeOutLen, 0);
  const bool slopes = track != nullptr && (track->si_Flags2 & kTrackFadeSlopes) != 0;
  const int top = GetObjectTopY(project, track, m, o);
  const int bottom = GetObjectBottomY(m);
  const int xs = PositionToPixel(m, o->ple_StartZeit);
  const int right = PositionToPixel(m, end) - 1;
  const int fiCorner = PositionToPixel(m, o->ple_StartZeit + fadeIn);
  const int foCorner = PositionToPixel(m, end - fadeOut) - 1;
  RopScope ropScope(dc, rop, keepRop);
  if (fadeIn > 0 || fadeOut > 0 || top > m->vm_Y0) {
    DrawViewLine(dc, fadeIn > 0 ? fiCorner : fiCorner + 1, top, foCorner, top, project);
  }
  const bool crossfadedInto = next != nullptr && (next->ple_Flags & kObjectAutoCrossfade) != 0 &&
                              next->ple_StartZeit < end && next->ple_StartZeit < m->vm_Last;
  const bool curveOut = fadeOut > 0 && HasDrawnFadeCurve(o, 1), curveIn = fadeIn > 0 && HasDrawnFadeCurve(o, 0);
  // In the wave view of an arrangement an object that ends before the
  // wave does shows its end dotted, unless either side asks not to.
  const bool waveView = project != nullptr && project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) != 0;
  const bool dottedEnd = waveView && o->ple_EndZeit < project->pi_Length && (o->ple_State & kObjectNoDottedEnd) == 0 &&
                         (next == nullptr || (next->ple_State & kObjectNoDottedEnd) == 0);
  if (crossfadedInto) {
    // The next object's crossfade covers this end.
  } else if (dottedEnd) {
    for (int y = top; y <= bottom; y += 2)
      FillRectWithColour(project, dc, right, y, right + 1, y + 1, GetViewColours().dottedLine);
  } else if (right >= foCorner + 2) {
    if ((slopes || curveOut) && fadeOut > 0) {
      if (curveOut) {
        Polyline(dc, FadeOutCurvePoints(o, m, end, fadeOut, top, bottom), project);
      } else {
        const std::vector<POINT> side = OutlinePoints(project, track, m, o, end, 0, fadeOut);
        // From the bottom right up the slope to the fade-out corner.
        std::vector<POINT> slope;
        for (size_t i = 1; i < side.size() && slope.size() < 3; ++i) {
          slope.push_back(side[i]);
          if (side[i].y == top) break;
        }
        Polyline(dc, slope, project);
      }
    }
    if ((o->ple_State & kObjectRecording) != 0) FillRectWithColour(project, dc, right, top, right + 1, bottom + 1, kObjectRecordEdge);
  }
  if ((slopes || curveIn) && fadeIn > 0 && fiCorner > xs + 1) {
    if (curveIn) {
      Polyline(dc, FadeInCurvePoints(o, m, fadeIn, top, bottom), project);
    } else {
      const std::vector<POINT> side = OutlinePoints(project, track, m, o, end, fadeIn, 0);
      // From the fade-in corner down to the start at the bottom.
      std::vector<POINT> slope(side.end() - (o->ple_StartZeit < m->vm_First ? 3 : 2), side.end());
      Polyline(dc, slope, project);
    }
  }
  // The previous object's edges under this crossfade were drawn before
  // this object's box covered them: inverted once more, they show through.
  if ((o->ple_Flags & kObjectAutoCrossfade) != 0 && previous != nullptr && previous->ple_EndZeit > o->ple_StartZeit) {
    DrawObjectEdges(project, track, m, dc, previous, nullptr, o, false, R2_NOT);
  }
}

void InvertObjectOutlineAt(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* m,
                           const PlayListEntry* o, HDC dc) {
  if (dc == nullptr || m == nullptr || o == nullptr || o->ple_EndZeit <= o->ple_StartZeit) return;
  RopScope rop(dc, R2_NOT, false);
  Polyline(dc, OutlinePoints(project, track, m, o, o->ple_EndZeit, std::max(o->ple_FadeIn, 0),
                             std::max(o->ple_FadeOut, 0)),
           project);
}

void InvertObjectOutline(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* m,
                         const PlayListEntry* o, HDC dc, int rop) {
  if (dc == nullptr || m == nullptr || o == nullptr) return;
  const int64_t end = o->ple_EffEndZeit > o->ple_StartZeit ? o->ple_EffEndZeit : o->ple_EndZeit;
  if (end <= o->ple_StartZeit) return;
  RopScope scope(dc, rop, false);
  Polyline(dc, OutlinePoints(project, track, m, o, end, std::max(o->ple_FadeInLen, 0),
                             std::max(o->ple_FadeOutLen, 0)),
           project);
}

}  // namespace rx
