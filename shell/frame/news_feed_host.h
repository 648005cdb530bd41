#pragma once
// The news host: the skinned child window of the main frame that carries
// the news button (control 5665, bound to the skin item "ID_MAIN_LED") and,
// with it, the news panel. Its layout is "NewsFeedHostDlg.ini" in the
// skin's "qvgui.4.0/" folder, a file of the installation: without it there
// is no host and no panel, and every news request of the frame does
// nothing. User-interface thread.
#include <memory>

#include "guikit/controls/cbeauty_dialog.h"

namespace rx {

class CQV_NewsFeedControl;
struct NewsFeedConfig;

inline constexpr UINT kNewsHostTemplate = 5673;
inline constexpr const char* kNewsHostLayout = "NewsFeedHostDlg.ini";
// Bit 0 of the news settings word ("Settings" of "NewsFeedControl"): the
// panel is switched off.
inline constexpr int kNewsPanelOff = 0x1;

class CNewsFeedHost : public CBeautyDialog {
 public:
  explicit CNewsFeedHost(CWnd* frame);
  // False when the window or its layout could not be made.
  [[nodiscard]] bool Make();

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  CWnd* frame_ = nullptr;
  bool laidOut_ = false;
};

// The host and panel the frame owns.
struct NewsFeedParts {
  std::unique_ptr<CNewsFeedHost> host;
  std::unique_ptr<CQV_NewsFeedControl> panel;
};

// The panel's install date ("installdate" of "Install") and feed address
// ("NewsFeedURL" of the program's section), from "install.cfg" alone;
// empty when it names none.
[[nodiscard]] NewsFeedConfig ReadNewsFeedConfig();

// Makes the host and, with it, the panel (first hidden), hands both to the
// frame's news requests and shows the host unless the news settings switch
// the panel off. False, nothing made, when the host cannot be made.
bool CreateNewsFeedHost(CWnd* frame, int newsSettings, NewsFeedParts* parts);
// Takes both back from the frame's news requests and frees them.
void ReleaseNewsFeedHost(NewsFeedParts* parts);

// The news button follows its enabling rule (the frame carries it).
void UpdateNewsButton(HWND frame);

// The settings' switch of the news panel: the switched-off bit of the news
// settings word, then the host shown or hidden.
void SwitchNewsPanel(bool on);

}  // namespace rx
