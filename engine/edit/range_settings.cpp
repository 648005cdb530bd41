/*
 * Moves the dialog settings of the range operations between their shared in-memory objects and an
 * ini file, and turns fade percentages into kernel parameters. Load and Save work on the same
 * objects that the Get functions return, so a loaded value is seen by every user of those objects.
 * The key names and sections must match between the two functions, or a saved value is not found
 * again.
 */
#include "engine/edit/range_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/edit/dc_offset.h"
#include "engine/edit/filter_kernels.h"
#include "engine/edit/fx_kinds.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace rx {

namespace {

constexpr const char* kFactors = "Factors";
constexpr const char* kEffects = "Effects";

std::string Ini(const std::string& file) { return file.empty() ? std::string(platform::kProgramIni) : file; }

}  // namespace

FadeLevels& GetFadeLevels() {
  static FadeLevels levels;
  return levels;
}

// Out-of-range input is clamped, not refused. The limit of 1500 also keeps the product within 32
// bits: 1500 x 1342177 is 2013265500.
FadeParameters FadeParametersFromLevels(int startPercent, int endPercent, int curve) {
  FadeParameters p;
  startPercent = std::clamp(startPercent, 0, 1500);
  endPercent = std::clamp(endPercent, 0, 1500);
  curve = std::clamp(curve, -100, 100);
  p.startGain = startPercent * kFadeGainPerPercent;
  p.endGain = endPercent * kFadeGainPerPercent;
  // Only a falling fade flips the sign: 100 to 0 with curve 30 stores -30, while 0 to 100 or equal
  // levels store 30.
  p.curve = static_cast<int16_t>(startPercent > endPercent ? -curve : curve);
  return p;
}

void LoadRangeEditSettings(const std::string& file) {
  const std::string ini = Ini(file);
  FadeLevels& fade = GetFadeLevels();
  fade.startPercent = platform::GetProfileInt(ini, kFactors, "FadeStartFaktor", 100);
  fade.endPercent = platform::GetProfileInt(ini, kFactors, "FadeEndFaktor", 100);

  FilterSettings& f = GetFilterSettings();
  f.bandPassCenter = platform::GetProfileInt(ini, kFactors, "BandPassCenter", 2000);
  f.bandPassWidth = platform::GetProfileInt(ini, kFactors, "BandPassWidth", 1000);
  f.lowPassCenter = platform::GetProfileInt(ini, kFactors, "LowPassCenter", 4000);
  f.highPassCenter = platform::GetProfileInt(ini, kFactors, "HighPassCenter", 1000);
  // The mask keeps the low three bits, whatever number the ini holds.
  f.passSelect = static_cast<uint32_t>(platform::GetProfileInt(ini, kFactors, "PassSelect", 0)) & 7u;

  DcOffsetSettings& dc = GetDcOffsetSettings();
  const std::string threshold = platform::GetProfileString(ini, kEffects, "RemoveDCThreshold", "");
  char* end = nullptr;
  const double db = std::strtod(threshold.c_str(), &end);
  dc.thresholdDb = -90.0f;
  // strtod leaves end at the start of the text when it finds no number, so a missing or unreadable
  // entry keeps the -90 set above.
  if (end != threshold.c_str()) SetDcThreshold(&dc, db);
  dc.stereoSeparate = platform::GetProfileInt(ini, kEffects, "RemoveDCStereoSeparate", 1) != 0;
  LoadFxOptionWords(ini);
}

bool SaveRangeEditSettings(const std::string& file) {
  const std::string ini = Ini(file);
  const FadeLevels& fade = GetFadeLevels();
  const FilterSettings& f = GetFilterSettings();
  const DcOffsetSettings& dc = GetDcOffsetSettings();
  char threshold[32];
  // Kept to one decimal: -60.04 is written as -60.0 and comes back as that.
  std::snprintf(threshold, sizeof threshold, "%.1f", static_cast<double>(dc.thresholdDb));
  bool ok = platform::WriteProfileInt(ini, kFactors, "FadeStartFaktor", fade.startPercent);
  // The call stands before && ok so that every value is still written after an earlier one failed;
  // the result is true only when all succeeded.
  ok = platform::WriteProfileInt(ini, kFactors, "FadeEndFaktor", fade.endPercent) && ok;
  ok = platform::WriteProfileInt(ini, kFactors, "BandPassCenter", f.bandPassCenter) && ok;
  ok = platform::WriteProfileInt(ini, kFactors, "BandPassWidth", f.bandPassWidth) && ok;
  ok = platform::WriteProfileInt(ini, kFactors, "LowPassCenter", f.lowPassCenter) && ok;
  ok = platform::WriteProfileInt(ini, kFactors, "HighPassCenter", f.highPassCenter) && ok;
  ok = platform::WriteProfileInt(ini, kFactors, "PassSelect", static_cast<int>(f.passSelect)) && ok;
  ok = platform::WriteProfileString(ini, kEffects, "RemoveDCThreshold", threshold) && ok;
  ok = platform::WriteProfileInt(ini, kEffects, "RemoveDCStereoSeparate", dc.stereoSeparate ? 1 : 0) && ok;
  return ok;
}

}  // namespace rx
