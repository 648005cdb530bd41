// fxrun: runs a restoration effect offline over a WAV file and times it.
//
//   fxrun IN.wav OUT.wav [--effect ID] [--set MEMBER:PARAM=VALUE]... [--block N] [--runs N]
//         [--snr CLEAN.wav] [--quality Q] [--print START END | --print auto]
//         [--noise-print NAME] [--curve HZ:DB,HZ:DB...] [--clicks LIST.txt] [--clip-db DB|auto]
//         [--confirm N] [--smooth N] [--level] [--stream realtime|offline] [--fft N] [--precision P]
//   fxrun --snr-only CLEAN.wav OTHER.wav [SKIP_SECONDS]   (default 1)
//   fxrun --add-clicks CLEAN.wav OUT.wav LIST.txt [PER_SECOND [SEED]]
//   fxrun --find-print IN.wav [WINDOW_MS]
//   fxrun --bridge-ceiling CLEAN.wav CLIPPED.wav OUT.wav [END_WINDOW]   (default 1)
//
// ID is one of:
//   203, 353, 363  the restoration compound (default 203), run in its engine; MEMBER is its
//                  denoiser, dehisser or FFT filter (200/201/202, 350/351/352, 360/361/362) and
//                  setting any parameter of a member switches it on. --print takes the noise
//                  print from START..END seconds of the input (auto: the first stretch the
//                  noise-sample finder offers), --noise-print selects a stored or built-in print
//                  by name (e.g. Mains_Humm_50Hz), --curve gives the FFT filter's gain curve
//                  (dB at frequencies, interpolated in dB), --quality the compound's quality.
//   193, 210, 212, 222, 171, 172, 235, 239
//                  an effect inside an effect chain prepared for the stream and fed in
//                  blocks of --block frames, as the mix plays it: the real-time declipper,
//                  the declick chain (MEMBER 211 declicker, 221 decrackler, 210 the chain),
//                  the single declicker and decrackler, and the in-place simple effects
//                  (MEMBER is the effect's own id). --stream offline feeds the chain from
//                  a fill source as an offline render does. Blocks the chain answers with
//                  an error fail the run (exit 3, the output still written). --clip-db sets
//                  the declipper's clip level (auto: measured from the input's peak);
//                  --clicks scores the repaired runs of 210 and 212 against the clicks
//                  --add-clicks wrote.
//   offline-fft    the offline FFT filter dialog's run over the whole file, at the dialog's
//                  resolution --fft N (256 to 131072, default 2048) and filter precision
//                  --precision P (default 3), with the static curve --curve gives.
//   offline-denoise  the offline denoiser dialog's run over the whole file against the
//                  noise sample --print START END cut from the input, with the type preset
//                  --type NOISE AUDIO of the dialog's two lists (noise 0..6: hum or noisy
//                  tones low and strong, noise low, medium and strong, ...; audio 0..4:
//                  voices, music, ...; default 3 3, the first opening's). The material goes
//                  through 16-bit projects, as the dialog's run does.
//   offline-declip the offline declipper over the whole file: --clip-db (default -0.1, auto
//                  as above), --confirm samples, --smooth end window, --level (level pass).
//   applause-removal  finds applause as the command does and writes the file
//                  with the passages cut out (the passages are printed).
//   auto-clean     the automatic cleaning: measures clicks, noise and hum of the input,
//                  prints the decisions, and runs the declick chain and the compounds with them.
//
// --bridge-ceiling writes what the declipper's cubic bridges would give if
// every knot were right: each run beyond the automatic clip level (the peak
// less 0.1 dB) of CLIPPED bridged by the cubic through CLEAN's own samples
// at the bridge's knots (3 and 1 before the run, the first sample back
// within the level and END_WINDOW after it). Scored like any output, it is
// the most a bridge of this kind can restore, however its knots are found.
//
// The output is aligned with the input (latency taken out). Prints the time
// of each run's processing, min and median, and the x-real-time of the
// fastest; with --snr also the SNR of the output against a clean reference,
// after the best alignment within +-4096 samples. An option the effect
// cannot honour, an unknown effect, member or parameter is refused (exit 2).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/declick/declick_chain.h"
#include "effects/dsp/declip.h"
#include "effects/dsp/declip_offline.h"
#include "effects/dsp/denoise_pass.h"
#include "effects/dsp/offline_denoise_view.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_modes.h"
#include "effects/dsp/offline_fft_run.h"
#include "effects/dsp/dsp_engine.h"
#include "effects/dynamics/dynamics_effects.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"
#include "effects/restoration/applause_removal.h"
#include "effects/restoration/auto_cleaning.h"
#include "effects/restoration/declick_residual.h"
#include "effects/restoration/noise_profile_analysis.h"
#include "effects/restoration/noise_sample_finder.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/simple/register_simple_effects.h"
#include "effects/compute/magnitude_curves.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/mix_chains.h"
#include "engine/project/projects.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "fxrun_audio.h"
#include "shell/services/program_hooks.h"
#include "shell/services/storage_colourwave.h"
#include "platform/declick/dscr.h"
#include "platform/dsp/shared_fft.h"

using fxrun::Audio;

namespace {

constexpr int kUsage = 2;
// The run went through, but blocks failed: the output is written all the same.
constexpr int kFailedBlocks = 3;

// The score of `other` against the clean file, skipping the first
// `skipSeconds` (a lead-in of noise alone would otherwise be scored as
// programme); files too short to score are refused rather than scored as -inf.
int PrintSnr(const Audio& clean, const Audio& other, double skipSeconds = 1.0) {
  constexpr int kMaxLag = 4096;
  int lag = 0;
  const auto skip = static_cast<int64_t>(skipSeconds * clean.rate);
  const double snr = fxrun::BestSnr(clean, other, skip, kMaxLag, &lag);
  if (std::isnan(snr)) {
    std::fprintf(stderr, "fxrun: too short to score: more than %lld frames are needed\n",
                 static_cast<long long>(skip) + kMaxLag);
    return 1;
  }
  std::printf("snr %.2f dB (lag %d)\n", snr, lag);
  return 0;
}

int Refuse(const char* format, const std::string& what) {
  std::fprintf(stderr, "fxrun: ");
  std::fprintf(stderr, format, what.c_str());
  std::fprintf(stderr, "\n");
  return kUsage;
}

struct Setting {
  int member;
  int param;
  float value;
};

struct Options {
  const char* inPath = nullptr;
  const char* outPath = nullptr;
  std::string effect = "203";
  int effectId = 203;
  std::vector<Setting> settings;
  int block = 512;
  bool blockGiven = false;
  int runs = 3;
  int quality = -1;
  double printStart = -1, printEnd = -1;
  bool printAuto = false;
  std::string noisePrint;
  std::string curve;
  const char* cleanPath = nullptr;
  const char* clicksPath = nullptr;
  std::string clipDb;
  int confirm = -1, smooth = -1;
  bool level = false;
  std::string stream = "realtime";
  bool streamGiven = false;
  int fftSize = -1, precision = -1;
  int noiseType = 3, audioType = 3;
  bool typeGiven = false;
  int attack = -1, release = -1, smoothing = -1, mix = -1;  // the dialog's faders; -1 keeps the preset's
};

// What each kind of run can do with the options.
enum class Kind { kNone, kCompound, kChain, kOfflineDeclip, kOfflineFft, kOfflineDenoise, kAutoClean, kApplause };

// The effect's own time over every run, and the file reading and writing,
// for the whole run's print.
double g_effectSeconds = 0, g_readSeconds = 0, g_writeSeconds = 0;

struct Times {
  std::vector<double> seconds;
  void Print(const std::string& what, int64_t frames, int rate) {
    for (double t : seconds) g_effectSeconds += t;
    std::sort(seconds.begin(), seconds.end());
    const double audio = static_cast<double>(frames) / rate;
    std::printf("fxrun %s: %.3f s of audio, runs %zu, min %.4f s, median %.4f s, x-real-time %.1f\n", what.c_str(),
                audio, seconds.size(), seconds.front(), seconds[seconds.size() / 2], audio / seconds.front());
  }
};

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The runner's whole run (reading, set-up, every run, writing) beside the
// effect's own time: what fxrun itself costs on top of the effect.
void PrintWholeRun(Clock::time_point start) {
  const double whole = Since(start);
  if (g_effectSeconds <= 0) return;
  std::printf("fxrun whole run %.4f s, effect %.4f s, ratio %.2f (target <= 1.3); reading %.4f s, writing %.4f s, "
              "the rest (set-up, copies) %.4f s\n",
              whole, g_effectSeconds, whole / g_effectSeconds, g_readSeconds, g_writeSeconds,
              whole - g_effectSeconds - g_readSeconds - g_writeSeconds);
}

// ---------------------------------------------------------------------------
// Damage and scores

struct Click {
  int64_t start;
  int width;
  int channel;
};

// Adds clicks of known place, width (1..24 frames), sign and height to a
// clean programme: a sharp edge and a decaying body, as from a scratch.
int AddClicks(const char* inPath, const char* outPath, const char* listPath, double perSecond, unsigned seed) {
  Audio a;
  if (!fxrun::ReadWav(inPath, &a)) {
    std::fprintf(stderr, "fxrun: cannot read %s\n", inPath);
    return 1;
  }
  FILE* list = std::fopen(listPath, "w");
  if (list == nullptr) return 1;
  uint64_t state = seed * 2654435761u + 1;
  auto next = [&]() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  const double meanGap = a.rate / perSecond;
  for (double at = a.rate * 1.0 + meanGap * next(); at < a.Frames() - a.rate * 0.5; at += meanGap * (0.5 + next())) {
    const int width = 1 + static_cast<int>(next() * 24);
    const int channel = a.channels > 1 ? static_cast<int>(next() * 2) : 0;
    const double height = (next() < 0.5 ? -1.0 : 1.0) * (0.1 + 0.4 * next());
    const int64_t start = static_cast<int64_t>(at);
    for (int i = 0; i < width; ++i) {
      float& v = a.samples[static_cast<size_t>((start + i) * a.channels + channel)];
      v = std::clamp(v + static_cast<float>(height * std::exp(-2.0 * i / width)), -1.0f, 1.0f);
    }
    std::fprintf(list, "%lld %d %d\n", static_cast<long long>(start), width, channel);
  }
  std::fclose(list);
  return fxrun::WriteWav(outPath, a) ? 0 : 1;
}

// Precision and recall of the repaired runs against the known clicks (a hit
// overlaps a click within 2 frames on the same channel).
void ScoreClicks(const std::vector<DscrRun>& repaired, const char* clicksPath, int channels, int64_t frames) {
  std::vector<Click> clicks;
  if (FILE* f = std::fopen(clicksPath, "r")) {
    long long s;
    int w, c;
    while (std::fscanf(f, "%lld %d %d", &s, &w, &c) == 3) clicks.push_back(Click{s, w, channels > 1 ? c : 0});
    std::fclose(f);
  }
  auto overlaps = [](const DscrRun& r, const Click& k) {
    return r.channel == k.channel && r.start <= k.start + k.width - 1 + 2 && r.start + r.length - 1 >= k.start - 2;
  };
  // Runs the library found on a channel a mono file does not have are
  // duplicates of the first; a run reaching past the end repairs the
  // file's own cut-off into the silence that follows it.
  size_t hits = 0, considered = 0, found = 0;
  for (const DscrRun& r : repaired) {
    if ((channels == 1 && r.channel != 0) || r.start + r.length > frames) continue;
    ++considered;
    if (std::any_of(clicks.begin(), clicks.end(), [&](const Click& k) { return overlaps(r, k); })) ++hits;
  }
  for (const Click& k : clicks)
    if (std::any_of(repaired.begin(), repaired.end(), [&](const DscrRun& r) { return overlaps(r, k); })) ++found;
  std::printf("detection: %zu clicks, %zu runs, precision %.3f, recall %.3f\n", clicks.size(), considered,
              considered ? static_cast<double>(hits) / considered : 1.0,
              clicks.empty() ? 1.0 : static_cast<double>(found) / clicks.size());
}

// Writes the output, prints the whole run's time and, with a clean
// reference, the SNR.
// `written`: the run wrote the output file itself (then `out` holds none of
// it, and the SNR reads the file back).
int Finish(const Audio& out, const char* outPath, const char* cleanPath, Clock::time_point start,
           bool written = false) {
  const auto t0 = Clock::now();
  if (!written && !fxrun::WriteWav(outPath, out)) {
    std::fprintf(stderr, "fxrun: cannot write %s\n", outPath);
    return 1;
  }
  g_writeSeconds += Since(t0);
  PrintWholeRun(start);
  if (cleanPath == nullptr) return 0;
  Audio readBack;
  if (written && !fxrun::ReadWav(outPath, &readBack)) {
    std::fprintf(stderr, "fxrun: cannot read %s back\n", outPath);
    return 1;
  }
  const Audio& scored = written ? readBack : out;
  Audio clean;
  if (!fxrun::ReadWav(cleanPath, &clean) || clean.channels != scored.channels) {
    std::fprintf(stderr, "fxrun: cannot read %s, or its channels differ from the output's\n", cleanPath);
    return 1;
  }
  return PrintSnr(clean, scored);
}

// The largest magnitude of the input: the level a clipped file was cut at.
float PeakOf(const Audio& a) {
  float peak = 0.0f;
  for (float v : a.samples) peak = std::max(peak, std::fabs(v));
  return peak;
}

// ---------------------------------------------------------------------------
// Effects inside a chain, as the mix runs them

const Audio* g_peakSource = nullptr;

// The material the real-time declipper measures is the input file.
bool InputPeak(CAudioEffect*, float* peak) {
  if (g_peakSource == nullptr) return false;
  *peak = PeakOf(*g_peakSource);
  return true;
}

// The effect (or facade member) a --set MEMBER addresses; null: refused.
CAudioEffect* MemberOf(CAudioEffect* effect, int effectId, int member) {
  if (effectId == 210) {
    auto* chain = static_cast<CDeclickDecrackChain*>(effect);
    if (member == 210) return chain;
    if (member == 211 || member == 212) return chain->Declicker();
    if (member == 221 || member == 222) return chain->Decrackler();
    return nullptr;
  }
  return member == effectId ? effect : nullptr;
}

int ApplySettings(CAudioEffect* effect, int effectId, const std::vector<Setting>& settings) {
  for (const Setting& s : settings) {
    CAudioEffect* m = MemberOf(effect, effectId, s.member);
    if (m == nullptr) return Refuse("effect %s has no member with that id", std::to_string(s.member));
    if (m->FindParameterIndex(s.param) < 0)
      return Refuse("no parameter %s in that member", std::to_string(s.member) + ":" + std::to_string(s.param));
    if (m != effect) {
      m->SetOn(true);
      m->SetBypass(false);
    }
    m->SetParameterValueById(s.param, s.value, true, true);
  }
  return 0;
}

// The offline stream's source: the input as stereo float, silence after it.
struct StereoSource {
  const std::vector<float>* samples = nullptr;
  size_t position = 0;  // bytes
  StereoSource* self = this;
  static int Fill(TAFXFillContext* c) {
    StereoSource* s = *static_cast<StereoSource**>(c->source->data);
    const size_t have = s->samples->size() * sizeof(float);
    const size_t n = static_cast<size_t>(c->destinationLength);
    const size_t copied = s->position < have ? std::min(n, have - s->position) : 0;
    std::memcpy(c->destination, reinterpret_cast<const uint8_t*>(s->samples->data()) + s->position, copied);
    std::memset(c->destination + copied, 0, n - copied);
    s->position += n;
    return 1;
  }
};

// Runs `effectId` in a fresh chain per run over the whole input, in blocks
// of `block` frames of stereo float (a mono file is carried on both sides
// and its left side kept). In the real-time stream the chain works on the
// block in place as the mix hands it; in the offline stream it pulls its
// input from a fill source as an offline render does. The output of the
// last run lands in `out`. A block the chain answers with an error counts
// as a failure of the run (exit 1), after the output is written.
int RunInChain(const Options& o, const Audio& in, Audio* out, std::vector<DscrRun>* repaired) {
  RegisterSimpleEffects();
  const int ch = in.channels;
  const int64_t frames = in.Frames();
  const int32_t bytes = o.block * 8;
  const bool offline = o.stream == "offline";
  Times times;
  int64_t failedBlocks = 0;
  // The chain's stereo float, made once for every run (a stereo file is it already).
  std::vector<float> monoOnBoth;
  if (ch == 1) {
    monoOnBoth.resize(static_cast<size_t>(frames) * 2);
    for (int64_t f = 0; f < frames; ++f)
      monoOnBoth[static_cast<size_t>(2 * f)] = monoOnBoth[static_cast<size_t>(2 * f + 1)] = in.samples[static_cast<size_t>(f)];
  }
  const std::vector<float>& stereo = ch == 1 ? monoOnBoth : in.samples;
  for (int r = 0; r < o.runs; ++r) {
    TAFXStreamInfo info;
    info.flags = offline ? 16 : 128;
    info.contextKind = offline ? 0 : 3;
    info.blockLength = bytes;
    info.lookAheadLength = offline && o.block >= 500 ? 200 * 8 : (offline ? 0 : -1);
    info.sampleRate = in.rate;
    info.fifoBlockCount = 1;
    info.format = 7;
    std::unique_ptr<CAudioEffChain, void (*)(CAudioEffChain*)> chain(CreateAudioEffectChain(&info),
                                                                    [](CAudioEffChain* c) { if (c) c->Release(); });
    CAudioEffect* effect = CreateAudioEffect(o.effectId, &info, 0);
    if (!chain || effect == nullptr || chain->AppendEffect(effect) < 0) {
      std::fprintf(stderr, "fxrun: cannot make effect %d in a chain\n", o.effectId);
      if (effect != nullptr && chain) effect->Release(true);
      return 1;
    }
    effect->SetOn(true);
    effect->SetBypass(false);
    if (const int rc = ApplySettings(effect, o.effectId, o.settings); rc != 0) return rc;
    if (!o.clipDb.empty()) {
      float db = 0.0f;
      if (o.clipDb == "auto") {
        g_peakSource = &in;
        SetDeclipMaterialPeakHook(&InputPeak);
        if (effect->GetEngineObject(1, nullptr) != 0) {
          std::fprintf(stderr, "fxrun: the declipper measured no clip level\n");
          return 1;
        }
        db = effect->GetParameterValueById(7);
      } else {
        db = static_cast<float>(std::atof(o.clipDb.c_str()));
      }
      effect->SetParameterValueById(2, db, true, true);
      if (r == 0) std::printf("clip level %.2f dB asked, %.2f dB set\n", db, effect->GetParameterValueById(2));
    }
    StereoSource source;
    source.samples = &stereo;
    TAFXSourceDesc desc;
    desc.data = &source.self;
    desc.dataLength = sizeof source.self;
    if (offline && chain->SetFillSource(&desc, 0, &StereoSource::Fill) != 0) {
      std::fprintf(stderr, "fxrun: the chain takes no fill source\n");
      return 1;
    }
    rx::PrepareChainForStream(chain.get(), &info);
    if (!chain->HasFlag(EFFECT_LOCAL_PLAYING)) {
      std::fprintf(stderr, "fxrun: the chain with effect %d did not start\n", o.effectId);
      return 1;
    }
    // Offline the chain's output is in step with its input already (its
    // effects read ahead); in real time it comes a latency late.
    const int64_t reported = std::max(0, chain->GetLatencyFrames(true, false));
    const int64_t latency = offline ? 0 : reported;
    const int64_t total = frames + latency;
    // Whole blocks: the input and the silence after it for the latency.
    std::vector<float> blocks(static_cast<size_t>((total + o.block - 1) / o.block * o.block) * 2, 0.0f);
    if (!offline) std::copy(stereo.begin(), stereo.end(), blocks.begin());
    failedBlocks = 0;
    const auto t0 = Clock::now();
    for (size_t at = 0; at < blocks.size(); at += static_cast<size_t>(o.block) * 2) {
      EffectLockScope lock(chain.get(), 1);
      auto* block = reinterpret_cast<uint8_t*>(blocks.data() + at);
      const int rc = offline ? chain->Process(block, bytes, nullptr, nullptr)
                             : chain->ProcessAsynch(block, bytes, -1, nullptr, nullptr, nullptr);
      if (rc < 0 && failedBlocks++ == 0)
        std::fprintf(stderr, "fxrun: the chain with effect %d answered %d at frame %zu\n", o.effectId, rc, at / 2);
    }
    times.seconds.push_back(Since(t0));
    if (repaired != nullptr) {
      // The library's record of repaired runs lives with the instance.
      auto* owner = dynamic_cast<CDeclickDecrackBase*>(effect);
      repaired->assign(kDscrRunMemory, DscrRun{});
      const int n = owner ? DscrRepairedRuns(GetDscrSlot(owner), repaired->data(), kDscrRunMemory) : 0;
      repaired->resize(static_cast<size_t>(std::max(0, n)));
    }
    (void)rx::StopChainPlay(chain.get(), 1);
    if (offline) chain->ClearFillSource();
    out->channels = ch;
    out->rate = in.rate;
    if (ch == 2 && latency == 0) {
      // The blocks are the output already: handed over, not copied.
      blocks.resize(static_cast<size_t>(frames) * 2);
      out->samples = std::move(blocks);
    } else {
      out->samples.resize(static_cast<size_t>(frames * ch));
      for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < ch; ++c)
          out->samples[static_cast<size_t>(f * ch + c)] = blocks[static_cast<size_t>(2 * (f + latency) + c)];
    }
    if (r == o.runs - 1) std::printf("latency %lld frames\n", static_cast<long long>(reported));
  }
  ShutdownDscrInstanceTable();
  times.Print("effect " + o.effect + " " + o.stream + " block " + std::to_string(o.block), frames, in.rate);
  if (failedBlocks > 0) {
    std::fprintf(stderr, "fxrun: %lld of %lld blocks failed\n", static_cast<long long>(failedBlocks),
                 static_cast<long long>((frames + o.block - 1) / o.block));
    return kFailedBlocks;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The offline declipper

class AudioMaterial : public DeclipMaterial {
 public:
  explicit AudioMaterial(Audio* a) : a_(a) {}
  int32_t Channels() override { return a_->channels; }
  bool IsFloat() override { return true; }
  bool ReadFrames(int64_t first, int32_t frames, float* interleaved) override {
    if (first < 0 || first + frames > a_->Frames()) return false;
    std::memcpy(interleaved, a_->samples.data() + first * a_->channels, sizeof(float) * frames * a_->channels);
    return true;
  }
  bool WriteFrames(int64_t first, int32_t frames, const float* interleaved) override {
    if (first < 0 || first + frames > a_->Frames()) return false;
    std::memcpy(a_->samples.data() + first * a_->channels, interleaved, sizeof(float) * frames * a_->channels);
    return true;
  }
  bool WriteSample(int32_t channel, int64_t frame, float value) override {
    if (frame < 0 || frame >= a_->Frames() || channel < 0 || channel >= a_->channels) return false;
    a_->samples[static_cast<size_t>(frame * a_->channels + channel)] = value;
    return true;
  }

 private:
  Audio* a_;
};

int RunOfflineDeclipper(const Options& o, const Audio& in, Audio* out) {
  OfflineDeclipSettings s;
  if (o.clipDb == "auto") {
    const float peak = PeakOf(in);
    if (!(peak > 0.0f)) return Refuse("%s: silent input, no clip level to measure", o.inPath);
    // Just under the peak, as the real-time declipper's measurement.
    s.clipLevelDb = 20.0f * std::log10(peak) - 0.1f;
  } else if (!o.clipDb.empty()) {
    s.clipLevelDb = static_cast<float>(std::atof(o.clipDb.c_str()));
  }
  if (o.confirm >= 0) s.confirmSamples = o.confirm;
  if (o.smooth >= 0) s.endWindow = o.smooth;
  s.flags = o.level ? 1 : 0;
  Times times;
  OfflineDeclipResult result;
  for (int r = 0; r < o.runs; ++r) {
    *out = in;
    AudioMaterial material(out);
    const auto t0 = Clock::now();
    result = RunOfflineDeclip(&material, s, 0, in.Frames());
    times.seconds.push_back(Since(t0));
  }
  std::printf("offline declipper: clip level %.2f dB, %lld clippings, gain %.3f\n", s.clipLevelDb,
              static_cast<long long>(result.clippings), result.gain);
  times.Print("effect offline-declip", in.Frames(), in.rate);
  return 0;
}

// ---------------------------------------------------------------------------
// The offline FFT filter

// The material as one interleaved float stream, as a stereo project holds it.
class AudioStream : public SpectralStream {
 public:
  explicit AudioStream(Audio* a) : a_(a) {}
  bool IsFloat() const override { return true; }
  bool Read(int64_t index, int32_t count, float* out) override {
    if (index < 0 || index + count > static_cast<int64_t>(a_->samples.size())) return false;
    std::memcpy(out, a_->samples.data() + index, sizeof(float) * static_cast<size_t>(count));
    return true;
  }
  bool Write(int64_t index, int32_t count, const float* in) override {
    if (index < 0 || index + count > static_cast<int64_t>(a_->samples.size())) return false;
    std::memcpy(a_->samples.data() + index, in, sizeof(float) * static_cast<size_t>(count));
    return true;
  }

 private:
  Audio* a_;
};

bool ParseCurve(const std::string& text, std::vector<float>* hz, std::vector<float>* gain);

int RunOfflineFftFilter(const Options& o, const Audio& in, Audio* out) {
  std::vector<float> hz, gain;
  if (!o.curve.empty() && !ParseCurve(o.curve, &hz, &gain))
    return Refuse("cannot read the curve %s (HZ:DB,HZ:DB,... rising)", o.curve);
  if (in.channels != 2) return Refuse("%s: the offline FFT filter run here takes stereo material", o.inPath);
  const int32_t n = o.fftSize > 0 ? o.fftSize : 2048;
  Times times;
  for (int r = 0; r < o.runs; ++r) {
    *out = in;
    OfflineSettings().Resolution = n;
    if (o.precision >= 0) OfflineSettings().Filter_Precision = o.precision;
    if (!AllocOfflineSpectralBuffers()) return Refuse("%s", "no memory for the offline FFT filter's buffers");
    OfflineSpectralBuffers& b = OfflineBuffers();
    std::fill(b.filterStatic, b.filterStatic + n / 2, 1.0f);
    if (!hz.empty())
      InterpolateCurveToBins(b.filterStatic, n / 2, hz.data(), gain.data(), static_cast<int32_t>(hz.size()),
                             static_cast<float>(in.rate));
    rx::ProcessRunFlag.store(1);
    OfflineRunState().runEffect = kRunFilter;
    AudioStream stream(out);
    SpectralRunRequest q;
    q.streamA = &stream;
    q.layout = 2;
    q.count = out->Frames();
    q.totalLength = out->Frames();
    const auto t0 = Clock::now();
    const bool ok = OfflineFFTRun(q) == 1;
    times.seconds.push_back(Since(t0));
    FreeOfflineSpectralBuffers();
    if (!ok) return Refuse("%s", "the offline FFT filter run failed");
  }
  times.Print("effect offline-fft fft " + std::to_string(n), in.Frames(), in.rate);
  return 0;
}

// ---------------------------------------------------------------------------
// The offline denoiser

// A 16-bit stereo wave project in memory holding `frames` frames of the
// material from `first` on, its whole length marked; null when the system
// base could not make it.
rx::ProjektInfo* Stereo16Project(const char* name, const Audio& a, int64_t first, int64_t frames) {
  std::vector<int16_t> v(static_cast<size_t>(frames) * 2);
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c) {
      const float x = a.samples[static_cast<size_t>((first + i) * a.channels + std::min(c, a.channels - 1))];
      v[static_cast<size_t>(i * 2 + c)] = static_cast<int16_t>(std::lrint(std::clamp(x * 32768.0f, -32768.0f, 32767.0f)));
    }
  rx::NewProjectRequest r;
  r.kind = rx::kProjektWave;
  r.length = frames;
  r.rate = a.rate;
  r.bits = 16;
  r.flags = rx::kSiRam | rx::kSiStereo;
  r.channels = 1;
  r.name = name;
  rx::ProjektInfo* p = rx::CreateProjekt(&r);
  if (p == nullptr) return nullptr;
  if (!rx::WriteSampleValues(rx::GetProjektSample(p, 0), 0, v.data(), static_cast<int64_t>(v.size()) * 2)) {
    rx::CloseProjekt(p, 0);
    return nullptr;
  }
  p->pi_RangeInfo.ri_Left = 0;
  p->pi_RangeInfo.ri_Right = frames;
  return p;
}

int RunOfflineDenoiser(const Options& o, const Audio& in, Audio* out) {
  if (o.printStart < 0) return Refuse("%s", "the offline denoiser needs a noise sample: --print START END");
  const auto noiseFirst = static_cast<int64_t>(o.printStart * in.rate);
  const int64_t noiseFrames = std::min(in.Frames(), static_cast<int64_t>(o.printEnd * in.rate)) - noiseFirst;
  if (noiseFrames <= 0) return Refuse("%s", "--print: the noise sample lies past the input's end");
  if (rx::InitSystemBase() != 1) return Refuse("%s", "no system base for the offline denoiser's projects");
  SetOfflineDenoiserFirstOpenValues();
  OfflineDenoiserView().noiseType = static_cast<int16_t>(o.noiseType);
  OfflineDenoiserView().audioType = static_cast<int16_t>(o.audioType);
  ApplyTypePreset();
  DenoiseDynamics& d = OfflineDenoiseDynamics();
  if (o.attack >= 0) d.attack = static_cast<int16_t>(o.attack);
  if (o.release >= 0) d.release = static_cast<int16_t>(o.release);
  if (o.smoothing >= 0) d.smooth = static_cast<int16_t>(o.smoothing);
  if (o.mix >= 0) d.mix = static_cast<int16_t>(o.mix);
  Times times;
  int rc = 0;
  for (int r = 0; r < o.runs && rc == 0; ++r) {
    rx::ProcessRunFlag.store(1);
    rx::ProjektInfo* target = Stereo16Project("noisy", in, 0, in.Frames());
    rx::ProjektInfo* noise = Stereo16Project("NoiseSample", in, noiseFirst, noiseFrames);
    if (target == nullptr || noise == nullptr) {
      rc = Refuse("%s", "no memory for the offline denoiser's projects");
    } else {
      OfflineDenoiseNoiseSample() = noise;
      const auto t0 = Clock::now();
      const bool ran = RunOfflineDenoise(target, noise, 0, target->pi_Length) == 1;
      times.seconds.push_back(Since(t0));
      std::vector<int16_t> v(static_cast<size_t>(in.Frames()) * 2);
      if (!ran || !rx::ReadSampleValues(rx::GetProjektSample(target, 0), 0, v.data(), static_cast<int64_t>(v.size()) * 2)) {
        rc = Refuse("%s", "the offline denoiser's run failed");
      } else {
        out->channels = in.channels;
        out->rate = in.rate;
        out->samples.assign(in.samples.size(), 0.0f);
        for (int64_t i = 0; i < in.Frames(); ++i)
          for (int c = 0; c < in.channels; ++c)
            out->samples[static_cast<size_t>(i * in.channels + c)] = v[static_cast<size_t>(i * 2 + c)] / 32768.0f;
      }
    }
    OfflineDenoiseNoiseSample() = nullptr;
    if (target != nullptr) rx::CloseProjekt(target, 0);
    if (noise != nullptr) rx::CloseProjekt(noise, 0);
  }
  FreeOfflineSpectralBuffers();
  FreeNoiseSpectra();
  rx::FreeSystemBase();
  if (rc != 0) return rc;
  std::printf("offline denoiser: type %d %d, N %d, precision %d, attack %d release %d smooth %d mix %d, "
              "noise sample %.2f..%.2f s\n", o.noiseType, o.audioType, OfflineSettings().Resolution,
              OfflineSettings().Filter_Precision, d.attack, d.release, d.smooth, d.mix, o.printStart, o.printEnd);
  times.Print("effect offline-denoise", in.Frames(), in.rate);
  return 0;
}

// ---------------------------------------------------------------------------
// The restoration compound in its engine

// What a compound reads: the input file where it lies (a run over a whole
// file never holds it in memory), or samples in memory (the automatic
// cleaning's stages, the noise-sample finder's list).
struct Input {
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;
  // `count` frames from `frame` on, interleaved, at full scale 1.
  std::function<bool(int64_t frame, int32_t count, float* out)> read;
};

Input FromMemory(const Audio& a) {
  Input in{a.channels, a.rate, a.Frames(), nullptr};
  in.read = [&a](int64_t frame, int32_t count, float* out) {
    if (frame < 0 || count < 0 || frame + count > a.Frames()) return false;
    const float* from = a.samples.data() + frame * a.channels;
    std::copy(from, from + static_cast<size_t>(count) * static_cast<size_t>(a.channels), out);
    return true;
  };
  return in;
}

Input FromFile(fxrun::WavReader& r) {
  Input in{r.Channels(), r.Rate(), r.Frames(), nullptr};
  in.read = [&r](int64_t frame, int32_t count, float* out) { return r.Read(frame, count, out); };
  return in;
}

// Plays the whole input to the engine: the frames the input has, then
// zeros. Its buffers grow to the engine's hop once and are used again.
class FileLink : public EngineEffectLink {
 public:
  explicit FileLink(const Input& in) : in_(in) {}
  void Rewind() { position_ = 0; }
  int32_t GetEffectBlockSamples() override { return block; }
  bool ReadFillInput(int32_t samples, int32_t, bool, ChannelBufferSet* out) override {
    const int ch = in_.channels;
    const int32_t have = static_cast<int32_t>(std::clamp<int64_t>(in_.frames - position_, 0, samples));
    if (frames_.size() < static_cast<size_t>(samples) * ch) frames_.resize(static_cast<size_t>(samples) * ch);
    if (have > 0 && !in_.read(position_, have, frames_.data())) {
      ++failedReads;
      std::fill(frames_.begin(), frames_.begin() + static_cast<ptrdiff_t>(have) * ch, 0.0f);
    }
    const float* from = frames_.data();
    for (int c = 0; c < ch; ++c) {
      if (piece_[c].size() < static_cast<size_t>(samples)) piece_[c].resize(static_cast<size_t>(samples));
      float* to = piece_[c].data();
      for (int32_t i = 0; i < have; ++i) to[i] = from[static_cast<size_t>(i) * ch + c];
      std::fill(to + have, to + samples, 0.0f);
      out->channels[c] = to;
    }
    out->count = ch;
    position_ += samples;
    return true;
  }
  void RequestEngineUpdate(uint32_t) override {}
  int32_t block = 512;
  int failedReads = 0;

 private:
  const Input& in_;
  int64_t position_ = 0;
  std::vector<float> frames_;
  std::vector<float> piece_[2];
};

// The first stretch of background noise the noise-sample finder offers, in
// seconds; false when it finds none.
bool FindNoiseStretch(const Input& in, int windowMs, double* start, double* end, bool list) {
  NoiseSearchObject object;
  object.rate = in.rate;
  object.channels = in.channels;
  object.sampleStart = 0;
  object.sampleEnd = static_cast<int32_t>(std::min<int64_t>(in.frames, INT32_MAX)) - 1;
  object.arrangementStart = 0;
  object.arrangementEnd = in.frames;
  object.read = [&in](int64_t frame, int32_t frames, float* out) {
    if (!in.read(frame, frames, out)) return false;
    const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(in.channels);
    for (size_t i = 0; i < n; ++i) out[i] *= 32768.0f;
    return true;
  };
  NoiseSampleFinder finder(-50);
  if (!finder.Setup(&object, windowMs, 5, -1, 300, true) || finder.Current() == nullptr) return false;
  if (list) {
    std::printf("noise-sample finder: %d candidates at %d dB (window %d frames)\n", finder.GetCandidateCount(),
                finder.Level(), finder.WindowFrames());
    finder.First();
    for (int i = 0; i < finder.GetCandidateCount(); ++i) {
      const NoisePrintCandidate* c = finder.Current();
      std::printf("  %.3f .. %.3f s (%d dB)\n", static_cast<double>(c->start) / in.rate,
                  static_cast<double>(c->end + 1) / in.rate, c->level);
      if (!finder.Next()) break;
    }
    finder.First();
  }
  *start = static_cast<double>(finder.Current()->start) / in.rate;
  *end = static_cast<double>(finder.Current()->end + 1) / in.rate;
  return true;
}

// The FFT filter's curve from "HZ:DB,HZ:DB,...": false when malformed.
bool ParseCurve(const std::string& text, std::vector<float>* hz, std::vector<float>* gain) {
  size_t at = 0;
  while (at < text.size()) {
    float f = 0, db = 0;
    int used = 0;
    if (std::sscanf(text.c_str() + at, "%f:%f%n", &f, &db, &used) != 2 || !std::isfinite(f) || !std::isfinite(db) ||
        f < 0 || (!hz->empty() && f <= hz->back()))
      return false;
    hz->push_back(f);
    gain->push_back(std::pow(10.0f, db / 20.0f));
    at += static_cast<size_t>(used);
    if (at < text.size() && text[at] != ',') return false;
    ++at;
  }
  return !hz->empty();
}

// Sets a compound up as the options ask: members, print, curve, quality.
int SetUpCompound(const Options& o, const Input& in, CCompoundDenoisDehiss& compound) {
  if (compound.CreateEngineInterface() != 0) {
    std::fprintf(stderr, "fxrun: no engine\n");
    return 1;
  }
  CAudioEffect* members[3] = {compound.Denoiser(), compound.Dehisser(), compound.Filter()};
  for (const Setting& s : o.settings) {
    CAudioEffect* m = nullptr;
    for (CAudioEffect* candidate : members)
      if (candidate != nullptr && static_cast<int>(candidate->GetEffectId()) == s.member) m = candidate;
    if (m == nullptr) return Refuse("compound %s has no member with that id", o.effect + " (" + std::to_string(s.member) + ")");
    if (m->FindParameterIndex(s.param) < 0)
      return Refuse("no parameter %s in that member", std::to_string(s.member) + ":" + std::to_string(s.param));
    m->SetOn(true);
    m->SetBypass(false);
    m->SetParameterValueById(s.param, s.value, true, true);
  }
  // A curve or a named print asks for its member as --set does.
  for (CAudioEffect* m : {!o.noisePrint.empty() ? members[0] : nullptr, !o.curve.empty() ? members[2] : nullptr}) {
    if (m == nullptr) continue;
    m->SetOn(true);
    m->SetBypass(false);
  }
  if (o.quality > 0) compound.SetQuality(static_cast<float>(o.quality), false);
  // The compound's own update path sizes the engine for the members' settings.
  compound.ConfigureEngine(4, true);
  CAECFFTInterface& face = *compound.Interface();
  face.SetBlockFrames(o.block);
  face.StopStages(true);
  face.PrepareStages();
  CDSPEngine& engine = *face.Engine();
  engine.Params().sampleRate = in.rate;
  if (!o.noisePrint.empty()) {
    CVirtualDenoiser* d = compound.Denoiser();
    bool listed = false;
    for (std::string name = d->GetFirstNoisePrintName(); !name.empty(); name = d->GetNextNoisePrintName())
      listed = listed || name == o.noisePrint;
    if (!listed) return Refuse("no noise print named %s", o.noisePrint);
    d->SelectNoisePrint(-1, o.noisePrint.c_str(), 0);
    if (d->NoisePrintName() != o.noisePrint) {
      std::fprintf(stderr, "fxrun: the noise print %s could not be applied\n", o.noisePrint.c_str());
      return 1;
    }
  }
  double printStart = o.printStart, printEnd = o.printEnd;
  if (o.printAuto && !FindNoiseStretch(in, 250, &printStart, &printEnd, false)) {
    std::fprintf(stderr, "fxrun: the noise-sample finder found no stretch of noise alone\n");
    return 1;
  }
  if (printStart >= 0 && printEnd > printStart) {
    const int64_t s = static_cast<int64_t>(printStart * in.rate), e = static_cast<int64_t>(printEnd * in.rate);
    std::vector<float> stretch(e <= in.frames ? static_cast<size_t>(e - s) * static_cast<size_t>(in.channels) : 0);
    if (e > in.frames || !in.read(s, static_cast<int32_t>(e - s), stretch.data()) ||
        compound.Denoiser()->TakeNoisePrint(stretch.data(), e - s, in.channels) != 1) {
      std::fprintf(stderr, "fxrun: cannot take the noise print from %.3f..%.3f s\n", printStart, printEnd);
      return 1;
    }
    std::printf("noise print from %.3f .. %.3f s\n", printStart, printEnd);
  }
  if (!o.curve.empty()) {
    std::vector<float> hz, gain;
    if (!ParseCurve(o.curve, &hz, &gain)) return Refuse("cannot read the curve %s (HZ:DB,HZ:DB,... rising)", o.curve);
    int32_t count = 0;
    auto* bins = static_cast<float*>(compound.Filter()->GetBufferData(10, 0, &count));
    const int32_t m = std::min(count, engine.FFTLength() / 2);
    if (bins == nullptr || m <= 0) {
      std::fprintf(stderr, "fxrun: the FFT filter has no curve buffer\n");
      return 1;
    }
    std::fill(bins, bins + count, 1.0f);
    InterpolateCurveToBins(bins, m, hz.data(), gain.data(), static_cast<int32_t>(hz.size()), static_cast<float>(in.rate));
    engine.BindRestorationBuffers();
  }
  return 0;
}

// With a sink, the last run has the engine put its output straight into the
// sink's buffer (the output file's) block by block and keeps none of it,
// and the runs before it fill one block's buffer again and again: a run
// touches no memory the size of the file, nothing is allocated per run or
// block, and no output value is copied on its way to the file. Without one
// the output is kept in `out`.
int RunCompound(const Options& o, const Input& in, CCompoundDenoisDehiss& compound, Audio* out,
                fxrun::WavWriter* sink = nullptr) {
  CDSPEngine& engine = *compound.Interface()->Engine();
  FileLink link(in);
  link.block = o.block;
  engine.SetServedEffect(&link);
  engine.Reconfigure();  // the output rings follow the block length

  out->channels = in.channels;
  out->rate = in.rate;
  const int64_t frames = in.frames;
  const size_t blockValues = static_cast<size_t>(o.block) * static_cast<size_t>(in.channels);
  std::vector<float> blockOut(sink != nullptr ? blockValues : 0);
  if (sink == nullptr) out->samples.assign(static_cast<size_t>(frames + o.block) * static_cast<size_t>(in.channels), 0.0f);
  bool written = true;
  Times times;
  for (int r = 0; r < o.runs; ++r) {
    const bool last = r + 1 == o.runs;
    double writing = 0;
    link.Rewind();
    engine.ResetStream(CDSPEngine::kStreamFFT);
    engine.Pipeline()->sourceFormat = 1;
    const auto t0 = Clock::now();
    engine.SetDestinations(nullptr, nullptr);
    engine.PrimeRun(in.channels, 1, 3, true);  // as the play path primes: nothing of the start is lost
    // The sink's room takes a whole block, also a block larger than its
    // buffer (then through the block's own buffer).
    const bool intoSink = sink != nullptr && last && blockValues <= fxrun::WavWriter::kBufferValues;
    for (int64_t at = 0; at < frames; at += o.block) {
      float* to = sink == nullptr ? out->samples.data() + at * in.channels : blockOut.data();
      if (intoSink) {
        const auto w0 = Clock::now();
        to = sink->Room(blockValues);
        writing += Since(w0);
      }
      engine.SetDestinations(nullptr, to);
      engine.RunBlock(o.block, in.channels);
      if (sink != nullptr && last) {
        const auto w0 = Clock::now();
        const size_t n = static_cast<size_t>(std::min<int64_t>(o.block, frames - at)) * static_cast<size_t>(in.channels);
        written = (intoSink ? sink->Commit(n) : sink->Append(to, n)) && written;
        writing += Since(w0);
      }
    }
    times.seconds.push_back(Since(t0) - writing);
    g_writeSeconds += writing;
  }
  engine.SetServedEffect(nullptr);
  if (sink == nullptr) out->samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(in.channels));
  times.Print("effect " + std::to_string(static_cast<int>(compound.GetEffectId())) + " quality " +
                  std::to_string(compound.GetQuality()) + " fft " + std::to_string(engine.FFTLength()),
              frames, in.rate);
  if (link.failedReads > 0) {
    std::fprintf(stderr, "fxrun: cannot read %s\n", o.inPath);
    return 1;
  }
  if (!written) {
    std::fprintf(stderr, "fxrun: cannot write %s\n", o.outPath);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Automatic cleaning

int RunAutoClean(const Options& o, const Audio& in, Audio* out) {
  const int ch = in.channels;
  const int64_t frames = in.Frames();
  auto readFrames = [&in](int64_t frame, int32_t n, float* dest) {
    if (frame < 0 || frame + n > in.Frames()) return false;
    const float* from = in.samples.data() + frame * in.channels;
    for (size_t i = 0; i < static_cast<size_t>(n) * static_cast<size_t>(in.channels); ++i) dest[i] = from[i] * 32768.0f;
    return true;
  };
  CleaningMeasurement m;
  m.channels = ch;
  m.start = 0;
  m.end = frames;
  m.rate = in.rate;
  m.clicks = MakeDeclickResidualSource(readFrames, ch, frames);
  // The decision's check renders the block as the run below would.
  m.decidedClicks = [&](const ClickStatistics& decided, int64_t from, int32_t n, float* const* residual) {
    Audio part;
    part.channels = ch;
    part.rate = in.rate;
    part.samples.assign(in.samples.begin() + from * ch, in.samples.begin() + (from + n) * ch);
    Options d = o;
    d.effect = "210";
    d.effectId = 210;
    d.runs = 1;
    d.settings.clear();
    if (decided.declickerOn) d.settings.push_back({211, 0, decided.declickerStrength * 0.1f});
    if (decided.decracklerOn) d.settings.push_back({221, 0, static_cast<float>(decided.crackleLevel)});
    Audio rendered;
    const int rc = RunInChain(d, part, &rendered, nullptr);
    if (rc != 0 && rc != kFailedBlocks) return false;
    for (int c = 0; c < ch; ++c)
      for (int32_t i = 0; i < n; ++i)
        residual[c][i] = (part.samples[static_cast<size_t>(i * ch + c)] - rendered.samples[static_cast<size_t>(i * ch + c)]) * 32768.0f;
    return true;
  };
  m.noise = [&](NoiseAnalysisResult* result) {
    NoiseProfileAnalysis analysis(result);
    for (int c = 0; c < ch; ++c) {
      NoiseProfilePass pass;
      pass.length = pass.sampleEnd = frames;
      pass.channel = c;
      pass.sampleRate = in.rate;
      auto channelReader = [&in, c](int64_t frame, int32_t n, float* dest) {
        if (frame < 0 || frame + n > in.Frames()) return false;
        for (int32_t i = 0; i < n; ++i) dest[i] = in.samples[static_cast<size_t>((frame + i) * in.channels + c)] * 32768.0f;
        return true;
      };
      if (analysis.Run(channelReader, pass) != 1) return false;
    }
    // As the program does: the hum is decided over the whole input with
    // 16384-point blocks, the denoiser's hum profile is the first look's.
    NoiseAnalysisResult recheck;
    NoiseProfileAnalysis whole(&recheck);
    for (int c = 0; c < ch; ++c) {
      NoiseProfilePass pass;
      pass.length = pass.sampleEnd = frames;
      pass.channel = c;
      pass.kind = 2;
      pass.fftLength = 16384;
      pass.sampleRate = in.rate;
      auto channelReader = [&in, c](int64_t frame, int32_t n, float* dest) {
        if (frame < 0 || frame + n > in.Frames()) return false;
        for (int32_t i = 0; i < n; ++i) dest[i] = in.samples[static_cast<size_t>((frame + i) * in.channels + c)] * 32768.0f;
        return true;
      };
      if (whole.Run(channelReader, pass) != 1) return false;
    }
    std::copy(std::begin(recheck.hum50), std::end(recheck.hum50), std::begin(result->hum50));
    std::copy(std::begin(recheck.hum60), std::end(recheck.hum60), std::begin(result->hum60));
    analysis.FinishHumProfile();
    return true;
  };
  // The program's targets: a declick chain and the compounds whose
  // denoiser (353) and dehisser (203) the decisions address.
  TAFXStreamInfo info;
  info.sampleRate = in.rate;
  std::unique_ptr<CAudioEffect, void (*)(CAudioEffect*)> declick(CreateAudioEffect(210, &info, 0),
                                                                 [](CAudioEffect* e) { if (e) e->Release(true); });
  CCompoundDenoisDehiss denoise(353), dehiss(203);
  AutoCleanFlags() = 0;
  const auto t0 = Clock::now();
  if (!declick || !AutoSetCleaningParameters(m, {declick.get(), &denoise, &dehiss})) {
    std::fprintf(stderr, "fxrun: the automatic cleaning measured nothing\n");
    return 1;
  }
  const double measured = Since(t0);
  auto* chain = static_cast<CDeclickDecrackChain*>(declick.get());
  const uint32_t flags = AutoCleanFlags();
  std::printf("auto-clean: measured in %.3f s; declicker %s %.1f, decrackler %s %.0f, denoiser %s, dehisser %s, hum bits 0x%x\n",
              measured, (flags & autoclean::kDeclickerOn) ? "on" : "off", chain->Declicker()->GetParameterValueById(0),
              (flags & autoclean::kDecracklerOn) ? "on" : "off", chain->Decrackler()->GetParameterValueById(0),
              (flags & autoclean::kDenoiserOn) ? "on" : "off", (flags & autoclean::kDehisserOn) ? "on" : "off",
              flags & autoclean::kHumBits);
  // The decisions, run in the order of a chain: declick, denoise, dehiss.
  Audio stage = in;
  int failed = 0;
  if (flags & (autoclean::kDeclickerOn | autoclean::kDecracklerOn)) {
    Options d = o;
    d.effect = "210";
    d.effectId = 210;
    d.settings.clear();
    if (flags & autoclean::kDeclickerOn) d.settings.push_back({211, 0, chain->Declicker()->GetParameterValueById(0)});
    if (flags & autoclean::kDecracklerOn) d.settings.push_back({221, 0, chain->Decrackler()->GetParameterValueById(0)});
    const int rc = RunInChain(d, stage, out, nullptr);
    if (rc != 0 && rc != kFailedBlocks) return rc;
    failed = rc;
    stage = *out;
  }
  for (CCompoundDenoisDehiss* c : {&denoise, &dehiss}) {
    const bool on = c == &denoise ? (flags & autoclean::kDenoiserOn) != 0 : (flags & autoclean::kDehisserOn) != 0;
    if (!on) continue;
    Options d = o;
    d.settings.clear();
    const Input staged = FromMemory(stage);
    if (const int rc = SetUpCompound(d, staged, *c); rc != 0) return rc;
    if (const int rc = RunCompound(d, staged, *c, out); rc != 0) return rc;
    stage = *out;
  }
  *out = stage;
  return failed;
}

// ---------------------------------------------------------------------------
// Applause removal

// The file as the applause command's project: one object, markers in a
// list, cuts taken out of the audio itself.
class AudioApplauseProject : public ApplauseProject {
 public:
  explicit AudioApplauseProject(Audio* a) : a_(a) {}
  std::vector<ApplauseMarker> Markers() const override { return markers_; }
  bool AddMarker(const std::string& name, int64_t position) override {
    const ApplauseMarker m{name, position};
    markers_.insert(std::upper_bound(markers_.begin(), markers_.end(), m,
                                     [](const ApplauseMarker& x, const ApplauseMarker& y) { return x.position < y.position; }),
                    m);
    return true;
  }
  void DeleteMarker(const std::string& name, int64_t position) override {
    std::erase_if(markers_, [&](const ApplauseMarker& m) { return m.name == name && m.position == position; });
  }
  int SampleRate() const override { return a_->rate; }
  int64_t LastObjectEnd() const override { return a_->Frames(); }
  bool CutRange(int64_t start, int64_t end, int, int) override {
    if (start < 0 || end <= start || end > a_->Frames()) return false;
    a_->samples.erase(a_->samples.begin() + start * a_->channels, a_->samples.begin() + end * a_->channels);
    for (ApplauseMarker& m : markers_)
      if (m.position >= end) m.position -= end - start;
    return true;
  }
  bool JoinObjectsAtCut(int64_t, int) override { return true; }
  bool DeleteObjectAt(int64_t) override { return true; }
  bool TakeSnapshot() override { return true; }
  void RestoreSnapshot() override {}
  void DropSnapshot() override {}

 private:
  Audio* a_;
  std::vector<ApplauseMarker> markers_;
};

// Detects the applause as the command does (colours of the joined
// material, spectral scores, sensitivity 0.5) and cuts the passages out.
int RunApplauseRemoval(const Options& o, const Audio& in, Audio* out) {
  const int ch = in.channels;
  const int64_t frames = in.Frames();
  auto mean = [&in, ch](int64_t frame, int32_t n, float* dest) {
    if (frame < 0 || frame + n > in.Frames()) return false;
    for (int32_t i = 0; i < n; ++i) {
      float sum = 0.0f;
      for (int c = 0; c < ch; ++c) sum += in.samples[static_cast<size_t>((frame + i) * ch + c)];
      dest[i] = sum / static_cast<float>(ch) * 32768.0f;
    }
    return true;
  };
  Times times;
  ApplausePassages passages;
  for (int r = 0; r < o.runs; ++r) {
    const auto t0 = Clock::now();
    ApplauseObject object;
    object.sampleStart = 0;
    object.sampleEnd = static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
    object.framesPerColour = rx::ColourUnitFrames(in.rate);
    std::vector<float> unit(static_cast<size_t>(object.framesPerColour));
    for (int64_t at = 0; at < frames; at += object.framesPerColour) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(object.framesPerColour, frames - at));
      (void)mean(at, n, unit.data());
      object.colours.push_back(rx::ColourOfStretch(unit.data(), n, in.rate));
    }
    object.read = mean;
    ApplauseDetector detector({object});
    *out = in;
    AudioApplauseProject project(out);
    passages = ApplausePassages{};
    const bool found = detector.CollectColours() && (detector.AnalyseApplause(), detector.Detect(0.5f, &passages));
    if (found && (!SetApplauseMarkers(&detector, passages, &project) || !CutApplause(&project))) {
      std::fprintf(stderr, "fxrun: the applause could not be cut\n");
      return 1;
    }
    times.seconds.push_back(Since(t0));
  }
  std::printf("applause: %zu passages\n", passages.Count());
  const double scale = static_cast<double>(rx::ColourUnitFrames(in.rate)) / in.rate;
  for (size_t i = 0; i < passages.Count(); ++i)
    std::printf("  %.2f .. %.2f s\n", passages.starts[i] * scale, passages.ends[i] * scale);
  std::printf("output %.3f s of %.3f s\n", static_cast<double>(out->Frames()) / in.rate, static_cast<double>(frames) / in.rate);
  times.Print("applause-removal", frames, in.rate);
  return 0;
}

// ---------------------------------------------------------------------------
// Arguments

// The declipper's bridges with the knots read from the clean reference.
int BridgeCeiling(const char* cleanPath, const char* clippedPath, const char* outPath, int window) {
  Audio clean, clipped;
  if (!fxrun::ReadWav(cleanPath, &clean) || !fxrun::ReadWav(clippedPath, &clipped) ||
      clean.channels != clipped.channels || clean.Frames() != clipped.Frames()) {
    std::fprintf(stderr, "fxrun: --bridge-ceiling needs a clean and a clipped WAV file of the same shape\n");
    return 1;
  }
  const float peak = PeakOf(clipped);
  if (!(peak > 0.0f)) return Refuse("%s: silent input, no clip level to measure", clippedPath);
  const float level = peak * std::pow(10.0f, -0.1f / 20.0f);
  const int ch = clipped.channels;
  const int64_t frames = clipped.Frames();
  Audio out = clipped;
  std::vector<float> curve(static_cast<size_t>(kDeclipMaxRun));
  auto at = [ch](const Audio& a, int64_t f, int c) { return a.samples[static_cast<size_t>(f * ch + c)]; };
  int64_t runs = 0;
  for (int c = 0; c < ch; ++c) {
    for (int64_t f = 3; f < frames; ++f) {
      if (std::fabs(at(clipped, f, c)) <= level) continue;
      int64_t m = f;
      while (m < frames && std::fabs(at(clipped, m, c)) > level) ++m;
      const int64_t n = m - f + window;  // the bridge ends at the window's last sample
      if (n <= kDeclipMaxRun && m + window < frames) {
        InterpolateClipCubic(curve.data(), static_cast<int32_t>(n), -3.0f, at(clean, f - 3, c), -1.0f,
                             at(clean, f - 1, c), static_cast<float>(m - f), at(clean, m, c), static_cast<float>(n),
                             at(clean, m + window, c));
        for (int64_t i = 0; i < n; ++i) out.samples[static_cast<size_t>((f + i) * ch + c)] = curve[static_cast<size_t>(i)];
        ++runs;
      }
      f = m;
    }
  }
  std::printf("bridge ceiling: %lld runs beyond %.2f dB, end window %d\n", static_cast<long long>(runs),
              20.0 * std::log10(level), window);
  if (!fxrun::WriteWav(outPath, out)) {
    std::fprintf(stderr, "fxrun: cannot write %s\n", outPath);
    return 1;
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: fxrun IN.wav OUT.wav [--effect ID] [--set MEMBER:PARAM=VALUE]... [--block N] [--runs N]\n"
               "             [--snr CLEAN.wav] [--quality Q] [--print START END | --print auto]\n"
               "             [--noise-print NAME] [--curve HZ:DB,...] [--clicks LIST.txt]\n"
               "             [--clip-db DB|auto] [--confirm N] [--smooth N] [--level] [--stream realtime|offline]\n"
               "             [--fft N] [--precision P]\n"
               "       ID: 203 353 363 (compound), 193 210 212 222 171 172 235 239 (in a chain),\n"
               "           offline-declip, offline-fft, offline-denoise [--type NOISE AUDIO], auto-clean,\n"
               "           applause-removal\n"
               "       fxrun --snr-only CLEAN.wav OTHER.wav [SKIP_SECONDS]\n"
               "       fxrun --bridge-ceiling CLEAN.wav CLIPPED.wav OUT.wav [END_WINDOW]\n"
               "       fxrun --add-clicks CLEAN.wav OUT.wav LIST.txt [PER_SECOND [SEED]]\n"
               "       fxrun --find-print IN.wav [WINDOW_MS]\n");
  return kUsage;
}

bool ParseInt(const char* text, int lo, int hi, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ParseNumber(const char* text, double* out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

Kind KindOf(const std::string& effect, int* id) {
  *id = 0;
  if (effect == "offline-declip") return Kind::kOfflineDeclip;
  if (effect == "offline-fft") return Kind::kOfflineFft;
  if (effect == "offline-denoise") return Kind::kOfflineDenoise;
  if (effect == "auto-clean") return Kind::kAutoClean;
  if (effect == "applause-removal") return Kind::kApplause;
  if (!ParseInt(effect.c_str(), 1, 100000, id)) return Kind::kNone;
  switch (*id) {
    case 203:
    case 353:
    case 363: return Kind::kCompound;
    case 193:
    case 210:
    case 212:
    case 222:
    case 171:
    case 172:
    case 235:
    case 239: return Kind::kChain;
    default: return Kind::kNone;
  }
}

// Refuses what the chosen effect cannot honour; 0 when all can be done.
int CheckOptions(const Options& o, Kind kind) {
  auto only = [&](bool given, const char* option, bool allowed) {
    return given && !allowed ? Refuse("effect %s cannot take that option", o.effect + ": " + option) : 0;
  };
  const bool compound = kind == Kind::kCompound;
  const bool dscrRuns = o.effectId == 210 || o.effectId == 212;
  const bool clipping = o.effectId == 193 || kind == Kind::kOfflineDeclip;
  if (int rc = only(o.quality >= 0, "--quality (only the compounds have a quality)", compound)) return rc;
  if (int rc = only(o.printStart >= 0 || o.printAuto, "--print", compound || kind == Kind::kOfflineDenoise)) return rc;
  if (int rc = only(o.printAuto && kind == Kind::kOfflineDenoise, "--print auto (it takes a stretch)", false)) return rc;
  if (int rc = only(o.typeGiven, "--type", kind == Kind::kOfflineDenoise)) return rc;
  if (int rc = only(!o.noisePrint.empty(), "--noise-print", compound)) return rc;
  if (int rc = only(!o.curve.empty(), "--curve", compound || kind == Kind::kOfflineFft)) return rc;
  if (int rc = only(o.fftSize > 0 || o.precision >= 0, "--fft, --precision", kind == Kind::kOfflineFft)) return rc;
  if (int rc = only(o.clicksPath != nullptr, "--clicks", kind == Kind::kChain && dscrRuns)) return rc;
  if (int rc = only(!o.clipDb.empty(), "--clip-db", clipping)) return rc;
  if (int rc = only(o.confirm >= 0 || o.smooth >= 0 || o.level, "--confirm, --smooth, --level",
                    kind == Kind::kOfflineDeclip))
    return rc;
  if (int rc = only(!o.settings.empty(), "--set", kind == Kind::kCompound || kind == Kind::kChain)) return rc;
  if (int rc = only(o.cleanPath != nullptr, "--snr (the output is shorter)", kind != Kind::kApplause)) return rc;
  if (int rc = only(o.streamGiven, "--stream", kind == Kind::kChain || kind == Kind::kAutoClean)) return rc;
  if (int rc = only(o.blockGiven, "--block (it works in its own blocks)",
                    kind != Kind::kOfflineDeclip && kind != Kind::kOfflineFft && kind != Kind::kOfflineDenoise &&
                        kind != Kind::kApplause))
    return rc;
  if (o.printAuto && o.printStart >= 0) return Refuse("%s", "--print takes either a stretch or auto");
  if (!o.clipDb.empty() && o.clipDb != "auto") {
    double db = 0;
    if (!ParseNumber(o.clipDb.c_str(), &db) || db > 0 || db < -60) return Refuse("--clip-db %s: a level in dB from -60 to 0, or auto", o.clipDb);
  }
  return 0;
}

int ParseArguments(int argc, char** argv, Options* o) {
  o->inPath = argv[1];
  o->outPath = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    auto takes = [&](int n) { return i + n < argc; };
    if (a == "--level") {
      o->level = true;
      continue;
    }
    if (v == nullptr) return Refuse("%s needs a value", a);
    ++i;
    if (a == "--effect") {
      o->effect = v;
    } else if (a == "--set") {
      Setting s{};
      int used = 0;
      if (std::sscanf(v, "%d:%d=%f%n", &s.member, &s.param, &s.value, &used) != 3 || v[used] != '\0' ||
          !std::isfinite(s.value))
        return Refuse("--set %s: MEMBER:PARAM=VALUE", v);
      o->settings.push_back(s);
    } else if (a == "--print") {
      double s = 0, e = 0;
      if (std::strcmp(v, "auto") == 0) {
        o->printAuto = true;
      } else if (!takes(1) || !ParseNumber(v, &s) || !ParseNumber(argv[++i], &e) || s < 0 || e <= s) {
        return Refuse("--print %s: START END in seconds (END after START), or auto", v);
      } else {
        o->printStart = s;
        o->printEnd = e;
      }
    } else if (a == "--type") {
      if (!takes(1) || !ParseInt(v, 0, kDenoiseNoiseTypes - 1, &o->noiseType) ||
          !ParseInt(argv[++i], 0, kDenoiseAudioTypes - 1, &o->audioType))
        return Refuse("--type %s: NOISE (0 to 6) AUDIO (0 to 4)", v);
      o->typeGiven = true;
    } else if (a == "--faders") {
      if (!takes(3) || !ParseInt(v, 0, 100, &o->attack) || !ParseInt(argv[++i], 0, 100, &o->release) ||
          !ParseInt(argv[++i], 0, 20, &o->smoothing) || !ParseInt(argv[++i], 0, 40, &o->mix))
        return Refuse("--faders %s: ATTACK (0 to 100) RELEASE (0 to 100) SMOOTH (0 to 20) MIX (0 to 40)", v);
      o->typeGiven = true;
    } else if (a == "--block") {
      if (!ParseInt(v, 1, 1 << 20, &o->block)) return Refuse("--block %s: frames from 1 to 1048576", v);
      o->blockGiven = true;
    } else if (a == "--runs") {
      if (!ParseInt(v, 1, 1000, &o->runs)) return Refuse("--runs %s: from 1 to 1000", v);
    } else if (a == "--quality") {
      if (!ParseInt(v, 0, 100, &o->quality)) return Refuse("--quality %s: a whole number", v);
    } else if (a == "--noise-print") {
      o->noisePrint = v;
    } else if (a == "--fft") {
      if (!ParseInt(v, 256, 131072, &o->fftSize) || (o->fftSize & (o->fftSize - 1)) != 0)
        return Refuse("--fft %s: a power of two from 256 to 131072", v);
    } else if (a == "--precision") {
      if (!ParseInt(v, 0, 20, &o->precision)) return Refuse("--precision %s: a framing from 0 to 20", v);
    } else if (a == "--curve") {
      o->curve = v;
    } else if (a == "--clicks") {
      o->clicksPath = v;
    } else if (a == "--snr") {
      o->cleanPath = v;
    } else if (a == "--stream") {
      o->stream = v;
      o->streamGiven = true;
      if (o->stream != "realtime" && o->stream != "offline") return Refuse("--stream %s: realtime or offline", v);
    } else if (a == "--clip-db") {
      o->clipDb = v;
    } else if (a == "--confirm") {
      if (!ParseInt(v, 1, 100, &o->confirm)) return Refuse("--confirm %s: samples from 1 to 100", v);
    } else if (a == "--smooth") {
      if (!ParseInt(v, 0, kDeclipMaxEndWindow, &o->smooth)) return Refuse("--smooth %s: samples from 0 to 10", v);
    } else {
      return Refuse("unknown option %s", a);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  // As the program starts: only the first run plans the FFTs.
  rx::KeepFFTWisdomInDataFolder();
  StartSharedFFTPlanning();
  if (argc >= 2 && std::strcmp(argv[1], "--snr-only") == 0) {
    Audio clean, other;
    double skip = 1.0;
    if ((argc != 4 && argc != 5) || (argc == 5 && (!ParseNumber(argv[4], &skip) || skip < 0)) ||
        !fxrun::ReadWav(argv[2], &clean) || !fxrun::ReadWav(argv[3], &other) || clean.channels != other.channels) {
      std::fprintf(stderr, "fxrun: --snr-only needs two readable WAV files of the same channels "
                           "(and seconds to skip, at least 0)\n");
      return 1;
    }
    return PrintSnr(clean, other, skip);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--add-clicks") == 0) {
    if (argc < 5) return Usage();
    return AddClicks(argv[2], argv[3], argv[4], argc > 5 ? std::max(0.1, std::atof(argv[5])) : 5.0,
                     argc > 6 ? static_cast<unsigned>(std::atoi(argv[6])) : 1u);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--bridge-ceiling") == 0) {
    int window = 1;
    if (argc != 5 && argc != 6) return Usage();
    if (argc == 6 && !ParseInt(argv[5], 1, kDeclipMaxEndWindow, &window))
      return Refuse("--bridge-ceiling end window %s: samples from 1 to 10", argv[5]);
    return BridgeCeiling(argv[2], argv[3], argv[4], window);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--find-print") == 0) {
    Audio in;
    int windowMs = 250;
    if (argc < 3 || argc > 4 || (argc == 4 && !ParseInt(argv[3], 10, 60000, &windowMs))) return Usage();
    if (!fxrun::ReadWav(argv[2], &in) || in.channels < 1 || in.channels > 2) {
      std::fprintf(stderr, "fxrun: cannot read %s\n", argv[2]);
      return 1;
    }
    double s = 0, e = 0;
    if (!FindNoiseStretch(FromMemory(in), windowMs, &s, &e, true)) {
      std::fprintf(stderr, "fxrun: the noise-sample finder found no stretch of noise alone\n");
      return 1;
    }
    return 0;
  }
  if (argc < 3 || argv[1][0] == '-' || argv[2][0] == '-') return Usage();
  Options o;
  if (const int rc = ParseArguments(argc, argv, &o); rc != 0) return rc;
  const Kind kind = KindOf(o.effect, &o.effectId);
  if (kind == Kind::kNone) {
    Usage();
    return Refuse("effect %s is not one fxrun can run", o.effect);
  }
  if (const int rc = CheckOptions(o, kind); rc != 0) return rc;
  // A compound reads its input where it lies; the others hold it in memory.
  Audio in;
  fxrun::WavReader file;
  const auto readStart = Clock::now();
  const bool readable = kind == Kind::kCompound ? file.Open(o.inPath) && file.Channels() >= 1 && file.Channels() <= 2
                                                : fxrun::ReadWav(o.inPath, &in) && in.channels >= 1 && in.channels <= 2;
  if (!readable) {
    std::fprintf(stderr, "fxrun: cannot read %s (mono or stereo PCM/float WAV)\n", o.inPath);
    return 1;
  }
  g_readSeconds = Since(readStart);
  Audio out;
  int rc = 0;
  bool streamed = false;
  switch (kind) {
    case Kind::kNone: break;
    case Kind::kChain: {
      std::vector<DscrRun> repaired;
      rc = RunInChain(o, in, &out, o.clicksPath ? &repaired : nullptr);
      if (rc == 0 && o.clicksPath != nullptr) ScoreClicks(repaired, o.clicksPath, in.channels, in.Frames());
      break;
    }
    case Kind::kOfflineDeclip: rc = RunOfflineDeclipper(o, in, &out); break;
    case Kind::kOfflineFft: rc = RunOfflineFftFilter(o, in, &out); break;
    case Kind::kOfflineDenoise: rc = RunOfflineDenoiser(o, in, &out); break;
    case Kind::kAutoClean: rc = RunAutoClean(o, in, &out); break;
    case Kind::kApplause: rc = RunApplauseRemoval(o, in, &out); break;
    case Kind::kCompound: {
      CCompoundDenoisDehiss compound(o.effectId);
      const Input input = FromFile(file);
      rc = SetUpCompound(o, input, compound);
      fxrun::WavWriter sink;
      if (rc == 0 && !sink.Open(o.outPath, input.channels, input.rate)) {
        std::fprintf(stderr, "fxrun: cannot write %s\n", o.outPath);
        return 1;
      }
      if (rc == 0) rc = RunCompound(o, input, compound, &out, &sink);
      if (rc == 0 && !sink.Close()) {
        std::fprintf(stderr, "fxrun: cannot write %s\n", o.outPath);
        return 1;
      }
      streamed = true;
      break;
    }
  }
  if (rc != 0 && rc != kFailedBlocks) return rc;
  const int written = Finish(out, o.outPath, o.cleanPath, start, streamed);
  return written != 0 ? written : rc;
}
