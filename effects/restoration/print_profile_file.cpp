/*
 * Moves the denoiser's settings between a profile section on disk and the live effect objects.
 * Reading has two stages: ParseNoisePrintSettings turns the text into values without touching an
 * effect, then ReadNoisePrintSettings checks the sample file and pushes the values in by parameter
 * id. Writing and matching take the values back from the same ids. Key names, defaults and ids
 * must therefore agree across the reading, writing and matching functions, since no shared table
 * ties them together.
 */
#include "effects/restoration/print_profile_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effects/restoration/restoration_effects.h"
#include "effects/restoration/restoration_texts.h"
#include "engine/core/failure.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/strings.h"

namespace {

const char kSection[] = "Denoising";
const char kFilter[] = "(*.nrd)|*.nrd|(*.*)|*.*||";
constexpr int kTitleId = 203;
constexpr int kDefaultFilterQuality = 11;

int ReadInt(const std::string& file, const char* key, int def) {
  return rx::platform::GetProfileInt(file, kSection, key, def);
}

double ReadDecimal(const std::string& file, const char* key, const char* def) {
  // The text is cut to 99 characters before conversion. strtod gives 0.0 for text that does not
  // start with a number, so such a value becomes 0 and not the default.
  const std::string text = rx::platform::GetProfileString(file, kSection, key, def).substr(0, 99);
  return std::strtod(text.c_str(), nullptr);
}

// The filter quality a file names: "FilterMode", or, when that is missing
// (-1), derived from the audio type as read: 11 for type 3, 2 for 0 to 2.
int FilterQuality(const std::string& file, int audioType) {
  const int mode = ReadInt(file, "FilterMode", -1);
  if (mode != -1) return mode;
  // Types outside 0 to 3, including the -1 of a missing key, end at the default of 11, the same
  // figure as type 3.
  if (audioType >= 0 && audioType <= 3) return audioType == 3 ? 11 : 2;
  return kDefaultFilterQuality;
}

bool HasFolder(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file dialog of these files; false on cancel.
bool ChooseFile(bool save, const std::string& suggested, std::string* path) {
  std::string folder = rx::GetPresetFolder("");
  std::string name = suggested;
  std::string result;
  // Any answer but 1, or an accepted dialog without a name, counts as cancel and leaves *path as
  // it was.
  if (rx::ShowFileDialog(kTitleId, folder, name, kFilter, 0, save ? 0x1u : 0u, nullptr, &result) != 1) return false;
  if (result.empty()) return false;
  *path = result;
  return true;
}

// Drops the fraction towards zero, so 12.7 reads as 12. Writing and matching both use it for the
// whole-number keys, which lets a file just written match the denoiser it came from.
int Truncated(CAudioEffect* e, int32_t id) { return static_cast<int>(e->GetParameterValueById(id)); }

}  // namespace

// The mode, quality, type and flag words are clamped after reading, so Mode=9 becomes 1 and
// Mode=-4 becomes -1. Strength and mix are only checked for being finite here.
NoisePrintSettings ParseNoisePrintSettings(const std::string& file) {
  NoisePrintSettings v;
  v.mode = std::clamp(ReadInt(file, "Mode", -1), -1, 1);
  v.quality = std::clamp(ReadInt(file, "Quality", -1), -1, 1);
  const int audioType = ReadInt(file, "AudioType", -1);
  v.audioType = std::clamp(audioType, -1, 3);
  v.humTracking = std::clamp(ReadInt(file, "FlagHumTracking", 0), 0, 1);
  v.adaptiveThreshold = std::clamp(ReadInt(file, "FlagAdaptiveThreshold", 0), 0, 1);
  v.subBassFilter = std::clamp(ReadInt(file, "FlagSubBassFilter", 0), 0, 1);
  // "nan" or "inf" would pass every clamp of the parameters.
  v.strength = ReadDecimal(file, "Strength", "50.0");
  if (!std::isfinite(v.strength)) v.strength = 50.0;
  v.mix = ReadDecimal(file, "MixVel50", "12.0");
  if (!std::isfinite(v.mix)) v.mix = 12.0;
  v.filterQuality = FilterQuality(file, audioType);
  v.noiseSample = rx::platform::GetProfileString(file, kSection, "NoiseSample", "").substr(0, 99);
  return v;
}

// An embedded zero character is refused because the name is later passed on as a C string, which
// would end there and name something else than what was checked.
bool IsPlainNoiseSampleName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && !HasFolder(name) &&
         name.find('\0') == std::string::npos;
}

// A cancelled dialog and an applied preset both answer true. A path picked in the dialog is stored
// before the sample check, so it stays in *fileName even when the answer is then false.
bool ReadNoisePrintSettings(CVirtualDenoiser* denoiser, CAudioEffect* dehisser, std::string* fileName) {
  if (denoiser == nullptr || fileName == nullptr) return false;
  if (fileName->empty() || !rx::platform::FileExists(*fileName)) {
    std::string chosen;
    if (!ChooseFile(false, "Preset.nrd", &chosen)) return true;
    *fileName = chosen;
  }
  const std::string& file = *fileName;
  const NoisePrintSettings v = ParseNoisePrintSettings(file);
  // The sample is the file's one reference outside itself: checked before
  // anything is applied, so that a broken preset leaves the denoiser as it
  // was, and joined to the noise-print folder only as a plain name.
  std::string samplePath;
  if (IsPlainNoiseSampleName(v.noiseSample)) {
    samplePath = rx::GetPresetFolder("NoisePrintSamples") + v.noiseSample;
    // The extension is set for the lookup only; SelectNoisePrint below gets the name as the file
    // spells it.
    rx::ChangeFileExtension(samplePath, ".wav", true);
  }
  if (samplePath.empty() || !rx::platform::FileExists(samplePath)) {
    const std::string message = FormatRestorationText(360, "Noise sample file '%s' was not found.", v.noiseSample);
    rx::ShowMessageText(message.c_str(), rx::mb::kIconWarning);
    return false;
  }
  // The denoiser changes from here on, so every check that can refuse the preset has to stay above
  // this line.
  denoiser->SetStringParameter(file.c_str(), 36, 0);
  denoiser->SetStringParameter(file.c_str(), 37, 0);
  denoiser->SetParameterValueById(35, static_cast<float>(v.audioType), false, true);
  denoiser->SetParameterValueById(32, static_cast<float>(v.humTracking), false, true);
  denoiser->SetParameterValueById(33, static_cast<float>(v.adaptiveThreshold), false, true);
  denoiser->SetParameterValueById(2, static_cast<float>(v.subBassFilter), false, true);
  denoiser->SetParameterValueById(0, static_cast<float>(v.strength), false, true);
  denoiser->SetParameterValueById(1, static_cast<float>(v.mix), false, true);
  // The filter quality belongs to the dehisser, under its own id 15; without a dehisser the file's
  // value is dropped.
  if (dehisser != nullptr) dehisser->SetParameterValueById(15, static_cast<float>(v.filterQuality), true, true);
  denoiser->SelectNoisePrint(-1, v.noiseSample.c_str(), 1);
  denoiser->SetParameterValueById(34, static_cast<float>(v.quality), false, true);
  denoiser->SetParameterValueById(31, static_cast<float>(v.mode), false, true);
  // Called once after the last value, when the whole set is in place.
  denoiser->OnParametersChanged(-3);
  return true;
}

// *fileName is emptied before the dialog opens and filled only once a path is settled. Cancel
// therefore returns true with an empty name, which separates it from a finished save.
bool WriteNoisePrintSettings(CVirtualDenoiser* denoiser, CAudioEffect* dehisser, bool inCompound,
                             std::string* fileName, const std::string& noisePrintName) {
  if (denoiser == nullptr || fileName == nullptr) return false;
  std::string suggested = "Preset.nrd";
  if (!fileName->empty()) {
    suggested = FileNamePart(*fileName);
    rx::ChangeFileExtension(suggested, ".nrd", true);
    fileName->clear();
  }
  std::string path;
  for (;;) {
    if (!ChooseFile(true, suggested, &path)) return true;
    if (!rx::platform::FileExists(path)) break;
    const std::string question = FormatRestorationText(
        1017, "Following files does exist already:\n%sDo you want to overwrite them?", FileNamePart(path) + "\n\n");
    if (rx::TwoReqText(question.c_str(), 333, 604, nullptr, 0) == 1) break;
    // Declining to overwrite reopens the dialog with the refused name as the suggestion.
    suggested = FileNamePart(path);
  }
  rx::ChangeFileExtension(path, ".nrd", true);
  *fileName = path;
  denoiser->SetStringParameter(path.c_str(), 36, 0);
  denoiser->SetStringParameter(path.c_str(), 37, 0);
  // The parameter is a float, so it is rounded: 10.9999 is stored as 11, where truncation would
  // give 10. Outside a compound the default is stored.
  const int filterQuality = inCompound && dehisser != nullptr
                                ? static_cast<int>(std::lround(dehisser->GetParameterValueById(15)))
                                : kDefaultFilterQuality;
  char decimal[64];
  bool ok = true;
  auto put = [&](const char* key, const std::string& value) {
    // The write stands left of && so that it runs even after an earlier key failed: every key is
    // attempted, and one failure still makes the result false.
    ok = rx::platform::WriteProfileString(path, kSection, key, value) && ok;
  };
  put("Mode", std::to_string(Truncated(denoiser, 31)));
  put("Quality", std::to_string(Truncated(denoiser, 34)));
  put("AudioType", std::to_string(Truncated(denoiser, 35)));
  put("FlagHumTracking", std::to_string(Truncated(denoiser, 32)));
  put("FlagAdaptiveThreshold", std::to_string(Truncated(denoiser, 33)));
  put("FlagSubBassFilter", std::to_string(Truncated(denoiser, 2)));
  std::snprintf(decimal, sizeof decimal, "%lf", static_cast<double>(denoiser->GetParameterValueById(0)));
  put("Strength", decimal);
  std::snprintf(decimal, sizeof decimal, "%lf", static_cast<double>(denoiser->GetParameterValueById(1)));
  put("MixVel50", decimal);
  put("FilterMode", std::to_string(filterQuality));
  put("NoiseSample", noisePrintName);
  return ok;
}

bool DeleteNoisePrintSettings(const std::string& fileName) {
  if (fileName.empty() || !rx::platform::FileExists(fileName)) return false;
  if (rx::TwoReqId(21437, 1067, 21368, nullptr, 0) != 1) return false;
  return std::remove(fileName.c_str()) == 0;
}

bool NoisePrintSettingsMatch(CVirtualDenoiser* denoiser, CAudioEffect* dehisser, bool inCompound,
                             const std::string& fileName) {
  if (denoiser == nullptr || fileName.empty() || !rx::platform::FileExists(fileName)) return false;
  const std::string& file = fileName;
  // Each default must equal the one ParseNoisePrintSettings uses for the same key, so that a
  // missing key compares as the value a read would have set.
  struct Word {
    const char* key;
    int def;
    int32_t id;
  } const words[] = {{"Mode", -1, 31},           {"Quality", -1, 34},
                     {"AudioType", -1, 35},      {"FlagHumTracking", 0, 32},
                     {"FlagAdaptiveThreshold", 0, 33}, {"FlagSubBassFilter", 0, 2}};
  for (const Word& w : words)
    if (ReadInt(file, w.key, w.def) != Truncated(denoiser, w.id)) return false;
  // Both sides lose their fraction, so a file with 49.7 matches a denoiser at 49.2.
  const double strength = std::trunc(ReadDecimal(file, "Strength", "50.0"));
  const double mix = std::trunc(ReadDecimal(file, "MixVel50", "12.0"));
  if (std::fabs(strength - Truncated(denoiser, 0)) > 1e-6) return false;
  if (std::fabs(mix - Truncated(denoiser, 1)) > 1e-6) return false;
  if (inCompound) {
    const int derived = FilterQuality(file, ReadInt(file, "AudioType", -1));
    // Without a dehisser there is nothing to compare, so the current value is set to the derived
    // one and the test passes.
    const int current =
        dehisser != nullptr ? static_cast<int>(std::lround(dehisser->GetParameterValueById(15))) : derived;
    if (derived != current) return false;
  }
  const std::string sample = rx::platform::GetProfileString(file, kSection, "NoiseSample", "").substr(0, 259);
  // The zeroed array is one byte longer than the 259 asked for, which leaves room for the
  // terminator.
  char stored[260] = {};
  denoiser->ReadBufferParameter(stored, 35, 259);
  return sample == std::string(stored);
}
