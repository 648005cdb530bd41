/*
 * Connects the compound effect to its engine in two halves that share a few flags. The user
 * interface binds effects, settles the FFT length and sizes the buffers, then raises prepared_;
 * without that flag Run leaves a block untouched. Run primes the engine when a new stream starts
 * and calls RunBlock piece by piece; the engine asks for input through ReadFillInput, which splits
 * the bound source's frames by channel, and the result is copied over the caller's block. A page
 * opened on live stages leaves a restart request that Run takes at its next block.
 */
#include "effects/dsp/fft_interface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/frame_layout.h"
#include "effects/dsp/fft_restoration.h"
#include "effects/framework/audio_effect.h"
#include "effects/framework/fill_context.h"
#include "effects/framework/effdlg_registry.h"
#include "engine/project/project_io.h"

namespace {
// RefineGainFromHistory reads four successive frames, the oldest and three after it, so the rings
// need at least that many slots.
constexpr int32_t kHistorySlots = 5;
constexpr int32_t kMaxBlockFrames = 1 << 16;
}  // namespace

namespace {

std::atomic<DenoiserGraphPainter> g_denoiserPainter{nullptr};

}  // namespace

void SetDenoiserGraphPainter(DenoiserGraphPainter painter) { g_denoiserPainter.store(painter); }

CAECFFTInterface::CAECFFTInterface() : CAECInterface(2, nullptr) {}

void CAECFFTInterface::DrawNoiseGraph(void* deviceContext, const GraphRect32* rect) {
  if (deviceContext == nullptr || rect == nullptr || engine_ == nullptr) return;
  const int32_t n = engine_->FFTLength();
  engine_->Graph().denoiserView.Resolution = n;
  engine_->SetGraphRect(rect->left, rect->top, rect->right, rect->bottom);
  // Loaded once, so the pointer tested is the one called even if another painter is installed in
  // between.
  if (const DenoiserGraphPainter paint = g_denoiserPainter.load())
    paint(engine_, rect->left, rect->right, deviceContext, n, 1);
}

CAECFFTInterface::~CAECFFTInterface() { StopStages(true); }

void CAECFFTInterface::BindEffectByName(const char* name, CAudioEffect* effect) {
  if (name == nullptr || effect == nullptr || engine_ == nullptr) return;
  if (std::strcmp(name, "Compound") == 0) {
    effect_ = effect;
    // An effect that does not offer the interface leaves source_ null, and ReadFillInput then
    // delivers silence.
    source_ = dynamic_cast<RestorationInputSource*>(effect);
    // The first compound bound stays the engine's reference, while effect_ and source_ follow the
    // latest.
    if (engine_->EffectReference(kRefCompound) == nullptr) engine_->SetEffectReference(kRefCompound, effect);
  } else if (std::strcmp(name, "Dehisser") == 0) {
    engine_->SetEffectReference(kRefDehisser, effect);
  } else if (std::strcmp(name, "Denoiser") == 0) {
    engine_->SetEffectReference(kRefDenoiser, effect);
  } else if (std::strcmp(name, "FFTFilter") == 0) {
    engine_->SetEffectReference(kRefFFTFilter, effect);
  } else if (std::strcmp(name, "ConvFft") == 0) {
    effect_ = effect;
    source_ = dynamic_cast<RestorationInputSource*>(effect);
  } else if (std::strcmp(name, "ACCESS") == 0) {
    if (engine_->Bridge() != nullptr) engine_->Bridge()->SetEffect(effect);
  }
}

// Not a plain getter: the first call with a compound settles choice_ and may write the denoiser's
// parameter 31. A WorkMode of 1 gives 4096, another value 2048. Without a compound an open choice_
// stays -1 and the answer is 2048, so a compound bound later can still decide.
int CAECFFTInterface::GetFFTLength() {
  if (engine_ == nullptr) return 2048;
  CAudioEffect* denoiser = engine_->EffectReference(kRefDenoiser);
  if (choice_ == -1 && engine_->EffectReference(kRefCompound) != nullptr && denoiser != nullptr &&
      denoiser->GetEffectId() == 350) {
    const int32_t mode = static_cast<int32_t>(std::lround(denoiser->GetParameterValueById(31)));
    if (mode == -1) {
      choice_ = 0;
      denoiser->SetParameterValueById(31, 0.0f, false, true);
    } else {
      choice_ = mode == 1 ? 1 : 0;
    }
  }
  if (choice_ == -1 && engine_->EffectReference(kRefCompound) != nullptr) choice_ = 0;
  return choice_ == 1 ? 4096 : 2048;
}

void CAECFFTInterface::OnPlayStart() {
  if (engine_ == nullptr) return;
  engine_->ControlWord(6) = 1;  // a new run primes the pipeline
  primed_ = false;
  if (RestorationEngineState* r = engine_->Restoration()) {
    // At an unchanged length this only forgets the old frames; at another the rings are rebuilt.
    for (SpectralHistoryRing& ring : r->history) ResizeHistoryRing(kHistorySlots, &ring, engine_->FFTLength());
  }
}

void CAECFFTInterface::StopStages(bool force) {
  if (!force && PageOpen()) return;
  // Only the flags fall; the buffers stay allocated, and PrepareStages sets everything up again
  // once prepared_ is down.
  prepared_.store(false, std::memory_order_release);
  primed_ = false;
}

void CAECFFTInterface::ResetStream(int32_t fftLength, int32_t choice) {
  if (engine_ == nullptr) return;
  // The choice is only remembered here; the length used is the one passed in, so the caller must
  // keep the two in agreement.
  if (choice != -1) choice_ = choice;
  if (fftLength != engine_->FFTLength()) engine_->SetFFTLength(fftLength);
  engine_->ResetStream(CDSPEngine::kStreamFFT);
  engine_->ControlWord(6) = 1;
  primed_ = false;
}

// Leaves the stages unprepared, so blocks pass untouched until PrepareStages runs. That call takes
// its length from GetFFTLength again, so an fftSize that disagrees with choice_ lasts only until
// then.
int CAECFFTInterface::Configure(int32_t fftSize, int32_t workMode) {
  if (engine_ == nullptr) return -2;
  StopStages(true);
  if (workMode != -1) choice_ = workMode == 1 ? 1 : 0;
  engine_->SetFFTLength(fftSize);
  return 0;
}

void CAECFFTInterface::PrepareStages() {
  if (engine_ == nullptr) return;
  if (!prepared_.load(std::memory_order_acquire)) {
    // The mix hands over blocks of the play buffer: sized for less, they
    // would pass unprocessed.
    if (!blockFramesSet_) blockFrames_ = std::clamp(GetPlayBufferSize(), 2048, kMaxBlockFrames);
    const int32_t n = GetFFTLength();
    if (engine_->FFTLength() != n) engine_->SetFFTLength(n);
    engine_->Reconfigure();
    engine_->SetupFFTMode(engine_->FrameMode(), 0);
    engine_->PrepareRestoration(kHistorySlots);
    engine_->WriteStageDefaults();
    engine_->ResetStream(CDSPEngine::kStreamFFT);
    // The pipeline reads at most one hop per pull and writes a block.
    const size_t most = static_cast<size_t>(std::max(engine_->FFTLength(), blockFrames_)) * 4;
    // An FFT length of 4096 with blocks of 2048 frames gives 16384 values per channel and 32768
    // interleaved. Made here so that the playback thread need not allocate them.
    for (std::vector<float>& v : split_) v.assign(most, 0.0f);
    for (std::vector<int16_t>& v : split16_) v.assign(most, 0);
    output_.assign(2 * most, 0.0f);
    output16_.assign(2 * most, 0);
    primed_ = false;
    resetRequested_.store(false, std::memory_order_relaxed);
    // Raised last: the release store pairs with the acquire load in Run, so a playback thread that
    // sees the flag also sees the finished buffers.
    prepared_.store(true, std::memory_order_release);
  }
}

// Splits interleaved source frames into the per-channel buffers and hands out pointers to them,
// valid until the next call overwrites them. Without a source, or when it returns null, the
// channels are filled with zeros and the call still succeeds.
bool CAECFFTInterface::ReadFillInput(int32_t samples, int32_t bytesPerSample, bool reset, ChannelBufferSet* out) {
  // Both widths are sized alike, so the float buffer's size stands for the 16-bit one; before the
  // first preparation it is 0 and every request fails.
  if (out == nullptr || samples < 1 || static_cast<size_t>(samples) > split_[0].size()) return false;
  const int32_t ch = channels_ == 1 ? 1 : 2;
  // A width other than 2 is read as 32-bit float; 2048 stereo float frames ask the source for
  // 16384 bytes.
  const int32_t width = bytesPerSample == 2 ? 2 : 4;
  const uint8_t* in = source_ != nullptr ? source_->PullInput(samples * ch * width, reset) : nullptr;
  for (int32_t c = 0; c < ch; ++c) {
    if (width == 2) {
      int16_t* d = split16_[c].data();
      const auto* w = reinterpret_cast<const int16_t*>(in);
      for (int32_t i = 0; i < samples; ++i) d[i] = w != nullptr ? w[i * ch + c] : 0;
      out->channels[c] = d;
    } else {
      float* d = split_[c].data();
      const auto* f = reinterpret_cast<const float*>(in);
      for (int32_t i = 0; i < samples; ++i) d[i] = f != nullptr ? f[i * ch + c] : 0.0f;
      out->channels[c] = d;
    }
  }
  out->count = ch;
  return true;
}

int CAECFFTInterface::ProcessBlock(float* data, int32_t frames, int32_t channels) {
  return Run(data, nullptr, frames, channels);
}

int CAECFFTInterface::ProcessBlock16(int16_t* data, int32_t frames, int32_t channels) {
  return Run(nullptr, data, frames, channels);
}

int CAECFFTInterface::Run(float* floats, int16_t* words, int32_t frames, int32_t channels) {
  if (engine_ == nullptr || (floats == nullptr && words == nullptr) || frames < 1) return 0;
  channels_ = channels == 1 ? 1 : 2;
  // Set-up belongs to the user-interface thread; a block that arrives
  // before it cannot be processed.
  if (!prepared_.load(std::memory_order_acquire)) return 0;
  BlockPipelineState* io = engine_->Pipeline();
  if (io == nullptr) return 0;
  // The exchange reads and clears in one step, so a request made after it waits for the next block
  // instead of being lost.
  if (resetRequested_.exchange(false, std::memory_order_acq_rel)) {
    // Asked for while a block may have been running: the stream starts
    // again here, between blocks.
    engine_->ResetStream(CDSPEngine::kStreamFFT);
    primed_ = false;
  }
  const int32_t format = words != nullptr ? 0 : 1;
  if (format != sourceFormat_) {
    sourceFormat_ = format;
    primed_ = false;  // a format change starts a new run
  }
  io->sourceFormat = format;
  // Priming follows a reset, a format change, or the mark that OnPlayStart and ResetStream leave
  // in ControlWord(6).
  if (!primed_ || engine_->ControlWord(6) != 0) {
    engine_->SetDestinations(nullptr, nullptr);
    engine_->PrimeRun(channels_, 1, 3, true);  // nothing of the material's start is lost
    primed_ = true;
  }
  // The output rings hold one prepared block: a longer one goes through in
  // pieces of that size, each pulling its own input.
  for (int32_t done = 0; done < frames;) {
    // With 2048 prepared frames a block of 5000 runs as 2048, 2048 and 904. SetBlockFrames never
    // stores less than 1, so the loop moves forward.
    const int32_t piece = std::min(frames - done, blockFrames_);
    const size_t at = static_cast<size_t>(done) * static_cast<size_t>(channels_);
    const size_t values = static_cast<size_t>(piece) * static_cast<size_t>(channels_);
    if (words != nullptr) {
      engine_->SetDestinations(output16_.data(), nullptr);
      engine_->RunBlock(piece, channels_);
      std::memcpy(words + at, output16_.data(), values * sizeof(int16_t));
    } else {
      engine_->SetDestinations(nullptr, output_.data());
      engine_->RunBlock(piece, channels_);
      std::memcpy(floats + at, output_.data(), values * sizeof(float));
    }
    done += piece;
  }
  return 1;
}

int CAECFFTInterface::BeginDehisserPage() {
  dehisserPage_ = true;
  if (engine_ != nullptr && engine_->Bridge() != nullptr) engine_->Bridge()->SetPageOpen(CDSPParamBridge::kDehisserPage, true);
  if (engine_ != nullptr && engine_->FFTLength() != GetFFTLength()) engine_->SetFFTLength(GetFFTLength());
  inDialog_ = true;
  return 1;
}

int CAECFFTInterface::BeginFilterPage() {
  filterPage_ = true;
  if (engine_ != nullptr && engine_->Bridge() != nullptr) engine_->Bridge()->SetPageOpen(CDSPParamBridge::kFilterPage, true);
  if (engine_ != nullptr && engine_->FFTLength() != GetFFTLength()) engine_->SetFFTLength(GetFFTLength());
  inDialog_ = true;
  return 1;
}

int CAECFFTInterface::BeginDenoiserPage() {
  denoiserPage_ = true;
  if (prepared_.load(std::memory_order_acquire) && engine_ != nullptr && engine_->FFTLength() == GetFFTLength()) {
    // The stages are live and a block may be running on the playback
    // thread: that thread restarts the stream before its next block.
    resetRequested_.store(true, std::memory_order_release);
  } else {
    ResetStream(GetFFTLength(), -1);
    PrepareStages();
  }
  inDialog_ = true;
  return 1;
}

void CAECFFTInterface::ReleaseClosedFilterDialog() {
  // While OpenFilterDialog runs the dialog its modal loop is still inside
  // is deleted by OpenFilterDialog itself, never from under it.
  if (engine_ == nullptr || filterDialogActive_) return;
  EngineDialog* held = engine_->DialogSlot(kDialogFFT);
  if (held != nullptr && !held->HasWindow()) engine_->ReleaseDialog(kDialogFFT);
}

int CAECFFTInterface::EndDehisserPage() {
  dehisserPage_ = false;
  if (engine_ != nullptr && engine_->Bridge() != nullptr) engine_->Bridge()->SetPageOpen(CDSPParamBridge::kDehisserPage, false);
  ReleaseClosedFilterDialog();
  return 1;
}

int CAECFFTInterface::EndFilterPage() {
  // A dialog a caller with code 9 opened keeps its page until it closes.
  if (engine_ != nullptr) {
    EngineDialog* held = engine_->DialogSlot(kDialogFFT);
    // The page flag stays up as well, so a stop without force is still refused.
    if (held != nullptr && held->CallerCode() == 9) return 1;
  }
  filterPage_ = false;
  if (engine_ != nullptr && engine_->Bridge() != nullptr) engine_->Bridge()->SetPageOpen(CDSPParamBridge::kFilterPage, false);
  ReleaseClosedFilterDialog();
  return 1;
}

int CAECFFTInterface::EndDenoiserPage() {
  inDialog_ = false;
  denoiserPage_ = false;
  return 1;
}

namespace {
constexpr int32_t kFilterTemplate = 2157;
constexpr int32_t kAnalysisModeId = 43;
constexpr int kRackDehisser = 10;
constexpr int kRackDenoiser = 11;
}  // namespace

int CAECFFTInterface::OpenFilterDialog(EffectDialogContext* request, CAudioEffect* effect) {
  BindEffectByName("ACCESS", effect);
  // A mode of -1 is undecided and is settled once: 1 without a request or for kinds 3, 4 and 5,
  // otherwise 0.
  if (effect != nullptr && std::lround(effect->GetParameterValueById(kAnalysisModeId)) == -1) {
    const int32_t code = request != nullptr ? request->kind : -1;
    const bool analyse = request == nullptr || code == 3 || code == 4 || code == 5;
    effect->SetParameterValueById(kAnalysisModeId, analyse ? 1.0f : 0.0f, false, true);
  }
  if (request != nullptr) request->options[5] = 0;
  if (dehisserPage_ || denoiserPage_ || engine_ == nullptr) return 2;
  EngineDialog* held = engine_->DialogSlot(kDialogFFT);
  // A dialog left over from another template is replaced only when its window is gone; one with a
  // window is used as it is.
  if (held != nullptr && held->TemplateId() != kFilterTemplate && !held->HasWindow()) {
    engine_->ReleaseDialog(kDialogFFT);
    held = nullptr;
  }
  EngineDialog* dialog = held != nullptr ? held : engine_->EnsureDialog(kDialogFFT);
  if (dialog == nullptr) return 2;
  dialog->SetProject(rx::GetMixerProjekt());
  filterDialogActive_ = true;
  int32_t owner = 0;
  if (request != nullptr) {
    dialog->SetCaller(request->kind, request->number);
    owner = request->slotIndex;
    request->project = dialog->Project();
  }
  if (!prepared_.load(std::memory_order_acquire)) {
    ResetStream(GetFFTLength(), -1);
    PrepareStages();
  }
  const int result = engine_->RunEngineDialog(dialog, true, kFilterTemplate, owner, effect, nullptr);
  filterDialogActive_ = false;
  // The slot is asked afresh, since the modal run may have changed what it holds.
  if (engine_->DialogSlot(kDialogFFT) != nullptr) engine_->ReleaseDialog(kDialogFFT);
  return result;
}

int CAECFFTInterface::OpenDehisserPage(EffectDialogContext* request, CAudioEffect* effect) {
  BindEffectByName("ACCESS", effect);
  if (engine_ == nullptr || effect == nullptr || effect != engine_->EffectReference(kRefDehisser)) return 2;
  const int result = ShowRackModule(request, kRackDehisser);
  // Answers 1 and -1 leave inDialog_ as it was; any other ends the dialog state.
  if (result != 1 && result != -1) inDialog_ = false;
  return result;
}

int CAECFFTInterface::OpenDenoiserPage(EffectDialogContext* request, CAudioEffect* effect) {
  BindEffectByName("ACCESS", effect);
  return ShowRackModule(request, kRackDenoiser);
}
