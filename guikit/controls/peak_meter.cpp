/*
 * Turns levels into bar lengths or a needle step and paints them over an unlit background. Init
 * stores the flags, pictures and full scale and measures the window; SetLevel then maps each level
 * to pixels or to a needle step, keeps the result and invalidates the window, and painting works
 * from that kept state. With the timed fall-back, SetLevel only raises a bar and the timer lowers
 * it through OnRecoil; the voltmeter's needle works the same way. Init comes before SetBars,
 * because it overwrites the first bar's width and position. The state has no locks, so calls,
 * timer and painting share one thread.
 */
#include "guikit/controls/peak_meter.h"

#include <algorithm>
#include <cmath>

#include "guikit/controls/gdi_helpers.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

int Trunc(double v) {
  // Positions are pixels of a window: NaN and huge values land at the ends.
  if (std::isnan(v)) return 0;
  // The clamp comes before the cast because converting a double outside the range of int is
  // undefined behaviour.
  return int(std::clamp(std::trunc(v), -1e9, 1e9));
}

void Fill(HDC dc, const RECT& r, COLORREF colour) { QVFillSolid(dc, r, colour); }

}  // namespace

CQV_PeakMeterCtrl::CQV_PeakMeterCtrl() {
  // Both picture objects exist from here on, so loading and painting dereference them without a
  // null check and ask IsEmpty instead.
  images_[0] = std::make_unique<CQV_DIB>();
  images_[1] = std::make_unique<CQV_DIB>();
}

CQV_PeakMeterCtrl::~CQV_PeakMeterCtrl() = default;

BOOL CQV_PeakMeterCtrl::InitFromData(CWnd* dialog, UINT id, const QVPeakMeterInitData* init) {
  if (!dialog || !init) return FALSE;
  const UINT o = init->options;
  // The window has to be attached before Init, which reads the client size and starts the timer
  // only when there is a window.
  if (!AttachFromInit(dialog, id, o, init->style, init->rect, QVPM_OPT_MOVEWINDOW)) return FALSE;
  if (o & QVPM_OPT_INIT) Init(init->range, init->off, init->lit, init->flags, &init->section, &init->voltmeter);
  if (o & QVPM_OPT_MAXCOLOR) SetFirstZone(init->maxColour, init->maxThickness, init->maxGap);
  if ((o & QVPM_OPT_MAXCOLORS) && init->maxColours) SetZones(init->maxColours, init->maxColourCount);
  // Runs after SetFirstZone, which sets all four margins to one value and would overwrite these.
  if (o & QVPM_OPT_MARKMARGINS) SetPeakMarkMargins(init->markMargins);
  if (o & QVPM_OPT_SETBARS)
    SetBars(init->barCount, init->barThickness, init->barDistance, init->barOffset, COLORREF(-1));
  if (o & QVPM_OPT_HIGHLOWPOS)
    SetScale(init->headBuffer, init->highPos, init->lowPos, init->highLevel, init->lowLevel);
  return TRUE;
}

// A null image changes only the stored section and succeeds. A section that reaches outside the
// image is rejected and the previous one put back, so the old picture and its section stay
// together.
BOOL CQV_PeakMeterCtrl::LoadImage(int index, const CQV_DIB* image, const RECT* section) {
  const RECT old = sections_[index];
  if (section) sections_[index] = *section;
  if (!image) return TRUE;
  const RECT& s = sections_[index];
  if (s.left < 0 || s.top < 0 || s.right > image->Width() || s.bottom > image->Height()) {
    sections_[index] = old;
    return FALSE;
  }
  if (!images_[index]->CopySection(*image, s)) return FALSE;
  // Only the unlit picture sizes the window; the lit one is laid over it.
  if (index == 0 && (flags_ & QVP_BITMAP_SIZE) && GetSafeHwnd())
    ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, images_[0]->Width(), images_[0]->Height(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL CQV_PeakMeterCtrl::Init(float fullScale, const CQV_DIB* unlit, const CQV_DIB* lit, UINT flags,
                             const RECT* section, const QVVoltmeterGeometry* voltmeter) {
  // Stored before the pictures load, since LoadImage looks at QVP_BITMAP_SIZE and may resize the
  // window. The client area is measured after that, so the length fits the new size.
  flags_ = flags;
  BOOL ok = LoadImage(0, unlit, section);
  ok = LoadImage(1, lit, section) && ok;
  fullScale_ = std::fabs(fullScale);
  RECT client{};
  if (GetSafeHwnd()) ::GetClientRect(GetSafeHwnd(), &client);
  if (flags & QVP_VOLTMETER) {
    BuildNeedleTable(voltmeter ? *voltmeter : QVVoltmeterGeometry{}, client);
    needle_ = 0;
  } else {
    length_ = Horizontal() ? client.right : client.bottom;
    channels_[0].width = Horizontal() ? client.bottom : client.right;
    channels_[0].position = 0;
  }
  // The needle needs the timer even without QVP_TIMED_RECOIL, because SetLevel never lowers it.
  if ((flags & (QVP_TIMED_RECOIL | QVP_VOLTMETER)) && GetSafeHwnd()) {
    SetTimer(kQVPeakRecoilTimer, (flags & QVP_VOLTMETER) ? kQVPeakNeedlePeriodMs : kQVPeakRecoilPeriodMs);
    timer_ = true;
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
  return ok;
}

// Maps a level to pixels on one of three scales. The start offset is headroom: with length 100 and
// offset 4, full scale on the linear scale lands at 96, and a level of 1.5 times full scale adds
// 48 and is cut to 100.
int CQV_PeakMeterCtrl::LevelToPosition(float level) const {
  const double L = length_, O = startOffset_;
  const double F = fullScale_ != 0 ? fullScale_ : 1.0;
  const double v = std::clamp(double(level), 0.0, double(fullScale_));
  const double above = Trunc((double(level) - v) * (L - O) / F);
  int position = 0;
  if (flags_ & QVP_LOGARITHMIC) {
    const double lo = dbMinimum_, hi = dbMaximum_;
    // Zero has no logarithm, so silence takes the bottom of the range. With the default -50..0 dB,
    // no offset and length 100, a tenth of full scale is -20 dB and lands at 60.
    double d = v > 0 ? 20 * std::log10(v / F) : lo;
    d = std::clamp(d, std::min(lo, hi), std::max(lo, hi));
    // An empty dB range shows everything at the top rather than dividing
    // by zero.
    position = hi != lo ? Trunc((L - O) * (d - lo) / (hi - lo)) : int(L - O);
  } else if (flags_ & QVP_VELPEAK) {
    // The level relative to full scale, so 0 is the top and -F is silence. With F 100, length 100,
    // no offset and default knees (C -10, E -70, T 70, B 10), level 95 gives 85, level 50 gives 30
    // and level 15 gives 5.
    const double a = v - F;
    const double T = upperKneePosition_ ? L - upperKneePosition_ : Trunc((L - O) * 0.7);
    const double B = lowerKneePosition_ ? L - lowerKneePosition_ : Trunc((L - O) * 0.1);
    // Knee levels below -F would lie under silence, so they are raised to it.
    const double C = Trunc(std::max(double(upperKneeLevel_), -F));
    const double E = Trunc(std::max(double(lowerKneeLevel_), -F));
    // Knees at 0 dB or on top of each other collapse a segment; those
    // segments take their end position instead of dividing by zero.
    if (a > C)
      position = C != 0 ? Trunc((a - C) * ((L - O) - T) / -C + T) : int(T);
    else if (a > E)
      position = C != E ? Trunc(B + (a - E) * (T - B) / (C - E)) : int(T);
    else
      position = F + E != 0 ? Trunc(B * (F + a) / (F + E)) : 0;
    position += int(above);
  } else {
    position = Trunc(v * (L - O) / F) + int(above);
  }
  return std::clamp(position, 0, std::max(length_, 0));
}

// Levels are shifted to start at zero before they are stored, and Answer takes the QVP_NEGATIVE
// shift off again: with full scale 60, a level of -20 is kept as 40 and reported as -20.
float CQV_PeakMeterCtrl::SetLevel(float level, BOOL resetPeak, int channel, BOOL invalidate) {
  if (channel < 0 || channel >= count_) return 0;
  if (flags_ & QVP_REDUCTION) level += fullScale_ / 2;
  if (flags_ & QVP_NEGATIVE) level += fullScale_;
  Channel& c = channels_[channel];
  c.level = level;
  bool marked = false;
  if (resetPeak) {
    // The peak restarts at 0 and the next step raises it to the current level, so a reset leaves
    // the larger of the two. The mark may have moved while the bar stands still, hence the
    // repaint.
    c.peak = 0;
    marked = (flags_ & QVP_DRAWPEAKMAX) != 0;
  }
  if (level > c.peak) c.peak = level;
  if (flags_ & QVP_VOLTMETER) {
    if (channel == 0) needle_ = std::max(needle_, LevelToNeedle(level));
    if (GetSafeHwnd()) Invalidate(FALSE);
    return Answer(c.peak);
  }
  const int now = LevelToPosition(level);
  const int before = c.position;
  // With the timed fall-back a lower level is ignored here; otherwise the bar would drop at once
  // instead of sinking with the timer.
  if ((flags_ & QVP_TIMED_RECOIL) ? now > before : now != before) {
    c.position = now;
    marked = true;
  }
  if (GetSafeHwnd() && (invalidate || marked || (flags_ & (QVP_VOLTMETER | QVP_ANALOGFADING))))
    InvalidateBar(channel, c.position, before);
  return Answer(c.peak);
}

float CQV_PeakMeterCtrl::GetPeak(int channel) const {
  if (channel < 0 || channel >= count_) return 0;
  return Answer(channels_[channel].peak);
}

// Kept bar positions are not recomputed; they follow the new scale from the next SetLevel on. Peak
// marks are worked out from the level at each paint and move right away.
void CQV_PeakMeterCtrl::SetFullScale(float fullScale) {
  const float f = std::fabs(fullScale);
  if (f == fullScale_) return;
  fullScale_ = f;
  if (GetSafeHwnd()) Invalidate(TRUE);
}

void CQV_PeakMeterCtrl::SetBars(int count, int width, int gap, int offset, COLORREF separation) {
  if (count < 1 || count > kQVPeakMaxChannels) return;
  count_ = count;
  gap_ = gap;
  if (offset >= 0) offset_ = offset;
  for (int i = 0; i < count; ++i) {
    channels_[i] = Channel{};
    channels_[i].start = offset_ + i * (width + gap);
    channels_[i].width = width;
  }
  if (separation != COLORREF(-1)) separation_ = separation;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

int CQV_PeakMeterCtrl::GetChannelStart(int channel) const {
  return channel >= 0 && channel < count_ ? channels_[channel].start : offset_;
}

int CQV_PeakMeterCtrl::GetChannelPosition(int channel) const {
  return channel >= 0 && channel < count_ ? channels_[channel].position : 0;
}

// Passing COLORREF(-1) only reads the current colour.
COLORREF CQV_PeakMeterCtrl::SetSeparationColor(COLORREF colour) {
  const COLORREF old = separation_;
  if (colour != COLORREF(-1)) separation_ = colour;
  return old;
}

void CQV_PeakMeterCtrl::SetFirstZone(COLORREF colour, WORD markThickness, WORD markMargin) {
  zones_.front() = QVPeakMeterColorPos{colour, 0};
  markThickness_ = markThickness;
  markMargins_ = RECT{markMargin, markMargin, markMargin, markMargin};
}

void CQV_PeakMeterCtrl::SetZones(const QVPeakMeterColorPos* pairs, int count) {
  // Entry 0 is the fallback colour set by SetFirstZone and must survive, since ZoneColour and
  // SetFirstZone use the front without checking.
  zones_.resize(1);
  for (int i = 0; pairs && i < count; ++i) zones_.push_back(pairs[i]);
}

RECT CQV_PeakMeterCtrl::SetPeakMarkMargins(const RECT& margins) {
  const RECT old = markMargins_;
  markMargins_ = margins;
  return old;
}

// Knee positions count back from the far end of the bar: 30 on a length of 100 puts the knee at
// pixel 70. Zero selects the built-in 70 % and 10 % points.
void CQV_PeakMeterCtrl::SetScale(int startOffset, int upperKneePosition, int lowerKneePosition, int upperKneeLevel,
                                 int lowerKneeLevel) {
  startOffset_ = startOffset;
  upperKneePosition_ = upperKneePosition;
  lowerKneePosition_ = lowerKneePosition;
  upperKneeLevel_ = upperKneeLevel;
  lowerKneeLevel_ = lowerKneeLevel;
}

// The limits may come in either order, as LevelToPosition sorts them before clamping.
void CQV_PeakMeterCtrl::SetDecibelRange(float minimum, float maximum) {
  dbMinimum_ = minimum;
  dbMaximum_ = maximum;
}

// A zone's position is its upper limit, and the lowest limit not below the given position wins, so
// the zones need no sorting. With limits 40 and 70, position 40 takes the first, 41 the second,
// and 71 falls back to entry 0.
COLORREF CQV_PeakMeterCtrl::ZoneColour(int position) const {
  const QVPeakMeterColorPos* best = nullptr;
  for (size_t i = 1; i < zones_.size(); ++i)
    if (zones_[i].position >= position && (!best || zones_[i].position < best->position)) best = &zones_[i];
  return best ? best->colour : zones_.front().colour;
}

void CQV_PeakMeterCtrl::InvalidateBar(int channel, int now, int before) {
  RECT client{};
  ::GetClientRect(GetSafeHwnd(), &client);
  if (flags_ & (QVP_ANALOGFADING | QVP_VOLTMETER)) {
    InvalidateRect(&client, FALSE);
    return;
  }
  const Channel& c = channels_[channel];
  int a = std::min(now, before), b = std::max(now, before);
  // The mark can lie anywhere along the bar, away from the part that changed, so the full length
  // is repainted.
  if (flags_ & QVP_DRAWPEAKMAX) {
    a = 0;
    b = length_;
  }
  RECT r{};
  const bool fromOtherEnd = (flags_ & QVP_REVERSE) && !(flags_ & QVP_REDUCTION);
  if (Horizontal()) {
    r = fromOtherEnd ? RECT{length_ - b, c.start, length_ - a, c.start + c.width}
                     : RECT{a, c.start, b, c.start + c.width};
  } else {
    // An upright bar grows from the bottom while window coordinates grow downwards: in a window
    // 100 high, a move from 30 to 50 invalidates rows 50 to 70.
    r = fromOtherEnd ? RECT{c.start, a, c.start + c.width, b}
                     : RECT{c.start, client.bottom - b, c.start + c.width, client.bottom - a};
  }
  InvalidateRect(&r, FALSE);
}

int CQV_PeakMeterCtrl::LevelToNeedle(float level) const {
  // Levels below 2 (of a full scale in sample units) are silence; the top
  // 15 dB take half the scale, the rest is squeezed into the lower half.
  if (!(level >= 2.0f)) return 0;
  const double F = fullScale_ > 0 ? fullScale_ : 1.0;
  const double d = 20 * (std::log10(double(level)) - std::log10(F));
  // Both lines give 128 at -15 dB, so the needle does not jump there. The lower one reaches 0 at
  // -90 dB, and full scale gives 256, which the clamp turns into the last step, 255.
  const double step = d >= -15 ? 256 + d * 8.533334 : 153.6 + d * 1.7066667;
  return std::clamp(Trunc(step), 0, kQVPeakNeedleSteps - 1);
}

void CQV_PeakMeterCtrl::BuildNeedleTable(const QVVoltmeterGeometry& geometry, const RECT& client) {
  QVVoltmeterGeometry g = geometry;
  const int w = client.right - client.left, h = client.bottom - client.top;
  // Without an outer radius the pivot and both radii are derived from the client area, while the
  // angles are kept. A 200 by 80 client gives pivot (100, 100) and radii 90 and 30.
  if (g.outerRadius <= 0) {
    // A pivot a little below the bottom middle, the needle visible over the
    // upper three quarters of its length.
    g.pivotX = w / 2;
    g.pivotY = h + h / 4;
    g.outerRadius = std::max(1, std::min(h + h / 8, w / 2 + h / 4));
    g.innerRadius = g.outerRadius / 3;
  }
  constexpr double kRad = 3.14159265358979323846 / 180;
  for (int i = 0; i < kQVPeakNeedleSteps; ++i) {
    // Dividing by one less than the number of steps puts the last step exactly on the right angle.
    const double a = (g.leftAngle + (g.rightAngle - g.leftAngle) * double(i) / (kQVPeakNeedleSteps - 1)) * kRad;
    const double sx = std::sin(a), cy = std::cos(a);
    NeedleLine& line = needleTable_[i];
    line.endX = short(Trunc(g.pivotX + g.outerRadius * sx));
    // The cosine is subtracted because angles count from straight up and y grows downwards.
    line.endY = short(Trunc(g.pivotY - g.outerRadius * cy));
    line.startX = short(Trunc(g.pivotX + g.innerRadius * sx));
    line.startY = short(Trunc(g.pivotY - g.innerRadius * cy));
  }
}

void CQV_PeakMeterCtrl::PaintVoltmeter(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (!images_[0]->IsEmpty())
    images_[0]->Draw(dc, 0, 0);
  else
    Fill(dc, client, 0x202020);
  // The index stays within the table: LevelToNeedle clamps to 0..255 and OnRecoil stops at 0.
  const NeedleLine& line = needleTable_[needle_];
  QVDrawLine(dc, 0xFFFFFF, line.startX, line.startY, line.endX, line.endY);
}

// One timer tick. The needle loses 5 steps, so a full swing takes 51 ticks; bars lose a twentieth
// of their length. Peaks are left alone, which is what holds the mark.
void CQV_PeakMeterCtrl::OnRecoil() {
  if (flags_ & QVP_VOLTMETER) {
    if (needle_ <= 0) return;
    needle_ = std::max(0, needle_ - 5);
    if (GetSafeHwnd()) Invalidate(FALSE);
    return;
  }
  for (int i = 0; i < count_; ++i) {
    Channel& c = channels_[i];
    if (c.position <= 0) continue;
    const int before = c.position;
    // Truncating after the subtraction keeps short bars moving: with length 10, position 7 becomes
    // 6.5 and then 6.
    c.position = std::max(0, Trunc(c.position - length_ * 0.05));
    if (GetSafeHwnd()) InvalidateBar(i, c.position, before);
  }
}

void CQV_PeakMeterCtrl::PaintControl(HDC dc) {
  if (flags_ & QVP_VOLTMETER) {
    PaintVoltmeter(dc);
    return;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The background goes down first and covers the old bars, so a bar that became shorter needs no
  // erasing of its own.
  const CQV_DIB& unlit = *images_[0];
  const CQV_DIB& lit = *images_[1];
  if (!unlit.IsEmpty())
    unlit.Draw(dc, 0, 0);
  else
    Fill(dc, client, 0x202020);
  for (int i = 0; i < count_; ++i) {
    const Channel& c = channels_[i];
    const bool reverse = (flags_ & QVP_REVERSE) != 0;
    RECT bar{};
    if (Horizontal())
      bar = reverse ? RECT{length_ - c.position, c.start, length_, c.start + c.width}
                    : RECT{0, c.start, c.position, c.start + c.width};
    else
      bar = reverse ? RECT{c.start, 0, c.start + c.width, c.position}
                    : RECT{c.start, client.bottom - c.position, c.start + c.width, client.bottom};
    // A bar's own colour wins over the lit picture. The picture is copied from the same
    // coordinates it is drawn to, so it lines up with the unlit one.
    if (c.colour != COLORREF(-1) || lit.IsEmpty())
      Fill(dc, bar, c.colour != COLORREF(-1) ? c.colour : 0x00C000);
    else
      lit.DrawSection(dc, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, bar.left, bar.top);
    if ((flags_ & QVP_DRAWSEPARATION) && separation_ != COLORREF(-1)) {
      // The strip runs to the next bar's start, or to the window's edge after the last bar.
      const int end = i + 1 < count_ ? channels_[i + 1].start : (Horizontal() ? client.bottom : client.right);
      RECT gap = Horizontal() ? RECT{0, c.start + c.width, client.right, end}
                              : RECT{c.start + c.width, 0, end, client.bottom};
      Fill(dc, gap, separation_);
    }
    if (flags_ & QVP_DRAWPEAKMAX) {
      const int p = LevelToPosition(c.peak);
      RECT mark = Horizontal() ? RECT{p - markThickness_, c.start, p, c.start + c.width}
                               : RECT{c.start, client.bottom - p, c.start + c.width, client.bottom - p + markThickness_};
      // The margins shrink the mark inside its thickness: 5 pixels with margins of 1 leave 3 in
      // colour.
      RECT inside{mark.left + markMargins_.left, mark.top + markMargins_.top, mark.right - markMargins_.right,
                  mark.bottom - markMargins_.bottom};
      Fill(dc, inside, ZoneColour(p));
    }
  }
}

LRESULT CQV_PeakMeterCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMER:
      if (wParam == kQVPeakRecoilTimer) OnRecoil();
      return 0;
    case WM_SIZE: {
      const int length = Horizontal() ? GET_X_LPARAM(lParam) : GET_Y_LPARAM(lParam);
      // Bars keep their share of the length: position 50 of 100 becomes 100 of 200. A zero length
      // on either side skips this, which avoids a division by zero and keeps the positions when
      // the window shrinks to nothing.
      if (length_ > 0 && length > 0)
        for (Channel& c : channels_) c.position = Trunc(double(c.position) * length / length_);
      length_ = length;
      break;
    }
    case WM_DESTROY:
      // The timer belongs to the window, so it is stopped while the handle still exists.
      if (timer_) KillTimer(kQVPeakRecoilTimer);
      timer_ = false;
      break;
    default:
      break;
  }
  return CBaseCtrl::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
