#pragma once
// The tooltip's text markup and its style file keys, apart from the window:
// the markup becomes plain text with link markers (byte 2 a text link, byte
// 1 a picture link, in the order of the tool's links), and style sections
// fill a tool's style record.
//
// Any thread; nothing shared.
#include <string>
#include <string_view>

#include "platform/ui/wintypes.h"

namespace rx {

class CQVIniFileReader;

inline constexpr char kQVTTPictureLinkMarker = 1;
inline constexpr char kQVTTTextLinkMarker = 2;
inline constexpr int kQVTTMaxSectionName = 63;
inline constexpr int kQVTTMaxKeyValue = 127;
// Largest number a style key gives.
inline constexpr int kQVTTMaxSize = 32767;
// Border sizes, spacings, rounding and link stretch margins lie in
// 0..kQVTTMaxExtent: a few of them add up to the window's size, and a file
// asking for thousands would make a tip of gigabytes.
inline constexpr int kQVTTMaxExtent = 255;

enum : UINT { QVTT_STYLE_ROUNDED = 0x1, QVTT_STYLE_BALLOON = 0x2 };
enum : int { QVTT_ALIGN_LEFT = 0, QVTT_ALIGN_RIGHT = 2, QVTT_ALIGN_CENTRE = 6 };

struct QVToolTipBand {
  COLORREF background = RGB(255, 255, 225);
  COLORREF foreground = RGB(0, 0, 0);
  int height = 0;  // computed by the layout
  int lines = 0;
  int alignment = QVTT_ALIGN_CENTRE;
  COLORREF borderColour = RGB(0, 0, 0);
  int borderSize = 0;
  RECT spacing{3, 3, 3, 3};
};

struct QVToolTipStyle {
  UINT styleFlags = 0;
  COLORREF borderColour = RGB(0, 0, 0);
  int borderSize = 2;
  RECT spacing{3, 3, 3, 3};
  SIZE rounding{11, 11};
  QVToolTipBand header, body, footer;
  int forcedWidth = -1;
  QVToolTipStyle() {
    header.background = footer.background = RGB(240, 240, 255);
  }
};

// What the markup asks of the tool while it is translated.
class QVToolTipMarkupSink {
 public:
  virtual ~QVToolTipMarkupSink() = default;
  virtual void ApplyStyleSection(const std::string& section) = 0;
  virtual void AddStaticSection(const std::string& section) = 0;
  // True when the link was made; its marker then stands in the text.
  virtual bool AddLinkSection(bool picture, const std::string& section, const std::string& content) = 0;
};

// "&...;" yields the characters between; tags as the tooltip knows them;
// bytes 1 and 2 of the caller's own text are dropped, so that only links
// made here carry markers. Unbalanced tags stay as plain text.
[[nodiscard]] std::string QVToolTipTranslateMarkup(std::string_view text, QVToolTipMarkupSink* sink);

// Up to four comma-separated integers (a present empty value gives zeros).
// False when the key is missing or longer than the tooltip reads.
bool QVToolTipReadNumbers(CQVIniFileReader& ini, const char* section, const char* key, int out[4], int* count);
// Three parts 0..255 and no fourth; false (out unchanged) otherwise.
bool QVToolTipReadColour(CQVIniFileReader& ini, const char* section, const char* key, COLORREF* out);
// Every style key of the section; missing keys keep the record's values.
void QVToolTipReadStyle(CQVIniFileReader& ini, const char* section, QVToolTipStyle* style);

}  // namespace rx
