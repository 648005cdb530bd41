#pragma once
// The skinned level meter's look record and the part of the meter the
// control factory sets up: range, off and lit pictures, bars, the high and
// low zones and the peak-hold colours. The meter copies the colour pairs it
// is given: the record's pointer need not outlive the creation.
//
// User-interface thread only.
#include <vector>

#include "guikit/controls/base_ctrl.h"

namespace rx {

enum : UINT {
  QVPM_OPT_SUBCLASS = 0x1,
  QVPM_OPT_CREATE = 0x2,
  QVPM_OPT_MOVEWINDOW = 0x4,
  QVPM_OPT_INIT = 0x20,
  QVPM_OPT_MAXCOLOR = 0x40,
  QVPM_OPT_MAXCOLORS = 0x80,
  QVPM_OPT_SETBARS = 0x200,
  QVPM_OPT_HIGHLOWPOS = 0x400,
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
  float range = -60.0f;
  const CQV_DIB* off = nullptr;
  const CQV_DIB* lit = nullptr;
  RECT section{};
  COLORREF maxColour = 0;
  unsigned short maxThickness = 0;
  unsigned short maxGap = 0;
  const QVPeakMeterColorPos* maxColours = nullptr;
  int maxColourCount = 0;
  int barCount = 0;
  int barThickness = 0;
  int barDistance = 0;
  int barOffset = 0;
  int headBuffer = 0;
  int highPos = 0;
  int lowPos = 0;
  int highLevel = 0;
  int lowLevel = 0;
};

class CQV_PeakMeterCtrl : public CBaseCtrl {
 public:
  CQV_PeakMeterCtrl() = default;
  ~CQV_PeakMeterCtrl() override = default;

  BOOL CreateFromInit(CWnd* parent, UINT id, const QVPeakMeterInitData* init);
  [[nodiscard]] const QVPeakMeterInitData& Look() const { return look_; }
  [[nodiscard]] const std::vector<QVPeakMeterColorPos>& MaxColours() const { return maxColours_; }

 private:
  QVPeakMeterInitData look_;
  std::vector<QVPeakMeterColorPos> maxColours_;
};

}  // namespace rx
