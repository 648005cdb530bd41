/*
 * Gives the engine a list of the effect's edit records and keeps that list's lifetime and the
 * stages in step. A play start tears the stages down, configures them again and parses the records
 * into a new list, which the engine then reads through a raw pointer. A restart keeps both, moving
 * only the list's base and asking for a reset. Both hold the DSP lock that ProcessBlock takes, and
 * blocks pass unchanged until MakeEngineBuffers has succeeded.
 */
#include "effects/enhancers/fft_designer_interface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "effects/dsp/frame_layout.h"
#include "effects/framework/audio_effect.h"
#include "engine/core/locks.h"

namespace {

constexpr int32_t kContainer = 42, kHeader = 28;

float ParameterOr(CAudioEffect* e, int32_t id, float fallback) {
  return e != nullptr ? e->GetParameterValueById(id) : fallback;
}

}  // namespace

CAECSpectrIntInterface::~CAECSpectrIntInterface() {
  // The engine holds a bare pointer to the list in edits_, so it is withdrawn before that member
  // is destroyed.
  if (engine_ != nullptr) engine_->PublishDesignerEdits(nullptr);
  StopStages(true);
}

void CAECSpectrIntInterface::OnPlayStart(int64_t origin) {
  if (engine_ == nullptr) return;
  // Between blocks: the stages and the record list change under the lock
  // a block holds, and the first block must not allocate.
  rx::DSPLock lock(__FILE__, __LINE__);
  origin_ = origin;
  StopStages(false);
  ConfigureForStream(2);
  PublishEdits();
}

void CAECSpectrIntInterface::RestartStream(int64_t origin) {
  if (engine_ == nullptr) return;
  rx::DSPLock lock(__FILE__, __LINE__);
  origin_ = origin;
  // The engine already points at this list, so changing its base in place is enough: nothing is
  // parsed, published or allocated again.
  if (edits_ != nullptr) PlaceEdits(edits_.get());
  RequestReset();
}

void CAECSpectrIntInterface::PlaceEdits(DesignerEditList* list) const {
  // The offline offset wins over the origin. With origin 48000 and no offline run the list gets
  // offline true and base 48000; with origin -1 it gets false and 0.
  list->offline = offlineRun_ || origin_ >= 0;
  list->base = offlineRun_ ? offlineOffset_ : origin_ >= 0 ? origin_ : 0;
}

void CAECSpectrIntInterface::MakeEngineBuffers(int32_t) {
  // Cleared first, so that a failed preparation leaves ProcessBlock passing blocks through instead
  // of running half-built stages.
  prepared_ = false;
  const int32_t n = std::clamp(static_cast<int32_t>(std::lround(ParameterOr(effect_, 5, 512.0f))), 128, 16384);
  const int32_t quality = static_cast<int32_t>(ParameterOr(effect_, 15, 11.0f));
  const int32_t mode = MapQualityToEngineMode(quality);
  if (n != engine_->FFTLength()) engine_->SetFFTLength(n);
  engine_->SetEngineMode(quality);
  engine_->Reconfigure();
  engine_->SetupFFTMode(mode, 6);
  engine_->ResetStream(CDSPEngine::kStreamSpectrum);
  int32_t span = 0, overlaps = 0;
  GetFrameGeometry(mode, n, nullptr, &span, nullptr, &overlaps);
  const int32_t hop = overlaps > 0 ? std::max(span / overlaps, 1) : n;
  // As many frames as the latency holds: an edit's frames after its end
  // must be in the ring when its first block plays.
  const int32_t slots = std::clamp(kLatency / hop + 1, 2, kHistoryMaxSlots);
  // Must be set before PrepareDesignerPlayback, because LeadFrames subtracts it from the latency.
  // With a hop of 16384, 125712 / 16384 + 1 gives 8 slots, a lag of 114688 and a lead of 11024, if
  // the slot limit allows it.
  lag_ = (slots - 1) * hop;
  if (!engine_->PrepareDesignerPlayback(slots, LeadFrames())) return;
  MakeSplitBuffers(n);
  prepared_ = true;
}

void CAECSpectrIntInterface::PublishEdits() {
  // Withdrawn before edits_ is reset or replaced below, since either frees the list the engine was
  // reading.
  engine_->PublishDesignerEdits(nullptr);
  std::unique_ptr<DesignerEditList> list(new (std::nothrow) DesignerEditList);
  if (list == nullptr || effect_ == nullptr) {
    edits_.reset();
    return;
  }
  if (CAudioParameterBuffer* b = effect_->GetParameterBuffer(kContainer)) {
    // Whole records only: trailing bytes short of a record are dropped, and a buffer with just the
    // header gives 0.
    const int32_t count = (b->Size() - kHeader) / static_cast<int32_t>(kSpectralEditRecordBytes);
    const uint8_t* first = b->Data() != nullptr ? b->Data() + kHeader : nullptr;
    for (int32_t i = 0; i < count && first != nullptr; ++i)
      list->records.push_back(ParseSpectralEditRecord(first + static_cast<size_t>(i) * kSpectralEditRecordBytes));
    b->Release();
  }
  // Read before PlaceEdits, which chooses the base from offlineRun_ and offlineOffset_.
  offlineRun_ = effect_->GetParameterValueById(36) > 0.5f;
  offlineOffset_ = 0;
  if (offlineRun_) {
    if (CAudioParameterBuffer* b = effect_->GetParameterBuffer(40)) {
      if (b->Data() != nullptr && b->Size() >= 8) std::memcpy(&offlineOffset_, b->Data(), 8);
      b->Release();
    }
  }
  PlaceEdits(list.get());
  const int32_t rate = GetSampleRate();
  list->sampleRate = rate > 0 ? rate : 44100;
  edits_ = std::move(list);
  engine_->PublishDesignerEdits(edits_.get());
}

void CAECSpectrIntInterface::StopStages(bool force) {
  if (engine_ == nullptr) return;
  if (prepared_ || force) engine_->FreeStageBuffers();
  prepared_ = false;
}

int CAECSpectrIntInterface::GetModeLatency(int32_t mode, int32_t fftLength, int32_t* kind, int32_t* bytes) {
  const int32_t half = fftLength / 2;
  int32_t k = 0, b = 0;
  switch (mode) {
    case 3: k = 2000; b = half * 4; break;
    case 4: case 6: case 9: case 11: k = 2000; b = half * 4 - 4; break;
    case 7: k = 3000; b = half * 16; break;
    case 8: k = 3000; b = half * 8; break;
    default: return 0;
  }
  if (kind != nullptr) *kind = k;
  if (bytes != nullptr) *bytes = b;
  return 1;
}

int CAECSpectrIntInterface::GetModeLatency(int32_t* kind, int32_t* bytes) const {
  if (engine_ == nullptr) return 0;
  return GetModeLatency(engine_->FrameMode(), engine_->FFTLength(), kind, bytes);
}

int CAECSpectrIntInterface::ProcessBlock(uint8_t* data, int32_t bytes, int32_t format) {
  if (engine_ == nullptr) return 0;
  rx::DSPLock lock(__FILE__, __LINE__);
  inUse_ = true;
  if (data == nullptr || bytes <= 0 || (format != 6 && format != 7) || !prepared_) return 1;
  const bool asFloat = format == 7;
  // A stereo frame is 8 bytes as float and 4 as 16-bit, so 4096 bytes are 512 or 1024 frames.
  const int32_t frames = bytes / (asFloat ? 8 : 4);
  return CAECEngineInterface::ProcessBlock(data, frames, 2, asFloat) ? 1 : 0;
}
