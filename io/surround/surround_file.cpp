#include "io/surround/surround_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/mixing/setup_publish.h"
#include "io/surround/surround_gains.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"

namespace rx {

namespace {

constexpr const char* kSection = "SurroundPan";

std::string Real(double v) {
  char b[512];
  std::snprintf(b, sizeof b, "%lf", v);
  return b;
}
std::string Whole(long v) { return std::to_string(v); }
// The integer part of a delay; a damaged value read from a file is taken
// at the nearest one a word holds.
long WholePart(float v) { return std::isfinite(v) ? static_cast<long>(std::clamp(v, -2.0e9f, 2.0e9f)) : 0; }

// A real key as the C library reads it, from at most `room` characters.
double ReadReal(const platform::IniFile& ini, const std::string& section, const std::string& key, const char* def,
                size_t room = 100) {
  std::string text = ini.GetString(section, key, def);
  if (text.size() >= room) text.resize(room - 1);
  // "nan" and "inf" read as numbers, and no set-up value means either: the
  // key is taken as missing.
  const double v = std::strtod(text.c_str(), nullptr);
  return std::isfinite(v) ? v : std::strtod(def, nullptr);
}

std::string SpeakerSection(const SpeakerLayout& layout, int i) { return std::to_string(layout.positionCode[i]); }

// A real of the file as a float field: beyond the float range it is taken
// at the largest one (a conversion from there would be undefined).
float AsFloat(double v) {
  constexpr double kMost = 3.4028234663852886e38;
  return std::isnan(v) ? static_cast<float>(v) : static_cast<float>(std::clamp(v, -kMost, kMost));
}

// A set-up file of 32 speakers is a few kilobytes: anything this large is
// no set-up, and reading it whole would take memory many times its size.
constexpr int64_t kMostSetupFileBytes = int64_t{1} << 20;

bool TooLargeForASetup(const std::string& path) { return platform::FileSize(path) > kMostSetupFileBytes; }

}  // namespace

double SurroundDisplayValue(int kind, double v, int mode, int rate) {
  switch (kind) {
    case kSurroundValueX: {
      double d = (v - kFieldCentreX) / kFieldWidth * -200.0;
      if (mode == 1) d = std::clamp(d * 1.07, -100.0, 100.0);
      return d;
    }
    case kSurroundValueY: {
      double d = (v - kFieldCentreY) / kFieldHeight * -200.0;
      if (mode == 1) d = std::clamp(static_cast<double>(static_cast<float>(d)) * 1.11, -100.0, 100.0);
      return d;
    }
    case kSurroundValueWidth:
      if (mode == 0) return std::clamp((v >= 0.0 ? v * 0.6 : v * 0.2) + 40.0, 0.0, 100.0);
      if (mode == 1) return std::clamp(v * 0.1, 1.0, 90.0);
      return std::clamp(v, 0.0, 200.0);
    case kSurroundValueDelay: return rate > 0 ? v * 1000.0 / rate : 0.0;
    case kSurroundValueTenths: return v * 0.1;
    case kSurroundValuePanLaw: return v;
    default: return 0.0;
  }
}

double SurroundInternalValue(int kind, double d, int mode, int rate) {
  switch (kind) {
    case kSurroundValueX:
      if (mode == 1) d *= 0.934579;
      return kFieldCentreX - d * kFieldWidth * 0.005;
    case kSurroundValueY:
      if (mode == 1) d *= 0.900901;
      return kFieldCentreY - d * kFieldHeight * 0.005;
    case kSurroundValueWidth:
      if (mode == 0) return std::min(100.0, d >= 40.0 ? (d - 40.0) * 1.6666666 : (d - 40.0) * 5.0);
      if (mode == 1) return std::clamp(d * 10.0, 0.0, 90.0);
      return std::clamp(d, 0.0, 200.0);
    case kSurroundValueDelay: {
      const double s = std::floor(d * rate * 0.001 + 0.5);
      return s > 0.0 ? s : 0.0;
    }
    case kSurroundValueTenths: return d * 10.0;
    case kSurroundValuePanLaw: return std::fabs(d);
    default: return 0.0;
  }
}

void StoreSurroundSetup(const SpeakerLayout& layout, const SurroundSetup& s, platform::IniFile* ini) {
  const int mode = s.pannerMode;
  const std::pair<const char*, std::string> keys[] = {
      {"Version", Whole(kSurroundFileVersion)},
      {"PannerMode", Whole(s.pannerMode)},
      {"SourceMode", Whole(s.sourceMode)},
      {"FadeCurvePara", Real(s.fadeCurvePara)},
      {"FadeLenght", Real(SurroundDisplayValue(kSurroundValueWidth, s.fadeLength, mode, 44100))},
      {"SigmaKonstFlag", Whole(s.sigmaConstFlag)},
      {"SigmaConstLevel", Real(s.sigmaConstLevel)},
      {"FadeOffset", Real(s.fadeOffset)},
      {"CenterLevel", Real(s.centerLevel)},
      {"LFE-Volume", Real(s.lfeVolume)},
      {"XSourcePositionStatic", Real(SurroundDisplayValue(kSurroundValueX, s.sourceX[0], mode, 44100))},
      {"YSourcePositionStatic", Real(SurroundDisplayValue(kSurroundValueY, s.sourceY[0], mode, 44100))},
      {"ParallelVectorX", Real(s.parallelVectorX)},
      {"ParallelVectorY", Real(s.parallelVectorY)},
      {"PanLawLevel", Real(SurroundDisplayValue(kSurroundValuePanLaw, s.panLawLevel, mode, 44100))},
      {"TrackFlags", Whole(s.trackFlags)},
      {"LFE-On", Whole(s.lfeOn)},
  };
  for (const auto& [key, value] : keys) ini->Set(kSection, key, value);
  // Two speakers at one place share a section: the later one wins.
  for (int i = 0; i < GetSpeakerCount(&layout); ++i) {
    const std::string section = SpeakerSection(layout, i);
    ini->DeleteSection(section);
    ini->Set(section, "TrackOffset", Real(s.speakerLevel[i]));
    ini->Set(section, "Left-Delay", Whole(WholePart(s.speakerDelay[i][0])));
    ini->Set(section, "Right-Delay", Whole(WholePart(s.speakerDelay[i][1])));
    ini->Set(section, "ChannelFlags", Whole(s.channelFlags[i]));
    if (mode == 3) {
      ini->Set(section, "MatrixVolL", Real(s.matrixVolume[i][0]));
      ini->Set(section, "MatrixVolR", Real(s.matrixVolume[i][1]));
    }
  }
}

void LoadSurroundSetup(const SpeakerLayout& layout, const platform::IniFile& ini, SurroundSetup* s) {
  if (s == nullptr) return;
  const double version = ReadReal(ini, kSection, "Version", "0.0");
  const bool old = !(version >= 8.0);
  const auto integer = [&](const char* key, int def) { return ini.GetInt(kSection, key, def); };
  const auto real = [&](const char* key, const char* def) { return ReadReal(ini, kSection, key, def); };
  int mode = integer("PannerMode", 0);
  if (mode < 0 || mode > 3) mode = 0;
  s->pannerMode = mode;
  int source = integer("SourceMode", 5);
  if (source < 0 || source > 5) source = 5;
  s->sourceMode = source;
  s->fadeCurvePara = AsFloat(real("FadeCurvePara", "68"));
  double width = real("FadeLenght", "40");
  s->sigmaConstFlag = integer("SigmaKonstFlag", 0);
  s->sigmaConstLevel = AsFloat(real("SigmaConstLevel", "4.5"));
  s->fadeOffset = AsFloat(real("FadeOffset", "1.0"));
  s->centerLevel = AsFloat(real("CenterLevel", "1.0"));
  s->lfeVolume = AsFloat(real("LFE-Volume", "1.0"));
  double x = real("XSourcePositionStatic", old ? "1.0" : "0.0");
  double y = real("YSourcePositionStatic", old ? "1.0" : "0.0");
  s->parallelVectorX = AsFloat(ReadReal(ini, kSection, "ParallelVectorX", "200.0", 500));
  s->parallelVectorY = AsFloat(ReadReal(ini, kSection, "ParallelVectorY", "0.0", 500));
  s->panLawLevel = AsFloat(SurroundInternalValue(kSurroundValuePanLaw, real("PanLawLevel", "3.0"), mode, 44100));
  s->trackFlags = integer("TrackFlags", 0);
  s->lfeOn = integer("LFE-On", 0);
  if (!old) {
    // Display units back to field units land a hair off the integer they
    // came from (Y 220 is written as 33.933934 and comes back as
    // 219.9999998): taken at the nearest, so that a save and a load keep
    // the set-up as it was. Old files hold the integers themselves.
    width = std::round(SurroundInternalValue(kSurroundValueWidth, width, mode, 44100));
    x = std::round(SurroundInternalValue(kSurroundValueX, x, mode, 44100));
    y = std::round(SurroundInternalValue(kSurroundValueY, y, mode, 44100));
  }
  // Damaged numbers (not finite, far outside) are taken at the nearest
  // value a set-up can hold, so that no conversion overflows.
  const auto cut = [](double v) {
    return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -1.0e9, 1.0e9)) : 0;
  };
  s->fadeLength = cut(width);
  s->sourceX[0] = cut(x);
  s->sourceY[0] = cut(y);
  for (int i = 0; i < GetSpeakerCount(&layout); ++i) {
    const std::string section = old ? std::string(kSection) : SpeakerSection(layout, i);
    const std::string n = old ? std::to_string(i) : "";
    s->speakerLevel[i] = AsFloat(ReadReal(ini, section, "TrackOffset" + n, "1.0"));
    s->speakerDelay[i][0] = AsFloat(ReadReal(ini, section, "Left-Delay" + n, "0.0"));
    s->speakerDelay[i][1] = AsFloat(ReadReal(ini, section, "Right-Delay" + n, "0.0"));
    s->channelFlags[i] = ini.GetInt(section, "ChannelFlags" + n, 0);
    if (mode == 3) {
      s->matrixVolume[i][0] = std::max(0.0f, AsFloat(ReadReal(ini, section, "MatrixVolL" + n, "0.0")));
      s->matrixVolume[i][1] = std::max(0.0f, AsFloat(ReadReal(ini, section, "MatrixVolR" + n, "0.0")));
    }
  }
}

bool WriteSurroundSetupFile(ProjektInfo* project, const SurroundSetup* setup, const std::string& path) {
  const SpeakerLayout* layout = GetSpeakerLayout(project);
  if (setup == nullptr || layout == nullptr) return false;
  platform::IniFile ini;
  // Saved over a file too large to be a set-up, the set-up is written anew.
  if (TooLargeForASetup(path)) {
    ini.Parse("");
  } else if (!ini.Load(path)) {
    return false;
  }
  StoreSurroundSetup(*layout, *setup, &ini);
  return ini.SaveAs(path);
}

bool ReadSurroundSetupFile(ProjektInfo* project, SampleInfo* track, const std::string& path, SurroundSetup* setup) {
  if (setup == nullptr) setup = GetTrackSurroundSetup(track);
  const SpeakerLayout* layout = GetSpeakerLayout(project);
  if (setup == nullptr || layout == nullptr) return false;
  platform::IniFile ini;
  if (TooLargeForASetup(path) || !ini.Load(path)) return false;
  // Read into a copy and published whole: the track may be playing.
  EditSurroundSetup(setup, [&](SurroundSetup& next) { LoadSurroundSetup(*layout, ini, &next); });
  ComputeSurroundGains(project, setup, 0, 2, nullptr);
  return true;
}

}  // namespace rx
