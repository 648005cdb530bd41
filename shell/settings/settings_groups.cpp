#include "shell/settings/settings_groups.h"

#include <cmath>
#include <cstdio>

#include "shell/settings/ini_access.h"

namespace rx {
namespace {

constexpr const char* kVisBases[5] = {"Factors", "Colors", "Ranges", "FftStuff", "Window"};
enum VisBase { kFactors, kColors, kRanges, kFftStuff, kWindow };
constexpr const char* kVisTypeNames[10] = {"Osci", "Phase", "Peak", "Fft1", "Fft2",
                                           "Fft3", "Corr",  "Dir",  "Bit",  "Tuner"};

const char* VisTypeName(int type) { return type >= 0 && type < 10 ? kVisTypeNames[type] : nullptr; }

// The five section names: plain, of a slot ("Factors_P3"), or of a type's
// defaults ("Factors_Def_P_Fft1").
struct VisSections {
  std::string name[5];
};

VisSections PlainSections() {
  VisSections s;
  for (int i = 0; i < 5; ++i) s.name[i] = kVisBases[i];
  return s;
}

VisSections SlotSections(VisSlot slot) {
  if (slot.group != 'P' && slot.group != 'R') return PlainSections();
  VisSections s;
  for (int i = 0; i < 5; ++i) s.name[i] = std::string(kVisBases[i]) + "_" + slot.group + std::to_string(slot.number);
  return s;
}

VisSections TypeSections(char letter, const char* typeName) {
  VisSections s;
  for (int i = 0; i < 5; ++i) s.name[i] = std::string(kVisBases[i]) + "_Def_" + letter + "_" + typeName;
  return s;
}

// A float text; a text that is no number keeps the value before.
float ReadFloat(const std::string& section, const char* key, const char* def, float before, const std::string& file) {
  double v = 0;
  return ParseIniDouble(ReadIniString(section.c_str(), key, def, file), &v) ? static_cast<float>(v) : before;
}

// Ranges are fractions of the window: below 0 or no number is 0, above 1 is 1.
float ReadRange(const std::string& section, const char* key, const char* def, const std::string& file) {
  double v = 0;
  if (!ParseIniDouble(ReadIniString(section.c_str(), key, def, file), &v) || !(v >= 0.0)) return 0.0f;
  return v > 1.0 ? 1.0f : static_cast<float>(v);
}

int32_t ReadLong(const std::string& section, const char* key, int32_t def, const std::string& file) {
  return ReadIniIntText(section.c_str(), key, def, file);
}

// One integer key of a record with its section.
struct VisIntKey {
  VisBase base;
  const char* key;
  int32_t VisualisationSettings::*member;
};
struct VisColourKey {
  const char* key;
  uint32_t VisualisationSettings::*member;
};
struct VisFloatKey {
  VisBase base;
  const char* key;
  float VisualisationSettings::*member;
};

constexpr VisIntKey kVisInts[] = {
    {kFactors, "OsciType", &VisualisationSettings::type},
    {kFactors, "OsciFlags", &VisualisationSettings::flags},
    {kFactors, "OsciPeakDecay", &VisualisationSettings::peakDecay},
    {kFactors, "OsciPeakMin", &VisualisationSettings::peakMin},
    {kFactors, "OsciPeakMax", &VisualisationSettings::peakMax},
    {kFactors, "OsciPeakHold", &VisualisationSettings::peakHold},
    {kFactors, "OsciPeakHoldDownDecay", &VisualisationSettings::peakHoldDownDecay},
    {kFactors, "OsciAnalyzerBands", &VisualisationSettings::analyzerBands},
    {kFftStuff, "OsciFftSize", &VisualisationSettings::fftSize},
    {kFftStuff, "OsciFftOverlap", &VisualisationSettings::fftOverlap},
    {kFftStuff, "OsciFftSmoothingId", &VisualisationSettings::fftSmoothingId},
    {kWindow, "Top", &VisualisationSettings::top},
    {kWindow, "Left", &VisualisationSettings::left},
    {kWindow, "Bottom", &VisualisationSettings::bottom},
    {kWindow, "Right", &VisualisationSettings::right},
};
constexpr VisColourKey kVisColours[] = {
    {"OsciGridColor", &VisualisationSettings::gridColor},   {"OsciWaveColor", &VisualisationSettings::waveColor},
    {"OsciBackColor", &VisualisationSettings::backColor},   {"OsciPeakColor0", &VisualisationSettings::peakColor0},
    {"OsciPeakColor1", &VisualisationSettings::peakColor1}, {"OsciPeakColor2", &VisualisationSettings::peakColor2},
    {"OsciRmsColor", &VisualisationSettings::rmsColor},
};
constexpr uint32_t kVisColourDefaults[] = {0xB0B0B0, 0x00FF00, 0x51423B, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFFFFFF};
constexpr VisFloatKey kVisFloats[] = {
    {kFactors, "OsciReferencePeak", &VisualisationSettings::referencePeak},
    {kRanges, "OsciRangeXStart", &VisualisationSettings::rangeXStart},
    {kRanges, "OsciRangeXEnd", &VisualisationSettings::rangeXEnd},
    {kRanges, "OsciRangeYStart", &VisualisationSettings::rangeYStart},
    {kRanges, "OsciRangeYEnd", &VisualisationSettings::rangeYEnd},
};

void WriteFloat(const std::string& section, const char* key, float value, const std::string& file) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  (void)WriteIniString(section.c_str(), key, text, file);
}

}  // namespace

bool ReadVisualisationSettings(VisualisationSettings& r, VisSlot slot, const std::string& file, int typeIndex,
                               int modeFlags, const VisWorkArea& area) {
  VisSections sec;
  int32_t defaultType = -1;
  if ((modeFlags & kVisModePreset) != 0) {
    sec = PlainSections();
    defaultType = 3;
  } else if (typeIndex == -1) {
    sec = SlotSections(slot);
    if (slot.group != 'P' && slot.group != 'R') defaultType = 3;
  } else {
    const char* name = VisTypeName(typeIndex);
    if (name == nullptr) return false;
    // Without a group asked for, the playback group's defaults (the record
    // group's windows are not kept apart yet).
    const char letter = (modeFlags & kVisModePlayback) != 0 ? 'P' : (modeFlags & kVisModeRecord) != 0 ? 'R' : 'P';
    sec = TypeSections(letter, name);
  }
  const std::string& f = sec.name[kFactors];
  r.type = ReadLong(f, "OsciType", defaultType, file);
  r.flags = ReadLong(f, "OsciFlags", 24, file);
  r.peakDecay = ReadLong(f, "OsciPeakDecay", 333, file);
  r.peakMin = ReadLong(f, "OsciPeakMin", -60, file);
  r.peakMax = ReadLong(f, "OsciPeakMax", 0, file);
  r.peakHold = ReadLong(f, "OsciPeakHold", 10000, file);
  r.peakHoldDownDecay = ReadLong(f, "OsciPeakHoldDownDecay", 868, file);
  r.analyzerBands = ReadLong(f, "OsciAnalyzerBands", 50, file);
  r.referencePeak = ReadFloat(f, "OsciReferencePeak", "0.0", r.referencePeak, file);
  const std::string& fft = sec.name[kFftStuff];
  r.fftSize = ReadLong(fft, "OsciFftSize", 2048, file);
  r.fftOverlap = ReadLong(fft, "OsciFftOverlap", 0, file);
  r.fftSmoothingId = ReadLong(fft, "OsciFftSmoothingId", -1, file);
  const std::string& colours = sec.name[kColors];
  r.palette = ReadIniString(colours.c_str(), "OsciPalette", "", file).substr(0, 255);
  for (size_t i = 0; i < std::size(kVisColours); ++i)
    r.*kVisColours[i].member =
        static_cast<uint32_t>(ReadLong(colours, kVisColours[i].key, static_cast<int32_t>(kVisColourDefaults[i]), file));
  const std::string& ranges = sec.name[kRanges];
  r.rangeXStart = ReadRange(ranges, "OsciRangeXStart", "0.0", file);
  r.rangeXEnd = ReadRange(ranges, "OsciRangeXEnd", "1.0", file);
  r.rangeYStart = ReadRange(ranges, "OsciRangeYStart", "0.0", file);
  r.rangeYEnd = ReadRange(ranges, "OsciRangeYEnd", "0.45", file);
  const std::string& w = sec.name[kWindow];
  r.top = ReadLong(w, "Top", area.bottom - 325, file);
  r.left = ReadLong(w, "Left", area.right - 200, file);
  r.bottom = ReadLong(w, "Bottom", area.bottom - 25, file);
  r.right = ReadLong(w, "Right", area.right, file);
  return typeIndex == -1 || r.type == typeIndex;
}

void WriteVisualisationSettings(const VisualisationSettings& r, const VisualisationSettings* ref, VisSlot slot,
                                const std::string& file, char typeLetter, int plain) {
  VisSections sec;
  if (plain != 0) {
    sec = PlainSections();
  } else if (typeLetter != 0 && typeLetter != '?') {
    const char* name = VisTypeName(r.type);
    if (name == nullptr) return;
    sec = TypeSections(typeLetter, name);
  } else {
    sec = SlotSections(slot);
  }
  for (const VisIntKey& k : kVisInts)
    if (ref == nullptr || ref->*k.member != r.*k.member)
      (void)WriteIniInt(sec.name[k.base].c_str(), k.key, r.*k.member, file);
  for (const VisColourKey& k : kVisColours)
    if (ref == nullptr || ref->*k.member != r.*k.member)
      (void)WriteIniInt(sec.name[kColors].c_str(), k.key, static_cast<int>(r.*k.member), file);
  for (const VisFloatKey& k : kVisFloats)
    if (ref == nullptr || ref->*k.member != r.*k.member) WriteFloat(sec.name[k.base], k.key, r.*k.member, file);
  if (ref == nullptr || ref->palette != r.palette)
    (void)WriteIniString(sec.name[kColors].c_str(), "OsciPalette", r.palette.c_str(), file);
}

namespace {

struct ColourKey {
  const char* section;
  const char* key;
  uint32_t ColourSet::*member;
};

// In reading order.
constexpr ColourKey kReadColours[] = {
    {"Colors", "Envelopes", &ColourSet::Envelopes},
    {"Colors", "RubberBands", &ColourSet::RubberBands},
    {"Colors", "PanoramaRubberBands", &ColourSet::PanoramaRubberBands},
    {"Colors", "Grid", &ColourSet::Grid},
    {"Colors", "ForeGround", &ColourSet::ForeGround},
    {"Colors", "BackGround", &ColourSet::BackGround},
    {"Colors", "BackGround2", &ColourSet::BackGround2},
    {"Colors", "DlgBackGround", &ColourSet::DlgBackGround},
    {"Colors", "DlgBackGround2", &ColourSet::DlgBackGround2},
    {"Colors", "SelectedObjectForeGround", &ColourSet::SelectedObjectForeGround},
    {"Colors", "SelectedObjectEnvelope", &ColourSet::SelectedObjectEnvelope},
    {"Colors", "LastObjectForeGround", &ColourSet::LastObjectForeGround},
    {"Colors", "SelectedObjectColor", &ColourSet::SelectedObjectColor},
    {"Colors", "SelectedObjectColor2", &ColourSet::SelectedObjectColor2},
    {"Colors", "VIP Background", &ColourSet::VipBackground},
    {"Colors", "VIP Background2", &ColourSet::VipBackground2},
    {"Colors", "VIP Background Transparent", &ColourSet::VipBackgroundTransparent},
    {"Colors", "VIP Background CrossFade", &ColourSet::VipBackgroundCrossFade},
    {"Colors", "HighlightCrossFadeBackGround", &ColourSet::HighlightCrossFadeBackGround},
    {"Colors", "RulerTextColor", &ColourSet::RulerTextColor},
    {"Colors", "TimeWindowFont", &ColourSet::TimeWindowFont},
    {"Colors", "TimeWindowBack", &ColourSet::TimeWindowBack},
    {"Colors_P0", "OsciWaveColor", &ColourSet::OsciWaveColor},
    {"Colors_P0", "OsciBackColor", &ColourSet::OsciBackColor},
    {"Colors_P0", "OsciGridColor", &ColourSet::OsciGridColor},
    {"Colors_P0", "OsciPeakColor0", &ColourSet::OsciPeakColor0},
    {"Colors_P0", "OsciPeakColor1", &ColourSet::OsciPeakColor1},
    {"Colors_P0", "OsciPeakColor2", &ColourSet::OsciPeakColor2},
    {"Colors_P0", "OsciRmsColor", &ColourSet::OsciRmsColor},
};

// Written; the foregrounds of selected and last objects, the selected
// object's envelope and the RMS colour are only read, "Window" only written.
constexpr ColourKey kWrittenColours[] = {
    {"Colors", "BackGround", &ColourSet::BackGround},
    {"Colors", "BackGround2", &ColourSet::BackGround2},
    {"Colors", "DlgBackGround", &ColourSet::DlgBackGround},
    {"Colors", "DlgBackGround2", &ColourSet::DlgBackGround2},
    {"Colors", "SelectedObjectColor", &ColourSet::SelectedObjectColor},
    {"Colors", "SelectedObjectColor2", &ColourSet::SelectedObjectColor2},
    {"Colors_P0", "OsciGridColor", &ColourSet::OsciGridColor},
    {"Colors_P0", "OsciWaveColor", &ColourSet::OsciWaveColor},
    {"Colors_P0", "OsciPeakColor0", &ColourSet::OsciPeakColor0},
    {"Colors_P0", "OsciPeakColor1", &ColourSet::OsciPeakColor1},
    {"Colors_P0", "OsciPeakColor2", &ColourSet::OsciPeakColor2},
    {"Colors_P0", "OsciBackColor", &ColourSet::OsciBackColor},
    {"Colors", "RubberBands", &ColourSet::RubberBands},
    {"Colors", "PanoramaRubberBands", &ColourSet::PanoramaRubberBands},
    {"Colors", "ForeGround", &ColourSet::ForeGround},
    {"Colors", "Envelopes", &ColourSet::Envelopes},
    {"Colors", "Grid", &ColourSet::Grid},
    {"Colors", "VIP Background", &ColourSet::VipBackground},
    {"Colors", "VIP Background2", &ColourSet::VipBackground2},
    {"Colors", "VIP Background Transparent", &ColourSet::VipBackgroundTransparent},
    {"Colors", "VIP Background CrossFade", &ColourSet::VipBackgroundCrossFade},
    {"Colors", "HighlightCrossFadeBackGround", &ColourSet::HighlightCrossFadeBackGround},
    {"Colors", "RulerTextColor", &ColourSet::RulerTextColor},
    {"Colors", "Window", &ColourSet::Window},
    {"Colors", "TimeWindowBack", &ColourSet::TimeWindowBack},
    {"Colors", "TimeWindowFont", &ColourSet::TimeWindowFont},
};

std::string RowsText(const int32_t rows[5]) {
  char text[64];
  std::snprintf(text, sizeof text, "%2d,%2d,%2d,%2d,%2d", rows[0], rows[1], rows[2], rows[3], rows[4]);
  return text;
}

std::string DisplayKey(const char* base, int n) {
  std::string key = base;
  key.back() = static_cast<char>('0' + n);
  return key;
}

}  // namespace

void ReadColorSettings(ColourSet& c, const std::string& file) {
  for (const ColourKey& k : kReadColours) c.*k.member = ReadIniColor(k.section, k.key, c.*k.member, file);
}

void WriteColorSettings(const ColourSet& c, const ColourSet* ref, const std::string& file) {
  for (const ColourKey& k : kWrittenColours)
    if (ref == nullptr || ref->*k.member != c.*k.member)
      (void)WriteIniInt(k.section, k.key, static_cast<int>(c.*k.member), file);
}

void RestoreDefaultColours(ColourSet& c) {
  const ColourSet defaults;
  for (uint32_t ColourSet::*m : kColourSlots) c.*m = defaults.*m;
}

void ReadTimeDisplaySettings(TimeDisplayRows& d, const std::string& file) {
  for (int n = 0; n < 4; ++n) {
    const int32_t count = ReadIniIntText("Factors", DisplayKey("TimeDisplayRows0", n).c_str(), d.count[n], file);
    d.count[n] = count < 0 ? 0 : count > 5 ? 5 : count;
    const std::string text =
        ReadIniString("Factors", DisplayKey("TimeEditMap0", n).c_str(), RowsText(d.rows[n]), file).substr(0, 255);
    int v[5];
    // Only a whole map is taken; a unit the displays do not know is row 0.
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4]) == 5)
      for (int i = 0; i < 5; ++i) d.rows[n][i] = v[i] < 0 || v[i] > 23 ? 0 : v[i];
  }
}

void WriteTimeDisplaySettings(const TimeDisplayRows& d, const TimeDisplayRows* ref, const std::string& file) {
  for (int n = 0; n < 4; ++n) {
    if (ref == nullptr || ref->count[n] != d.count[n])
      (void)WriteIniInt("Factors", DisplayKey("TimeDisplayRows0", n).c_str(), d.count[n], file);
    const std::string text = RowsText(d.rows[n]);
    if (ref == nullptr || RowsText(ref->rows[n]) != text)
      (void)WriteIniString("Factors", DisplayKey("TimeEditMap0", n).c_str(), text.c_str(), file);
  }
}

}  // namespace rx
