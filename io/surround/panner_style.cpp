#include "io/surround/panner_style.h"

#include <cstdlib>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/profile.h"

namespace rx {

namespace {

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

  void Rect(const char* key, RECT* r) const {
    const std::vector<long> v = Values(key);
    auto at = [&](size_t i) { return static_cast<LONG>(v[i]); };
    if (v.size() >= 4) *r = RECT{at(0), at(1), at(2), at(3)};
  }
  void Int(const char* key, int* i) const {
    const std::vector<long> v = Values(key);
    if (!v.empty()) *i = static_cast<int>(v[0]);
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
