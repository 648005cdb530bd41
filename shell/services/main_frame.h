#pragma once
// restorix's main frame: the MDI frame that the engine's worker threads
// reach. While it exists it is the target of the bridge's posts, and it
// hands the playback and recording messages (buffer refills 957, recorded
// slots 960, the stop commands 33965 and 33590) to the transport. It
// announces restorix to the user's other programs and carries out their
// sync messages.
#include "platform/ui/win/mdi.h"

namespace rx {

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnCreate(CREATESTRUCT* cs);
  void OnDestroy();
  LRESULT OnPlaybackMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnRecordedBuffer(WPARAM wParam, LPARAM lParam);
  void OnStopPlay();
  void OnStopAndJump();
  DECLARE_MESSAGE_MAP()
};

}  // namespace rx
