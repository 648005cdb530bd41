#pragma once
// The toolkit's level meter: up to 14 bars side by side drawn from an unlit
// and a lit picture (or solid colours) on a linear, dB or three-segment
// scale, with a peak-hold mark coloured by level zones and an optional
// timed fall-back of the bars.
//
// User-interface thread only.
#include <algorithm>
#include <memory>
#include <vector>

#include "guikit/controls/base_ctrl.h"
#include "guikit/framework/dib.h"

namespace rx {

enum : UINT {
  QVPM_OPT_NONE = 0,
  QVPM_OPT_SUBCLASS = 0x1,
  QVPM_OPT_CREATE = 0x2,
  QVPM_OPT_MOVEWINDOW = 0x4,
  QVPM_OPT_INIT = 0x20,
  QVPM_OPT_MAXCOLOR = 0x40,
  QVPM_OPT_MAXCOLORS = 0x80,
  QVPM_OPT_MARKMARGINS = 0x100,
  QVPM_OPT_SETBARS = 0x200,
  QVPM_OPT_HIGHLOWPOS = 0x400,
};
enum : UINT {
  QVP_FLG_NONE = 0,
  QVP_HORIZONTAL = 0x1,
  QVP_TIMED_RECOIL = 0x2,
  QVP_LOGARITHMIC = 0x4,
  QVP_REVERSE = 0x8,
  QVP_VOLTMETER = 0x10,
  QVP_VELPEAK = 0x20,
  QVP_NEGATIVE = 0x40,
  QVP_DRAWPEAKMAX = 0x80,
  QVP_BITMAP_SIZE = 0x100,
  QVP_DRAWSEPARATION = 0x200,
  QVP_REDUCTION = 0x400,
  QVP_ANALOGFADING = 0x800,
  QVP_USE_ALPHABLENDING = 0x1000,
  QVP_GENERIC_GRAPHICS = 0x2000,
  QVP_NO_PROGRESS_FRAME = 0x4000,
};

inline constexpr int kQVPeakMaxChannels = 14;
inline constexpr UINT kQVPeakRecoilTimer = 71478;
inline constexpr UINT kQVPeakRecoilPeriodMs = 80;
// The voltmeter's needle falls back on the same timer id, faster.
inline constexpr UINT kQVPeakNeedlePeriodMs = 50;
inline constexpr int kQVPeakNeedleSteps = 256;

// Where the voltmeter's needle swings: around a pivot (usually below the
// scale), from an inner to an outer radius, between a left and a right
// angle in degrees from straight up (left negative). A zero outer radius
// takes a pivot at the bottom middle and radii from the meter's size.
struct QVVoltmeterGeometry {
  int pivotX = 0, pivotY = 0;
  int innerRadius = 0, outerRadius = 0;
  int leftAngle = -50, rightAngle = 50;
};

struct QVPeakMeterColorPos {
  COLORREF colour = 0;
  int position = 0;
};

struct QVPeakMeterInitData {
  UINT options = 0;
  DWORD style = 0;
  RECT rect{};
  UINT flags = 0;
  float range = 1.0f;  // the full scale; its size counts
  const CQV_DIB* off = nullptr;
  const CQV_DIB* lit = nullptr;
  RECT section{};
  COLORREF maxColour = 0x0000FF;
  unsigned short maxThickness = 5;
  unsigned short maxGap = 1;
  const QVPeakMeterColorPos* maxColours = nullptr;  // copied at creation
  int maxColourCount = 0;
  RECT markMargins{1, 1, 1, 1};
  int barCount = 1;
  int barThickness = 0;
  int barDistance = 0;
  int barOffset = 0;
  int headBuffer = 0;
  int highPos = 0;
  int lowPos = 0;
  int highLevel = -10;
  int lowLevel = -70;
  QVVoltmeterGeometry voltmeter;
};

class CQV_PeakMeterCtrl : public CBaseCtrl {
 public:
  CQV_PeakMeterCtrl();
  ~CQV_PeakMeterCtrl() override;

  BOOL InitFromData(CWnd* dialog, UINT id, const QVPeakMeterInitData* init);
  BOOL Init(float fullScale, const CQV_DIB* unlit, const CQV_DIB* lit, UINT flags, const RECT* section,
            const QVVoltmeterGeometry* voltmeter = nullptr);
  // The channel's peak after the call; 0 for a channel outside the count.
  float SetLevel(float level, BOOL resetPeak, int channel, BOOL invalidate);
  [[nodiscard]] float GetPeak(int channel) const;
  void SetFullScale(float fullScale);
  void SetBars(int count, int width, int gap, int offset, COLORREF separation);
  [[nodiscard]] int GetChannelStart(int channel) const;
  [[nodiscard]] int GetChannelPosition(int channel) const;
  [[nodiscard]] int GetChannelCount() const { return count_; }
  COLORREF SetSeparationColor(COLORREF colour);
  void SetFirstZone(COLORREF colour, WORD markThickness, WORD markMargin);
  void SetZones(const QVPeakMeterColorPos* pairs, int count);
  [[nodiscard]] const std::vector<QVPeakMeterColorPos>& Zones() const { return zones_; }
  RECT SetPeakMarkMargins(const RECT& margins);
  void SetScale(int startOffset, int upperKneePosition, int lowerKneePosition, int upperKneeLevel,
                int lowerKneeLevel);
  void SetDecibelRange(float minimum, float maximum);
  void SetLength(int length) { length_ = length; }

  // Pixels along the bar for a level; never outside 0..length.
  [[nodiscard]] int LevelToPosition(float level) const;
  // The zone colour of a position along the bar.
  [[nodiscard]] COLORREF ZoneColour(int position) const;
  // The voltmeter's needle: the step a level points at (0..255, before the
  // fall-back), the step shown, and the line of a step (start, end).
  [[nodiscard]] int LevelToNeedle(float level) const;
  [[nodiscard]] int GetNeedle() const { return needle_; }
  struct NeedleLine {
    short endX, endY, startX, startY;
  };
  [[nodiscard]] const NeedleLine& GetNeedleLine(int step) const { return needleTable_[std::clamp(step, 0, 255)]; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  [[nodiscard]] bool PaintsItself() const override { return true; }
  void PaintControl(HDC dc) override;

 private:
  struct Channel {
    float level = 0, peak = 0;
    int position = 0, start = 0, width = 0;
    COLORREF colour = COLORREF(-1);
  };
  [[nodiscard]] bool Horizontal() const { return (flags_ & QVP_HORIZONTAL) != 0; }
  [[nodiscard]] float Answer(float peak) const { return (flags_ & QVP_NEGATIVE) ? peak - fullScale_ : peak; }
  BOOL LoadImage(int index, const CQV_DIB* image, const RECT* section);
  void InvalidateBar(int channel, int now, int before);
  void OnRecoil();
  void BuildNeedleTable(const QVVoltmeterGeometry& geometry, const RECT& client);
  void PaintVoltmeter(HDC dc);

  UINT flags_ = 0;
  float fullScale_ = 1.0f;
  int length_ = 1;
  int startOffset_ = 0, upperKneePosition_ = 0, lowerKneePosition_ = 0;
  int upperKneeLevel_ = -10, lowerKneeLevel_ = -70;
  float dbMinimum_ = -50.0f, dbMaximum_ = 0.0f;
  Channel channels_[kQVPeakMaxChannels];
  int count_ = 1, gap_ = 0, offset_ = 0;
  RECT sections_[2]{};
  std::unique_ptr<CQV_DIB> images_[2];
  COLORREF separation_ = COLORREF(-1);
  std::vector<QVPeakMeterColorPos> zones_{{0x0000FF, 0}};
  unsigned short markThickness_ = 5;
  RECT markMargins_{1, 1, 1, 1};
  bool timer_ = false;
  NeedleLine needleTable_[kQVPeakNeedleSteps]{};
  int needle_ = 0;
};

}  // namespace rx
