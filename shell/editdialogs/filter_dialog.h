#pragma once
// The filter dialog: band pass (centre and width), low pass and high pass
// frequencies with their scroll bars, and which of the three filters run.
// Filled from the stored filter settings; OK stores them back.
//
// User-interface thread only.
#include "engine/core/records.h"
#include "engine/edit/filter_kernels.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "platform/ui/ctl/afxctl.h"

namespace rx {

inline constexpr UINT kFilterDialog = 118;

class CFilter : public CBeautyDialog {
 public:
  explicit CFilter(ProjektInfo* project, CWnd* parent = nullptr);

  int bandwidth = 0;
  int bandCentre = 0;
  int highPass = 0;
  int lowPass = 0;
  BOOL bandActive = FALSE;
  BOOL highActive = FALSE;
  BOOL lowActive = FALSE;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  CScrollBar* Bar(int id);
  void SetBars();
  ProjektInfo* project_;
  CScrollBar bandBar_, highBar_, lowBar_;
};

// The command's dialog step: TRUE on OK (the settings then hold its values).
bool RunFilterDialog(ProjektInfo* project);

}  // namespace rx
