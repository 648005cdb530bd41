/*
 * Builds the toolkit's single state object on first use and reads typed settings through it. The
 * rectangle, colour, number and flag readers all go through ReadValue, which fetches the raw text;
 * a parser then converts it, or the caller's default stands in. The blend functions are bound when
 * first asked for, under a state number that also remembers a failed bind. The window services
 * hand their work to the helper functions after unwrapping the window objects.
 */
#include "guikit/framework/toolkit_state.h"

#include "guikit/framework/window_helpers.h"
#include "guikit/framework/window_placement.h"
#include "platform/ui/win/cwnd.h"

#include <unistd.h>

#include <cstdlib>

#include "guikit/framework/dialog_font.h"
#include "guikit/framework/dib_list.h"
#include "guikit/framework/ini_reader.h"
#include "guikit/framework/library_loader.h"
#include "guikit/framework/text_parsers.h"
#include "guikit/framework/timer_object.h"
#include "platform/base/folders.h"
#include "platform/ui/win/winapi.h"

namespace rx {

CQVGUIUtils::CQVGUIUtils()
    : symbols_(std::make_unique<CQVStringAndIntTable>()), pictures_(std::make_unique<CQV_DIBList>()) {
  try {
    timer_ = std::make_unique<CQVTimerObject>();
  } catch (const CQVTextException&) {
    // Another timer object lives: the toolkit goes on without its own.
  }
  programDirectory_ = platform::ProgramFolder();
  if (programDirectory_.empty()) {
    char cwd[512] = {};
    if (::getcwd(cwd, sizeof cwd - 1)) programDirectory_ = cwd;
  }
  // File names are appended directly to this folder, so it has to end in a slash. An unknown
  // folder stays empty, since a lone slash would name the root of the file system.
  if (!programDirectory_.empty() && programDirectory_.back() != '/') programDirectory_ += '/';
}

CQVGUIUtils::~CQVGUIUtils() {
  msimg32_.reset();
  msimg32State_ = -1;
  pictures_.reset();
  symbols_.reset();
  timer_.reset();
}

CQVGUIUtils& QVGUIUtils() {
  static CQVGUIUtils state;
  return state;
}

void CQVGUIUtils::LoadMsimg32() {
  // The state is positive while the functions are wanted, 0 when switched off and -1 after a
  // failed bind. The held library object marks the binding as done, so later calls stop here.
  if (msimg32State_ <= 0 || msimg32_) return;
  msimg32_ = std::make_unique<CQVDLL>("Msimg32.dll");
  alphaBlend_ = reinterpret_cast<QVAlphaBlendFn>(msimg32_->GetProcAddress("AlphaBlend"));
  transparentBlt_ = reinterpret_cast<QVTransparentBltFn>(msimg32_->GetProcAddress("TransparentBlt"));
  // Both functions or neither: when one is missing the other is dropped too, and -1 keeps
  // EnableMsimg32 from switching them on again.
  if (!alphaBlend_ || !transparentBlt_) {
    alphaBlend_ = nullptr;
    transparentBlt_ = nullptr;
    msimg32State_ = -1;
  }
}

QVAlphaBlendFn CQVGUIUtils::GetAlphaBlend() {
  LoadMsimg32();
  // Switching off after a load leaves the pointer bound, so the state is tested here as well.
  // Switching on again then needs no second load.
  return msimg32State_ > 0 ? alphaBlend_ : nullptr;
}

QVTransparentBltFn CQVGUIUtils::GetTransparentBlt() {
  LoadMsimg32();
  return msimg32State_ > 0 ? transparentBlt_ : nullptr;
}

void CQVGUIUtils::EnableMsimg32(int on) {
  if (msimg32State_ >= 0) msimg32State_ = on;
}

bool CQVGUIUtils::LoadLibrarySettings(const char* folder, const char* fileName) {
  const std::string path = std::string(folder ? folder : "") + (fileName ? fileName : "");
  CQVIniFileReader reader;
  if (!reader.Open(path.c_str())) return false;
  std::string value;
  if (ReadValue(&reader, "library", "forcefont", &value)) {
    // Text that is no number converts to 0 and so keeps the dialogs' own font. The face and size
    // below are looked up only when forcefont has a value.
    const int force = std::atoi(value.c_str());
    // 0 and -1 keep the dialogs' own font; other values substitute.
    QVGUISetDialogFontMode(force == 0 || force == -1 ? -1 : 1);
    std::string face;
    if (ReadValue(&reader, "library", "asianfont", &face))
      QVGUISetDialogFont(face.c_str(), reader.GetInt("library", "asianfontsize", 8));
  }
  // A file without this key reads as 0, which turns the joystick off even if it was on before.
  SetUseJoystick(reader.GetInt("library", "useJoystick", 0) == 1);
  return true;
}

bool CQVGUIUtils::SetUseJoystick(bool on) {
  const bool previous = GetUseJoystick();
  options_ = on ? (options_ | 1u) : (options_ & ~1u);
  return previous;
}

int CQVGUIUtils::GetFreeCtrlID(HWND dialog) const { return QVGUIFindFreeCtrlID(dialog); }

void CQVGUIUtils::AlignTo(CWnd* window, CWnd* reference, UINT referenceEdges, UINT ownEdges, BOOL resize,
                          const POINT* offset) const {
  if (window == nullptr || reference == nullptr) return;
  QVGUIAlignWindowTo(window->GetSafeHwnd(), reference->GetSafeHwnd(), referenceEdges, ownEdges, resize, offset, 0);
}

bool CQVGUIUtils::RelayoutForFont(CWnd* dialog) const {
  return dialog != nullptr && QVGUIRescaleDialog(dialog->GetSafeHwnd());
}

bool CQVGUIUtils::SubstituteTemplateFont(UINT* templateId, ui::dlg::DialogTemplate* out,
                                         const ui::dlg::DialogInitData** initData) const {
  try {
    return QVGUIOverrideDialogFont(templateId, out, initData);
  } catch (...) {
    return false;
  }
}

int64_t CQVGUIUtils::RoundToInt(double x) { return static_cast<int64_t>(x >= 0 ? x + 0.5 : x - 0.5); }

// On false the string is left as it was, so the caller's default or earlier result decides.
bool CQVGUIUtils::ReadValue(CQVIniFileReader* reader, const char* section, const char* key, std::string* value) {
  if (!reader || !section || !key) return false;
  char buffer[512];
  // An empty value counts as a missing one.
  if (reader->GetString(section, key, "", buffer, sizeof buffer) == 0) return false;
  *value = buffer;
  return true;
}

bool CQVGUIUtils::ReadIniRect(CQVIniFileReader* reader, const char* section, const char* key, RECT* out,
                              const RECT* defaultRect) {
  std::string value;
  if (!ReadValue(reader, section, key, &value)) {
    if (out && defaultRect) *out = *defaultRect;
    return false;
  }
  // A short list is not completed from the default rectangle: "10, 20" gives right and bottom 0.
  return ParseRect(value.c_str(), out);
}

COLORREF CQVGUIUtils::ReadIniColor(CQVIniFileReader* reader, const char* section, const char* key,
                                   COLORREF defaultColor) {
  std::string value;
  COLORREF colour = defaultColor;
  if (ReadValue(reader, section, key, &value)) ParseColor(value.c_str(), &colour);
  return colour;
}

int CQVGUIUtils::ReadIniSymbolic(CQVIniFileReader* reader, const char* section, const char* key,
                                 int defaultValue) {
  std::string value;
  return ReadValue(reader, section, key, &value) ? ParseSymbolic(value.c_str(), defaultValue) : defaultValue;
}

int CQVGUIUtils::ReadIniFlags(CQVIniFileReader* reader, const char* section, const char* key, const char* keyToAdd,
                              const char* keyToRemove, int defaultValue) {
  if (!reader || !symbols_) return defaultValue;
  int result = defaultValue;
  std::string value;
  // The three steps run in this order, so a flag both added and removed ends up cleared. With 6
  // from key, 8 to add and 2 to remove: 6 | 8 = 14, then 14 & ~2 = 12.
  if (ReadValue(reader, section, key, &value)) result = ParseSymbolic(value.c_str(), defaultValue);
  if (ReadValue(reader, section, keyToAdd, &value)) result |= ParseSymbolic(value.c_str(), 0);
  if (ReadValue(reader, section, keyToRemove, &value)) result &= ~ParseSymbolic(value.c_str(), 0);
  return result;
}

int CQVGUIUtils::ReadIniInt(CQVIniFileReader* reader, const char* section, const char* key, int defaultValue) {
  std::string value;
  return ReadValue(reader, section, key, &value) ? std::atoi(value.c_str()) : defaultValue;
}

int CQVGUIUtils::ParseSymbolic(const char* text, int defaultValue) const {
  if (!symbols_) return defaultValue;
  // The default answers only for a missing table. Once there is one, the result starts at 0 and
  // holds whatever ParseFlags stores.
  int32_t result = 0;
  symbols_->ParseFlags(text, &result);
  return result;
}

void EnableKnobMouseRotation(BOOL on) { QVGUIUtils().SetKnobOption(on ? 1 : 0); }

}  // namespace rx
