#pragma once
// The identity of a skinned dialog, control or factory in the skin files:
// the ini file and section it reads its look from and its identifier name,
// with readers of typed values (strings, rectangles, colours, integers,
// fonts) that fall back from the asked section to a fallback section and to
// the caller's default. Values come from an attached toolkit ini reader or,
// without one, from the settings-file functions.
//
// User-interface thread only.
#include <string>
#include <vector>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/wintypes.h"

namespace rx {

// The largest coordinate a rectangle read from a settings file may hold.
inline constexpr int kMaxProfileCoordinate = 32767;

class CQVIniFileReader;

class CIQV_ControlIdentification {
 public:
  // Paths, sections, names and values hold at most this many characters.
  static constexpr size_t kTextLimit = 259;

  CIQV_ControlIdentification() = default;
  virtual ~CIQV_ControlIdentification() = default;

  virtual void SetValue(float /*value*/, int, int) {}
  virtual float GetValue(int, int) { return 0.0f; }
  virtual void OnObservedValueChanged(void* /*sender*/, int, int) {}
  // Repaints the object now when it is a window.
  virtual void Redraw(int);

  void SetIniFileAndSection(const char* file, const char* section);
  // The previous reader. Not owned.
  CQVIniFileReader* SetIniReader(CQVIniFileReader* reader);
  void SetIdentName(const char* name);
  [[nodiscard]] const std::string& IdentName() const { return identName_; }
  // Copies the name, cut to size - 1; its length + 1.
  int GetIdentName(char* out, int size) const;

  // Empty file or section arguments mean the object's own. 1 when a non-empty
  // value was found in the section or else in the fallback section; otherwise
  // 0 and *out is the default.
  int GetProfileString(std::string* out, const char* defaultValue, const char* key, const char* section = "",
                       const char* file = "", const char* fallbackSection = "");
  // prefix followed by the value (or default): a picture path from a folder.
  int GetProfileStringPrefixed(std::string* out, const char* prefix, const char* defaultValue, const char* key,
                               const char* section = "", const char* file = "", const char* fallbackSection = "");
  // "l, t, r, b": the numbers read (held to +-kMaxProfileCoordinate) are
  // always written; 1 only when found and all four were present.
  int GetProfileRect(RECT* out, const char* defaultValue, const char* key, const char* section = "",
                     const char* file = "", const char* fallbackSection = "");
  // "r, g, b" to 0x00BBGGRR; 1 only when found and all three were present.
  int GetProfileColor(COLORREF* out, const char* defaultValue, const char* key, const char* section = "",
                      const char* file = "", const char* fallbackSection = "");
  int GetProfileInt(int* out, int defaultValue, const char* key, const char* section = "", const char* file = "",
                    const char* fallbackSection = "");
  // Face from faceKey, style "height weight italic underline noSmoothing
  // charSet quality" from styleKey. 0 when the style was not found.
  int GetProfileFontRaw(LOGFONT* out, const char* defaultFace, const char* defaultStyle, const char* faceKey,
                        const char* styleKey, const char* section = "", const char* file = "",
                        const char* fallbackSection = "");
  // As GetProfileFontRaw, but a face the system cannot draw is replaced by the
  // ".alternative" keys; *out stays as it came when neither gives a font.
  int GetProfileFont(LOGFONT* out, const char* defaultFace, const char* defaultStyle, const char* faceKey,
                     const char* styleKey, const char* section = "", const char* file = "",
                     const char* fallbackSection = "");

  // Tells every value observer once; a notification inside one is dropped.
  void NotifyValueObservers(void* sender, int a, int b);

 private:
  std::string iniFile_;
  std::string defaultSection_;
  std::string identName_;
  std::vector<CIQV_ControlIdentification*> observers_;
  bool notifying_ = false;
  CQVIniFileReader* iniReader_ = nullptr;
};

}  // namespace rx
