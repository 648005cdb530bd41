/*
 * Saves and loads an FFT filter's settings and curve as a pair of files: a text profile of keys
 * and a binary file of 32-bit floats. The loaders copy keys into parameters by id and leave the
 * curve to LoadPresetCurve, which fits it to the current sample rate and FFT size. The savers
 * gather their key and value pairs first and hand them to SavePresetCurve, which puts the new
 * curve in place only after the keys are committed. A missing key reads as its default, so an
 * incomplete preset still loads.
 */
#include "effects/restoration/fft_filter_presets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "effects/framework/audio_effect.h"
#include "effects/restoration/restoration_effects.h"
#include "engine/core/failure.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/storage/filedialogs.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"

namespace {

namespace profile = rx::platform;

constexpr int32_t kSpecSimFlag = 29;
// Buffer 10 is the filter's curve. With the spectral simulation a loaded curve goes into 28 and a
// saved one comes from 29. These are buffer ids, numbered apart from the parameter ids, where 29
// is the simulation flag.
constexpr int32_t kBufferFilter = 10, kLoadTemp = 28, kLearnTemp = 29;
constexpr int kTitleId = 203;
const char kFilter[] = "(*.frf)|*.frf|(*.*)|*.*||";
const char kSoundClone[] = "SOUND CLONE";
// This 64 MiB limit is tested on the file's size before memory is taken; the limit on values below
// then holds the read itself to 2 MiB.
constexpr int64_t kLargestCurveFileBytes = int64_t{64} << 20;
// Half the largest FFT any engine runs, with room to spare.
constexpr int64_t kLargestCurveValues = int64_t{1} << 19;

int32_t RateOrDefault(int32_t rate) { return rate > 0 ? rate : 44100; }
int32_t SizeOrDefault(int32_t size) { return size > 0 ? size : 2048; }

// Text that is no number becomes 0 through atof, not the default.
float ReadDecimal(const std::string& file, const char* key, const char* def, const char* section = kFftPresetSection) {
  std::string text = profile::GetProfileString(file, section, key, def);
  if (text.size() > 99) text.resize(99);  // the reader's 100-character buffer
  return static_cast<float>(std::atof(text.c_str()));
}

// A float holds whole numbers exactly up to 16777216; larger ones are rounded.
float ReadWhole(const std::string& file, const char* key, int def, const char* section = kFftPresetSection) {
  return static_cast<float>(profile::GetProfileInt(file, section, key, def));
}

void Put(CAudioEffect* filter, int32_t id, float value) { filter->SetParameterValueById(id, value, true, true); }

// Six decimals are kept, so 1.41253754 is stored as 1.412538.
std::string Decimal(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%lf", v);
  return text;
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2.
std::string Whole(float v) {
  // A value beyond the long range is written as its nearest end, not as
  // whatever the conversion makes of it.
  const double t = std::trunc(static_cast<double>(v));
  // Only a NaN differs from itself. It would fail both range tests below and reach the cast, whose
  // result is then undefined.
  if (!(t == t)) return "0";
  if (t >= 9.2e18) return std::to_string(std::numeric_limits<long>::max());
  if (t <= -9.2e18) return std::to_string(std::numeric_limits<long>::min());
  return std::to_string(static_cast<long>(t));
}

std::string Fixed(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", v);
  return text;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast
  // to unsigned.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The floats of a buffer parameter, null when it holds fewer than `need`.
float* Buffer(CAudioEffect* filter, int32_t id, int32_t need, int32_t* count) {
  float* data = static_cast<float*>(filter->GetBufferData(id, need, count));
  return data != nullptr && *count >= need ? data : nullptr;
}

// The curve file's bytes: FFTSize / 2 little-endian floats of the curve
// (buffer 29 with the spectral simulation, else 10); empty when the buffer
// holds fewer.
std::string CurveBytes(CAudioEffect* filter, bool spectral, int32_t half) {
  std::string bytes;
  int32_t count = 0;
  if (const float* values = Buffer(filter, spectral ? kLearnTemp : kBufferFilter, half, &count)) {
    bytes.resize(static_cast<size_t>(half) * 4);
    for (int32_t i = 0; i < half; ++i) {
      uint32_t bits = 0;
      std::memcpy(&bits, &values[i], 4);
      // Shifting puts the lowest byte first whatever the machine's own byte order: 1.0, with the
      // bits 0x3F800000, is stored as 00 00 80 3F.
      for (int32_t b = 0; b < 4; ++b) bytes[static_cast<size_t>(4 * i + b)] = static_cast<char>(bits >> (8 * b));
    }
  }
  return bytes;
}

// The curve's description in the preset.
bool WriteCurveKeys(const std::string& presetPath, const char* section, bool spectral, int32_t n, int32_t rate) {
  bool ok = profile::WriteProfileString(presetPath, section, "SpectralSim", spectral ? "1" : "0");
  // The write stands before `&& ok`, so this key is still attempted after the first one failed,
  // and the failure is not forgotten.
  ok = profile::WriteProfileString(presetPath, section, "FFTSize", std::to_string(n)) && ok;
  return profile::WriteProfileString(presetPath, section, "FFTSampleRate", std::to_string(RateOrDefault(rate))) && ok;
}

// A curve file written beside its target, put in place only by Finish, so
// that a failed save keeps the old curve.
class CurveWork {
 public:
  explicit CurveWork(std::string target) : target_(std::move(target)) {}
  // Discards work that was never finished, so every early return after Write leaves the target as
  // it was.
  ~CurveWork() { (void)Finish(false); }
  CurveWork(const CurveWork&) = delete;
  CurveWork& operator=(const CurveWork&) = delete;
  bool Write(const std::string& bytes) {
    work_ = rx::platform::CreateTemporarySibling(target_);
    if (work_.empty()) return false;
    // Opened without O_CREAT, as the temporary sibling is expected to exist already.
    fd_ = ::open(work_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) {
      (void)rx::platform::DeleteFile(work_);
      work_.clear();
      return false;
    }
    int64_t at = 0;
    // When this fails the descriptor stays open, and the destructor's Finish(false) clears the
    // work away.
    return rx::platform::PwriteAll(fd_, bytes.data(), bytes.size(), &at);
  }
  // With keep the work replaces the target; true when it did.
  bool Finish(bool keep) {
    if (fd_ < 0) return false;
    const bool ok = rx::platform::FinishWorkFile(fd_, work_, target_, keep);
    // With the descriptor cleared, a second Finish, such as the destructor's, does nothing.
    fd_ = -1;
    work_.clear();
    return ok;
  }

 private:
  std::string target_, work_;
  int fd_ = -1;
};

void TellWriteError(const std::string& path) {
  rx::ShowMessageText(("Writing error to file " + path).c_str(), rx::mb::kIconWarning);
}

}  // namespace

// For "Hall.frf" the curve file is "Hall.frfx".
std::string PresetCompanionFile(const std::string& presetPath) { return presetPath + "x"; }

// Settings go into the filter one by one as they are read. A curve that cannot be loaded does not
// fail the preset: the other settings still apply and the answer is true.
bool LoadFftPreset(CAudioEffect* filter, const std::string& path, int32_t sampleRate, int32_t fftSize) {
  if (path.empty()) {
    rx::ShowMessageText("Handling of empty path name not implemented yet.", 0);
    return false;
  }
  if (filter == nullptr) return false;
  // A missing preset would read as all defaults: that is no preset loaded.
  if (!rx::platform::FileExists(path)) {
    rx::ShowMessageText(("The file:\n" + path + "\ndoes not exist.").c_str(), rx::mb::kIconWarning);
    return false;
  }
  const std::string& f = path;
  // Read before the curve, since it decides which buffer the curve goes into and which value
  // counts as neutral there.
  const bool spectral = profile::GetProfileInt(f, kFftPresetSection, "SpectralSim", 0) != 0;
  Put(filter, 7, ReadDecimal(f, "LevelFigure", "0.0"));
  Put(filter, 1, ReadDecimal(f, "Mix", "20.0"));
  (void)LoadPresetCurve(filter, f, PresetCompanionFile(f), kFftPresetSection, spectral, sampleRate, fftSize);
  Put(filter, 30, ReadDecimal(f, "Mixold", "20.0"));
  Put(filter, 9, ReadDecimal(f, "Vol2old", "1.0"));
  Put(filter, 14, ReadWhole(f, "BypFilter", 0));
  // View settings are taken only from presets of version 8900 or later. Without a Version key the
  // filter keeps the view it has.
  if (profile::GetProfileInt(f, kFftPresetSection, "Version", 0) >= 8900) {
    Put(filter, 17, ReadWhole(f, "ScrollY", 500));
    Put(filter, 16, ReadWhole(f, "ScrollX", 1));
    Put(filter, 18, ReadWhole(f, "ScrollYFilter", 500));
    Put(filter, 19, ReadWhole(f, "ZoomX", 0));
    Put(filter, 21, ReadWhole(f, "ShowNotes", 1));
    Put(filter, 23, ReadWhole(f, "ScaleY", 1));
    // A Range of 1 to 3 overrules the ZoomX and ScrollX values set above, so it has to come after
    // them: Range 3 puts 26 into parameter 19 and 1000 into 16.
    switch (profile::GetProfileInt(f, kFftPresetSection, "Range", 0)) {
      case 1: Put(filter, 19, 1); Put(filter, 16, 1); break;
      case 2: Put(filter, 19, 69); Put(filter, 16, 1); break;
      case 3: Put(filter, 19, 26); Put(filter, 16, 1000); break;
      default: break;
    }
    Put(filter, 20, ReadWhole(f, "Drawmode", 1));
    Put(filter, 22, ReadWhole(f, "Freq_lin_vs_log", 2));
    Put(filter, 23, ReadWhole(f, "dB_lin_vs_log", 2));
    Put(filter, 21, ReadWhole(f, "ShowNotes", 1));
    const char* ranges[4] = {"XRangeMin", "XRangeMax", "YRangeMin", "YRangeMax"};
    // The names stand in the order of parameters 45 to 48, so the array must not be rearranged.
    for (int32_t i = 0; i < 4; ++i) Put(filter, 45 + i, ReadDecimal(f, ranges[i], "0.0"));
    Put(filter, 49, ReadDecimal(f, "YWholeMin_Scale1", "-120.0"));
    Put(filter, 50, ReadDecimal(f, "YWholeMax_Scale1", "20.0"));
    Put(filter, 51, ReadDecimal(f, "YWholeMin_Scale2", "0.000001"));
    Put(filter, 52, ReadDecimal(f, "YWholeMax_Scale2", "1.41253754462275"));
    Put(filter, 53, ReadWhole(f, "FftScaleFlag", 100));
  }
  // Mode and FFT size are set only when they differ from the present value, which spares the
  // filter a needless change. The present size is read from parameter 5, but a new one is set
  // through 44.
  const float mode = ReadWhole(f, "ModeFilter", 11);
  if (std::fabs(mode - filter->GetParameterValueById(15)) >= 1e-6f) Put(filter, 15, mode);
  const float size = ReadWhole(f, "FftSize", 2048);
  if (std::fabs(size - filter->GetParameterValueById(5)) >= 1e-6f) Put(filter, 44, size);
  Put(filter, kSpecSimFlag, spectral ? 1.0f : 0.0f);
  return true;
}

// `path` goes in and out. An empty one, or one ending in a slash, opens the file dialog;
// cancelling it leaves `path` unchanged. Otherwise the final name is written back before the
// saving starts, so the caller has it even when the saving then fails.
bool SaveFftPreset(CAudioEffect* filter, std::string* path, int32_t sampleRate, int32_t fftSize) {
  if (filter == nullptr || path == nullptr) return false;
  const bool spectral = filter->GetParameterValueById(kSpecSimFlag) > 0.5f;
  std::string chosen = *path;
  const size_t slash = chosen.find_last_of("/\\");
  if (chosen.empty() || slash == chosen.size() - 1) {
    std::string folder = rx::GetPresetFolder("");
    std::string name = spectral ? "Preset (Clone).frf" : "Preset.frf";
    std::string result;
    if (rx::ShowFileDialog(kTitleId, folder, name, kFilter, 0, rx::kFileDialogSave | rx::kFileDialogAskReplace, nullptr,
                           &result) != 1 ||
        result.empty())
      return false;
    chosen = result;
  }
  // The extension is always "frf".
  const size_t nameAt = chosen.find_last_of("/\\") == std::string::npos ? 0 : chosen.find_last_of("/\\") + 1;
  // A dot counts as the start of an extension only within the file name. "/my.sets/Hall" keeps
  // "Hall" whole, while "/sets/Hall.v2.frf" gives "Hall.v2".
  const size_t dot = chosen.find_last_of('.');
  std::string base = dot != std::string::npos && dot >= nameAt ? chosen.substr(nameAt, dot - nameAt) : chosen.substr(nameAt);
  // Simulation presets carry "clone" in their name: "Hall" becomes "Hall (Clone)", while a name
  // that holds the word already, in upper or lower case, stays as it is.
  if (spectral && Lower(base) != Lower(kSoundClone) && Lower(base).find("clone") == std::string::npos)
    base += " (Clone)";
  chosen = chosen.substr(0, nameAt) + base + ".frf";
  *path = chosen;
  const auto get = [&](int32_t id) { return filter->GetParameterValueById(id); };
  std::vector<std::pair<std::string, std::string>> keys = {{"UserSaved", "1"},
                                                           {"Mix", Decimal(get(1))},
                                                           {"Mixold", Decimal(get(30))},
                                                           {"LevelFigure", Decimal(get(7))},
                                                           {"Vol2old", Decimal(get(9))}};
  const struct {
    const char* key;
    int32_t id;
  } wholes[] = {{"BypFilter", 14}, {"ScrollY", 17}, {"ScrollX", 16}, {"ScrollYFilter", 18}, {"ZoomX", 19}};
  for (const auto& w : wholes) keys.emplace_back(w.key, Whole(get(w.id)));
  keys.emplace_back("Resolution", "2048");
  const struct {
    const char* key;
    int32_t id;
  } views[] = {{"Drawmode", 20}, {"ShowNotes", 21}, {"Freq_lin_vs_log", 22}, {"dB_lin_vs_log", 23}};
  for (const auto& w : views) keys.emplace_back(w.key, Whole(get(w.id)));
  return SavePresetCurve(filter, chosen, PresetCompanionFile(chosen), kFftPresetSection, spectral, sampleRate,
                         fftSize, keys) > 0;
}

// With requireUserSaved only a preset holding a nonzero UserSaved key can go; SaveFftPreset writes
// that key, WriteFftProcessorPreset does not.
bool DeleteFftPreset(const std::string& path, bool requireUserSaved) {
  if (path.empty()) {
    rx::ShowMessageText("Handling of empty string not implemented yet.", 0);
    return false;
  }
  if (requireUserSaved && profile::GetProfileInt(path, kFftPresetSection, "UserSaved", 0) == 0) {
    rx::ShowMessageText("You cannot delete a preset not created by spectral simulator.", 0);
    return false;
  }
  // Any answer but 1 leaves both files in place.
  if (rx::TwoReqId(21437, 1067, 21368, nullptr, 0) != 1) return false;
  // The answer depends on the preset file alone, so a preset that has no curve file still counts
  // as deleted.
  const bool removed = std::remove(path.c_str()) == 0;
  (void)std::remove(PresetCompanionFile(path).c_str());
  // Without this, a later read of the same path could be answered from keys kept in memory.
  profile::ClearProfileCache();
  return removed;
}

// Answers the number of curve bytes written, or 0 for any failure. An FFT size of 2048 gives 1024
// values and so 4096 bytes.
int64_t SavePresetCurve(CAudioEffect* filter, const std::string& presetPath, const std::string& curvePath,
                        const char* section, bool spectral, int32_t sampleRate, int32_t fftSize,
                        const std::vector<std::pair<std::string, std::string>>& keys) {
  if (filter == nullptr || section == nullptr) return 0;
  const int32_t n = SizeOrDefault(fftSize);
  // Fetched before any file is touched, so a filter without a usable curve costs the user nothing
  // on disk.
  const std::string bytes = CurveBytes(filter, spectral, n / 2);
  if (bytes.empty()) {
    // The filter could not give its curve (its buffer could not be made): a
    // preset without its curve would load as a flat filter, so nothing is
    // written, and the user is told rather than left with a silent refusal.
    rx::ShowMessageText(("The filter holds no curve of this size to save. Nothing was written to " + presetPath).c_str(),
                        rx::mb::kIconWarning);
    return 0;
  }
  // The keys in one replacement of the preset, the curve beside it put in
  // place only after them: a full disk keeps the old preset and curve whole.
  profile::ProfileWriteBatch batch(presetPath);
  bool ok = true;
  // The loop goes on after a failed key, but `ok` stays false and the batch is then not committed.
  for (const auto& [key, value] : keys) ok = profile::WriteProfileString(presetPath, section, key, value) && ok;
  ok = WriteCurveKeys(presetPath, section, spectral, n, sampleRate) && ok;
  if (!ok) {
    TellWriteError(presetPath);
    return 0;
  }
  CurveWork curve(curvePath);
  // The whole curve is written to its work file before the keys are committed, so a disk too full
  // for it is noticed while the old preset still stands.
  if (!curve.Write(bytes)) {
    TellWriteError(curvePath);
    return 0;
  }
  if (!batch.Commit()) {
    TellWriteError(presetPath);
    return 0;
  }
  if (!curve.Finish(true)) {
    TellWriteError(curvePath);
    return 0;
  }
  return static_cast<int64_t>(bytes.size());
}

// Answers the size of the curve file once it has been read, else 0. A size does not prove that the
// filter took the curve: it is also the answer when the filter's buffer is missing or too small.
int64_t LoadPresetCurve(CAudioEffect* filter, const std::string& presetPath, const std::string& curvePath,
                        const char* section, bool spectral, int32_t targetRate, int32_t fftSize) {
  if (filter == nullptr || section == nullptr) return 0;
  // A curve holds half an FFT's bins: a file far beyond the largest one is
  // no curve. Of any other only the values the curve holds are read.
  const int64_t onDisk = rx::platform::FileSize(curvePath);
  if (onDisk < 0 || onDisk > kLargestCurveFileBytes) return 0;
  const int64_t size = onDisk;
  // Four bytes make a value; one to three odd bytes at the end are ignored.
  int64_t stored = size / 4;
  const int64_t declared = profile::GetProfileInt(presetPath, section, "FFTSize", -1);
  if (declared == -1) {
    // An old file: its values are counted by the dehisser's resolution.
    const int64_t resolution = profile::GetProfileInt(presetPath, "Dehisser", "Resolution", 2048);
    // The resolution counts FFT points, two for each stored value, and is believed only when the
    // file is long enough. A file of 4096 bytes allows up to 2048, giving 1024 values; one of 3072
    // bytes allows 1536, so 2048 is passed over and its 768 values are used.
    if (resolution > 0 && resolution <= (size / 2) / 2 * 2) stored = resolution / 2;
  } else {
    // A curve holds half the FFT size it names; what follows is no curve.
    stored = std::min(stored, declared >= 2 ? declared / 2 : 0);
  }
  stored = std::min(stored, kLargestCurveValues);
  std::string bytes(static_cast<size_t>(stored) * 4, '\0');
  if (stored > 0) {
    std::ifstream in(curvePath, std::ios::binary);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return 0;
  } else if (!std::ifstream(curvePath, std::ios::binary)) {
    // With no values to read the file must still open; the buffer then gets only its neutral fill.
    return 0;
  }
  const double fileRate = profile::GetProfileInt(presetPath, section, "FFTSampleRate", 44100);
  // From here on n is the number of bins, half the FFT size.
  const int32_t n = SizeOrDefault(fftSize) / 2;
  int32_t count = 0;
  float* target = static_cast<float*>(filter->GetBufferData(spectral ? kLoadTemp : kBufferFilter, n, &count));
  if (target == nullptr) return size;
  // The neutral value is 1 for a filter curve and 0 for the simulation. It fills all `count`
  // values, so nothing of an earlier curve remains where no new value is written, including when
  // the buffer is too small and the function ends here.
  std::fill(target, target + count, spectral ? 0.0f : 1.0f);
  if (count < n) return size;
  const auto value = [&](int64_t i) {
    uint32_t bits = 0;
    for (int32_t b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[static_cast<size_t>(4 * i + b)])) << (8 * b);
    float v = 0;
    std::memcpy(&v, &bits, 4);
    // An infinity or NaN in the file is replaced here, before interpolation could spread it to
    // neighbouring bins.
    return std::isfinite(v) ? v : (spectral ? 0.0f : 1.0f);
  };
  if (stored > 0 && fileRate > 0) {
    // Stored value i lies at fileRate i / (2 stored), bin k at rate k / (2 n).
    const double rate = RateOrDefault(targetRate);
    for (int32_t k = 0; k < n; ++k) {
      // Example: a file of 1024 values at 44100 Hz has them about 21.53 Hz apart. For a target of
      // 48000 Hz with n = 2048, bin 100 lies at 1171.875 Hz, which is position 54.42, so it takes
      // 58 percent of value 54 and 42 percent of value 55.
      const double at = (rate * k / (2.0 * n)) / (fileRate / (2.0 * static_cast<double>(stored)));
      const int64_t i = static_cast<int64_t>(at);
      // Bins beyond the stored curve hold its last value, as happens when the target rate is
      // higher than the file's. This test also keeps value(i + 1) inside the data and covers a
      // curve of a single value.
      if (i >= stored - 1) {
        target[k] = value(stored - 1);
      } else {
        const double t = at - static_cast<double>(i);
        target[k] = static_cast<float>(value(i) * (1.0 - t) + value(i + 1) * t);
      }
    }
  }
  if (spectral) {
    // CurveBytes saves a simulation curve from this buffer, so the loaded one is copied into it;
    // otherwise saving straight after loading would not write the loaded curve.
    int32_t learnCount = 0;
    if (float* learn = static_cast<float*>(filter->GetBufferData(kLearnTemp, n, &learnCount)))
      std::copy_n(target, std::min(learnCount, count), learn);
  }
  return size;
}

namespace {

// `tail` must be in lower case, as only the path's end is lowered. The length test keeps a bare
// ".dhf" from counting as a name with that extension.
bool EndsWithNoCase(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() > 4 && s.size() >= n && Lower(s.substr(s.size() - n)) == tail;
}

// Whether an existing file can be opened for reading.
bool Readable(const std::string& path) { return static_cast<bool>(std::ifstream(path, std::ios::binary)); }

}  // namespace

const char* FftProcessorPresetSection(const std::string& path) {
  return EndsWithNoCase(path, ".dhf") || EndsWithNoCase(path, ".fff") ? kSpectralPresetSection : kFftPresetSection;
}

// Existence and readability of the files are tested before the first parameter is set, so a false
// answer from those tests leaves the filter untouched.
bool ReadFftProcessorPreset(CAudioEffect* filter, const std::string& path, const std::string& companion,
                            int32_t sampleRate, int32_t fftSize) {
  if (filter == nullptr || path.empty() || !rx::platform::FileExists(path) || !Readable(path)) return false;
  // A preset may lack its companion, but one that exists and cannot be opened fails the load
  // rather than passing for a flat curve.
  const bool hasCompanion = !companion.empty() && rx::platform::FileExists(companion);
  if (hasCompanion && !Readable(companion)) return false;
  const char* section = FftProcessorPresetSection(path);
  const std::string& f = path;
  if (profile::GetProfileInt(f, section, "SpectralSim", 0) != 0) {
    // The filter loads its simulation presets itself; one it could not
    // load leaves the simulation state as it was.
    const float before = filter->GetParameterValueById(kSpecSimFlag);
    // The flag is raised before the command runs and put back if the command fails.
    Put(filter, kSpecSimFlag, 1.0f);
    char buffer[kFftPresetPathBytes] = {};
    // At most kFftPresetPathBytes - 1 bytes are copied, so the zeroed buffer keeps its terminator.
    // A longer path is cut here, but the length test below stops it from reaching the command.
    std::memcpy(buffer, f.data(), std::min(f.size(), kFftPresetPathBytes - 1));
    auto* fft = dynamic_cast<CVirtualFFT_Filter*>(filter);
    if (f.size() >= kFftPresetPathBytes || fft == nullptr || fft->ExecuteCommand(8, buffer) < 0) {
      Put(filter, kSpecSimFlag, before);
      return false;
    }
    return true;
  }
  Put(filter, kSpecSimFlag, 0.0f);
  Put(filter, 7, ReadDecimal(f, "LevelFigure", "0.0", section));
  Put(filter, 1, ReadDecimal(f, "Mix", "20.0", section));
  if (hasCompanion) {
    (void)LoadPresetCurve(filter, f, companion, section, false, sampleRate, fftSize);
  } else {
    // Without a companion the curve is made flat over its first 1024 values at most, so that the
    // one from the preset before does not linger there.
    int32_t count = 0;
    if (float* curve = static_cast<float*>(filter->GetBufferData(kBufferFilter, 1024, &count)))
      std::fill(curve, curve + std::min(count, 1024), 1.0f);
  }
  Put(filter, 30, ReadDecimal(f, "Mixold", "20.0", section));
  Put(filter, 9, ReadDecimal(f, "Vol2old", "1.0", section));
  Put(filter, 14, ReadWhole(f, "BypFilter", 0, section));
  const bool versioned = profile::GetProfileInt(f, section, "Version", 0) >= 8900;
  if (versioned) {
    Put(filter, 17, ReadWhole(f, "ScrollY", 500, section));
    Put(filter, 16, ReadWhole(f, "ScrollX", 1, section));
    Put(filter, 18, ReadWhole(f, "ScrollYFilter", 500, section));
    Put(filter, 19, ReadWhole(f, "ZoomX", 0, section));
    Put(filter, 21, ReadWhole(f, "ShowNotes", 1, section));
    // As in LoadFftPreset, this must follow ZoomX and ScrollX, which it overrules.
    switch (profile::GetProfileInt(f, section, "Range", 0)) {
      case 1: Put(filter, 19, 1); Put(filter, 16, 1); break;
      case 2: Put(filter, 19, 69); Put(filter, 16, 1); break;
      case 3: Put(filter, 19, 26); Put(filter, 16, 1000); break;
      default: break;
    }
  }
  const float mode = ReadWhole(f, "ModeFilter", 11, section);
  if (std::fabs(mode - filter->GetParameterValueById(15)) >= 1e-6f) Put(filter, 15, mode);
  const float size = ReadWhole(f, "FftSize", 2048, section);
  if (std::fabs(size - filter->GetParameterValueById(5)) >= 1e-6f) Put(filter, 44, size);
  if (versioned) {
    Put(filter, 20, ReadWhole(f, "Drawmode", 1, section));
    Put(filter, 22, ReadWhole(f, "Freq_lin_vs_log", 2, section));
    Put(filter, 23, ReadWhole(f, "dB_lin_vs_log", 2, section));
    Put(filter, 21, ReadWhole(f, "ShowNotes", 1, section));
    const char* ranges[4] = {"XRangeMin", "XRangeMax", "YRangeMin", "YRangeMax"};
    for (int32_t i = 0; i < 4; ++i) Put(filter, 45 + i, ReadDecimal(f, ranges[i], "0.0", section));
    Put(filter, 49, ReadDecimal(f, "YWholeMin_Scale1", "-120.0", section));
    Put(filter, 50, ReadDecimal(f, "YWholeMax_Scale1", "20.0", section));
    Put(filter, 51, ReadDecimal(f, "YWholeMin_Scale2", "0.000001", section));
    Put(filter, 52, ReadDecimal(f, "YWholeMax_Scale2", "1.41253754462275", section));
    Put(filter, 53, ReadWhole(f, "FftScaleFlag", 100, section));
  }
  return true;
}

// Takes the path as it stands, with no dialog and no change of name or extension. It saves the
// filter curve of buffer 10 and marks the preset as no simulation, whatever the filter's flag
// says.
bool WriteFftProcessorPreset(CAudioEffect* filter, const std::string& path, int32_t sampleRate, int32_t fftSize) {
  if (filter == nullptr || path.empty()) return false;
  const auto get = [&](int32_t id) { return filter->GetParameterValueById(id); };
  const std::string& f = path;
  const char* s = kFftPresetSection;
  std::vector<std::pair<std::string, std::string>> keys;
  const auto put = [&](const char* key, const std::string& value) { keys.emplace_back(key, value); };
  put("Mix", Decimal(get(1)));
  put("Mixold", Decimal(get(30)));
  put("LevelFigure", Decimal(get(7)));
  put("Vol2old", Decimal(get(9)));
  put("BypFilter", Whole(get(14)));
  put("ScrollY", Whole(get(17)));
  put("ScrollX", Whole(get(16)));
  put("ScrollYFilter", Whole(get(18)));
  put("ZoomX", Whole(get(19)));
  put("Resolution", "2048");
  put("ModeFilter", Whole(get(15)));
  put("Drawmode", Whole(get(20)));
  put("ShowNotes", Whole(get(21)));
  put("Freq_lin_vs_log", Whole(get(22)));
  put("dB_lin_vs_log", Whole(get(23)));
  // Any version from 8900 on makes the loaders take the view settings; without this key they would
  // skip the drawing, zoom and range values written here.
  put("Version", "8920");
  const char* fixed[8] = {"XRangeMin",        "XRangeMax",        "YRangeMin",        "YRangeMax",
                          "YWholeMin_Scale1", "YWholeMax_Scale1", "YWholeMin_Scale2", "YWholeMax_Scale2"};
  // The names stand in the order of parameters 45 to 52, which is how the loaders assign them:
  // index 4, YWholeMin_Scale1, is parameter 49.
  for (int32_t i = 0; i < 8; ++i) put(fixed[i], Fixed(get(45 + i)));
  put("FftScaleFlag", Whole(get(53)));
  return SavePresetCurve(filter, f, PresetCompanionFile(f), s, false, sampleRate, fftSize, keys) > 0;
}
