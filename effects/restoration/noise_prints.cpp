#include "effects/restoration/noise_prints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/resample/resample_projects.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/restoration/sample_value_readers.h"
#include "effectui/compute/default_noise_prints.h"
#include "engine/edit/fx_engine.h"
#include "engine/import/exporter.h"
#include "engine/playback/play_project.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/projectfile/project_binding.h"
#include "engine/import/sampledata.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/progress.h"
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

int64_t NoisePrintLength(float length, bool autoLength, int32_t rate) {
  const double r = rate > 0 ? rate : 44100.0;
  const double seconds = autoLength ? 0.25 : static_cast<double>(length) / 10000.0;
  return static_cast<int64_t>(std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.1, 2.5) * r);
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

namespace {
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}
}  // namespace

void CDSP1::KeepTakenSpectra(ProjektInfo* p) {
  // The list's "NoisePrint" entry carries the spectra the analysis left in
  // the effect's buffers, and the samples for listening to it.
  CDSPParamBridge& b = *engine_->Bridge();
  const int32_t half = engine_->FFTLength() / 2;
  Entry_ taken{"NoisePrint", {}};
  for (int32_t c = 0; c < 2; ++c) {
    int32_t count = 0;
    const float* spectrum = b.GetBuffer(11 + c, half, &count);
    taken.print[c].assign(static_cast<size_t>(half) + 2, 0.0f);
    if (spectrum != nullptr && count >= half) std::copy(spectrum, spectrum + half, taken.print[c].begin());
  }
  temporary_ = std::move(taken);
  hasTemporary_ = true;
  samples_.clear();
  sampleChannels_ = 0;
  rx::SampleInfo* first = rx::GetProjektSample(p, 0);
  if (first == nullptr) return;
  const int64_t frames = std::min(p->pi_Length, kMostSampleFrames);
  if (first->si_Channels >= 2) {
    // One sample holding both channels, interleaved.
    samples_.assign(static_cast<size_t>(frames * 2), 0.0f);
    if (!ReadSampleValues16(first, 0, static_cast<int32_t>(frames * 2), 1, samples_.data())) return samples_.clear();
    for (float& v : samples_) v *= 1.0f / 32768.0f;
    sampleChannels_ = 2;
    return;
  }
  const int32_t channels = rx::GetProjektSample(p, 1) != nullptr ? 2 : 1;
  std::vector<float> one(static_cast<size_t>(frames));
  samples_.assign(static_cast<size_t>(frames * channels), 0.0f);
  for (int32_t c = 0; c < channels; ++c) {
    rx::SampleInfo* s = rx::GetProjektSample(p, c);
    if (!ReadSampleValues16(s, 0, static_cast<int32_t>(frames), 1, one.data())) return samples_.clear();
    for (int64_t i = 0; i < frames; ++i)
      samples_[static_cast<size_t>(i * channels + c)] = one[static_cast<size_t>(i)] / 32768.0f;
  }
  sampleChannels_ = channels;
}

ProjektInfo* CDSP1::TakeNoisePrintFromMaterial(void*, int64_t position, bool* clamped) {
  if (clamped != nullptr) *clamped = false;
  if (engine_ == nullptr || engine_->Bridge() == nullptr || project_ == nullptr) return nullptr;
  ActivateNoisePrintWindow(project_);
  ProjektInfo* playing = rx::GetPlaybackProject();
  // The playback must not run the denoiser on buffers being replaced.
  if (noisePrintProject_ != nullptr && playing != project_) rx::StopPlaybackUnits(1);
  CloseNoisePrintProject();
  if (project_->pi_Kind != rx::kProjektWave) return nullptr;
  CDSPParamBridge& b = *engine_->Bridge();
  const int64_t wanted = NoisePrintLength(b.GetDenoiserParameter("Length"),
                                          b.GetDenoiserParameter("AutoLengthFlag") > 0.5f,
                                          rx::GetProjectSampleRate(project_));
  const rx::RangeInfo& r = project_->pi_RangeInfo;
  const NoisePrintTake t = NoisePrintTakeSpan(position, r.ri_Left, r.ri_Right, project_->pi_Length, wanted);
  if (clamped != nullptr) *clamped = t.clamped;
  if (t.length < 1) return nullptr;
  return CutNoisePrint(project_, t.start, t.length, playing);
}

ProjektInfo* CDSP1::TakeNoisePrintFromProject(ProjektInfo* p, void* object) {
  if (engine_ == nullptr || engine_->Bridge() == nullptr || p == nullptr || object == nullptr || project_ == nullptr)
    return nullptr;
  ActivateNoisePrintWindow(project_);
  ProjektInfo* playing = rx::GetPlaybackProject();
  if (noisePrintProject_ != nullptr && playing != project_) rx::StopPlaybackUnits(1);
  CloseNoisePrintProject();
  if (p->pi_Kind != rx::kProjektWave || p->pi_Length < 1) return nullptr;
  return CutNoisePrint(p, 0, p->pi_Length, playing);
}

ProjektInfo* CDSP1::CutNoisePrint(ProjektInfo* source, int64_t start, int64_t length, ProjektInfo* playing) {
  rx::ProcessRunFlag.store(1);
  ProjektInfo* made = rx::CreateNoisePrintProjekt(source, length, 0);
  if (made == nullptr) return nullptr;
  if (rx::CopySampleRangeAllChannels(source, made, start, length, 0, 0) == 0 || rx::ProcessRunFlag.load() == 0) {
    rx::CloseProjekt(made, 1);
    rx::ProcessRunFlag.store(1);
    return nullptr;
  }
  // A print from another source is used at the rate the effect runs at.
  if (source != project_) {
    const int32_t rate = engine_->Bridge()->GetSampleRate();
    if (rate > 0 && rate != rx::GetProjectSampleRate(made)) {
      ProjektInfo* copy = MakeResampledCopy(made, rate);
      rx::CloseProjekt(made, 1);
      if (copy == nullptr) return nullptr;
      made = copy;
    }
  }
  ActivateNoisePrintWindow(project_);
  noisePrintProject_ = noiseSampleProject_ = made;
  analysis_.listChoice = analysis_.listChoiceAtRun = 0;
  // A new print is always estimated, whatever the last analysis was made
  // with: its samples are new.
  const int32_t forced = process_.forceAnalysis;
  process_.forceAnalysis = 1;
  BackupNoiseSpectra(made);
  process_.forceAnalysis = forced;
  if (playing != project_) rx::StopPlaybackUnits(1);
  KeepTakenSpectra(made);
  LoadNoisePrintList("NoisePrint");
  return made;
}

int CDSP1::StoreUserNoisePrint(const char* name, const char*, bool overwrite, std::string* storedPath) {
  if (noisePrintProject_ == nullptr || name == nullptr || name[0] == '\0') return 0;
  const std::string base = UserNoisePrintBaseName(name);
  if (base == "_User") return 0;
  // A print converted to the effect's rate lies in "Resam"; the user's file
  // goes beside the prints the folder lists, not among the copies.
  std::string folder = WithSlash(noisePrintProject_->pi_Folder);
  if (folder.size() > 6 && folder.compare(folder.size() - 6, 6, "Resam/") == 0) folder.resize(folder.size() - 6);
  const std::string path = folder + base + ".wav";
  if (storedPath != nullptr) *storedPath = path;
  if (rx::platform::FileExists(path) && !overwrite) return -1;
  // The writer puts the whole file beside the old one and renames it over
  // that: the old print is never deleted before the new one is complete.
  if (rx::SaveProjektToFile(path, noisePrintProject_) == 0) return 0;
  if (!hasTemporary_) KeepTakenSpectra(noisePrintProject_);
  return AddUserNoisePrint(base.c_str(), true) == 1 ? 1 : 0;
}

ProjektInfo* CDSP1::MakeResampledCopy(ProjektInfo* p, int32_t rate) {
  if (p == nullptr || rate < 1 || rx::GetProjectSampleRate(p) == rate) return nullptr;
  const std::string folder = WithSlash(p->pi_Folder) + "Resam/";
  if (!rx::platform::CreateFolderTree(folder)) return nullptr;
  ProjektInfo* made = ConvertSampleRateToNewProjekt(p, ResampledCopyName(p, rate), folder, 0, p->pi_Length, rate, 3, 0, 0);
  if (made == nullptr) return nullptr;
  // A copy in memory is written at once, so that the next choice of the
  // print finds it.
  const rx::SampleInfo* first = rx::GetProjektSample(made, 0);
  if (first != nullptr && (first->si_Flags & rx::kSiRam)) rx::projectfile::SaveProjektFile(made, false);
  return made;
}
