/*
 * Reads the typed settings of a skinned object from ini text and keeps the little state those
 * reads depend on: file, section, name and an optional reader. The typed readers all go through
 * GetProfileString, which chooses the section and gives back raw text, and then parse that text
 * themselves, so a caller's default goes through the same parsing as a value from the file. File
 * and section should therefore be set before the reads that leave those arguments empty. A
 * separate part passes value changes on to a list of observers.
 */
#include "guikit/framework/control_identification.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "guikit/framework/dialog_font.h"
#include "guikit/framework/ini_reader.h"
#include "guikit/framework/text_parsers.h"
#include "platform/base/profile.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Null becomes an empty string, and the cut counts bytes: a 300-byte path keeps its first 259.
std::string Bounded(const char* text) {
  std::string s(text ? text : "");
  if (s.size() > CIQV_ControlIdentification::kTextLimit) s.resize(CIQV_ControlIdentification::kTextLimit);
  return s;
}

}  // namespace

// The cast goes sideways from this base to CWnd, so it finds a window only when the complete
// object derives from both. An object that is no window, or has no handle yet, is left alone.
void CIQV_ControlIdentification::Redraw(int) {
  if (auto* wnd = dynamic_cast<CWnd*>(this); wnd && wnd->GetSafeHwnd())
    RedrawWindow(wnd->GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CIQV_ControlIdentification::SetIniFileAndSection(const char* file, const char* section) {
  iniFile_ = Bounded(file);
  defaultSection_ = Bounded(section);
}

// The reader must stay alive while it is attached. Null goes back to the settings-file functions,
// and the returned pointer lets a caller restore the earlier reader after a temporary change.
CQVIniFileReader* CIQV_ControlIdentification::SetIniReader(CQVIniFileReader* reader) {
  CQVIniFileReader* previous = iniReader_;
  iniReader_ = reader;
  return previous;
}

void CIQV_ControlIdentification::SetIdentName(const char* name) { identName_ = Bounded(name); }

// The result does not depend on size, so a null buffer asks how much room is needed. "Button" into
// a buffer of 4 writes "But" and returns 7.
int CIQV_ControlIdentification::GetIdentName(char* out, int size) const {
  if (out && size > 0) {
    const size_t n = std::min(identName_.size(), size_t(size - 1));
    std::memcpy(out, identName_.data(), n);
    out[n] = '\0';
  }
  return int(identName_.size()) + 1;
}

int CIQV_ControlIdentification::GetProfileString(std::string* out, const char* defaultValue, const char* key,
                                                 const char* section, const char* file,
                                                 const char* fallbackSection) {
  // A null argument leaves *out untouched, unlike the later ways out, where it holds at least the
  // default.
  if (!out || !defaultValue || !key || !section || !file || !fallbackSection) return 0;
  *out = Bounded(defaultValue);
  if (!*key) return 0;
  const std::string path = *file ? Bounded(file) : iniFile_;
  const std::string first = *section ? Bounded(section) : defaultSection_;
  // This holds with an attached reader too, although the reader is not handed the path: an object
  // without a file gets its defaults.
  if (path.empty()) return 0;
  // An empty result stands for a missing key, so a key written with no value also falls through to
  // the next section.
  auto read = [&](const std::string& from) {
    if (iniReader_) {
      char buffer[kTextLimit + 1];
      iniReader_->GetString(from.c_str(), key, "", buffer, sizeof buffer);
      return std::string(buffer);
    }
    return Bounded(platform::GetProfileString(path, from, key, "").c_str());
  };
  if (!first.empty()) {
    if (std::string v = read(first); !v.empty()) {
      *out = std::move(v);
      return 1;
    }
  }
  if (*fallbackSection) {
    if (std::string v = read(Bounded(fallbackSection)); !v.empty()) {
      *out = std::move(v);
      return 1;
    }
  }
  *out = Bounded(defaultValue);
  return 0;
}

int CIQV_ControlIdentification::GetProfileStringPrefixed(std::string* out, const char* prefix,
                                                         const char* defaultValue, const char* key,
                                                         const char* section, const char* file,
                                                         const char* fallbackSection) {
  std::string value;
  const int found = GetProfileString(&value, defaultValue, key, section, file, fallbackSection);
  if (out) *out = Bounded(prefix) + value;
  return found;
}

int CIQV_ControlIdentification::GetProfileRect(RECT* out, const char* defaultValue, const char* key,
                                               const char* section, const char* file,
                                               const char* fallbackSection) {
  std::string value;
  const int found = GetProfileString(&value, defaultValue ? defaultValue : "", key, section, file, fallbackSection);
  if (!out) return 0;
  int v[4];
  const int read = ReadDecimalList(value, 4, v);
  // Rectangles are pixels of a window or a picture: a damaged file's huge
  // numbers are held to that range, so that sums of a few never overflow.
  for (int& n : v) n = std::clamp(n, -kMaxProfileCoordinate, kMaxProfileCoordinate);
  *out = RECT{v[0], v[1], v[2], v[3]};
  // A default with four good numbers fills *out but still returns 0, because found tells whether
  // the text came from the file.
  return read == 4 ? found : 0;
}

// "255, 128, 0" ends up as 0x000080FF, red in the low byte.
int CIQV_ControlIdentification::GetProfileColor(COLORREF* out, const char* defaultValue, const char* key,
                                                const char* section, const char* file,
                                                const char* fallbackSection) {
  std::string value;
  const int found = GetProfileString(&value, defaultValue ? defaultValue : "", key, section, file, fallbackSection);
  if (!out) return 0;
  int v[3];
  const int read = ReadDecimalList(value, 3, v);
  *out = ColorFromNumbers(v);
  return read == 3 ? found : 0;
}

int CIQV_ControlIdentification::GetProfileInt(int* out, int defaultValue, const char* key, const char* section,
                                              const char* file, const char* fallbackSection) {
  std::string value;
  const int found =
      GetProfileString(&value, std::to_string(defaultValue).c_str(), key, section, file, fallbackSection);
  // Parsing stops at the first character that is no digit: "12px" gives 12, and "abc" gives 0
  // rather than the default, while the result is still 1.
  if (out) {
    // Out of the int range the file's number ends at the range's edge.
    const long long v = std::strtoll(value.c_str(), nullptr, 10);
    *out = int(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  return found;
}

// *out is written even when the result is 0; a 1 means that both the face and the style came from
// the file.
int CIQV_ControlIdentification::GetProfileFontRaw(LOGFONT* out, const char* defaultFace, const char* defaultStyle,
                                                  const char* faceKey, const char* styleKey, const char* section,
                                                  const char* file, const char* fallbackSection) {
  if (!out) return 0;
  std::string face;
  int found = GetProfileString(&face, defaultFace ? defaultFace : "", faceKey ? faceKey : "", section, file,
                               fallbackSection);
  face.erase(0, face.find_first_not_of(" \t") == std::string::npos ? face.size() : face.find_first_not_of(" \t"));
  *out = LOGFONT{};  // weight, charset and quality are all set below
  std::strncpy(out->lfFaceName, face.c_str(), LF_FACESIZE - 1);
  std::string style;
  if (!GetProfileString(&style, defaultStyle ? defaultStyle : "", styleKey ? styleKey : "", section, file,
                        fallbackSection))
    found = 0;
  // With commas turned into blanks, "14, 700, 0" and "14 700 0" scan alike.
  for (char& c : style)
    if (c == ',') c = ' ';
  float height = 0;
  // sscanf stops at the first field it cannot read and the rest keep these values. "-13 700" thus
  // gives height -13 and weight 700, no smoothing and character set 1.
  int weight = 0, italic = 0, underline = 0, noSmoothing = 1, charSet = 1, quality = -1;
  std::sscanf(style.c_str(), "%f %d %d %d %d %d %d", &height, &weight, &italic, &underline, &noSmoothing, &charSet,
              &quality);
  // A skin's "1e30" or "nan" must not reach the font as a wrapped height.
  constexpr float kMaxFontHeight = 16384;
  out->lfHeight = std::isnan(height) ? 0 : LONG(std::clamp(height, -kMaxFontHeight, kMaxFontHeight));
  out->lfWeight = weight;
  out->lfItalic = italic != 0;
  out->lfUnderline = underline != 0;
  if (noSmoothing != 0) out->lfQuality = NONANTIALIASED_QUALITY;
  // Runs after the smoothing switch so that a quality named in the style wins; -1 means that none
  // was given.
  if (quality >= 0) out->lfQuality = BYTE(quality);
  out->lfOutPrecision = OUT_TT_ONLY_PRECIS;
  out->lfCharSet = BYTE(charSet);
  return found;
}

int CIQV_ControlIdentification::GetProfileFont(LOGFONT* out, const char* defaultFace, const char* defaultStyle,
                                               const char* faceKey, const char* styleKey, const char* section,
                                               const char* file, const char* fallbackSection) {
  if (!out) return 0;
  const LOGFONT incoming = *out;
  LOGFONT font = incoming;
  // Raw reading fills its target with defaults too, so it works on a copy here and *out changes
  // only for a font found in the file.
  if (!GetProfileFontRaw(&font, defaultFace, defaultStyle, faceKey, styleKey, section, file, fallbackSection))
    return 0;
  if (QVGUIIsFontUsable(font.lfFaceName)) {
    *out = font;
    return 1;
  }
  const std::string altFace = Bounded(faceKey) + ".alternative";
  const std::string altStyle = Bounded(styleKey) + ".alternative";
  // Start again from the caller's font, so nothing of the unusable one remains. The alternative
  // face is not tested.
  font = incoming;
  if (GetProfileFontRaw(&font, defaultFace, defaultStyle, altFace.c_str(), altStyle.c_str(), section, file,
                        fallbackSection)) {
    *out = font;
    return 1;
  }
  return 0;
}

void CIQV_ControlIdentification::NotifyValueObservers(void* sender, int a, int b) {
  // Observers that notify each other in a circle would otherwise recurse without end.
  if (notifying_) return;
  notifying_ = true;
  for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnObservedValueChanged(sender, a, b);
  notifying_ = false;
}

}  // namespace rx
