/*
 * Builds and tears down an engine whose kind selects a bit set of record groups; the constructor
 * makes the records of those groups and the destructor releases them in a fixed order. Records of
 * absent groups stay null, which the set-up methods test before writing. The setters change one
 * format value and then ask the effect for an update, leaving buffers to other methods. Two
 * program-wide atomics connect engines with the rest of the program: the dialog factory and the
 * newest engine's stream state.
 */
#include "effects/dsp/dsp_engine.h"

#include <iterator>
#include <atomic>
#include <cstring>
#include <new>

#include "effects/dsp/declip.h"
#include "effects/dsp/fir_filter.h"
#include "effects/dsp/graph_mapping.h"
#include "effects/dsp/multiband_state.h"
#include "effects/dsp/offline_curve_ops.h"
#include "effects/framework/fill_context.h"
#include "engine/core/memory.h"
#include "platform/dsp/shared_fft.h"

namespace {

std::atomic<EngineDialogFactory> g_dialogFactory{nullptr};
std::atomic<const void*> g_newestStream{nullptr};

// Sizes of the records that later stages fill field by field; made and
// freed here so that every kind owns exactly its groups.
constexpr int64_t kOpaqueBytes[kEngineGroupCount] = {
    0,     // FFT group: modelled records
    256,   // stream state
    0,     // spectral group: modelled
    64,    // second path
    0,     // dynamics group: modelled
    156,   // 39-word record
    0,     // enhancer group: modelled
    1024,  // dynamics settings group
    512,   // band group
    68,    // brilliance values (17 floats)
    88,    // 22-word record
    100,   // 25-word record
    256,   // histories and filter-bank blocks
    512,   // declipper state
};

// An absent group gives null here, and the set-up and release code take that null as "this kind
// has no such stage".
template <class T>
T* Make(bool present) {
  return present ? rx::AllocRecord<T>(rx::mem::kRestoreWork) : nullptr;
}
template <class T>
void Drop(T*& record) {
  rx::FreeRecord(record, rx::mem::kRestoreWork);
  record = nullptr;
}

// The shared transform orders up to a frame of n values (the larger order
// for a length between two).
void MakeSharedOrdersOfFrame(int32_t n) {
  // Finds the smallest order whose power of two reaches n: 2048 gives 11, 3000 gives 12. The order
  // stops at kSharedFFTMaxOrder, however long the frame is.
  int order = 0;
  while (order < kSharedFFTMaxOrder && (1 << order) < n) ++order;
  InitSharedFFTSpecs(order);
}

}  // namespace

void SetEngineDialogFactory(EngineDialogFactory factory) { g_dialogFactory.store(factory); }

const void* NewestEngineStreamState() { return g_newestStream.load(); }

// A buffer that is already present keeps its old size, even when more floats are asked for; to
// resize it, free it first and then make it.
void CDSPEngine::AllocOrFreeBuffer(EngineBuffer* slot, int64_t floats, bool make) {
  if (slot == nullptr) return;
  if (!make) {
    slot->Free();
  } else if (!slot->Present()) {
    slot->Ensure(floats);
  }
}

bool CDSPEngine::NotifyEffectChanged() {
  if (served_ != nullptr) served_->ApplyParameterChanges(4);
  return true;
}

// The returned bits decide which records the constructor allocates, so a stage that needs a new
// record must have its bit added here. Kinds not listed get 0 and are left with the records that
// depend on no group, such as the control words.
uint32_t EngineGroupsOfKind(int32_t kind) {
  switch (kind) {
    case 1:
      return kGroupFFT | kGroupStream | kGroupSpectral | kGroupSecondPath | kGroupDynamics | kGroupRecord39 |
             kGroupEnhancer | kGroupDynamicsSettings | kGroupHistories;
    case 2: return kGroupFFT | kGroupStream | kGroupSpectral | kGroupRecord39 | kGroupHistories;
    case 3: return kGroupFFT | kGroupStream | kGroupSpectral | kGroupRecord22 | kGroupHistories;
    case 5: return kGroupFFT | kGroupStream | kGroupDynamics | kGroupRecord39 | kGroupDynamicsSettings;
    case 6: return kGroupFFT | kGroupStream | kGroupDynamics | kGroupRecord39 | kGroupEnhancer;
    case 7: return kGroupStream | kGroupDynamics | kGroupDynamicsSettings;
    case 8: return kGroupFFT | kGroupStream | kGroupDynamics | kGroupRecord39 | kGroupBand;
    case 9: return kGroupFFT | kGroupStream | kGroupSpectral | kGroupBrilliance | kGroupHistories;
    case 13: return kGroupFFT | kGroupStream | kGroupSpectral | kGroupRecord39 | kGroupRecord25 | kGroupHistories;
    case 15: return kGroupStream | kGroupDynamics | kGroupDynamicsSettings | kGroupDeclipper;
    default: return 0;
  }
}

// Records are allocated first, then the settings are written into them, since the Init methods
// skip a record that is null. The channel count is forced into 1 to kEngineMaxChannels here,
// whereas SetChannelCount refuses a count outside that range.
CDSPEngine::CDSPEngine(int32_t kind, int32_t channelCount, int32_t mono, int32_t fftLength)
    : kind_(kind), groups_(EngineGroupsOfKind(kind)), channelCount_(channelCount < 1 ? 1 : channelCount),
      mono_(mono != 0 ? 1 : 0), blockLength_(fftLength) {
  if (channelCount_ > kEngineMaxChannels) channelCount_ = kEngineMaxChannels;
  // The program's start makes no shared transform: the orders up to the
  // engine's frame are made here, off the audio thread, and no more (the
  // large orders hold most of the sets' memory); a new frame length makes
  // its own (SetFFTLength). Making them is idempotent.
  MakeSharedOrdersOfFrame(fftLength);

  control_ = Make<EngineControlWords>(true);
  spectrumRange = static_cast<float*>(rx::MyGlobalAllocMemPtr(2 * sizeof(float), rx::mem::kRestoreWork));
  const bool fft = HasGroup(kGroupFFT);
  fftSettings_ = Make<FFTStageSettings>(fft);
  fftSettingsBackup_ = Make<FFTStageSettings>(fft);
  fftStage_ = Make<FFTStage>(fft);
  output_ = Make<OutputStage>(fft);
  analysis_ = Make<AnalysisBufferSet>(fft);
  if (fft) realFFT_ = new (std::nothrow) CRealFFT;
  spectral_ = Make<SpectralWorkSet>(HasGroup(kGroupSpectral));
  brilliance_ = Make<BrillianceBuffers>(HasGroup(kGroupBrilliance));
  banks_ = Make<DelayLineBankSet>(HasGroup(kGroupDynamics));
  bandSplit_ = Make<BandSplitState>(HasGroup(kGroupDynamics));
  enhancer_ = Make<EnhancerState>(HasGroup(kGroupEnhancer));
  if (HasGroup(kGroupDeclipper)) declip_ = new (std::nothrow) DeclipEngineState;
  if (kind_ == 8) multiband_ = new (std::nothrow) MultibandState;
  // Kind 8 has one processor per band, four in all; kinds 7 and 15 use entry 0 alone. The other
  // entries stay null, and DynamicsProcessor hands that null on.
  const int32_t processors = kind_ == 8 ? 4 : (kind_ == 7 || kind_ == 15) ? 1 : 0;
  for (int32_t b = 0; b < processors; ++b) dynamics_[b] = new (std::nothrow) AdvancedDynamicsProcessor;
  // The index g is both the bit number of the group and the row of the size table. Kind 7 has bits
  // 1, 4 and 7: it gets 256 bytes at index 1 and 1024 at index 7, but nothing at 4, whose size is
  // 0 because that group has typed records.
  for (int g = 0; g < kEngineGroupCount; ++g) {
    if (kOpaqueBytes[g] > 0 && (groups_ & (1u << g)) != 0)
      opaque_[g] = rx::MyGlobalAllocMemPtr(kOpaqueBytes[g], rx::mem::kRestoreWork);
  }
  if (bandSplit_ != nullptr) bandSplit_->filterLength = 4102;
  if (opaque_[1] != nullptr) g_newestStream.store(opaque_[1]);  // the stream state

  MakeSettingsRecords();
  // The factory receives this engine before its control words and stage settings are written, so a
  // dialog must not read those while it is being made.
  if (EngineDialogFactory f = g_dialogFactory.load()) dialogs_[kDialogDenoiser] = f(kDialogDenoiser, this);

  InitControlWords();
  InitStageSettings(fftLength);
  InitAnalysisSettings();
  InitOutputStageSettings();
  // Kind 13 replaces the length passed in with 512. This has to follow InitStageSettings, which
  // would otherwise write the passed length back into the FFT settings.
  if (kind_ == 13) SetFFTLength(512);
  if (control_ != nullptr) {
    control_->words[2] = 1;
    control_->words[1] = 0;
    control_->words[5] = 1;
    control_->words[4] = 0;
  }
}

// Buffers go before the records that hold them, because once a record is dropped its buffers can
// no longer be reached. New members that own memory need their release placed by the same rule.
CDSPEngine::~CDSPEngine() {
  if (analysis_ != nullptr) {
    // InitAnalysisSettings set keep to 1; it is cleared before the release, and the loop below
    // then frees whatever buffers of the set are left.
    analysis_->keep = 0;
    FreeAnalysisBuffers();
    for (EngineBuffer& b : analysis_->buffers) b.Free();
  }
  if (output_ != nullptr) output_->keep = 0;
  ReleaseRestoration();
  FreeSettingsRecords();
  FreeStageBuffers();
  FreeSpectralScratch();
  FreeMultibandBuffers(false);
  FreeBandResponseBuffers();
  FreeBandSplitBuffers();
  FreeEnhancerBuffers(false);
  FreeAllRings();
  DeleteBandFilters();
  for (EngineDialog*& d : dialogs_) {
    delete d;
    d = nullptr;
  }
  delete graph_;
  graph_ = nullptr;
  ReleaseFilterCurveArrays(filterCurves_);
  filterCurves_ = nullptr;
  const void* mine = opaque_[1];
  // Clears the published pointer just when it is still this engine's, and before the record is
  // freed. With engines A and then B made, destroying A leaves B's state published; destroying B
  // first publishes null, not A's.
  if (mine != nullptr) g_newestStream.compare_exchange_strong(mine, nullptr);
  for (int g = 0; g < kEngineGroupCount; ++g) {
    if (opaque_[g] != nullptr) rx::MyGlobalFreeMemPtr(opaque_[g], kOpaqueBytes[g], rx::mem::kRestoreWork);
    opaque_[g] = nullptr;
  }
  delete declip_;
  declip_ = nullptr;
  if (multiband_ != nullptr) {
    // These buffers are released one by one while the multiband record still exists, as the record
    // is the sole way to them.
    for (EngineBuffer& b : multiband_->lowTaps) b.Free();
    for (auto& pair : multiband_->tapSpectrum)
      for (EngineBuffer& b : pair) b.Free();
    for (EngineBuffer& b : multiband_->fftOverlap) b.Free();
    multiband_->fftWork.Free();
    delete multiband_;
    multiband_ = nullptr;
  }
  FreeDynamicsRings();
  for (AdvancedDynamicsProcessor*& p : dynamics_) {
    delete p;
    p = nullptr;
  }
  Drop(enhancer_);
  Drop(bandSplit_);
  Drop(banks_);
  Drop(brilliance_);
  Drop(spectral_);
  Drop(analysis_);
  Drop(output_);
  Drop(fftStage_);
  Drop(fftSettingsBackup_);
  Drop(fftSettings_);
  rx::MyGlobalFreeMemPtr(spectrumRange, 2 * sizeof(float), rx::mem::kRestoreWork);
  spectrumRange = nullptr;
  Drop(control_);
  delete realFFT_;
  realFFT_ = nullptr;
}

void CDSPEngine::InitControlWords() {
  if (control_ == nullptr) return;
  for (int w : {6, 8, 9, 10, 13, 14, 34}) control_->words[w] = 1;
  control_->words[11] = 0x00010001;
  control_->words[12] = 0x00000001;
}

void CDSPEngine::InitStageSettings(int32_t blockLength) {
  if (fftSettings_ != nullptr) {
    fftSettings_->fftLength = blockLength;
    fftSettings_->frameMode = 3;
  }
  if (output_ != nullptr) {
    output_->gain = 1.0f;
    output_->gainSwitches[0] = 1;
    output_->gainSwitches[1] = 0;
  }
  if (spectral_ != nullptr) {
    spectral_->blockLength = blockLength;
    spectral_->gain = 1.0f;
    spectral_->updateSwitches[0] = spectral_->updateSwitches[1] = 1;
    // The flags are cleared only while control word 7 is 0 and the output stage is absent or not
    // in use; otherwise their present state is kept.
    if (control_->words[7] == 0 && (output_ == nullptr || output_->inUse == 0)) {
      spectral_->made = spectral_->firstUse = spectral_->lengthChange = 0;
    }
  }
}

void CDSPEngine::InitAnalysisSettings() {
  if (analysis_ != nullptr) {
    analysis_->made = 0;
    analysis_->keep = 1;
    analysis_->defaults[0] = 4;
    analysis_->defaults[1] = 2;
    analysis_->defaults[2] = 2;
    analysis_->target = nullptr;
  }
  if (control_ != nullptr) control_->words[16] = -1000;
}

void CDSPEngine::InitOutputStageSettings() {
  if (output_ == nullptr) return;
  output_->stageSwitch = 1;
  output_->modeWords[0] = 1;
  output_->modeWords[1] = 2;
  for (int32_t& c : output_->counters) c = 0;
}

// Changes the length and makes the transforms for it, but resizes no buffer. The length is stored
// twice because FFTLength reads the FFT settings when the kind has them and blockLength_ when it
// does not.
void CDSPEngine::SetFFTLength(int32_t n) {
  // The frames of the new length transform in the blocks to come.
  MakeSharedOrdersOfFrame(n);
  blockLength_ = n;
  if (fftSettings_ != nullptr) fftSettings_->fftLength = n;
}

// A missing effect and an effect that answers 0 are treated alike: the play buffer size serves
// instead.
int32_t CDSPEngine::ServedBlockSamples() const {
  const int32_t b = served_ != nullptr ? served_->GetEffectBlockSamples() : 0;
  return b != 0 ? b : GetPlayBufferSize();
}

bool CDSPEngine::SetSampleFormat(int32_t format, EngineEffectLink* effect) {
  if (format == 0) return false;
  // Bit 1 of the format means stereo: 4 and 5 give mono 1, 6 and 7 give mono 0. Going from 4 to 5
  // therefore changes nothing here and answers false.
  const int32_t mono = (format & 2) == 0 ? 1 : 0;
  if (mono == mono_) return false;
  mono_ = mono;
  if (effect != nullptr) effect->RequestEngineUpdate(32);
  return true;
}

bool CDSPEngine::SetChannelCount(int32_t count, EngineEffectLink* effect) {
  if (count < 1 || count > kEngineMaxChannels || count == channelCount_) return false;
  channelCount_ = count;
  // The new count is stored before the request, so an effect that reads the engine during the call
  // already sees it.
  if (effect != nullptr) effect->RequestEngineUpdate(16);
  return true;
}

// Takes the first source present: the given pointers, then the channel set, then the single data
// block. True needs a non-null pointer for every channel, so the single block, which fills entry 0
// alone, suffices for one channel only. Entries may have been written even when the answer is
// false.
bool CDSPEngine::SetChannelPointers(float** floatPointers, int16_t** wordPointers, int32_t channelCount,
                                    bool asFloat, void* data, void** channelSet, float** givenPointers,
                                    int32_t offset) {
  if (floatPointers == nullptr || wordPointers == nullptr || channelCount != channelCount_) return false;
  int32_t counted = 0;
  if (givenPointers != nullptr) {
    for (int32_t c = 0; c < channelCount; ++c) {
      // Given pointers are used for float samples, with offset counted in floats. For 16-bit
      // samples the word pointers are cleared and nothing is counted, so the answer is false.
      if (asFloat) {
        floatPointers[c] = givenPointers[c] != nullptr ? givenPointers[c] + offset : nullptr;
        if (floatPointers[c] != nullptr) ++counted;
      } else {
        wordPointers[c] = nullptr;
      }
    }
  } else if (channelSet != nullptr) {
    for (int32_t c = 0; c < channelCount; ++c) {
      if (asFloat) floatPointers[c] = static_cast<float*>(channelSet[c]);
      else wordPointers[c] = static_cast<int16_t*>(channelSet[c]);
      if (channelSet[c] != nullptr) ++counted;
    }
  } else {
    if (asFloat) floatPointers[0] = static_cast<float*>(data);
    else wordPointers[0] = static_cast<int16_t*>(data);
    if (data != nullptr) ++counted;
  }
  return counted == channelCount_;
}

EngineDialog* CDSPEngine::EnsureDialog(EngineDialogSlot slot) {
  if (slot < 0 || slot >= static_cast<int32_t>(std::size(dialogs_))) return nullptr;
  // An empty slot is tried again at each call, so a factory installed after the engine was made
  // still gets to supply the dialog.
  if (dialogs_[slot] == nullptr)
    if (EngineDialogFactory f = g_dialogFactory.load()) dialogs_[slot] = f(slot, this);
  return dialogs_[slot];
}

// Pointers obtained earlier from DialogSlot or EnsureDialog for this slot are invalid afterwards;
// a later EnsureDialog makes a new dialog.
void CDSPEngine::ReleaseDialog(EngineDialogSlot slot) {
  if (slot < 0 || slot >= static_cast<int32_t>(std::size(dialogs_))) return;
  delete dialogs_[slot];
  dialogs_[slot] = nullptr;
}

int CDSPEngine::RunEngineDialog(EngineDialog* dialog, bool addOnPart, int32_t /*templateId*/, int32_t request,
                                CAudioEffect* effect, EngineDialog** outSlot) {
  if (dialog == nullptr) return 2;
  if (dialog->HasWindow()) {
    if (dialog->IsVisible()) dialog->ConfirmOk();
    // The window is asked for again because confirming may already have closed it.
    if (dialog->HasWindow()) dialog->DestroyWindow();
  }
  // The caller's slot is filled before the modal loop starts, so code running during the dialog
  // can already find it there.
  if (outSlot != nullptr) *outSlot = dialog;
  if (effect != nullptr && addOnPart) dialog->AttachEffect(effect);
  // Holds the request just while DoModal runs; 0 means that no dialog is running through this
  // method.
  dialogOwner_ = request;
  const int result = dialog->DoModal();
  dialogOwner_ = 0;
  return result == 1 ? 1 : 2;
}
