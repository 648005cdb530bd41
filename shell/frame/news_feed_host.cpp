/*
 * Makes, shows and releases the child window with the news button together with the news panel, as
 * one pair held in NewsFeedParts. Creation builds the window first, then the panel, and enters
 * both in the state that FrameHelpNews returns; release takes the entries out before it destroys
 * anything. The idle message keeps the button's enabled state current, and SwitchNewsPanel changes
 * the settings word before the display.
 */
#include "shell/frame/news_feed_host.h"

#include "io/online/message_panel.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/frame/help_news.h"
#include "shell/settings/ini_access.h"
#include "shell/settings/program_settings.h"

namespace rx {
namespace {

constexpr const char* kGuiFolder = "qvgui.4.0/";

void RegisterHostTemplate() {
  ui::dlg::ResourceModule& m = ui::dlg::ProgramModule();
  // The template is added once; a later host finds it there. Its style lacks WS_VISIBLE, so the
  // window stays hidden until CreateNewsFeedHost shows it.
  if (m.FindDialog(kNewsHostTemplate) != nullptr) return;
  ui::dlg::DialogTemplate t;
  t.style = WS_CHILD | DS_SETFONT;
  t.cx = 80;
  t.cy = 16;
  t.fontFace = "MS Sans Serif";
  t.pointSize = 8;
  t.items.push_back({"Button", kNewsButtonId, "News", 0, 0, 60, 14, BS_PUSHBUTTON | WS_VISIBLE});
  m.AddDialog(kNewsHostTemplate, std::move(t));
}

}  // namespace

NewsFeedConfig ReadNewsFeedConfig() {
  NewsFeedConfig c;
  c.installDate = ReadInstallSetting(kInstallSettingsBase, "Install", "installdate", "");
  c.feedAddress = ReadInstallSetting(kInstallSettingsBase, kProgramSkinSection, "NewsFeedURL", "");
  return c;
}

CNewsFeedHost::CNewsFeedHost(CWnd* frame) : CBeautyDialog(kNewsHostTemplate, frame), frame_(frame) {}

bool CNewsFeedHost::Make() {
  if (frame_ == nullptr || frame_->GetSafeHwnd() == nullptr) return false;
  RegisterHostTemplate();
  if (!Create(kNewsHostTemplate, frame_)) return false;
  // Create runs OnInitDialog before it returns, so laidOut_ already tells whether the layout
  // loaded. A window without its layout is destroyed again.
  if (!laidOut_) {
    DestroyWindow();
    return false;
  }
  return true;
}

BOOL CNewsFeedHost::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  RegisterControl("ID_MAIN_LED", kNewsButtonId, nullptr, nullptr);
  laidOut_ = LoadDesignerLayout(kNewsHostLayout, FALSE, kGuiFolder) != FALSE;
  return TRUE;
}

LRESULT CNewsFeedHost::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_IDLEUPDATECMDUI && frame_ != nullptr) UpdateNewsButton(frame_->GetSafeHwnd());
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

bool CreateNewsFeedHost(CWnd* frame, int newsSettings, NewsFeedParts* parts) {
  if (parts == nullptr) return false;
  auto host = std::make_unique<CNewsFeedHost>(frame);
  if (!host->Make()) return false;
  parts->host = std::move(host);
  parts->panel = std::make_unique<CQV_NewsFeedControl>(ReadNewsFeedConfig());
  parts->panel->Show(false);
  HelpNewsState& s = FrameHelpNews();
  s.newsHost = parts->host->GetSafeHwnd();
  s.newsPanel = parts->panel.get();
  // With the bit set both parts are made all the same; the host just stays hidden.
  if ((newsSettings & kNewsPanelOff) == 0) parts->host->ShowWindow(SW_SHOW);
  return true;
}

void ReleaseNewsFeedHost(NewsFeedParts* parts) {
  if (parts == nullptr) return;
  HelpNewsState& s = FrameHelpNews();
  // The entries are compared first, so those of another pair stay. The host's test needs its
  // window handle and so comes before DestroyWindow.
  if (parts->panel != nullptr && s.newsPanel == parts->panel.get()) s.newsPanel = nullptr;
  if (parts->host != nullptr && s.newsHost == parts->host->GetSafeHwnd()) s.newsHost = nullptr;
  parts->panel.reset();
  if (parts->host != nullptr && parts->host->GetSafeHwnd() != nullptr) parts->host->DestroyWindow();
  parts->host.reset();
}

void UpdateNewsButton(HWND frame) {
  if (const HWND button = FindDescendantById(frame, kNewsButtonId); button != nullptr)
    ::EnableWindow(button, NewsButtonEnabled(frame) ? TRUE : FALSE);
}

void SwitchNewsPanel(bool on) {
  int32_t& word = Settings().NewsFeedSettings;
  // Only bit 0 changes: a word of 6 becomes 7 when switched off and 6 again when switched on.
  word = on ? (word & ~kNewsPanelOff) : (word | kNewsPanelOff);
  ShowNewsFeed(on);
}

}  // namespace rx
