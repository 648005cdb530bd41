#include "engine/edit/fx_engine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "effects/dsp/declip_offline.h"
#include "effects/framework/audio_effect.h"
#include "engine/edit/edit_notify.h"
#include "effects/services/offline_object_render.h"
#include "engine/core/lists.h"
#include "engine/edit/channel_ops.h"
#include "engine/edit/copy_samples.h"
#include "engine/edit/dc_offset.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/normalise.h"
#include "engine/edit/range_samplecount.h"
#include "engine/edit/wave_edits.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/transport.h"
#include "engine/project/overview.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/project/project_shell.h"

namespace rx {

std::atomic<int32_t> DestructFxRunning{0};

namespace {

std::map<int, FxProcessor>& Processors() {
  static std::map<int, FxProcessor> table;
  return table;
}

FxProgressWindowHooks& WindowHooks() {
  static FxProgressWindowHooks hooks;
  return hooks;
}

int Channels(const SampleInfo* s) { return s != nullptr && s->si_Channels == 2 ? 2 : 1; }

std::vector<SampleInfo*> Tracks(ProjektInfo* p) {
  std::vector<SampleInfo*> out;
  if (p == nullptr) return out;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) out.push_back(s);
  return out;
}

int Running() { return ProcessRunFlag.load() != 0; }

// ---- the processors of this subsystem --------------------------------------------------

// DC offset of each channel of [write, write + n) of the destination, with
// the dialog's stored threshold and stereo choice.
int RemoveDcProcessor(const FxRunArgs& a) {
  const DcOffsetSettings& settings = GetDcOffsetSettings();
  const double t = DcThresholdValue(settings.thresholdDb);
  const int64_t first = a.write, frames = a.end - a.start;
  for (SampleInfo* s : Tracks(a.destination)) {
    KernelResult r = KernelResult::kDone;
    if (Channels(s) == 1) {
      const double m = MeasureMean(s, first, first + frames, 1, nullptr);
      if (std::fabs(m) > t && Running()) r = AddOffsetToSamples(s, first, frames, -m, 1, nullptr);
    } else {
      double l = MeasureMean(s, 2 * first, 2 * (first + frames), 2, nullptr);
      double rr = MeasureMean(s, 2 * first + 1, 2 * (first + frames), 2, nullptr);
      if (!settings.stereoSeparate) l = rr = std::fabs(rr) >= std::fabs(l) ? l : rr;
      if (std::fabs(l) > t && Running()) r = AddOffsetToSamples(s, 2 * first, 2 * frames, -l, 2, nullptr);
      if (r == KernelResult::kDone && std::fabs(rr) > t && Running())
        r = AddOffsetToSamples(s, 2 * first + 1, 2 * frames - 1, -rr, 2, nullptr);
    }
    if (r == KernelResult::kFailed) return 0;
    if (!Running()) return 1;
  }
  return 1;
}

int CopyProcessor(const FxRunArgs& a) {
  const int r = CopySampleRangeAllChannels(a.source, a.destination, a.start, a.end - a.start, a.write,
                                           kFxCopyProjectTextId);
  return r != 0 || !Running() ? 1 : 0;
}

int ReverseProcessor(const FxRunArgs& a) {
  return ReverseRange(a.destination, a.write, a.end - a.start) == KernelResult::kFailed ? 0 : 1;
}

// One track as the offline declipper's material, on the track's own scale.
class TrackDeclipMaterial : public DeclipMaterial {
 public:
  explicit TrackDeclipMaterial(SampleInfo* s) : s_(s) {}
  int32_t Channels() override { return Channels(s_); }
  bool IsFloat() override { return s_->si_Width == 4; }
  bool ReadFrames(int64_t first, int32_t frames, float* out) override {
    const int ch = Channels(s_);
    if (first < 0 || (first + frames) * ch > s_->si_Size) return false;
    VPointer* vp = CreateVPointerAuto(s_, first * ch, 0, __FILE__, __LINE__, 0);
    if (vp == nullptr) return Fail();
    for (int64_t i = 0; i < static_cast<int64_t>(frames) * ch; ++i) out[i] = ReadVPointerSample(vp);
    // The silence of a block that could not be read is no audio to repair.
    const bool ok = !CursorReadSilence(vp);
    FreeVPointer(vp, __FILE__, __LINE__);
    return ok || Fail();
  }
  bool WriteFrames(int64_t first, int32_t frames, const float* in) override {
    const int ch = Channels(s_);
    if (first < 0 || (first + frames) * ch > s_->si_Size) return false;
    VPointer* vp = CreateVPointerAuto(s_, first * ch, kCursorWrite, __FILE__, __LINE__, 0);
    if (vp == nullptr) return Fail();
    for (int64_t i = 0; i < static_cast<int64_t>(frames) * ch; ++i) WriteVPointerSampleDithered(vp, in[i]);
    const bool ok = !CursorStopped(vp);
    FreeVPointer(vp, __FILE__, __LINE__);
    return ok || Fail();
  }
  bool WriteSample(int32_t channel, int64_t frame, float value) override {
    return WriteFrames(frame, 1, ReadFrame(frame, channel, value));
  }
  bool Progress(const char*, double) override { return Running() != 0; }
  // A read or write of the material failed: the run is no success.
  bool Failed() const { return failed_; }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }
  static int Channels(const SampleInfo* s) { return s->si_Channels == 2 ? 2 : 1; }
  // The frame with one value replaced.
  const float* ReadFrame(int64_t frame, int32_t channel, float value) {
    frame_[0] = frame_[1] = 0.0f;
    ReadFrames(frame, 1, frame_);
    frame_[std::clamp(channel, 0, 1)] = value;
    return frame_;
  }
  SampleInfo* s_;
  float frame_[2] = {0.0f, 0.0f};
  bool failed_ = false;
};

// The declipper with the settings its dialog last stored.
int DeclipProcessor(const FxRunArgs& a) {
  for (SampleInfo* s : Tracks(a.destination)) {
    TrackDeclipMaterial m(s);
    const OfflineDeclipResult r = RunOfflineDeclip(&m, a.write, a.end - a.start);
    if (m.Failed()) return 0;
    if (r.stopped || !Running()) return 1;
  }
  return 1;
}

// The chain as the only effect of a temporary object over [start, end) of
// the source, rendered into the destination at the write position.
int ChainProcessor(const FxRunArgs& a) {
  CAudioEffect* chain = a.chain != nullptr ? *a.chain : nullptr;
  if (chain == nullptr || chain->FindEffect(0, 8) == nullptr) return 1;
  const double ratio = a.effectId == kFxResampleChainId && a.factor != nullptr ? *a.factor : 1.0;
  return effects::RenderRangeThroughChain(a.destination, a.source, chain, a.start, a.end, a.write, ratio);
}

void InstallOwnProcessors() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& t = Processors();
  t.emplace(kFxDcOffset, RemoveDcProcessor);
  t.emplace(kFxDeclip, DeclipProcessor);
  t.emplace(kFxCopyToOwnFile, CopyProcessor);
  t.emplace(kFxEditableCopy, CopyProcessor);
  t.emplace(kFxReverse, ReverseProcessor);
  t.emplace(kFxChain, ChainProcessor);
  t.emplace(kFxSwapChannels, SwapChannelsFxProcessor);
  t.emplace(kFxNormalise, NormaliseFxProcessor);
}

// ---- the shared steps ------------------------------------------------------------------

// The original values of frames [first, first + frames) of every track, in
// native scale, for the crossfade at one end.
struct FadeEnd {
  std::vector<std::vector<float>> tracks;
  bool ok = false;
};

FadeEnd ReadOriginal(ProjektInfo* p, int64_t first, int64_t frames) {
  FadeEnd e;
  if (frames <= 0) return e;
  for (SampleInfo* s : Tracks(p)) {
    const int ch = Channels(s);
    std::vector<float> v;
    try {
      v.resize(static_cast<size_t>(frames * ch));
    } catch (const std::bad_alloc&) {
      return FadeEnd{};  // that end goes without a crossfade
    }
    VPointer* vp = CreateVPointerAuto(s, first * ch, 0, __FILE__, __LINE__, 0);
    if (vp == nullptr) return FadeEnd{};
    for (float& x : v) x = ReadVPointerSample(vp);
    const bool silence = CursorReadSilence(vp);
    FreeVPointer(vp, __FILE__, __LINE__);
    if (silence) return FadeEnd{};  // no crossfade into silence that is not the audio
    e.tracks.push_back(std::move(v));
  }
  e.ok = true;
  return e;
}

// out = processed x weight + original x (1 - weight), the weight rising
// (head) or falling (tail) per value, so that the channels of a frame get
// neighbouring weights. False when a block could not be read or written.
bool Crossfade(ProjektInfo* d, const FadeEnd& e, int64_t firstFrame, bool head) {
  if (!e.ok) return true;
  bool ok = true;
  std::vector<SampleInfo*> tracks = Tracks(d);
  for (size_t k = 0; k < tracks.size() && k < e.tracks.size(); ++k) {
    SampleInfo* s = tracks[k];
    const std::vector<float>& orig = e.tracks[k];
    const int64_t t = static_cast<int64_t>(orig.size());
    const int64_t index = firstFrame * Channels(s);
    if (t <= 0 || index < 0 || index + t > s->si_Size) continue;
    VPointer* rd = CreateVPointerAuto(s, index, 0, __FILE__, __LINE__, 0);
    std::vector<float> processed(static_cast<size_t>(t));
    for (float& x : processed) x = ReadVPointerSample(rd);
    const bool read = rd != nullptr && !CursorReadSilence(rd);
    FreeVPointer(rd, __FILE__, __LINE__);
    if (!read) return false;
    VPointer* wr = CreateVPointerAuto(s, index, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < t; ++i) {
      const double w = static_cast<double>(i) / static_cast<double>(t);
      const double x = head ? processed[i] * w + orig[i] * (1.0 - w) : processed[i] * (1.0 - w) + orig[i] * w;
      WriteVPointerSample(wr, static_cast<float>(x));
    }
    ok = !CursorStopped(wr) && ok;
    FreeVPointer(wr, __FILE__, __LINE__);
  }
  return ok;
}

// The channel a restricted in-place run must keep, for RAM tracks (a disk
// track's pages put it back themselves when they are written).
struct KeptChannel {
  SampleInfo* s = nullptr;
  int channel = 0;
  std::vector<float> values;
};

std::vector<KeptChannel> KeepChannel(ProjektInfo* p, int channelMode, int64_t first, int64_t frames) {
  std::vector<KeptChannel> out;
  for (SampleInfo* s : Tracks(p)) {
    if (Channels(s) != 2 || (s->si_Flags & kSiDisk) != 0) continue;
    KeptChannel k;
    k.s = s;
    k.channel = channelMode == kFxOnlyRight ? 0 : 1;
    k.values.resize(static_cast<size_t>(frames));
    VPointer* vp = CreateVPointerAuto(s, 2 * first, 0, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < frames; ++i) {
      const float a = ReadVPointerSample(vp), b = ReadVPointerSample(vp);
      k.values[static_cast<size_t>(i)] = k.channel == 0 ? a : b;
    }
    FreeVPointer(vp, __FILE__, __LINE__);
    out.push_back(std::move(k));
  }
  return out;
}

void PutChannelBack(std::vector<KeptChannel>& kept, int64_t first) {
  for (KeptChannel& k : kept) {
    const int64_t frames = static_cast<int64_t>(k.values.size());
    const uint32_t skip = k.s->si_SkipChannels;
    k.s->si_SkipChannels &= ~0x3000u;
    VPointer* wr = CreateVPointerAuto(k.s, 2 * first + k.channel, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < frames; ++i) {
      WriteVPointerSample(wr, k.values[static_cast<size_t>(i)]);
      if (i + 1 < frames) SkipVPointerSamples(wr, 1);
    }
    FreeVPointer(wr, __FILE__, __LINE__);
    k.s->si_SkipChannels = skip;
  }
}

// Step 7: the unchanged channel of a run that wrote elsewhere comes from
// the source (x 2^-15 from 16-bit into float). False when a block could not
// be read or written.
bool CopyUntouchedChannel(ProjektInfo* s, ProjektInfo* d, int channelMode, int64_t start, int64_t n, int64_t write) {
  std::vector<SampleInfo*> st = Tracks(s), dt = Tracks(d);
  const int keep = channelMode == kFxOnlyRight ? 0 : 1;
  bool ok = true;
  for (size_t k = 0; k < st.size() && k < dt.size(); ++k) {
    SampleInfo* a = st[k];
    SampleInfo* b = dt[k];
    if (Channels(a) != 2 || Channels(b) != 2) continue;
    WriteAllPagesForSI(nullptr, b, 0);
    const double scale = a->si_Width == 2 && b->si_Width == 4 ? 1.0 / 32768.0 : 1.0;
    VPointer* rd = CreateVPointerAuto(a, 2 * start + keep, 0, __FILE__, __LINE__, 0);
    VPointer* wr = CreateVPointerAuto(b, 2 * write + keep, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < n && Running(); ++i) {
      WriteVPointerSample(wr, static_cast<float>(ReadVPointerSample(rd) * scale));
      if (i + 1 < n) {
        SkipVPointerSamples(rd, 1);
        SkipVPointerSamples(wr, 1);
      }
    }
    ok = rd != nullptr && !CursorReadSilence(rd) && !CursorStopped(wr) && ok;
    FreeVPointer(rd, __FILE__, __LINE__);
    FreeVPointer(wr, __FILE__, __LINE__);
  }
  BuildAllPeaks(d, write, n);
  return ok;
}

// Every exit of a run: the restriction bits of the source cleared, the
// progress window closed, the running marker down.
class RunScope {
 public:
  RunScope(ProjektInfo* source, bool window)
      : source_(source), window_(window), abortAllowed_(AbortAllowed.load()) {
    DestructFxRunning.store(1);
    if (window_ && WindowHooks().open) WindowHooks().open(kFxProgressTextId);
  }
  ~RunScope() {
    for (SampleInfo* s : Tracks(source_)) s->si_SkipChannels &= ~0x3000u;
    if (window_ && WindowHooks().close) WindowHooks().close();
    ClearFxRunningMarker(nullptr);
    AbortAllowed.store(abortAllowed_);  // a processor's kernels may have raised it
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  ProjektInfo* source_;
  bool window_;
  int32_t abortAllowed_;
};

}  // namespace

FxProcessor SetFxProcessor(int kind, FxProcessor processor) {
  InstallOwnProcessors();
  auto& t = Processors();
  FxProcessor old;
  if (auto it = t.find(kind); it != t.end()) {
    old = std::move(it->second);
    t.erase(it);
  }
  if (processor) t.emplace(kind, std::move(processor));
  return old;
}

bool HasFxProcessor(int kind) {
  InstallOwnProcessors();
  return Processors().count(kind) != 0;
}

void SetFxProgressWindowHooks(FxProgressWindowHooks hooks) { WindowHooks() = std::move(hooks); }

int CopySampleRangeAllChannels(ProjektInfo* source, ProjektInfo* destination, int64_t start, int64_t frames,
                               int64_t write, int textId) {
  std::vector<SampleInfo*> st = Tracks(source), dt = Tracks(destination);
  for (size_t k = 0; k < st.size() && k < dt.size(); ++k) {
    const int ch = Channels(st[k]);
    if (!CopySamples(st[k], dt[k], start * ch, write * ch, frames * ch, textId, 1)) return 0;
  }
  return 1;
}

int ProcessFxRange(ProjektInfo* destination, ProjektInfo* source, void* dialogObject, PlayListEntry* object, int kind,
                   int effectId, int64_t start, int64_t end, int64_t write, int copyFirst, int crossfade,
                   double* factor, int callSite, int mode, CAudioEffect** chain, int64_t offset) {
  FxRunArgs a;
  a.destination = destination;
  a.source = source;
  a.dialogObject = dialogObject;
  a.object = object;
  a.kind = kind;
  a.effectId = effectId;
  a.start = start;
  a.end = end;
  a.write = write;
  a.copyFirst = copyFirst;
  a.crossfade = crossfade;
  a.factor = factor;
  a.callSite = callSite;
  a.mode = mode;
  a.chain = chain;
  a.offset = offset;
  return ProcessFxRange(a);
}

int RenderObjectRangeThroughChain(ProjektInfo* destination, ProjektInfo* source, CAudioEffect** chain, int effectId,
                                  int64_t start, int64_t end, int64_t write, double* factor, int mode) {
  return ProcessFxRange(destination, source, nullptr, nullptr, kFxChain, effectId, start, end, write, 0, 1, factor, 1,
                        mode, chain, 0);
}

namespace {

// The kind whose crossfade bit a run asks: a chain that stands for a kind
// of its own (the plug-in command's chain: kind 38) asks that kind's bit,
// another chain the bit of its effect id.
int CrossfadeKindOf(const FxRunArgs& a) {
  if (a.kind != kFxChain) return a.kind;
  const int kind = FxChainOptionKind(a.effectId);
  return kind != kFxChain ? kind : a.effectId;
}

}  // namespace

int ProcessFxRange(const FxRunArgs& in) {
  if (in.source == nullptr || in.source->pi_Kind != kProjektWave) return 0;
  InstallOwnProcessors();
  FxRunArgs a = in;
  if (a.destination == nullptr) a.destination = a.source;
  double localFactor = 1.0;
  if (a.factor == nullptr) a.factor = &localFactor;
  ProjektInfo* s = a.source;
  ProjektInfo* d = a.destination;
  const int64_t n = a.end - a.start;
  if (const auto record = GetEffectSlotHooks().recordUsageEvent) {
    char name[64];
    GetFxKindName(a.kind == kFxChain ? a.effectId : a.kind, name, sizeof name);
    record(("Destructive FX " + std::string(name) + ".fct").c_str());
  }
  StopPlayback(17);
  RunScope scope(s, n > kFxProgressWindowFrames);

  auto it = Processors().find(a.kind);
  if (it == Processors().end()) {
    waveedit::Message(0, kFxNotAvailableText);
    return 0;
  }

  // Copy first: the processor then works on the copy at the write position.
  if (a.copyFirst && IsCopyFirstKind(a.kind)) {
    if (!CopySampleRangeAllChannels(s, d, a.start, n, a.write, kFxCreateUndoTextId) || !Running()) return 0;
  }

  // The originals of both ends for the crossfade.
  FadeEnd head, tail;
  int64_t w = 0;
  if (a.crossfade && IsCrossfadeKind(CrossfadeKindOf(a))) {
    const int rate = s->pi_Rate > 0 ? s->pi_Rate : 44100;
    w = static_cast<int64_t>(static_cast<double>(rate) * GetFxOptionWords().crossfadeMs / 1000.0);
    w = std::min(w, n / 2);
    head = ReadOriginal(s, a.start, w);
    tail = ReadOriginal(s, a.end - w, w);
  }

  const int channelMode = a.mode & 3;
  const bool inPlace = s == d && a.write == a.start;
  bool restrict = false;
  std::vector<KeptChannel> kept;
  if (channelMode != 0 && inPlace && *a.factor == 1.0 && a.kind != kFxDynamics && a.kind != kFxNormalise &&
      a.kind != kFxDistortion) {
    for (SampleInfo* t : Tracks(s)) {
      if (Channels(t) != 2) continue;
      // A disk track's written pages take the protected channel back from
      // its file, so the file must first hold what the cache holds (an
      // earlier edit may not have reached it yet).
      if ((t->si_Flags & kSiDisk) && WriteAllPagesForSI(nullptr, t, 0) != 1) return 0;
      t->si_SkipChannels = (t->si_SkipChannels & ~0x3000u) | (channelMode == kFxOnlyRight ? kSkipLeft : kSkipRight);
      restrict = true;
    }
    if (restrict) kept = KeepChannel(s, channelMode, a.start, n);
  }

  const int result = it->second(a);
  if (result == 0) return 0;
  const bool stopped = !Running();

  if (restrict) PutChannelBack(kept, a.start);
  // A block that could not be read or written stops the finishing steps:
  // the run then failed, and the caller says so.
  bool finished = true;
  if (!stopped && !(a.kind == kFxPlugIn && (a.mode & kFxKeepBothChannels)) && channelMode != 0 && !inPlace &&
      (*a.factor == 1.0 || *a.factor == 0.0) && a.kind != kFxNormalise && a.kind != kFxDynamics &&
      a.kind != kFxDistortion)
    finished = CopyUntouchedChannel(s, d, channelMode, a.start, n, a.write);
  for (SampleInfo* t : Tracks(s)) t->si_SkipChannels &= ~0x3000u;

  if (finished && !stopped && w > 0) {
    const int64_t length = *a.factor > 0 ? static_cast<int64_t>(static_cast<double>(n) * *a.factor) : n;
    finished = Crossfade(d, head, a.write + a.offset, true) &&
               Crossfade(d, tail, a.write + length + a.offset - w, false);
  }
  // The source's header is saved quickly; change counters are the caller's,
  // which knows whether the run stays.
  QuickSaveHDProjekt(s);
  return finished ? result : 0;
}

}  // namespace rx
