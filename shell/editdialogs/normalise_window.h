#pragma once
// The normalise dialog: the target of the highest peak as a percentage of
// full scale, as a level in dB or as the change of the peak in dB, all
// three and a fader kept in step; what is normalised (ranges, objects);
// the quick-access value; and the switch to the loudness adaption.
//
// User-interface thread only.
#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

inline constexpr UINT kNormaliseDialog = 2161;
inline constexpr UINT kLoudnessAdaptionCommand = 39691;

class CNormal : public CBeautyDialog {
 public:
  explicit CNormal(CWnd* parent = nullptr);

  float percent = 100.0f;  // 0 .. 400
  int rangeChoice = 0;     // 0: 3812, 1: 3813
  int objectMode = 0;      // 0 independent, 1 unified, 2 the selected object
  int makeCopy = 0;
  int createCrossfade = 0;
  ProjektInfo* project = nullptr;
  float peak = 0.0f;       // native units of the first track (65535 for an arrangement)
  int selectSecond = 0;

  // The one update of the three entries, the fader and the peak text.
  // Flags: 1 leaves the percent text, 2 the dB text, 4 the peak-change text.
  void SetNormalizePercent(double value, int flags);
  // The loudness adaption was asked for instead.
  bool loudnessAsked = false;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  [[nodiscard]] double FullScale() const;
  void ShowCopyBox();
  bool updating_ = false;
};

// The dialog step of the normalise command: the stored target and modes in,
// OK stores them back. Installed with InstallEditDialogs.
bool RunNormaliseSettingsDialog(ProjektInfo* project, PlayListEntry* object, double peak);

}  // namespace rx
