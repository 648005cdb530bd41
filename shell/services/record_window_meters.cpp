// The level meters of the record window and its level verdict: segments
// are painted only where their lit state changed, the verdict only when it
// changed (or when the window paints).
#include <algorithm>

#include "engine/recording/record_meters.h"
#include "engine/recording/record_units.h"
#include "engine/services/strings.h"
#include "platform/audio/wave.h"
#include "platform/ui/gdi/gdi.h"
#include "shell/services/auto_mixer.h"
#include "shell/services/recorder_window.h"
#include "shell/services/view_options.h"

namespace rx {
namespace {

// Paints the segments [first, end) of the meter whose drawn state differs
// from the wanted one, with the brush selected into the dc.
void DrawRecordMeterRange(PeakMeter* m, HDC dc, int first, int end, bool unlit) {
  // The segment count caps the loop, so an end past the last segment is harmless.
  for (int i = first; i < end && i < kRecordMeterSegments; ++i) {
    PeakMeterSegment& s = m->segments[i];
    const bool due = RecordSegmentDueLit(m, i);
    // Each call handles one direction: the unlit pass clears segments drawn lit that are no longer
    // due, the other lights due segments drawn unlit. A segment whose state has neither bit is
    // skipped by both until DrawRecordMeter has painted it.
    if (unlit && !due && (s.state & kSegmentDrawnLit)) {
      PatBlt(dc, s.left, s.top, s.right - s.left, s.bottom - s.top, PATCOPY);
      s.state = kSegmentDrawnUnlit;
    } else if (!unlit && due && (s.state & kSegmentDrawnUnlit)) {
      PatBlt(dc, s.left, s.top, s.right - s.left, s.bottom - s.top, PATCOPY);
      s.state = kSegmentDrawnLit;
    }
  }
}

void PaintRecordMeterRange(HDC dc, int first, int end, COLORREF colour, bool unlit) {
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old = SelectObject(dc, brush);
  for (int k = 0; k < 2; ++k) DrawRecordMeterRange(RecordMeter(k), dc, first, end, unlit);
  // The old brush goes back first, because GDI must not delete a brush still selected into a dc.
  SelectObject(dc, old);
  DeleteObject(brush);
}

// Full repaint without comparing states. Only the segment at the hold threshold is lit; the stored
// states then match the screen, which the incremental passes rely on.
void DrawRecordMeter(PeakMeter* m, HDC dc) {
  if (!(m->flags & 0x2)) return;
  for (int i = 0; i < kRecordMeterSegments; ++i) {
    PeakMeterSegment& s = m->segments[i];
    const bool lit = s.threshold == m->holdThreshold;
    DrawMeterSegment(dc, s.left, s.top, s.right, s.bottom, lit ? s.litColour : s.unlitColour);
    s.state = lit ? kSegmentDrawnLit : kSegmentDrawnUnlit;
  }
}

}  // namespace

void Rec::LayoutRecordMeters() {
  HWND d = GetSafeHwnd();
  for (int k = 0; k < 2; ++k) {
    HWND c = ::GetDlgItem(d, k == 0 ? 442 : 443);
    if (!c) continue;
    RECT r{};
    ::GetWindowRect(c, &r);
    ::ScreenToClient(d, reinterpret_cast<POINT*>(&r));
    // Only the top left corner was converted to client coordinates, so only r.left and r.top may
    // be used here.
    LayoutRecordMeter(RecordMeter(k), r.left - 13, r.top + 17, 12, 93, 2);
  }
}

void Rec::UpdateRecordMeters(const RecordUnit* unit) {
  // Levels come first, since the passes below compare the drawn segments with them.
  UpdateRecordMeterLevels(unit, static_cast<int32_t>(audio::TimeGetTime()));
  HDC dc = ::GetDC(GetSafeHwnd());
  if (!dc) return;
  PaintRecordMeterRange(dc, 0, 11, 0x404040, true);
  PaintRecordMeterRange(dc, 18, 20, 0x404040, true);
  PaintRecordMeterRange(dc, 11, 18, 0x808080, true);
  // COLORREF is 0x00BBGGRR: segments 0 to 10 light green, 11 to 17 yellow, 18 orange and 19 red.
  PaintRecordMeterRange(dc, 0, 11, 0x00FF00, false);
  PaintRecordMeterRange(dc, 11, 18, 0x00FFFF, false);
  PaintRecordMeterRange(dc, 18, 19, 0x0080FF, false);
  PaintRecordMeterRange(dc, 19, 20, 0x0000FF, false);
  ::ReleaseDC(GetSafeHwnd(), dc);
}

void Rec::ResetRecordMeters(bool clearHold, int bufferBytes) {
  // Without a window the levels are still reset; only the drawing is left out.
  HDC dc = GetSafeHwnd() ? ::GetDC(GetSafeHwnd()) : nullptr;
  for (int k = 0; k < 2; ++k) {
    ResetRecordMeterLevel(RecordMeter(k), clearHold, bufferBytes);
    if (dc) DrawRecordMeter(RecordMeter(k), dc);
  }
  if (dc) ::ReleaseDC(GetSafeHwnd(), dc);
}

void Rec::DrawLevelVerdict(HDC given) {
  const PeakMeter* m0 = RecordMeter(0);
  const PeakMeter* m1 = RecordMeter(1);
  // With no hold and no peak on the first meter, a verdict already shown stays as it is.
  if (m0->holdThreshold == 0 && m0->peak == 0 && LevelState != kVerdictNone) return;
  HWND box = ::GetDlgItem(GetSafeHwnd(), 686);
  const RecordStateBlock& rs = RecordState();
  if (!box || (!rs.Recording.load() && !rs.LevelMonitorOn.load())) return;
  const int32_t level = std::max(m0->peak, m1->peak);
  // Passed on before the unchanged test below, so the mixer dialog gets the level even when the
  // verdict stays the same.
  if (AutoLevelDialog) AutoLevelDialog->mixer().SetLevel(level);
  const int verdict = RecordLevelVerdict(level, LevelState);
  if (verdict == LevelState && !given) return;
  HDC dc = given ? given : ::GetDC(GetSafeHwnd());
  RECT r{};
  ::GetWindowRect(box, &r);
  ::ScreenToClient(GetSafeHwnd(), reinterpret_cast<POINT*>(&r));
  ::ScreenToClient(GetSafeHwnd(), reinterpret_cast<POINT*>(&r) + 1);
  // One pixel is left on each side, so the fill does not cover the box's edge.
  RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  HBRUSH brush = CreateSolidBrush(RecordVerdictColour(verdict));
  FillRect(dc, &inner, brush);
  DeleteObject(brush);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  SetBkMode(dc, TRANSPARENT);
  const char* text = LoadResString(RecordVerdictText(verdict), verdict == kVerdictTooHigh  ? "Level too High"
                                                               : verdict == kVerdictOptimal ? "Level is optimal"
                                                                                            : "Level too Low");
  DrawText(dc, text, -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  // After a paint into a given dc the state is forgotten, so the next timer call judges afresh and
  // does not take the verdict for unchanged.
  LevelState = given ? kVerdictNone : verdict;
  // A given dc belongs to the caller and is not released here.
  if (!given) ::ReleaseDC(GetSafeHwnd(), dc);
}

void Rec::PaintWindow(HDC dc) {
  LevelState = kVerdictRedraw;
  DrawLevelVerdict(dc);
  // The meters need the full repaint, as the stored states cannot tell that the window's surface
  // was lost.
  for (int k = 0; k < 2; ++k) DrawRecordMeter(RecordMeter(k), dc);
}

}  // namespace rx
