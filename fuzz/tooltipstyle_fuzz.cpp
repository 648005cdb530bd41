// Any bytes as the tooltip's style file and as a tooltip text: the first
// half is read as the style file (every section through the style reader
// and the number and colour rules), the second half translated as markup
// whose style, static and link requests read that same file; the result
// is laid out with a fixed measure, so that wrapping and banding see
// whatever the markup and the style produce, and placed on a screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "guikit/controls/tooltip_layout.h"
#include "guikit/controls/tooltip_markup.h"
#include "guikit/framework/ini_reader.h"

namespace {

class Sink : public rx::QVToolTipMarkupSink {
 public:
  Sink(rx::CQVIniFileReader* ini, rx::QVToolTipStyle* style) : ini_(ini), style_(style) {}
  void ApplyStyleSection(const std::string& section) override {
    rx::QVToolTipReadStyle(*ini_, section.c_str(), style_);
  }
  void AddStaticSection(const std::string& section) override {
    int v[4];
    int n = 0;
    rx::QVToolTipReadNumbers(*ini_, section.c_str(), "TT_STATIC_RECT", v, &n);
  }
  bool AddLinkSection(bool, const std::string& section, const std::string&) override {
    COLORREF c = 0;
    rx::QVToolTipReadColour(*ini_, section.c_str(), "LNK_PLAIN", &c);
    ++links;
    return (section.size() & 1) != 0;
  }
  int links = 0;

 private:
  rx::CQVIniFileReader* ini_;
  rx::QVToolTipStyle* style_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const std::string file = all.substr(0, size / 2), markup = all.substr(size / 2);
  rx::CQVIniFileReader ini;
  ini.OpenText(file.c_str(), file.size());
  rx::QVToolTipStyle style;
  for (const rx::QVIniSection& s : ini.Sections()) rx::QVToolTipReadStyle(ini, s.name.c_str(), &style);
  Sink sink(&ini, &style);
  const std::string text = rx::QVToolTipTranslateMarkup(markup, &sink);
  rx::QVToolTipMeasure measure;
  measure.text = [](const std::string& s) { return SIZE{LONG(7 * s.size()), 12}; };
  measure.link = [&sink](int index) { return index < sink.links ? SIZE{25, 14} : SIZE{}; };
  if (style.forcedWidth > 4096) style.forcedWidth = 4096;
  const rx::QVToolTipLayout layout = rx::QVToolTipLayOut(text, &style, measure);
  // Where the lines and the window go, for whatever size the style made.
  (void)rx::QVToolTipLinePositions(layout, style, POINT{style.rounding.cx / 2, style.rounding.cy / 2});
  for (UINT flags : {0u, UINT(rx::QVTT_SHOW_ABOVE)})
    (void)rx::QVToolTipPlace(POINT{1900, 1000}, flags, layout.window, RECT{0, 0, 1920, 1080}, style);
  return 0;
}
