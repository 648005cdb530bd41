#pragma once
// The toolkit's process-wide state: the program's folder, the symbol table,
// the drawing functions bound at first use, the settings of the [library]
// section, and the value readers every control uses over a toolkit ini
// reader. One instance, made at first use and freed at exit.
//
// User-interface thread only; nothing is locked.
#include <cstdint>
#include <memory>
#include <string>

#include "guikit/framework/symbol_table.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/wintypes.h"

class CWnd;

namespace rx {

class CQVDLL;
class CQVIniFileReader;
class CQV_DIBList;
class CQVTimerObject;

using QVAlphaBlendFn = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
using QVTransparentBltFn = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

class CQVGUIUtils {
 public:
  CQVGUIUtils();
  virtual ~CQVGUIUtils();
  CQVGUIUtils(const CQVGUIUtils&) = delete;
  CQVGUIUtils& operator=(const CQVGUIUtils&) = delete;

  // The folder of the running program (never the current directory), with a
  // trailing '/'; the current directory only when the program's file cannot
  // be found.
  [[nodiscard]] const std::string& ProgramDirectory() const { return programDirectory_; }
  [[nodiscard]] CQVStringAndIntTable* SymbolTable() const { return symbols_.get(); }
  // The shared picture cache.
  [[nodiscard]] CQV_DIBList* Pictures() const { return pictures_.get(); }
  // Null when another timer object already lived when the state was made.
  [[nodiscard]] CQVTimerObject* Timer() const { return timer_.get(); }

  // The blend functions; null when switched off, and the layers then blend
  // with their own loops.
  void LoadMsimg32();
  [[nodiscard]] QVAlphaBlendFn GetAlphaBlend();
  [[nodiscard]] QVTransparentBltFn GetTransparentBlt();
  // Sets the state unless a load already failed.
  void EnableMsimg32(int on);
  void SetKnobOption(int value) { knobOption_ = value; }
  [[nodiscard]] int KnobOption() const { return knobOption_; }

  // Reads section "library" of folder + fileName: "forcefont" (then
  // "asianfont" and "asianfontsize") and "useJoystick". False when the file
  // cannot be read.
  bool LoadLibrarySettings(const char* folder, const char* fileName);
  // The previous state.
  bool SetUseJoystick(bool on);
  [[nodiscard]] bool GetUseJoystick() const { return (options_ & 1) != 0; }
  [[nodiscard]] UINT GetToolkitOptions() const { return options_; }

  // The program never runs on the old window systems these tell apart.
  [[nodiscard]] bool IsOldWindows() const { return false; }
  [[nodiscard]] bool IsWindows2000() const { return false; }

  // Window services over the toolkit's helpers: the first free control id
  // (QVGUIFindFreeCtrlID), edge alignment without extra positioning flags
  // (QVGUIAlignWindowTo), the re-layout after a font substitution
  // (QVGUIRescaleDialog) and the font substitution itself
  // (QVGUIOverrideDialogFont; false also when it throws).
  [[nodiscard]] int GetFreeCtrlID(HWND dialog) const;
  void AlignTo(CWnd* window, CWnd* reference, UINT referenceEdges, UINT ownEdges, BOOL resize,
               const POINT* offset) const;
  bool RelayoutForFont(CWnd* dialog) const;
  bool SubstituteTemplateFont(UINT* templateId, ui::dlg::DialogTemplate* out,
                              const ui::dlg::DialogInitData** initData) const;
  // x + 0.5 for x >= 0, else x - 0.5, truncated toward zero.
  [[nodiscard]] static int64_t RoundToInt(double x);

  // Value readers: a null reader, a missing or empty value (or a missing
  // symbol table) gives the default.
  bool ReadIniRect(CQVIniFileReader* reader, const char* section, const char* key, RECT* out,
                   const RECT* defaultRect);
  COLORREF ReadIniColor(CQVIniFileReader* reader, const char* section, const char* key, COLORREF defaultColor);
  int ReadIniSymbolic(CQVIniFileReader* reader, const char* section, const char* key, int defaultValue);
  // Default, replaced by key, ORed with keyToAdd, less keyToRemove.
  int ReadIniFlags(CQVIniFileReader* reader, const char* section, const char* key, const char* keyToAdd,
                   const char* keyToRemove, int defaultValue);
  int ReadIniInt(CQVIniFileReader* reader, const char* section, const char* key, int defaultValue);
  [[nodiscard]] int ParseSymbolic(const char* text, int defaultValue) const;

 private:
  bool ReadValue(CQVIniFileReader* reader, const char* section, const char* key, std::string* value);

  std::string programDirectory_;
  std::unique_ptr<CQVStringAndIntTable> symbols_;
  std::unique_ptr<CQV_DIBList> pictures_;
  std::unique_ptr<CQVTimerObject> timer_;
  std::unique_ptr<CQVDLL> msimg32_;
  int msimg32State_ = 1;
  QVAlphaBlendFn alphaBlend_ = nullptr;
  QVTransparentBltFn transparentBlt_ = nullptr;
  UINT options_ = 0;
  int knobOption_ = 1;
};

// The one toolkit state.
CQVGUIUtils& QVGUIUtils();

// The toolkit-wide switch that lets knobs turn around their centre while
// dragged (on at start); the shell's settings word sets it.
void EnableKnobMouseRotation(BOOL on);

}  // namespace rx
