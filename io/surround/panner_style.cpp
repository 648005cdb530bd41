#include "io/surround/panner_style.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/profile.h"

namespace rx {

namespace {

constexpr long kMostPixels = 32767;

// The numbers of a value, parted by blanks, tabs or commas.
std::vector<long> Numbers(const std::string& text) {
  std::vector<long> out;
  const char* p = text.c_str();
  while (*p != '\0') {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p) {
      ++p;
      continue;
    }
    out.push_back(v);
    p = end;
  }
  return out;
}

class StyleReader {
 public:
  explicit StyleReader(const std::string& path) { loaded_ = !path.empty() && ini_.Load(path); }

  // A rectangle turned inside out or past any screen (a damaged or
  // hand-edited file) is no picture's place: the built-in one stays, and
  // no meter is made of a size no window can have.
  void Rect(const char* key, RECT* r) const {
    const std::vector<long> v = Values(key);
    if (v.size() < 4) return;
    const auto on = [](long x) { return x >= 0 && x <= kMostPixels; };
    if (!on(v[0]) || !on(v[1]) || !on(v[2]) || !on(v[3]) || v[2] < v[0] || v[3] < v[1]) return;
    *r = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]), static_cast<LONG>(v[3])};
  }
  // Numbers past a pixel count are taken at their nearest, so that the
  // meters' sums of bars stay within a word.
  void Int(const char* key, int* i) const {
    const std::vector<long> v = Values(key);
    if (!v.empty()) *i = static_cast<int>(std::clamp<long>(v[0], -kMostPixels, kMostPixels));
  }
  void Colour(const char* key, COLORREF* c) const {
    const std::vector<long> v = Values(key);
    auto part = [](long x) { return static_cast<int>(x < 0 ? 0 : x > 255 ? 255 : x); };
    if (v.size() >= 3) *c = RGB(part(v[0]), part(v[1]), part(v[2]));
  }

 private:
  std::vector<long> Values(const char* key) const {
    if (!loaded_) return {};
    const std::optional<std::string> text = ini_.Get(kPannerStyleSection, key);
    return text ? Numbers(*text) : std::vector<long>{};
  }

  platform::IniFile ini_;
  bool loaded_ = false;
};

}  // namespace

PannerStyle ReadPannerStyle(const std::string& folder) {
  PannerStyle s;
  if (folder.empty()) return s;
  const StyleReader r(folder + "v8_style.ini");
  r.Rect("rcBtnRec", &s.recordButton);
  r.Rect("rcDIBPeakInput", &s.input.picture);
  r.Rect("rcDIBPeakOutput", &s.output.picture);
  r.Int("nInputPeaks", &s.inputPeaks);
  r.Int("nInputPeakThickness", &s.inputPeakThickness);
  r.Int("nInputPeakDistance", &s.inputPeakDistance);
  r.Int("nInputPeakOffset", &s.input.offset);
  r.Int("nInputPeakRange", &s.input.range);
  // (The key is spelt so in the style files.)
  r.Int("nIputPeakHeadBuffer", &s.input.headBuffer);
  r.Int("nInputPeakHighPos", &s.input.highPos);
  r.Int("nInputPeakLowPos", &s.input.lowPos);
  r.Int("nInputPeakHighLevel", &s.input.highLevel);
  r.Int("nInputPeakLowLevel", &s.input.lowLevel);
  r.Int("nOutputPeakOffset", &s.output.offset);
  r.Int("nOutputPeakRange", &s.output.range);
  r.Int("nOutputPeakHeadBuffer", &s.output.headBuffer);
  r.Int("nOutputPeakHighPos", &s.output.highPos);
  r.Int("nOutputPeakLowPos", &s.output.lowPos);
  r.Int("nOutputPeakHighLevel", &s.output.highLevel);
  r.Int("nOutputPeakLowLevel", &s.output.lowLevel);
  r.Int("nPeakMAXThickness", &s.peakMaxThickness);
  r.Int("nPeakMAXGap", &s.peakMaxGap);
  r.Colour("crPeakMAX", &s.peakMax);
  r.Colour("colorDotedGridLine", &s.dottedGrid);
  r.Colour("colorLegendText", &s.legendText);
  r.Colour("colorShadowGridLine", &s.shadowGrid);
  r.Colour("colorZeroGridLine", &s.zeroGrid);
  r.Colour("colorNameText", &s.nameText);
  r.Colour("colorNameTextDisable", &s.nameTextDisabled);
  r.Colour("colorVolumeText", &s.volumeText);
  r.Colour("colorDelayText", &s.delayText);
  r.Colour("colorVolumeBG", &s.volumeBack);
  r.Colour("colorDelayBG", &s.delayBack);
  // The meters draw at least one bar.
  if (s.inputPeaks < 1) s.inputPeaks = 1;
  return s;
}

bool PannerGraphicsPresent(const std::string& folder) {
  return !folder.empty() && platform::FileExists(folder + kPannerStyleBitmap) &&
         platform::FileExists(folder + kPannerStylePressedBitmap);
}

}  // namespace rx
