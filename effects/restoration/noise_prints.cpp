#include "effects/restoration/noise_prints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/restoration/restoration_effects.h"
#include "effectui/compute/default_noise_prints.h"
#include "platform/base/files.h"

NoisePrintTake NoisePrintTakeSpan(int64_t position, int64_t rangeLeft, int64_t rangeRight, int64_t materialFrames,
                                  int64_t length) {
  NoisePrintTake t;
  const int64_t right = std::max(rangeLeft, rangeRight);
  t.start = position < 0 ? rangeLeft : std::clamp(position, rangeLeft, right);
  t.start = std::clamp<int64_t>(t.start, 0, std::max<int64_t>(materialFrames, 0));
  const int64_t available = std::max<int64_t>(materialFrames - t.start, 0);
  t.length = std::clamp<int64_t>(length, 0, available);
  t.clamped = t.length < length;
  return t;
}

namespace {
// Folder part (with its separator), base name and extension of a path;
// either separator counts.
void SplitPath(const std::string& path, std::string* folder, std::string* base, std::string* ext) {
  const size_t slash = path.find_last_of("/\\");
  *folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  *base = dot == std::string::npos ? file : file.substr(0, dot);
  *ext = dot == std::string::npos ? std::string() : file.substr(dot);
}
}  // namespace

std::string ResampledNoisePrintPath(const std::string& samplePath, int32_t sampleRate) {
  if (sampleRate < 1 || samplePath.empty()) return {};
  std::string folder, base, ext;
  SplitPath(samplePath, &folder, &base, &ext);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "#%02dkHz", sampleRate / 1000);
  return folder + "Resam/" + base + suffix + ext;
}

std::string NoisePrintListName(const std::string& fileName) {
  std::string folder, base, ext;
  SplitPath(fileName, &folder, &base, &ext);
  const size_t hash = base.find('#');
  return hash == std::string::npos ? base : base.substr(0, hash);
}

std::string UserNoisePrintBaseName(const std::string& name) {
  std::string folder, base, ext;
  SplitPath(name, &folder, &base, &ext);
  if (base.find("_User") == std::string::npos) base += "_User";
  return base;
}

int StoreUserNoisePrintFile(const std::string& folder, const std::string& name, std::string_view bytes,
                            bool overwrite, std::string* storedPath) {
  if (name.empty()) return 0;
  const std::string base = UserNoisePrintBaseName(name);
  if (base == "_User") return 0;
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += base + ".wav";
  if (storedPath != nullptr) *storedPath = path;
  if (rx::platform::FileExists(path) && !overwrite) return -1;
  // Written whole beside the old file and renamed over it: the old print is
  // never gone before the new one is complete.
  return rx::platform::WriteFileAtomically(path, bytes) == rx::platform::FileResult::kOk ? 1 : 0;
}

void FillBuiltInNoisePrint(float* target, int32_t bins, int32_t fftLength, int32_t rate, int32_t mains) {
  if (target == nullptr || bins < 1) return;
  constexpr int32_t kTableFrame = 2 * kDefaultSpectrumBins, kTableRate = 44100, kTableMains = 50;
  float table[kDefaultSpectrumBins];
  FillDefaultNoiseSpectrum(table);
  if (fftLength < 2 || rate < 1) {
    fftLength = kTableFrame;
    rate = kTableRate;
  }
  if (mains != 60) mains = kTableMains;
  // Table bins per target bin.
  const double step = static_cast<double>(rate) * kTableFrame * kTableMains /
                      (static_cast<double>(fftLength) * kTableRate * mains);
  if (step == 1.0) {
    std::fill(target, target + bins, 0.0f);
    std::copy(table, table + std::min(bins, kDefaultSpectrumBins), target);
    return;
  }
  // The last value is the table's Nyquist bin, not a level to hold.
  constexpr int32_t kTop = kDefaultSpectrumBins - 1;
  double sum = 0.0;
  for (int32_t i = kTop / 2; i < kTop; ++i) sum += table[i];
  const float beyond = static_cast<float>(sum / (kTop - kTop / 2));
  for (int32_t k = 0; k < bins; ++k) {
    const double at = k * step;
    if (at > kTop - 1) {
      target[k] = beyond;
    } else if (step <= 1.0) {
      const int32_t i = static_cast<int32_t>(at);
      const float f = static_cast<float>(at - i);
      target[k] = table[i] + f * (table[i + 1] - table[i]);
    } else {
      // A line leaks into the bins beside its own: the loudest value up to
      // the neighbouring bins' frequencies.
      const int32_t from = std::max(0, static_cast<int32_t>(std::ceil(at - step)));
      const int32_t to = std::min(kTop - 1, static_cast<int32_t>(std::floor(at + step)));
      float loudest = table[std::min(kTop - 1, static_cast<int32_t>(std::lround(at)))];
      for (int32_t i = from; i <= to; ++i) loudest = std::max(loudest, table[i]);
      target[k] = loudest;
    }
  }
}

void CDSP1::LoadNoisePrintList(const std::string& current) {
  entries_.clear();
  if (hasTemporary_) entries_.push_back(temporary_);
  for (const Entry_& u : users_) entries_.push_back(u);
  for (int32_t row = 0; row < 15; ++row) entries_.push_back(Entry_{BuiltInNoisePrintNames[row], {}});
  const std::string want = current.empty() || current == "Default" ? DefaultNoisePrintName() : current;
  selection_ = -1;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == want) selection_ = static_cast<int32_t>(i);
}

bool CDSP1::Select(int32_t position) {
  if (position < -1 || position >= Count()) return false;
  selection_ = position;
  return true;
}

bool CDSP1::ApplySelection() {
  if (engine_ == nullptr || engine_->Bridge() == nullptr || selection_ < 0 || selection_ >= Count()) return false;
  const Entry_& e = entries_[static_cast<size_t>(selection_)];
  CDSPParamBridge& b = *engine_->Bridge();
  for (int32_t c = 0; c < 2; ++c) {
    int32_t count = 0;
    float* target = b.GetBuffer(11 + c, std::max(kDefaultSpectrumBins, engine_->FFTLength() / 2), &count);
    if (target == nullptr) return false;
    std::fill(target, target + count, 0.0f);
    if (e.print[c].empty()) {
      const int32_t n = engine_->FFTLength();
      FillBuiltInNoisePrint(target, std::min(count, n / 2), n, b.GetSampleRate(),
                            e.name.find("60Hz") != std::string::npos ? 60 : 50);
    } else {
      std::copy(e.print[c].begin(), e.print[c].begin() + std::min<size_t>(e.print[c].size(), static_cast<size_t>(count)),
                target);
    }
  }
  return true;
}

bool CDSP1::TakeNoisePrintFromSamples(const float* samples, int64_t frames, int32_t channels) {
  if (engine_ == nullptr || samples == nullptr || channels < 1 || channels > 2) return false;
  const int32_t half = engine_->FFTLength() / 2;
  // A long print is estimated from its first 20000 frames: the noise is
  // steady, and a whole minute of it would only make the user wait.
  const int64_t analysed = AnalysedPrintFrames(frames);
  Entry_ taken{"NoisePrint", {}};
  for (int32_t c = 0; c < 2; ++c) {
    taken.print[c].assign(static_cast<size_t>(half) + 2, 0.0f);
    const int32_t source = std::min(c, channels - 1);
    if (!engine_->EstimateNoisePrint(samples + source, analysed, channels, taken.print[c].data())) return false;
  }
  temporary_ = std::move(taken);
  hasTemporary_ = true;
  const int64_t kept = std::min(frames, kMostSampleFrames);
  samples_.assign(samples, samples + kept * channels);
  sampleChannels_ = channels;
  LoadNoisePrintList("NoisePrint");
  return true;
}

int CDSP1::AddUserNoisePrint(const char* name, bool overwrite) {
  if (!hasTemporary_ || name == nullptr || name[0] == '\0') return 0;
  std::string n = name;
  if (n.find("_User") == std::string::npos) n += "_User";
  for (Entry_& u : users_) {
    if (u.name != n) continue;
    if (!overwrite) return -1;
    u.print[0] = temporary_.print[0];
    u.print[1] = temporary_.print[1];
    return 1;
  }
  users_.push_back(Entry_{n, {temporary_.print[0], temporary_.print[1]}});
  LoadNoisePrintList(n);
  return 1;
}

void CDSP1::DiscardTemporaryNoisePrint() {
  if (!hasTemporary_) return;
  hasTemporary_ = false;
  temporary_ = Entry_{};
  samples_ = {};
  sampleChannels_ = 0;
  const std::string current = selection_ >= 0 && selection_ < Count() ? Entry(selection_) : std::string();
  LoadNoisePrintList(current == "NoisePrint" ? std::string() : current);
}
