#include "shell/frame/font_commands.h"

#include <cstdio>
#include <memory>

#include "platform/ui/dlg/choosers.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/cwnd.h"
#include "shell/frame/colour_commands.h"
#include "shell/settings/program_settings.h"

namespace rx {

namespace {

// The time display's font name has a 30-character buffer in the ini.
constexpr size_t kTimeFontNameMax = 29;

// The main window's font: the window layer keeps no font for top-level
// windows, so the frame's font is this object, handed to the window too;
// the previous one lives until the window has the new one.
std::unique_ptr<CFont>& FrameFont() {
  static std::unique_ptr<CFont> font;
  return font;
}

// The main window's font, else the settings' view font, else the dialog's
// own default (an empty face).
LOGFONT PresetViewFont() {
  LOGFONT lf;
  // Only while the main window still shows it: a main window made later
  // (the first one closed) has not got it and starts from the settings.
  const CWnd* frame = AfxGetMainWnd();
  const bool shown = frame != nullptr && frame->GetSafeHwnd() != nullptr && frame->GetFont() != nullptr &&
                     frame->GetFont()->GetSafeHandle() == (FrameFont() ? FrameFont()->GetSafeHandle() : nullptr);
  if (shown && FrameFont()->GetLogFont(&lf) != 0) return lf;
  lf = LOGFONT{};
  const ProgramSettings& s = Settings();
  if (!s.ViewFontName.empty()) {
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", s.ViewFontName.c_str());
    lf.lfHeight = s.ViewFontHeight;
  }
  return lf;
}

}  // namespace

bool ChooseViewFont() {
  CWnd* frame = AfxGetMainWnd();
  LOGFONT lf = PresetViewFont();
  CFontDialog dialog(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE, frame);
  dialog.m_sizeMax = kViewFontMaxPoints;
  if (dialog.DoModal() != IDOK) return false;
  dialog.GetCurrentFont(&lf);
  auto font = std::make_unique<CFont>();
  if (font->CreateFontIndirect(&lf)) {
    if (frame != nullptr && frame->GetSafeHwnd() != nullptr) frame->SetFont(font.get());
    FrameFont() = std::move(font);
  }
  ProgramSettings& s = Settings();
  s.ViewFontName = lf.lfFaceName;
  s.ViewFontHeight = lf.lfHeight;
  RedrawAllProjects();
  return true;
}

bool ChooseTimeDisplayFont() {
  LOGFONT lf;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", Settings().TimeWindowFontName.c_str());
  CFontDialog dialog(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, AfxGetMainWnd());
  if (dialog.DoModal() != IDOK) return false;
  dialog.GetCurrentFont(&lf);
  Settings().TimeWindowFontName = std::string(lf.lfFaceName).substr(0, kTimeFontNameMax);
  // The big time display does not exist in this version: nothing shows the font yet.
  return true;
}

}  // namespace rx
