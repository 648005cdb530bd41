/*
 * Turns profile text into a settings record and back. Both directions first pick five section
 * names from the plain, slot or type builders, then move the record key by key; the loader
 * replaces values a window could not use, while the writer stores the record as it stands. Set-up
 * files pass through the same two functions with the plain sections. The defaults of a new window
 * come from the stored sections of its kind, or else from a built-in table laid over what those
 * sections gave.
 */
#include "effectui/visual/core/visu_settings.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "effectui/visual/core/visu_kinds.h"
#include "platform/base/profile_ini.h"

namespace rx {

bool IsOfferedFftSize(int32_t size) {
  // A power of two shares no bit with the number below it: 2048 & 2047 is 0, while 3000 & 2999 is
  // 2992. Zero would pass that test too, but the range test has already turned it away.
  return size >= kMinFftSize && size <= kMaxFftSize && (size & (size - 1)) == 0;
}

bool IsDrawableDbLevel(int32_t db) { return db >= kMinDrawableDb && db <= kMaxDrawableDb; }

bool IsAcceptablePaletteName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name.find("..") != std::string::npos) return false;
  // The cast matters where char is signed: a byte of 0x80 or above, as in UTF-8 text, would be
  // negative there, compare below 0x20 and be refused as a control character.
  for (const char c : name)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

namespace {

// The enum below indexes this array and the name arrays built from it, so both must keep the same
// order.
constexpr const char* kVisBases[5] = {"Factors", "Colors", "Ranges", "FftStuff", "Window"};
enum VisBase { kFactors, kColors, kRanges, kFftStuff, kWindow };
const char* VisTypeName(int type) { return VisuKindName(type); }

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
  // A slot without a known group letter falls back to the plain sections, so a default VisSlot
  // reads and writes unsuffixed names.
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
  // A missing key yields the text of `def`, so `before` survives only where a key is present but
  // unusable. The bound of 1e30 also keeps the cast to float within range, as a float ends near
  // 3.4e38.
  double v = 0;
  // "inf" and "nan" parse as numbers, and no window can draw with them.
  if (!ParseIniDouble(ReadIniString(section.c_str(), key, def, file), &v) || !std::isfinite(v) ||
      std::fabs(v) > 1e30)
    return before;
  return static_cast<float>(v);
}

// Ranges are fractions of the window: below 0 or no number is 0, above 1 is 1.
float ReadRange(const std::string& section, const char* key, const char* def, const std::string& file) {
  double v = 0;
  // The test is negated so that a NaN, which fails each ordered comparison, lands on 0 as well. An
  // infinite value passes it and is cut to 1 below.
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
  int32_t VisuSettings::*member;
};
struct VisColourKey {
  const char* key;
  uint32_t VisuSettings::*member;
};
struct VisFloatKey {
  VisBase base;
  const char* key;
  float VisuSettings::*member;
};

// Only the writer walks this table. The loader names its integer keys one by one, since their
// defaults and checks differ, so a new integer setting has to be added in both places to survive a
// save and a load.
constexpr VisIntKey kVisInts[] = {
    {kFactors, "OsciType", &VisuSettings::type},
    {kFactors, "OsciFlags", &VisuSettings::flags},
    {kFactors, "OsciPeakDecay", &VisuSettings::peakDecay},
    {kFactors, "OsciPeakMin", &VisuSettings::peakMin},
    {kFactors, "OsciPeakMax", &VisuSettings::peakMax},
    {kFactors, "OsciPeakHold", &VisuSettings::peakHold},
    {kFactors, "OsciPeakHoldDownDecay", &VisuSettings::peakHoldDownDecay},
    {kFactors, "OsciAnalyzerBands", &VisuSettings::analyzerBands},
    {kFftStuff, "OsciFftSize", &VisuSettings::fftSize},
    {kFftStuff, "OsciFftOverlap", &VisuSettings::fftOverlap},
    {kFftStuff, "OsciFftSmoothingId", &VisuSettings::fftSmoothingId},
    {kWindow, "Top", &VisuSettings::top},
    {kWindow, "Left", &VisuSettings::left},
    {kWindow, "Bottom", &VisuSettings::bottom},
    {kWindow, "Right", &VisuSettings::right},
};
constexpr VisColourKey kVisColours[] = {
    {"OsciGridColor", &VisuSettings::gridColor},   {"OsciWaveColor", &VisuSettings::waveColor},
    {"OsciBackColor", &VisuSettings::backColor},   {"OsciPeakColor0", &VisuSettings::peakColor0},
    {"OsciPeakColor1", &VisuSettings::peakColor1}, {"OsciPeakColor2", &VisuSettings::peakColor2},
    {"OsciRmsColor", &VisuSettings::rmsColor},
};
// Matched by position with the colour table above: a colour added or moved there needs the same
// change here.
constexpr uint32_t kVisColourDefaults[] = {0xB0B0B0, 0x00FF00, 0x51423B, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFFFFFF};
// Like the integer table, this serves the writer alone; the loader reads the level and the ranges
// by different rules.
constexpr VisFloatKey kVisFloats[] = {
    {kFactors, "OsciReferencePeak", &VisuSettings::referencePeak},
    {kRanges, "OsciRangeXStart", &VisuSettings::rangeXStart},
    {kRanges, "OsciRangeXEnd", &VisuSettings::rangeXEnd},
    {kRanges, "OsciRangeYStart", &VisuSettings::rangeYStart},
    {kRanges, "OsciRangeYEnd", &VisuSettings::rangeYEnd},
};

void WriteFloat(const std::string& section, const char* key, float value, const std::string& file) {
  char text[64];
  // Six decimals are kept, so 0.45 becomes "0.450000" and anything below half a millionth is
  // stored as zero. The longest finite float takes 47 characters with its sign, which fits the
  // buffer.
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  (void)WriteIniString(section.c_str(), key, text, file);
}

}  // namespace

// Picks the sections, then overwrites the record field by field. With a type index, false can also
// come after the whole record has been replaced, so a caller that needs its old values passes a
// copy.
bool LoadVisuSettings(VisuSettings& r, VisSlot slot, const std::string& file, int typeIndex,
                               int modeFlags, const VisWorkArea& area) {
  VisSections sec;
  // Stays -1 for a named slot and for a type's defaults, so sections without "OsciType" read as an
  // empty slot or as a mismatch. The plain sections give kind 3 instead.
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
  // The dB scale holds a tick every few dB of the range: a damaged range of
  // billions of dB would take all memory at the first paint.
  if (!IsDrawableDbLevel(r.peakMin)) r.peakMin = -60;
  // A bad end of the range is replaced on its own; the other end keeps the value the file gave.
  if (!IsDrawableDbLevel(r.peakMax)) r.peakMax = 0;
  r.peakHold = ReadLong(f, "OsciPeakHold", 10000, file);
  r.peakHoldDownDecay = ReadLong(f, "OsciPeakHoldDownDecay", 868, file);
  r.analyzerBands = ReadLong(f, "OsciAnalyzerBands", 50, file);
  // No window shows more bands than the largest transform has bins; a
  // damaged count would have the analyser allocate billions of them.
  if (r.analyzerBands < 1 || r.analyzerBands > kMaxFftSize / 2) r.analyzerBands = 50;
  // The record's own level goes in as the fallback, so what the caller left in this field can show
  // through when the text is unusable.
  r.referencePeak = ReadFloat(f, "OsciReferencePeak", "0.0", r.referencePeak, file);
  const std::string& fft = sec.name[kFftStuff];
  r.fftSize = ReadLong(fft, "OsciFftSize", kDefaultFftSize, file);
  // A size the analyser cannot transform would make every tick fail.
  if (!IsOfferedFftSize(r.fftSize)) r.fftSize = kDefaultFftSize;
  r.fftOverlap = ReadLong(fft, "OsciFftOverlap", 0, file);
  r.fftSmoothingId = ReadLong(fft, "OsciFftSmoothingId", -1, file);
  if (r.fftSmoothingId < -1 || r.fftSmoothingId > 3) r.fftSmoothingId = -1;
  const std::string& colours = sec.name[kColors];
  // The cut comes before the check, so a name of 300 characters is shortened to 255 and judged by
  // its other properties, not refused for its length.
  r.palette = ReadIniString(colours.c_str(), "OsciPalette", "", file).substr(0, 255);
  // The name becomes part of a path: a file must not lead it out of the
  // preset folder.
  if (!r.palette.empty() && !IsAcceptablePaletteName(r.palette)) r.palette.clear();
  // Colours travel through the profile as signed integers. The writer casts to int and this casts
  // back, which keeps all 32 bits.
  for (size_t i = 0; i < std::size(kVisColours); ++i)
    r.*kVisColours[i].member =
        static_cast<uint32_t>(ReadLong(colours, kVisColours[i].key, static_cast<int32_t>(kVisColourDefaults[i]), file));
  const std::string& ranges = sec.name[kRanges];
  r.rangeXStart = ReadRange(ranges, "OsciRangeXStart", "0.0", file);
  r.rangeXEnd = ReadRange(ranges, "OsciRangeXEnd", "1.0", file);
  r.rangeYStart = ReadRange(ranges, "OsciRangeYStart", "0.0", file);
  r.rangeYEnd = ReadRange(ranges, "OsciRangeYEnd", "0.45", file);
  const std::string& w = sec.name[kWindow];
  // The default place is the lower right corner: an area of 1920 by 1080 gives top 755, left 1720,
  // bottom 1055 and right 1920, a window 200 wide and 300 high.
  r.top = ReadLong(w, "Top", area.bottom - 325, file);
  r.left = ReadLong(w, "Left", area.right - 200, file);
  r.bottom = ReadLong(w, "Bottom", area.bottom - 25, file);
  r.right = ReadLong(w, "Right", area.right, file);
  // For a type's defaults this tells whether the file really holds them: without the key the type
  // was read as -1, which matches no named type.
  return typeIndex == -1 || r.type == typeIndex;
}

// The type sections follow the record's own type, not an argument, and a type without a name
// writes nothing. Results of the single writes are dropped, so a caller that must know whether the
// file was written has to read it back.
void SaveVisuSettings(const VisuSettings& r, const VisuSettings* ref, VisSlot slot,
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
  // With a reference, equal values are skipped, so the file must already hold the reference's
  // values for the record to be complete. With none, the full tables are written.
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


bool LoadVisuSetupFile(VisuSettings& record, const std::string& path) {
  // The reader fills what a file lacks with defaults: a file without the
  // analyser's type is no set-up at all.
  constexpr const char* kMissing = "\x01";
  // The default handed in is a text no type number would have, so getting it back means the key is
  // absent. Any real default would look like a stored value.
  if (ReadIniString("Factors", "OsciType", kMissing, path) == kMissing) return false;
  // Loading goes into a copy that replaces the record only at the end, so an early return leaves
  // the caller's settings alone.
  VisuSettings copy = record;
  copy.fftSize = kDefaultFftSize;
  copy.fftOverlap = 0;
  copy.fftSmoothingId = -1;
  copy.palette.clear();
  copy.rangeXStart = copy.rangeYStart = 0.0f;
  copy.rangeXEnd = copy.rangeYEnd = 1.0f;
  // The loader keeps the level it finds here when the file's text is unusable, so the caller's old
  // level must not be left in place.
  copy.referencePeak = 0.0f;
  if (!LoadVisuSettings(copy, VisSlot{}, path, -1, kVisModePreset, VisWorkArea{})) return false;
  record = copy;
  return true;
}

bool SaveVisuSetupFile(const VisuSettings& record, const std::string& path) {
  // Written beside and moved over: a failed write leaves the old set-up.
  const std::string work = path + ".tmp";
  // The writer changes keys within a file, so a leftover work file would mix its old keys with the
  // new ones and could satisfy the read-back although nothing was written.
  std::remove(work.c_str());
  SaveVisuSettings(record, nullptr, VisSlot{}, work, 0, 1);
  VisuSettings back;
  if (!LoadVisuSettings(back, VisSlot{}, work, -1, kVisModePreset, VisWorkArea{}) || back.type != record.type) {
    std::remove(work.c_str());
    return false;
  }
  if (std::rename(work.c_str(), path.c_str()) != 0) {
    std::remove(work.c_str());
    return false;
  }
  return true;
}

bool SetDefaultWindowRect(VisuSettings& s, int32_t kind, int flags) {
  struct Rect {
    // The order is left, top, right, bottom, unlike the record's window keys: {0, 300, 400, 500}
    // is 400 wide and 200 high.
    int32_t left, top, right, bottom;
  };
  Rect r{};
  switch (kind) {
    case 0:
    case 3:
    case 4: r = {0, 300, 400, 500}; break;
    case 1: r = {0, 300, 200, 500}; break;
    case 2:
      // The meter keeps the rectangle it has unless it is made tall.
      if ((flags & kVisDefaultsTallMeter) == 0) return true;
      r = {0, 300, 150, 718};
      break;
    case 6:
    case 7: r = {0, 400, 400, 500}; break;
    case 8:
    case 9: r = {0, 400, 200, 500}; break;
    default: return false;
  }
  s.left = r.left;
  s.top = r.top;
  s.right = r.right;
  s.bottom = r.bottom;
  return true;
}

// Tries the stored defaults of the kind first, then lays the built-in ones over the record. Stored
// defaults that hold the kind are taken whole, without any built-in value.
bool SetVisualisationDefaults(VisuSettings& s, int32_t kind, int flags, const std::string& file, char recentLetter,
                              const VisWorkArea& area) {
  if ((flags & kVisDefaultsBuiltInOnly) == 0) {
    if (kind == -1) {
      // An empty slot: the record sections without suffix.
      (void)LoadVisuSettings(s, VisSlot{}, file, -1, kVisModePreset, area);
      return true;
    }
    // The flags decide before the letter, and playback wins if both group bits are set. A letter
    // other than 'R' counts as playback.
    const int group = (flags & kVisModePlayback) != 0 ? kVisModePlayback
                      : (flags & kVisModeRecord) != 0 ? kVisModeRecord
                      : recentLetter == 'R'           ? kVisModeRecord
                                                      : kVisModePlayback;
    // The load works on a copy, but a mismatch does not discard it: the copy becomes the base for
    // the built-in values below.
    VisuSettings stored = s;
    if (LoadVisuSettings(stored, VisSlot{}, file, kind, group, area)) {
      s = stored;
      return true;
    }
    // Keys the kind's sections lack keep the profile's defaults.
    s = stored;
  }
  // Fields not assigned from here on keep what the record or the profile gave, namely the ranges,
  // the reference level and the RMS colour, and the FFT fields of kinds without a transform.
  s.type = kind;
  s.flags = 0;
  // The kind and the cleared flags are already stored at this point, so a caller given false still
  // finds both changed.
  if (kind < 0 || kind > 9 || kind == 5) return false;
  struct Row {
    int32_t flags, speed, maxDb, minDb, bands;
    bool fft;
    int32_t fftSize, fftOverlap, fftWindow;
    const char* palette;
    uint32_t back, level0, level1, level2;
  };
  // Indexed by kind, so the empty row must stay to hold the place of kind 5, which the check above
  // keeps from being used.
  static constexpr Row kRows[10] = {
      {0x402, 333, 0, 0, 0, false, 0, 0, 0, "", 0x51423B, 0x00FF00, 0x00FFFF, 0x0000FF},
      {0x402, 100, 0, 0, 0, false, 0, 0, 0, "", 0x51423B, 0x00FF00, 0x00FFFF, 0x0000FF},
      {0x240A, 333, 0, -60, 2, false, 0, 0, 0, "2006", 0x51423B, 0x00FF00, 0x00FFFF, 0x0000FF},
      {0x10001A, 333, -6, -60, 20, true, 2048, 0, 2, "2006", 0x51423B, 0x00FF00, 0x00FFFF, 0x0000FF},
      {0x50000A, 50, -6, -90, 200, true, 2048, 50, 2, "2006", 0x51423B, 0x2D5A00, 0x80FFFF, 0x0000FF},
      {},
      {0x0A, 50, 0, -90, 0, false, 0, 0, 0, "CorrMet", 0x000000, 0x00FF00, 0x00FFFF, 0x0000FF},
      {0x0A, 50, 0, -90, 0, false, 0, 0, 0, "DirMet", 0x000000, 0x00FF00, 0x00FFFF, 0x0000FF},
      {0, 1000, 0, 0, 0, false, 0, 0, 0, "2006", 0x51423B, 0x00FF00, 0x00FFFF, 0x0000FF},
      {0x0A, 1000, 0, -90, 0, false, 0, 0, 0, "TunerMet", 0x51423B, 0x00FF00, 0x00FFFF, 0x0000FF},
  };
  const Row& r = kRows[kind];
  s.flags = r.flags;
  s.peakDecay = r.speed;
  s.peakMax = r.maxDb;
  s.peakMin = r.minDb;
  s.analyzerBands = r.bands;
  s.peakHold = 500;
  s.peakHoldDownDecay = 1736;
  s.gridColor = 0x282828;
  s.waveColor = 0xFFDFBF;
  // Only kinds 3 and 4 carry FFT values; for the others the zeros in the row are placeholders and
  // must not reach the record, since 0 is no valid transform size.
  if (r.fft) {
    s.fftSize = r.fftSize;
    s.fftOverlap = r.fftOverlap;
    s.fftSmoothingId = r.fftWindow;
  }
  s.palette = r.palette;
  s.backColor = r.back;
  s.peakColor0 = r.level0;
  s.peakColor1 = r.level1;
  s.peakColor2 = r.level2;
  (void)SetDefaultWindowRect(s, kind, flags);
  return true;
}

}  // namespace rx
