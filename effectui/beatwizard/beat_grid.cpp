/*
 * Maps between samples of the shown section and pixels, and bases the clicking, dragging and
 * drawing of the beat grid on that mapping. The functions share the BeatWizardState passed in,
 * whose gridPositions and gridWords are parallel arrays, walked only as far as both reach.
 * RefreshBeatDisplayArrays fills them from the beat list, TrackWizardMouse moves beats in them and
 * writes them back, and DrawBeatDisplay paints them. The remaining functions turn tempos,
 * sequences and metre into list entries and back.
 */
#include "effectui/beatwizard/beat_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "effects/beats/beat_info.h"
#include "effects/beats/beat_lists.h"
#include "effects/beats/beat_wizard_state.h"
#include "engine/services/strings.h"
#include "platform/ui/gdi/gdi.h"

namespace rx {

namespace {

// Length of the section in samples, at least 1, so that XOf can divide by it even for an empty
// section.
double Span(const BeatWizardState& s) { return static_cast<double>(std::max<int64_t>(s.sectionEnd - s.sectionStart, 1)); }

// Counterpart of PositionFromX: with a section of 0 to 1000 on 100 pixels, sample 500 lies 50
// pixels right of the left edge. Positions outside the section give an x outside the rectangle,
// hence the Inside tests before drawing.
int XOf(const BeatWizardState& s, int64_t p, const RECT& r) {
  return r.left + static_cast<int>(std::floor(static_cast<double>(p - s.sectionStart) * (r.right - r.left) / Span(s)));
}

// Both ends belong to the section.
bool Inside(const BeatWizardState& s, int64_t p) { return p >= s.sectionStart && p <= s.sectionEnd; }

void Line(HDC dc, int x, int top, int bottom) {
  MoveToEx(dc, x, top, nullptr);
  LineTo(dc, x, bottom);
}

// A marker pointing down at x, in the strip above the wave: tip at top - 2, base at top - 8. The
// base corners are held within xs and xe, so at the very left edge only the right half remains.
void Triangle(HDC dc, int x, int top, int xs, int xe, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  POINT p[3] = {{x, top - 2}, {std::max(x - 4, xs), top - 8}, {std::min(x + 4, xe), top - 8}};
  Polygon(dc, p, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

}  // namespace

int64_t PositionFromX(const BeatWizardState& s, int x, const RECT& r) {
  // A rectangle without width counts as one pixel wide, which avoids a division by zero.
  const double w = std::max(r.right - r.left, 1);
  // Adding 0.5 before the floor rounds to the nearest sample. With 1000 samples from 0 on 300
  // pixels, x = 200 gives 666.67, and so 667.
  const double p = std::floor((x - r.left) * Span(s) / w + static_cast<double>(s.sectionStart) + 0.5);
  return p < 0.0 ? 0 : static_cast<int64_t>(p);
}

// The cursor wins over beats and is hit within 5 pixels to either side. The tolerances are pixels
// converted to samples, so they hold at every zoom.
int HitTestBeatDisplay(const BeatWizardState& s, const RECT& rect, POINT pt, int mask) {
  if ((mask & kHitCursor) && s.position >= PositionFromX(s, pt.x - 5, rect) &&
      s.position <= PositionFromX(s, pt.x + 5, rect))
    return kHitCursor;
  int hit = 0;
  if (pt.y > rect.top + 20 && (mask & (kHitBeat | kHitBar | kHitChord))) {
    // The window is lopsided: a beat counts from 20 pixels left of the pointer to 5 pixels right
    // of it. Labels are drawn to the right of their line, so a click on a label still finds its
    // beat.
    const int64_t lo = PositionFromX(s, pt.x - 20, rect), hi = PositionFromX(s, pt.x + 5, rect);
    for (size_t i = 0; i < s.gridPositions.size() && i < s.gridWords.size() && hit == 0; ++i) {
      const int64_t p = s.gridPositions[i];
      if (p < lo || p > hi) continue;
      const BeatInfoWord w = s.gridWords[i];
      // A beat that starts a bar can return both flags together. One in reach without a wanted
      // flag leaves hit at 0, and the search goes on.
      if ((mask & kHitBeat) && (w & kBeatInfoQuarter)) hit = kHitBeat;
      if ((mask & kHitBar) && (w & kBeatInfoBarStart)) hit |= kHitBar;
    }
  }
  return hit;
}

// Works on one mouse step. The result speaks of beats only: a moved cursor also returns false.
bool TrackWizardMouse(BeatWizardState& s, const RECT& r, POINT pt, int hit, bool dragging, bool ctrl, int64_t rate) {
  if (!dragging) return false;
  const double width = std::max(r.right - r.left, 1);
  if (hit == kHitCursor) {
    if (pt.x < r.left) {
      // Beyond the edge the cursor moves on by a tenth of the overshoot's share of the section. 50
      // pixels outside a display 500 wide, showing 100000 samples, gives 50 / 500 * 100000 * 0.1 =
      // 1000 samples per call.
      const double step = (r.left - pt.x) / width * Span(s) * 0.1;
      s.SetWizardPosition(s.position - static_cast<int64_t>(step), true, rate);
    } else if (pt.x > r.right) {
      const double step = (pt.x - r.right) / width * Span(s) * 0.1;
      s.SetWizardPosition(s.position + static_cast<int64_t>(step), true, rate);
    } else {
      const int64_t at = PositionFromX(s, pt.x, r);
      if (Inside(s, at)) s.SetWizardPosition(at, true, rate);
    }
    return false;
  }
  if (!(hit & (kHitBeat | kHitBar))) return false;
  const int64_t cur = PositionFromX(s, pt.x, r), lo = PositionFromX(s, pt.x - 10, r),
                hi = PositionFromX(s, pt.x + 10, r);
  if (!Inside(s, cur)) return false;
  auto& pos = s.gridPositions;
  auto& words = s.gridWords;
  const size_t n = std::min(pos.size(), words.size());
  bool changed = false;
  int64_t d = 0;
  // n stands for "none found yet". The first beat within 10 pixels of the pointer becomes the
  // dragged one; the loop then deals with those after it.
  size_t dragged = n;
  for (size_t i = 0; i < n; ++i) {
    if (dragged == n) {
      if (pos[i] < lo || pos[i] > hi) continue;
      dragged = i;
      d = cur - pos[i];
      const int64_t moved = pos[i] + d;
      // A beat never passes its neighbours: only the mark is set then.
      if ((i == 0 || moved > pos[i - 1]) && (i + 1 == n || moved < pos[i + 1])) pos[i] = moved;
      SetBeatInfoEdited(&words[i], true);
      changed = true;
    } else if (ctrl && (pos[i] < lo || pos[i] > hi)) {
      // With Ctrl, later beats outside the pointer's window shift by the same distance. If the
      // beat at 2000 is dragged to 2100, the one at 3000 goes to 3100.
      pos[i] += d;
      SetBeatInfoEdited(&words[i], true);
    }
  }
  if (changed && s.beatList) s.beatList->ApplyMovedBeats(pos, &words);
  return changed;
}

void RefreshBeatDisplayArrays(BeatWizardState& s) {
  if (!s.beatList) return;
  std::vector<int64_t> p;
  std::vector<BeatInfoWord> w;
  s.beatList->ExportBeats(&p, &w);
  // An empty export does not wipe a grid already shown; the arrays are replaced only if there are
  // new beats or nothing to lose. beatsAvailable then follows the arrays that are kept.
  if (!p.empty() || s.gridPositions.empty()) {
    s.gridPositions = std::move(p);
    s.gridWords = std::move(w);
  }
  s.beatsAvailable = !s.gridPositions.empty();
}

void DrawBeatDisplay(BeatWizardState& s, HDC dc, const RECT& r, const std::vector<float>& peaks, int phase) {
  // The display's colours: the remix's once "Split object" chose them; a
  // black wave (the reset's) draws in the program's own dark blue.
  HBRUSH back = CreateSolidBrush(s.displayBackColour);
  FillRect(dc, &r, back);
  DeleteObject(back);
  // The 10 pixels above top are left free for the triangles and the "Start" label.
  const int top = r.top + 10, bottom = r.bottom - 1;
  // The wave: one peak per pixel column.
  HPEN wave = CreatePen(PS_SOLID, 1, s.displayForeColour != 0 ? s.displayForeColour : RGB(40, 60, 120));
  HGDIOBJ oldPen = SelectObject(dc, wave);
  const int mid = (top + bottom) / 2, half = (bottom - top) / 2;
  for (size_t i = 0; i < peaks.size() && r.left + static_cast<int>(i) < r.right; ++i) {
    const int h = static_cast<int>(peaks[i] * static_cast<float>(half));
    // LineTo leaves out its end point, so the + 1 makes the stroke even about the middle and draws
    // silence as a single pixel.
    Line(dc, r.left + static_cast<int>(i), mid - h, mid + h + 1);
  }
  SelectObject(dc, oldPen);
  DeleteObject(wave);
  SetBkMode(dc, OPAQUE);
  const int xs = r.left, xe = r.right - 1;
  // Range start and cursor.
  if (s.position != -1) {
    // In phase 5 the range start is a full line with a green label, held 40 pixels off the right
    // edge. Otherwise it is a red triangle, dropped when the cursor stands on the same sample.
    if (phase == 5 && Inside(s, s.rangeStart)) {
      const int x = XOf(s, s.rangeStart, r);
      Line(dc, x, top, bottom);
      SetBkColor(dc, RGB(0, 255, 0));
      const std::string text = " " + ResString(21702, "Start") + " ";
      TextOut(dc, std::min(x, xe - 40), r.top, text.c_str(), static_cast<int>(text.size()));
    } else if (Inside(s, s.rangeStart) && s.rangeStart != s.position) {
      Triangle(dc, XOf(s, s.rangeStart, r), top, xs, xe, RGB(255, 0, 0));
    }
    // The cursor is never drawn before the range start.
    const int64_t cursor = std::max(s.rangeStart, s.position);
    if (Inside(s, cursor)) {
      const int x = XOf(s, cursor, r);
      Triangle(dc, x, top, xs, xe, RGB(0, 0, 255));
      HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
      HGDIOBJ old = SelectObject(dc, blue);
      Line(dc, x, top, bottom);
      SelectObject(dc, old);
      DeleteObject(blue);
    }
  }
  SIZE label{};
  GetTextExtentPoint32(dc, "888:8", 5, &label);
  const int h = std::max<int>(label.cy, 10);
  if (s.beatsAvailable) {
    HPEN pens[4] = {CreatePen(PS_SOLID, 1, RGB(0, 160, 0)), CreatePen(PS_SOLID, 2, RGB(0, 160, 0)),
                    CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), CreatePen(PS_SOLID, 2, RGB(255, 0, 0))};
    HGDIOBJ old = SelectObject(dc, pens[0]);
    // The count runs over all beats, including those left of the section, so the first visible one
    // gets its right number. It stays 0 until a bar start sets it to 1, then rises to 4 and stops
    // there.
    s.metronomeBarCounter = 0;
    for (size_t i = 0; i < s.gridPositions.size() && i < s.gridWords.size(); ++i) {
      const int64_t p = s.gridPositions[i];
      const BeatInfoWord w = s.gridWords[i];
      const bool bar = (w & kBeatInfoBarStart) != 0;
      if (bar) s.metronomeBarCounter = 1;
      else if (s.metronomeBarCounter >= 1 && s.metronomeBarCounter <= 3) ++s.metronomeBarCounter;
      if (!Inside(s, p)) continue;
      const bool red = bar && s.showBars;
      // Pens 0 and 1 are green, 2 and 3 red, the odd ones two pixels wide. A weighted bar start
      // with bars shown takes 2 + 1 = 3, the wide red one.
      SelectObject(dc, pens[(red ? 2 : 0) + (GetBeatInfoWeight(w) != 0 ? 1 : 0)]);
      const int x = XOf(s, p, r);
      Line(dc, x, top, bottom);
      if (GetBeatInfoBar(w) > 0 || !s.showBars) {
        char text[32];
        SetBkColor(dc, red ? RGB(255, 0, 0) : RGB(0, 255, 0));
        SetTextColor(dc, RGB(0, 0, 0));
        if (s.showBars) {
          std::snprintf(text, sizeof text, " %d:%d ", GetBeatInfoBar(w), s.metronomeBarCounter);
          // Labels step down by one text height per beat of the bar, so neighbours don't cover
          // each other. With h = 13, beat 3 is written 2 * 13 + 2 = 28 pixels below top.
          TextOut(dc, x + 1, top + std::max(s.metronomeBarCounter - 1, 0) * h + 2, text,
                  static_cast<int>(std::strlen(text)));
        } else {
          std::snprintf(text, sizeof text, " %d ", static_cast<int>(i + 1));
          TextOut(dc, x + 1, top + 2, text, static_cast<int>(std::strlen(text)));
        }
      }
    }
    // The old pen goes back in first, because a pen must not be deleted while it is selected into
    // a device context.
    SelectObject(dc, old);
    for (HPEN p : pens) DeleteObject(p);
  }
  if (s.tapPositions.size() > 0) {
    HPEN dotted = CreatePen(PS_DOT, 2, RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(dc, dotted);
    SetBkColor(dc, RGB(0, 0, 255));
    SetTextColor(dc, RGB(255, 255, 255));
    for (size_t n = 0; n < s.tapPositions.size(); ++n) {
      // Marks outside the section are skipped but still counted, so a tap keeps its number when
      // the view moves.
      if (!Inside(s, s.tapPositions[n])) continue;
      const int x = XOf(s, s.tapPositions[n], r);
      Line(dc, x, top, bottom);
      char text[16];
      std::snprintf(text, sizeof text, " %d", static_cast<int>(n + 1));
      TextOut(dc, x + 2, bottom - 12, text, static_cast<int>(std::strlen(text)));
    }
    SelectObject(dc, old);
    DeleteObject(dotted);
  }
  SetTextColor(dc, RGB(0, 0, 0));
}

// Climbs from 0, feeding each tempo found back in as the next lower limit. The list ends when no
// higher one is reported or at 400 entries.
std::vector<std::string> TempoListTexts(BeatWizardState& s) {
  std::vector<std::string> out;
  if (!s.beatList) return out;
  float t = 0.0f, next = 0.0f;
  while (s.beatList->NextHigherTempo(t, &next) && out.size() < 400) {
    char text[32];
    std::snprintf(text, sizeof text, "%7.3f", static_cast<double>(next));
    out.emplace_back(text);
    t = next;
  }
  return out;
}

// The texts hold three decimals, so the comparison allows 0.001: a tempo of 119.9998 is listed as
// 120.000 and still found. -1 means no match or no beat list.
int CurrentTempoIndex(BeatWizardState& s, const std::vector<std::string>& texts) {
  if (!s.beatList) return -1;
  const double current = s.beatList->GetSelectedTempo();
  for (size_t i = 0; i < texts.size(); ++i)
    if (std::fabs(std::atof(texts[i].c_str()) - current) <= 0.001) return static_cast<int>(i);
  return -1;
}

void ApplyTempoText(BeatWizardState& s, const std::string& text) {
  if (s.beatList && !text.empty()) s.beatList->SelectTempoNear(static_cast<float>(std::atof(text.c_str())));
}

// "None" is there even without a beat list; three sequences give four entries.
std::vector<std::string> OffBeatListTexts(BeatWizardState& s) {
  std::vector<std::string> out;
  const int n = s.beatList ? s.beatList->GetSequenceCount() : 0;
  out.push_back(ResString(3601, "None"));
  for (int i = 1; i <= n; ++i) out.push_back("Alternative " + std::to_string(i));
  return out;
}

// Compares addresses, not contents, so two sequences with equal beats are still told apart.
int SelectedSequenceIndex(BeatWizardState& s) {
  TempoNode* tempo = nullptr;
  const SequenceNode* selected = s.beatList ? s.beatList->SelectedSequence(&tempo) : nullptr;
  if (selected == nullptr || tempo == nullptr) return -1;
  int i = 0;
  for (const SequenceNode& q : tempo->sequences) {
    if (&q == selected) return i;
    ++i;
  }
  return -1;
}

// SelectedSequence is called here for the tempo it reports, so something must already be selected.
// A negative index, or one past the last sequence, changes nothing and returns false.
bool SelectSequenceAt(BeatWizardState& s, int index) {
  TempoNode* tempo = nullptr;
  if (!s.beatList || s.beatList->SelectedSequence(&tempo) == nullptr || tempo == nullptr || index < 0) return false;
  int i = 0;
  for (SequenceNode& q : tempo->sequences)
    if (i++ == index) {
      s.beatList->SelectPair(tempo, &q);
      return true;
    }
  return false;
}

int BeatsPerBarOfMetreIndex(int index) { return index == 1 ? 3 : index == 2 ? 2 : 4; }
// Anything but 2 or 3 beats maps to index 0, so 6 beats come back from BeatsPerBarOfMetreIndex as
// 4.
int MetreIndexOfBeatsPerBar(int beats) { return beats == 2 ? 2 : beats == 3 ? 1 : 0; }

}  // namespace rx
