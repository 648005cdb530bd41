/*
 * Shows the table of contents of a CD project in one of two dialogs and keeps the display choices
 * between runs. ShowTocDialog registers controls and templates before it builds the dialog, and a
 * program setting picks the variant. In the newer one a click changes flags_, and BuildReport then
 * makes the whole text again, shows it and underlines some of its lines; saving turns that same
 * stored text into rich text. The older one only loads a layout file into a read-only field.
 */
#include "shell/editdialogs/toc_dialog.h"

#include <ctime>
#include <fstream>
#include <vector>

#include "engine/core/failure.h"
#include "engine/edit/toc_report.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/shell.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/report_files.h"
#include "engine/core/runtime.h"
#include "shell/settings/ini_access.h"

namespace rx {
namespace {

constexpr int kReport = 4045, kSave = 4046, kShowPauses = 4048, kDetails = 1035, kToNextTrack = 4047;
constexpr int kClock = 4234, kSmpte = 4235, kLayoutText = 101;
constexpr const char* kSection = "Special";
constexpr const char* kFlagsKey = "TOCDisplayFlags";

void RegisterTemplates() {
  using namespace dlgt;
  {
    DialogTemplate t = dlgt::Frame("CD Table of Contents", 420, 260);
    t.items.push_back({kRichEditClass, kReport, "", 4, 4, 412, 200,
                       ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP});
    Check(t, kShowPauses, "Show pauses", 4, 210, 80);
    Check(t, kDetails, "Details", 90, 210, 60);
    Check(t, kToNextTrack, "Length to the next track", 156, 210, 110);
    Radio(t, kClock, "hh:mm:ss", 4, 224, 60, true);
    Radio(t, kSmpte, "SMPTE", 70, 224, 60, false);
    Push(t, kSave, "Save...", 310, 240, 50);
    Push(t, IDOK, "OK", 366, 240, 50);
    Register(kTocDialog, std::move(t));
  }
  {
    DialogTemplate t = dlgt::Frame("CD Table of Contents", 320, 220);
    t.items.push_back({"Edit", kLayoutText, "", 4, 4, 312, 190,
                       ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP});
    Push(t, IDOK, "OK", 266, 200, 50);
    Register(kOldTocDialog, std::move(t));
  }
}

std::time_t (*g_clock)() = nullptr;

std::string Today() {
  const std::time_t now = g_clock != nullptr ? g_clock() : std::time(nullptr);
  std::tm tmv{};
  localtime_r(&now, &tmv);
  char text[32];
  std::strftime(text, sizeof text, "%x", &tmv);
  return text;
}

// The characters of a UTF-8 text as the edit control counts them.
size_t Utf16Length(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) {
    // Continuation bytes (binary 10xxxxxx) add nothing, so a two-byte letter counts 1, and a
    // four-byte character counts 2 with the line below.
    if ((c & 0xC0) != 0x80) ++n;
    if (c >= 0xF0) ++n;  // outside the basic plane: two units
  }
  return n;
}

// Ties a check box to its bit in flags_. The time format is not in this table because two radio
// buttons share its one bit.
struct FlagBox {
  int id;
  int bit;
};
constexpr FlagBox kBoxes[] = {{kShowPauses, kTocShowPauses}, {kDetails, kTocDetails}, {kToNextTrack, kTocLengthToNextTrack}};

}  // namespace

CToc::CToc(ProjektInfo* project, const char* layoutPath, bool oldDisplay, CWnd* parent)
    : CBeautyDialog(oldDisplay ? kOldTocDialog : kTocDialog, parent, BDF_PROGRAM_DEFAULT),
      project_(project),
      layoutPath_(layoutPath != nullptr ? layoutPath : ""),
      oldDisplay_(oldDisplay),
      flags_(ReadIniInt(kSection, kFlagsKey, kTocShowPauses)) {}

// The older display passes here too; nothing in it changes flags_, so the value read at the start
// goes back as it was.
CToc::~CToc() { (void)WriteIniInt(kSection, kFlagsKey, flags_); }

// Sets both radio buttons from the single SMPTE bit, so exactly one of them is marked whatever was
// marked before.
void CToc::ShowFlags() {
  HWND d = GetSafeHwnd();
  for (const FlagBox& b : kBoxes) ::CheckDlgButton(d, b.id, (flags_ & b.bit) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kSmpte, (flags_ & kTocSmpte) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kClock, (flags_ & kTocSmpte) ? BST_UNCHECKED : BST_CHECKED);
}

// Needs the window to exist. The text stays in report_, so that SaveReport writes what the user
// sees.
void CToc::BuildReport() {
  report_ = BuildTocReport(project_, flags_, Today());
  HWND d = GetSafeHwnd();
  ::SetDlgItemText(d, kReport, report_.c_str());
  // The column heading and the CD end are underlined.
  CHARFORMAT underline;
  underline.dwMask = CFM_UNDERLINE;
  underline.dwEffects = CFE_UNDERLINE;
  HWND control = ::GetDlgItem(d, kReport);
  long at = 0;  // characters as the control counts them (a line break once)
  size_t pos = 0;
  while (pos < report_.size()) {
    size_t end = report_.find("\r\n", pos);
    // A last line without a break runs to the end of the text; pos then lands past the size and
    // the loop ends.
    if (end == std::string::npos) end = report_.size();
    const std::string line = report_.substr(pos, end - pos);
    const long chars = static_cast<long>(Utf16Length(line));
    if (IsTocUnderlinedLine(line)) {
      ::SendMessage(control, EM_SETSEL, static_cast<WPARAM>(at), at + chars);
      ::SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&underline));
    }
    // The two positions drift apart on purpose: an ASCII line of 10 characters moves at by 11 but
    // pos by 12, since the text holds two bytes per break.
    at += chars + 1;
    pos = end + 2;
  }
  ::SendMessage(control, EM_SETSEL, 0, 0);
}

void CToc::LoadLayoutFile() {
  std::string path = layoutPath_;
  if (path.empty() && project_ != nullptr) {
    path = std::string(project_->pi_Folder) + project_->pi_Name;
    // Only a dot in the last path part is an extension: "/cd/demo.abc" becomes "/cd/demo.TOC",
    // while "/cd.v1/demo" keeps its dot and becomes "/cd.v1/demo.TOC".
    if (const size_t dot = path.rfind('.'); dot != std::string::npos && path.find('/', dot) == std::string::npos) {
      path.resize(dot);
    }
    path += ".TOC";
  }
  // Filled with zeros, so a file that cannot be opened gives an empty field.
  std::vector<char> text(kOldTocBytes, '\0');
  std::ifstream in(path, std::ios::binary);
  // At most 32,999 bytes: the text stays terminated.
  if (in) in.read(text.data(), static_cast<std::streamsize>(kOldTocBytes - 1));
  ::SetDlgItemText(GetSafeHwnd(), kLayoutText, text.data());
}

BOOL CToc::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  // The older template has neither the flag boxes nor the report control, so the steps below are
  // not for it.
  if (oldDisplay_) {
    LoadLayoutFile();
    return TRUE;
  }
  ShowFlags();
  BuildReport();
  return TRUE;
}

std::string CToc::SaveReport() {
  std::string path;
  // When the write fails nothing is opened, and the caller gets an empty path.
  if (!WriteProjektTextFile(project_, TocReportToRtf(report_), true, &path)) return {};
  (void)::ShellExecute(GetSafeHwnd(), "open", path.c_str(), nullptr, nullptr, SW_SHOW);
  return path;
}

BOOL CToc::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (!oldDisplay_ && HIWORD(wParam) == BN_CLICKED) {
    HWND d = GetSafeHwnd();
    for (const FlagBox& b : kBoxes) {
      if (b.id != id) continue;
      // The bit follows the state the box now shows instead of being flipped, so the two cannot
      // get out of step.
      flags_ = ::IsDlgButtonChecked(d, id) == BST_CHECKED ? flags_ | b.bit : flags_ & ~b.bit;
      BuildReport();
      return TRUE;
    }
    if (id == kClock || id == kSmpte) {
      flags_ = id == kSmpte ? flags_ | kTocSmpte : flags_ & ~kTocSmpte;
      ShowFlags();
      BuildReport();
      return TRUE;
    }
    if (id == kSave) {
      (void)SaveReport();
      return TRUE;
    }
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void SetTocClock(std::time_t (*clock)()) { g_clock = clock; }

void ShowTocDialog(ProjektInfo* project, const char* layoutPath) {
  if (project == nullptr) return;
  RegisterStandardControls();
  RegisterTemplates();
  // The setting is read at each call, so a change counts from the next opening.
  CToc dialog(project, layoutPath, ReadIniInt("Setup", "OldTOCDisplay", 0) != 0, nullptr);
  ModalGuard guard(-1);
  (void)dialog.DoModal();
}

}  // namespace rx
