// The running side of an effect: stream description, play start and stop,
// engine life, block processing with fill sources, latency and the sample
// FIFO of the asynchronous paths.
#include <algorithm>
#include <limits>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

#include "effects/framework/audio_effect.h"
#include "effects/framework/effect_memory.h"
#include "effects/framework/fill_context.h"
#include "effects/framework/backlog_splice.h"
#include "effects/framework/sample_fifo.h"
#include "engine/core/fastmem.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/playback/effects_playback_thread.h"

namespace {

bool ValidFormat(int32_t f) { return f >= 4 && f <= 7; }

void ZeroBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) {
  if (buffers) {
    buffers->Zero(bytes);
  } else if (buffer && bytes > 0) {
    std::memset(buffer, 0, static_cast<size_t>(bytes));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Formats

int32_t ConvertFormatLength(int32_t bytes, int toFormat, int fromFormat) {
  if (bytes == 0 || toFormat == fromFormat) return bytes;
  const int to = AfxFrameBytes(toFormat), from = AfxFrameBytes(fromFormat);
  if (to == 0 || from == 0) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(bytes) / from * to);
}

int WidenSamplesInPlace(uint8_t* buffer, int32_t bytes, int fromFormat, int toFormat) {
  if (!ValidFormat(toFormat)) return afx::kBadFormat;
  if (fromFormat == toFormat) return 0;
  if (!ValidFormat(fromFormat)) return afx::kBadFormat;
  const bool fromFloat = fromFormat & 1, toFloat = toFormat & 1;
  const bool fromStereo = fromFormat & 2, toStereo = toFormat & 2;
  if ((fromStereo && !toStereo) || (fromFloat && !toFloat)) return afx::kNotSupported;
  if (!buffer || bytes <= 0) return 0;
  const int32_t frames = bytes / AfxFrameBytes(toFormat);
  const int inCh = fromStereo ? 2 : 1, outCh = toStereo ? 2 : 1;
  // From the end backwards so that source and target share the buffer.
  for (int32_t f = frames - 1; f >= 0; --f) {
    float v[2];
    for (int c = 0; c < inCh; ++c) {
      const int32_t i = f * inCh + c;
      if (fromFloat) {
        std::memcpy(&v[c], buffer + i * 4, 4);
      } else {
        int16_t s;
        std::memcpy(&s, buffer + i * 2, 2);
        v[c] = toFloat ? static_cast<float>(s) * (1.0f / 32768.0f) : static_cast<float>(s);
      }
    }
    if (inCh == 1) v[1] = v[0];
    for (int c = outCh - 1; c >= 0; --c) {
      const int32_t o = f * outCh + c;
      if (toFloat) {
        std::memcpy(buffer + o * 4, &v[c], 4);
      } else {
        const auto s = static_cast<int16_t>(v[c]);
        std::memcpy(buffer + o * 2, &s, 2);
      }
    }
  }
  return 0;
}

int NarrowFloatTo16InPlace(uint8_t* buffer, int32_t bytes, int fromFormat, int toFormat) {
  if (!ValidFormat(fromFormat) || !ValidFormat(toFormat)) return afx::kBadFormat;
  if (fromFormat == toFormat) return 0;
  // Only the sample kind changes: a float block of the same channels.
  if (!(fromFormat & 1) || (toFormat & 1) || (fromFormat & 2) != (toFormat & 2)) return afx::kNotSupported;
  if (!buffer || bytes <= 0) return 0;
  const int32_t values = bytes / 2;
  // Front to back: each 16-bit value lands at or before the float it came from.
  for (int32_t i = 0; i < values; ++i) {
    float v;
    std::memcpy(&v, buffer + i * 4, 4);
    const float scaled = std::isfinite(v) ? std::clamp(v * 32768.0f, -32768.0f, 32767.0f) : 0.0f;
    const auto s = static_cast<int16_t>(std::lround(scaled));
    std::memcpy(buffer + i * 2, &s, 2);
  }
  return 0;
}

int CAudioEffect::SetProperty(int key, int32_t value) {
  switch (key) {
    case 1:
      if (value > 0 && value != sampleRate_) {
        sampleRate_ = value;
        if (HasFlag(EFFECT_ENGINE_CREATED)) ApplyParameterChangeBits(0x1);
      }
      return 0;
    case 4:
      if (!ValidFormat(value)) {
        inFormat_ = 0;
        return afx::kBadFormat;
      }
      inFormat_ = static_cast<uint8_t>(value);
      procFormat_ = static_cast<uint8_t>(value | (HasCapability(0x10) ? 1 : 0) | (HasCapability(0x8) ? 2 : 0));
      stream_.format = procFormat_;
      return 0;
    case 5:
      if (!ValidFormat(value)) {
        outFormat_ = 0;
        return afx::kBadFormat;
      }
      outFormat_ = static_cast<uint8_t>(value);
      return 0;
    case 11:
      if (!ValidFormat(value)) {
        procFormat_ = 0;
        return afx::kBadFormat;
      }
      // The input is only ever widened to the processing format (16-bit to
      // float, mono to stereo): a narrower one would have the blocks read
      // float bits as 16-bit values, or one channel's frames as two. It is
      // refused and the format the input allows stays.
      if (ValidFormat(inFormat_) && (((inFormat_ & 1) && !(value & 1)) || ((inFormat_ & 2) && !(value & 2))))
        return afx::kBadFormat;
      procFormat_ = static_cast<uint8_t>(value);
      return 0;
    case 12:
      if (value > 0) EnsureFifo(1, 0);
      return 0;
    default:
      return afx::kNotSupported;
  }
}

int CAudioEffect::GetProperty(int key, int32_t* value) {
  if (!value) return afx::kBadArgument;
  switch (key) {
    case 1: *value = sampleRate_ > 0 ? sampleRate_ : 44100; return 0;
    case 2: *value = (procFormat_ & 2) ? 2 : 1; return 0;
    case 3: *value = (procFormat_ & 1) ? 2 : 1; return 0;
    case 4: *value = inFormat_; return 0;
    case 5: *value = outFormat_; return 0;
    case 11: *value = procFormat_; return 0;
    case 12: *value = fifo_ ? 1 : 0; return 0;
    case 13: *value = fifo_ ? fifo_->Capacity() : 0; return 0;
    case 14: *value = fifo_ ? fifo_->Held() : 0; return 0;
    case 15: *value = StreamKind() != 0x10 ? 1 : 0; return 0;
    case 16: *value = stream_.lookAheadLength; return 0;
    case 17: *value = stream_.blockLength; return 0;
    default: *value = -1; return 0;
  }
}

int CAudioEffect::GetRequiredFormat(int offered) {
  const bool stereo = HasCapability(0x8), isFloat = HasCapability(0x10);
  switch (offered) {
    case 4: return stereo ? (isFloat ? 7 : 6) : (isFloat ? 5 : 4);
    case 5: return stereo ? 7 : 5;
    case 6:
      if (isFloat) return 7;
      if (GetEffectId() == 15) return ProgramProcessesInFloat() ? 7 : 6;
      return 6;
    case 7: return 7;
    default: return 0;
  }
}

int CAudioEffect::SetStreamInfo(const TAFXStreamInfo* info, int, bool) {
  if (!info || info->contextKind == -1) return afx::kBadArgument;
  stream_.flags = info->flags;
  stream_.blockLength = info->blockLength;
  stream_.lookAheadLength = info->lookAheadLength;
  stream_.option1 = info->option1;
  stream_.contextKind = info->contextKind;
  stream_.format = info->format ? static_cast<uint8_t>(info->format | (HasCapability(0x10) ? 1 : 0) |
                                                       (HasCapability(0x8) ? 2 : 0))
                                : 0;
  return 0;
}

// ---------------------------------------------------------------------------
// Engine and preparation

int CAudioEffect::Prepare() {
  if (HasFlag(EFFECT_PREPARED)) return 0;
  const int r = OnGlobalPlayStart();
  if (r < 0) return r;
  SetFlags(EFFECT_PREPARED);
  FlushParameterChanges();
  EnsureFifo(1, 0);
  return r;
}

int CAudioEffect::Unprepare() {
  if (!HasFlag(EFFECT_PREPARED)) return 0;
  const int r = OnGlobalPlayStop();
  if (GetEffectClass() == AFX_CLASS_CHAIN || GetEffectClass() == AFX_CLASS_COMPOUND) {
    LockMembers();
    for (CAudioEffect* m = FindEffect(4, 64); m; m = FindNextEffect(4, 64))
      if (m != this && m->HasFlag(EFFECT_PREPARED)) m->Unprepare();
    UnlockMembers();
  }
  ClearFlags(EFFECT_PREPARED);
  return r;
}

int CAudioEffect::CreateEngine() {
  if (CreateEngineInterface() < 0) return afx::kWrongState;
  SetFlags(EFFECT_ENGINE_BUSY);
  if (!HasFlag(EFFECT_ENGINE_CREATED)) {
    if (AllocateEngine() < 0) {
      ClearFlags(EFFECT_ENGINE_BUSY);
      return afx::kWrongState;
    }
    SetFlags(EFFECT_ENGINE_CREATED);
  }
  ClearFlags(EFFECT_ENGINE_BUSY);
  return afx::kCreated;
}

int CAudioEffect::DestroyEngine() {
  SetFlags(EFFECT_ENGINE_BUSY);
  const int r = FreeEngine();
  ClearFlags(EFFECT_ENGINE_BUSY);
  if (r >= 0) ClearFlags(EFFECT_ENGINE_CREATED);
  return r;
}

int CAudioEffect::StartEngine() {
  if (HasFlag(EFFECT_ENGINE_RUNNING)) return 0;
  if (!HasFlag(EFFECT_ENGINE_CREATED)) {
    if (CreateEngine() < 0) return afx::kWrongState;
  }
  SetFlags(EFFECT_STARTING_ENGINE);
  const int r = OnLocalPlayStart();
  ClearFlags(EFFECT_STARTING_ENGINE);
  if (r >= 0) {
    ActivateGraphicRequests();
    SetFlags(EFFECT_ENGINE_RUNNING);
  }
  return r;
}

int CAudioEffect::StopEngine() {
  if (!HasFlag(EFFECT_ENGINE_RUNNING)) return 0;
  const int r = OnLocalPlayStop();
  if (fifo_) fifo_->Rewind();
  if (GetEffectClass() == AFX_CLASS_CHAIN || GetEffectClass() == AFX_CLASS_COMPOUND) {
    LockMembers();
    for (CAudioEffect* m = FindEffect(4, 64); m; m = FindNextEffect(4, 64))
      if (m != this && m->HasFlag(EFFECT_ENGINE_RUNNING)) m->StopEngine();
    UnlockMembers();
  }
  ClearFlags(EFFECT_ENGINE_RUNNING | EFFECT_RESTART_PENDING | EFFECT_RESYNC_PENDING);
  return r;
}

// ---------------------------------------------------------------------------
// Play start and stop

int CAudioEffect::GlobalPlayStart(const TAFXStreamInfo* stream) {
  EffectLockScope lock(this, 4);
  if (GetState() != EFFECT_OPENED) return HasFlag(EFFECT_DETACHED) ? 0 : afx::kNotOpened;
  if (!stream) return afx::kStreamKindNotSupported;
  if (HasFlag(EFFECT_GLOBAL_PLAYING)) return 0;
  const uint32_t sticky = stream_.flags & 0x400;
  const int32_t keepCount = stream_.fifoBlockCount;
  stream_ = *stream;
  if (stream_.lookAheadLength > stream_.blockLength) stream_.blockLength = stream_.lookAheadLength;
  if ((stream->flags & 0x800) && HasCapability(0x20000)) stream_.fifoBlockCount = keepCount;
  const int kind = StreamKind();
  if (kind != 0x10 && kind != 0x20 && kind != 0x40 && kind != 0x80) return afx::kStreamKindNotSupported;
  stream_.flags |= sticky;
  if (stream->sampleRate > 0 && stream->sampleRate != sampleRate_) SetProperty(1, stream->sampleRate);

  SetFlags(EFFECT_GLOBAL_PLAYING);
  // The markers its blocks carry take these records in play. An object's
  // chain that first plays in the mix's block (an object added in play)
  // takes none there: its markers come from the pool as before.
  if (fillRoom_ && !IsPlaybackThread()) ReserveFillMarkerRecords(fillRoom_.get());
  if (IsOn() || GetEffectId() == 24) {
    const int r = Prepare();
    if (r < 0) {
      ClearFlags(EFFECT_GLOBAL_PLAYING);
      return r;
    }
  } else {
    ResetLatencyCache(true);
  }
  if (stream_.latencyCompensation) {
    const int32_t total = GetTotalLatency();
    if (total < 0) return total;
    if (stream_.format) SetProperty(4, stream_.format);
    const int fmt = outFormat_ ? outFormat_ : stream_.format;
    const int32_t frames = std::max({total, latencyFrames_, outLatencyFrames_, 0});
    const int32_t block = stream_.blockLength > 0 ? stream_.blockLength : 0;
    EnsureFifo(1, block + frames * AfxFrameBytes(fmt));
    if (fifo_ && IsOn()) return CreateEngine();
  }
  return 0;
}

namespace {

// An engine started in play is built under the settings lock and off the
// blocks' lock: a play stop off the blocks' side waits for it, and then
// stops what it started, rather than free the engine while it is made and
// leave it running past the stop.
void HoldSettingsForPlayStop(CAudioEffect* e, std::optional<SettingsLockScope>* settings) {
  if (!IsPlaybackThread() && !e->HoldsBlockLock()) settings->emplace(e);
}

}  // namespace

int CAudioEffect::GlobalPlayStop() {
  std::optional<SettingsLockScope> settings;
  HoldSettingsForPlayStop(this, &settings);
  EffectLockScope lock(this, 5);
  stream_.flags &= ~0x200u;
  if (HasFlag(EFFECT_LOCAL_PLAYING)) LocalPlayStop();
  int r = 0;
  if (HasFlag(EFFECT_GLOBAL_PLAYING)) {
    r = Unprepare();
    ClearFlags(EFFECT_GLOBAL_PLAYING);
  }
  delete fifo_;
  fifo_ = nullptr;
  delete fifo2_;
  fifo2_ = nullptr;
  // What a context still holds comes back to the room with its reset and
  // goes with the room.
  if (fillRoom_) ReleaseFillMarkerRecords(fillRoom_.get());
  ResetLatencyCache(true);
  totalLatency_ = -4;
  stream_.playbackThreadMark = 0;
  return r;
}

int CAudioEffect::LocalPlayStart(uint32_t flags) {
  EffectLockScope lock(this, 6);
  if (!HasFlag(EFFECT_GLOBAL_PLAYING)) return afx::kWrongState;
  if (HasFlag(EFFECT_LOCAL_PLAYING)) return 0;
  if (StreamKind() == 0x20) {
    if (inFormat_ != outFormat_ || ((inFormat_ & 1) && !(outFormat_ & 1))) return afx::kNotSupported;
  }
  if (!inFormat_ || !outFormat_) return afx::kBadFormat;
  if (!fillSource_) {
    if ((HasCapability(0x10) && !(inFormat_ & 1)) || (HasCapability(0x8) && !(inFormat_ & 2)))
      return afx::kNoMemory;
  }
  latencyRise_.store(0, std::memory_order_relaxed);
  if (!(flags & 0x1)) {
    UpdateLatency(false);
    if (totalLatency_ == -4) GetTotalLatency();
  }
  int result = 0;
  if (stream_.latencyCompensation && IsOn() && !HasFlag(EFFECT_ENGINE_CREATED)) CreateEngine();
  ReservePlayFifo();
  SetFlags(EFFECT_LOCAL_PLAYING);
  if (IsOn() && !IsBypassed() && HasAudibleSetting(0)) {
    const int r = StartEngine();
    if (r < 0) {
      // A failed engine start must not look like success: the caller would
      // otherwise play the input unprocessed without knowing it.
      ClearFlags(EFFECT_LOCAL_PLAYING);
      result = r;
    }
  }
  streamPosition_ = processedBytes_ = startPosition_ = 0;
  blockBytes_ = 0;
  ClearFlags(EFFECT_RESTART_LOCAL_PLAY | EFFECT_RESTART_REQUESTED | EFFECT_RESTART_PENDING |
             EFFECT_RESYNC_PENDING | EFFECT_RESTARTED);
  return result;
}

int CAudioEffect::LocalPlayStop() {
  std::optional<SettingsLockScope> settings;
  HoldSettingsForPlayStop(this, &settings);
  EffectLockScope lock(this, 7);
  DeactivateGraphicRequests();
  int r = 0;
  if (HasFlag(EFFECT_LOCAL_PLAYING)) {
    if (GetEffectId() == 240) FlushParameterChanges();
    StopEngine();
    r = ClearFillSource();
    // The storage stays until the global stop: a looped object's chain
    // stops here at each pass's end and starts again inside the next pass's
    // first block, on the playing thread, where taking it anew would
    // allocate (and freeing it here would free there).
    if (fifo_) fifo_->Clear();
    if (fifo2_) fifo2_->Advance(-1, nullptr, 1);
    inFormat_ = outFormat_ = 0;
    ClearFlags(EFFECT_LOCAL_PLAYING);
    if (HasFlag(EFFECT_ENGINE_CREATED)) DestroyEngine();
  } else if (HasFlag(EFFECT_ENGINE_RUNNING)) {
    StopEngine();
  }
  stream_.playbackThreadMark = 0;
  return r;
}

// ---------------------------------------------------------------------------
// Fill sources

int CAudioEffect::SetFillSource(const TAFXSourceDesc* desc, int64_t start, FillCallback callback) {
  ClearFillSource();
  if (!desc || start < 0) return afx::kBadArgument;
  if (desc->kind < 0 || desc->kind > 5) return afx::kBadDefinition;
  const bool withData = desc->data && desc->dataLength > 0;
  TAFXSourceDesc* copy = nullptr;
  TAFXFillContext* context = nullptr;
  if (fillRoom_ && (!withData || desc->dataLength <= FillSourceRoom::kDataBytes)) {
    copy = &fillRoom_->desc;
    *copy = *desc;
    if (withData) {
      std::memcpy(fillRoom_->data, desc->data, static_cast<size_t>(desc->dataLength));
      copy->data = fillRoom_->data;
    }
  } else {
    copy = withData ? CopyFillSourceDesc(desc) : new (std::nothrow) TAFXSourceDesc(*desc);
  }
  if (fillRoom_) {
    context = &fillRoom_->context;
    context->spareLanes = &fillRoom_->spareLanes;
    context->setAside = &fillRoom_->setAside;
    if (fillRoom_->markerRecords.spare.count > 0) context->markerRecords = &fillRoom_->markerRecords;
  } else {
    context = new (std::nothrow) TAFXFillContext{};
  }
  if (!copy || !context) {
    if (copy && (!fillRoom_ || copy != &fillRoom_->desc)) {
      if (copy->owned) FreeEffectMemory(copy->data, copy->dataLength);
      delete copy;
    }
    if (!fillRoom_) delete context;
    return afx::kNoMemory;
  }
  copy->owned = withData ? 1 : 0;
  InitFillContext(context, false);
  PrepareFillAutomationLists(context);
  context->owner = this;
  context->callback = callback;
  context->startPosition = start;
  context->streamPosition = start;
  context->flags |= 0x1;
  fillSource_ = copy;
  fillContext_ = context;
  fillCallback_ = callback;
  fillStart_ = start;
  SetFlags(EFFECT_HAS_ASYNCH_FILL_FUNC);
  return 0;
}

int CAudioEffect::SetFillSourceEffect(CAudioEffect* source) {
  if (!source) return afx::kBadArgument;
  TAFXSourceDesc desc;
  desc.kind = 5;
  CAudioEffect* data[2] = {source, nullptr};
  desc.data = data;
  desc.dataLength = sizeof data;
  const int64_t start = HasCapability(0x400000) ? source->fillStart_ + source->processedBytes_ : 0;
  const int r = SetFillSource(&desc, std::max<int64_t>(start, 0), source->fillCallback_);
  if (r == 0 && HasCapability(0x400000)) OnSourceEffectAttached();
  return r;
}

int CAudioEffect::ClearFillSource() {
  if (fillContext_) {
    fillContext_->source = nullptr;  // the descriptor is the effect's own
    ResetFillContext(fillContext_);
    // The room's context is cleared for the next source, never freed.
    if (fillRoom_ && fillContext_ == &fillRoom_->context)
      fillRoom_->context = TAFXFillContext{};
    else
      delete fillContext_;
    fillContext_ = nullptr;
  }
  if (fillSource_) {
    const bool inRoom = fillRoom_ && fillSource_ == &fillRoom_->desc;
    if (fillSource_->owned) {
      if (fillSource_->release) fillSource_->release(fillSource_->data);
      if (!inRoom) FreeEffectMemory(fillSource_->data, fillSource_->dataLength);
    }
    if (inRoom)
      fillRoom_->desc = TAFXSourceDesc{};
    else
      delete fillSource_;
    fillSource_ = nullptr;
  }
  ClearFlags(EFFECT_HAS_ASYNCH_FILL_FUNC);
  fillCallback_ = nullptr;
  fillStart_ = -1;
  return 0;
}

int CAudioEffect::FillInputBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) {
  if (!buffer && !buffers) return afx::kBadArgument;
  if (bytes == 0) return 0;
  uint8_t* target = buffers ? buffers->Get(0) : buffer;
  int result;
  const int kind = StreamKind();
  if (kind == 0x10) {
    if (GetState() != EFFECT_CALC_ASYNCH && !HasFlag(EFFECT_LOCAL_PLAYING)) {
      result = afx::kWrongState;
    } else if (!fillContext_ || !fillCallback_) {
      result = afx::kWrongState;
    } else {
      const int inFmt = inFormat_ ? inFormat_ : procFormat_;
      const int procFmt = procFormat_ ? procFormat_ : inFmt;
      const int32_t wanted = ConvertFormatLength(bytes, inFmt, procFmt);
      if (wanted < 1) {
        result = afx::kNoMemory;
      } else {
        TAFXFillContext* c = fillContext_;
        c->destination = target;
        c->destinationLength = wanted;
        c->inputFormat = static_cast<uint8_t>(inFmt);
        c->isFloat = (inFmt & 1) ? 1 : 0;
        c->is16Bit = c->isFloat ? 0 : 1;
        TAFXSourceDesc* const source = currentSource_ ? currentSource_ : fillSource_;
        c->source = source;
        const bool on = IsOn();
        if (on) BeforeFill();
        const int r = fillCallback_(c);
        if (on) AfterFill();
        c->source = nullptr;
        result = (source && source->kind == 5) ? r : (r != 0 ? 0 : afx::kNoMemory);
        if (result >= 0) {
          streamPosition_ += bytes;
          if (inFmt != procFmt) WidenSamplesInPlace(target, bytes, inFmt, procFmt);
        }
      }
    }
  } else if (kind == 0x40 || kind == 0x80) {
    uint8_t* block = fifo_ ? fifo_->ReadBlock(bytes) : nullptr;
    if (!block) {
      result = afx::kFifoEmpty;
    } else {
      std::memmove(target, block, static_cast<size_t>(bytes));
      result = 0;
    }
  } else {
    result = afx::kStreamKindNotSupported;
  }
  if (result < 0) ZeroBlock(buffer, bytes, buffers);
  return result;
}

int CAudioEffect::FillInput(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) {
  return FillInputBlock(buffer, bytes, buffers);
}

bool CAudioEffect::EnsureFifo(int count, int32_t bytes) {
  if (count <= 0) return fifo_ != nullptr;
  if (!fifo_) {
    fifo_ = new (std::nothrow) TAFXSampleFifo(bytes > 0 ? bytes : 0);
    if (fifo_ && bytes > 0) fifo_->Allocate(bytes);
  } else if (bytes > 0 && fifo_->MinimumSize() < bytes) {
    if (!fifo_->Storage()) {
      delete fifo_;
      fifo_ = new (std::nothrow) TAFXSampleFifo(bytes);
      if (fifo_) fifo_->Allocate(bytes);
    } else {
      fifo_->Reorganise(bytes);
    }
  }
  return fifo_ != nullptr;
}

void CAudioEffect::ReservePlayFifo() {
  // The streams of the play mix (the members of a compound filled from it
  // included); an offline or object stream fills its FIFO as it goes.
  const int kind = StreamKind();
  if (!fifo_ || kind == 0x20 || (kind == 0x10 && stream_.contextKind != 3)) return;
  const int frame = std::max(1, AfxFrameBytes(inFormat_));
  const int64_t latency = std::max({totalLatency_, latencyFrames_, outLatencyFrames_, 0});
  // A block, the delay held in front of it, and the block read back out of
  // it (the history kept until the FIFO advances). The stream's block length
  // counts the engine's frames, which may be narrower than this effect's.
  const int64_t block = std::max<int64_t>({stream_.blockLength, int64_t{GetPlayBufferSize()} * frame, frame});
  const int64_t bytes = 2 * (block + latency * frame) + int64_t{std::max(PlayBacklogFrames(), 0)} * frame;
  if (bytes > std::numeric_limits<int32_t>::max() / 2) return;
  if (!fifo_->Storage()) {
    fifo_->Allocate(static_cast<int32_t>(bytes));
  } else if (fifo_->Capacity() < bytes) {
    fifo_->Reorganise(bytes);
  }
}

int32_t CAudioEffect::GetFifoFill() {
  if (!fifo_) return 0;
  return ConvertFormatLength(fifo_->Unread(), inFormat_, procFormat_ ? procFormat_ : inFormat_);
}

int32_t CAudioEffect::GetFifoFillFrames() {
  const int f = AfxFrameBytes(inFormat_);
  return f ? GetFifoFill() / f : 0;
}

uint8_t* CAudioEffect::GetInputBlock(int32_t bytes, bool restart, EffectWorkBufferSet* buffers) {
  if (bytes <= 0) return nullptr;
  if (!fifo_) {
    fifo_ = new (std::nothrow) TAFXSampleFifo(bytes);
    if (!fifo_) return nullptr;
  }
  if (restart && processedBytes_ > 0) fifo_->Rewind();
  int32_t fill = (stream_.blockLength >= 1 && stream_.blockLength < bytes) ? stream_.blockLength : bytes;
  if (stream_.lookAheadLength > fill) fill = stream_.lookAheadLength;
  while (fifo_->Unread() < bytes) {
    if (StreamKind() != 0x10) {
      if (buffers) buffers->SetUserWord(static_cast<uint32_t>(afx::kFifoEmpty));
      return nullptr;
    }
    const int32_t minimum = std::max({blockBytes_, latencyBytes_, bytes}) - fifo_->Held();
    uint8_t* at = fifo_->ReserveWrite(fill, std::max(minimum, 0));
    if (!at) return nullptr;
    // Each block carries the markers of its own fill only: what the context
    // still holds came with earlier input and is already in the FIFO.
    FreeFillMarkers(fillContext_);
    const int r = FillInputBlock(at, fill, nullptr);
    if (r != 0) {
      if (r < 0) return nullptr;
      break;
    }
    PutFillMarkersIntoFifo(at);
    fifo_->CommitWrite(at, fill);
  }
  FreeFillMarkers(fillContext_);
  uint8_t* block = fifo_->ReadBlock(bytes);
  if (!block) return nullptr;
  if (buffers) {
    buffers->AttachBuffer(0, block, bytes);
    return nullptr;
  }
  TakeFifoMarkersIntoFill(block);
  return block;
}

int CAudioEffect::WriteFifo(const uint8_t* data, int32_t bytes) {
  if (!data || bytes == 0) return afx::kBadFormat;
  if (!fifo_) return 0;
  return fifo_->GiveBack(data, bytes);
}

int CAudioEffect::CheckProcessInput(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) {
  if (buffers) {
    const int cls = GetEffectClass();
    if ((cls == AFX_CLASS_PLAIN || cls == AFX_CLASS_COMPOUND) && !HasCapability(0x10000))
      return afx::kNotSupported;
    if (buffers->ChannelCount() < 1 || buffers->Length() < bytes) return afx::kBadFormat;
  } else if (!buffer) {
    return afx::kBadFormat;
  }
  if (bytes == 0) return afx::kBadFormat;
  return 0;
}

// ---------------------------------------------------------------------------
// Latency

int CAudioEffect::RunLatencyQuery() {
  const int fmt = stream_.format ? stream_.format : procFormat_;
  const int frame = AfxFrameBytes(fmt);
  if (stream_.lookAheadLength < 0) stream_.lookAheadLength = -1;
  if (stream_.blockLength < 1) stream_.blockLength = -1;
  if (!frame || stream_.contextKind == -1 || stream_.blockLength < frame) return -4;
  TAFXLatencyQuery q;
  q.realTime = StreamKind() == 0x80 ? 1 : 0;
  q.lookAheadFrames = stream_.lookAheadLength > 0 ? stream_.lookAheadLength / frame : 0;
  q.blockFrames = stream_.blockLength / frame;
  q.contextKind = stream_.contextKind;
  q.extra[0] = q.extra[1] = 0;
  const int32_t latency = GetLatency(&q);
  lastLatency_ = latency;
  latencyFrames_ = latency;
  const int cls = GetEffectClass();
  outLatencyFrames_ = q.outputLatency != -4 ? q.outputLatency
                                            : ((cls == AFX_CLASS_PLAIN || cls == AFX_CLASS_COMPOUND) ? latency : 0);
  wholeBlocks_ = q.wholeBlocks;
  return latency;
}

int32_t CAudioEffect::UpdateLatency(bool force) {
  latencyFrames_ = latencyBytes_ = outLatencyFrames_ = outLatencyBytes_ = -4;
  const bool measure = force || (IsActive() && !IsBypassed() && (HasAudibleSetting(0) || HasFlag(EFFECT_ENGINE_RUNNING)));
  if (!measure) return -4;
  if (RunLatencyQuery() == -4) return -4;
  if (GetEffectClass() == AFX_CLASS_CHAIN) {
    LockMembers();
    for (CAudioEffect* m = FindEffect(4, 96); m; m = FindNextEffect(4, 96)) {
      if (m == this) continue;
      const int32_t l = m->UpdateLatency(false);
      if (l > 0) latencyFrames_ += l;
      if (m->outLatencyFrames_ > 0) outLatencyFrames_ = std::max(0, outLatencyFrames_) + m->outLatencyFrames_;
    }
    UnlockMembers();
  }
  if (outFormat_) {
    const int f = AfxFrameBytes(outFormat_);
    latencyBytes_ = latencyFrames_ * f;
    outLatencyBytes_ = outLatencyFrames_ >= 0 ? outLatencyFrames_ * f : -4;
  }
  return latencyFrames_;
}

int32_t CAudioEffect::GetTotalLatency() {
  // A chain's latency already holds the positive latencies of its members.
  if (latencyFrames_ == -4) UpdateLatency(false);
  totalLatency_ = std::max({latencyFrames_, outLatencyFrames_, 0});
  return totalLatency_;
}

int CAudioEffect::RefreshLatency() {
  UpdateLatency(false);
  GetTotalLatency();
  return 0;
}

int32_t CAudioEffect::ResetLatencyCache(bool force) {
  if (!force && HasFlag(EFFECT_LOCAL_PLAYING) && !HasFlag(EFFECT_DORMANT)) return latencyFrames_;
  latencyFrames_ = latencyBytes_ = outLatencyFrames_ = outLatencyBytes_ = -4;
  totalLatency_ = -4;
  return latencyFrames_;
}

int32_t CAudioEffect::GetLatencyFrames(bool updateFirst, bool raw) {
  if (updateFirst) UpdateLatency(false);
  if (latencyFrames_ == -4) return raw ? -4 : 0;
  return latencyFrames_;
}

void CAudioEffect::TakeUpLatencyInPlay(int32_t frames) {
  if (frames > 0) latencyRise_.fetch_add(frames, std::memory_order_acq_rel);
}

// ---------------------------------------------------------------------------
// Blocks

int CAudioEffect::Process(uint8_t* buffer, int32_t bytes, TAFXSourceDesc* source, EffectWorkBufferSet* buffers) {
  if (buffers) bytes = buffers->Length() < bytes || bytes <= 0 ? buffers->Length() : bytes;
  if (bytes == 0) return afx::kEmptyBlock;
  if ((!buffer && !buffers) || bytes < 4) return afx::kBadArgument;
  if (!HasCapability(0x1) || GetEffectClass() == AFX_CLASS_FACADE) return afx::kNotSupported;

  EffectLockScope lock(this, 9);
  // Kept for the hooks; written under the lock that readers of the stream
  // description take.
  stream_.playbackThreadMark = IsPlaybackThread() ? 1 : 0;
  TAFXSourceDesc* const previousSource = currentSource_;
  if (source) currentSource_ = source;
  struct Restore {
    CAudioEffect* e;
    TAFXSourceDesc* s;
    ~Restore() { e->currentSource_ = s; }
  } restore{this, previousSource};
  if (!currentSource_ && !fillSource_ && StreamKind() == 0x10) return afx::kWrongState;
  if (!HasFlag(EFFECT_LOCAL_PLAYING) || GetState() != EFFECT_OPENED) return afx::kWrongState;
  const int kind = StreamKind();
  if (kind == 0x10 && !HasFlag(EFFECT_HAS_ASYNCH_FILL_FUNC)) return afx::kWrongState;
  if (kind != 0x10 && kind != 0x40 && kind != 0x80) return afx::kStreamKindNotSupported;

  const bool isChain = GetEffectClass() == AFX_CLASS_CHAIN || GetEffectClass() == AFX_CLASS_COMPOUND;
  const bool alone = processNesting_.fetch_add(1) == 0;
  bool compute = IsActive() && alone && !HasFlag(EFFECT_DETACHED) && !passedByBlock_;
  if (compute && !isChain) {
    // A running engine whose settings turned inaudible passes the block on
    // as if bypassed; the switch word stays as the settings side wrote it.
    if (HasFlag(EFFECT_ENGINE_RUNNING)) {
      if (!IsBypassed() && !HasAudibleSetting(0)) compute = false;
    } else {
      compute = !IsBypassed() && HasAudibleSetting(0);
    }
    if (IsBypassed()) compute = false;
  }
  // A real-time block never prepares, starts or stops an engine (that
  // allocates and frees): play start, the switches and the settings do it
  // on their own threads (StartEngineInPlay), and until the engine runs the
  // blocks pass their input on. An engine whose settings turn inaudible
  // keeps running, passing the blocks on.
  // The members of a plain chain that plays in real time are fed through
  // the chain (a pulled stream of their own) and keep the same rule: the
  // settings that switch them, replace them or make them audible start
  // their engines off the audio thread.
  const bool realtime = PlaysInRealtime();
  if (compute && realtime && !HasFlag(EFFECT_PREPARED)) compute = false;
  // A plain chain's engine is only its running state (its members hold
  // theirs): it starts with the first member that turns audible.
  if (compute && realtime && !HasFlag(EFFECT_ENGINE_RUNNING) && GetEffectClass() != AFX_CLASS_CHAIN) compute = false;
  const int outFmt = outFormat_ ? outFormat_ : procFormat_;
  const int32_t length = (!isChain || !compute) ? ConvertFormatLength(bytes, procFormat_, outFmt) : bytes;
  int result = 0;
  if (length == 0) {
    result = afx::kNotSupported;
  } else if (compute) {
    if (!HasFlag(EFFECT_PREPARED)) Prepare();
    // A real-time plain chain is marked running where its members' engines
    // start (play start, StartEngineInPlay): starting it here would take
    // the graphic requests' lock on the audio thread.
    if (!HasFlag(EFFECT_ENGINE_RUNNING) && !realtime) StartEngine();
    const uint32_t previous = GetState();
    SetState(EFFECT_CALC_ASYNCH);
    if (fifo_) fifo_->StartCounting();
    // Whether the block takes its input out of the FIFO (the look-ahead path)
    // or straight from the fill source decides how the FIFO follows the stream.
    const int64_t readBefore = fifo_ ? fifo_->TotalRead() : 0;
    TAFXTempoRecord tempo;
    result = DoProcess(buffer, length, &tempo, buffers);
    if (fillContext_) {
      fillContext_->destination = nullptr;
      fillContext_->destinationLength = 0;
    }
    if (result >= 0 && postProcessing_ && !isChain) {
      const int r = ApplyCommonParameters(buffers ? buffers->Get(0) : buffer, length);
      if (r < 0) result = r;
    }
    if (fifo_) {
      const bool underrun = (fifo_->StateFlags() & 0x8) != 0;
      const int64_t written = fifo_->GetCounter();
      const bool fedFromFifo = fifo_->TotalRead() != readBefore;
      fifo_->StopCounting();
      const int frame = std::max(1, AfxFrameBytes(procFormat_));
      if (std::fabs(tempo.ratio - 1.0f) >= 1e-6f || tempo.flag) {
        fifo_->Advance(-1, nullptr, 1);
      } else if (result >= 0 && kind == 0x10 && written == 0 && fedFromFifo) {
        // The block was read from input already held in the FIFO: pull one
        // block more so the look-ahead stays as deep as before. A block that
        // came straight from the fill source must not pull again, or every
        // other block of the source would be skipped.
        result = TopUpOfflineFifo(length, &tempo, frame);
      } else if ((kind == 0x40 || kind == 0x80) && underrun) {
        result = afx::kFifoEmpty;
      } else if (result >= 0) {
        fifo_->Advance(length, &tempo, frame);
      }
    }
    processedBytes_ += length;
    SetState(HasFlag(EFFECT_DETACHED) ? EFFECT_CLOSED : previous);
  } else {
    if (!realtime && HasFlag(EFFECT_ENGINE_RUNNING) && !HasFlag(EFFECT_ENGINE_BUSY)) StopEngine();
    int32_t done = 0;
    if (fifo_ && kind == 0x10) {
      fifo_->Rewind();
      const int32_t unread = fifo_->Unread();
      if (unread > 0 && !buffers) {
        const int32_t n = std::min(unread, length);
        uint8_t* block = fifo_->ReadBlock(n);
        if (block) {
          fifo_->Advance(n, nullptr, 1);
          std::memmove(buffer, block, static_cast<size_t>(n));
          processedBytes_ += n;
          done = n;
          if (fifo_->Unread() == 0) fifo_->Advance(-1, nullptr, 1);
        }
      }
    }
    if (done > 0) {
      if (length > done) FillInputBlock(buffer + done, length - done, nullptr);
      processedBytes_ += length - done;
      streamPosition_ = processedBytes_ + (fifo_ ? fifo_->Unread() : 0);
    } else {
      result = FillInputBlock(buffer, length, buffers);
      processedBytes_ += length;
      // The block read out of the FIFO is let go as a processed one would
      // be: kept, an idle effect's FIFO would grow by a block per block.
      if (result >= 0 && fifo_ && (kind == 0x40 || kind == 0x80))
        fifo_->Advance(length, nullptr, std::max(1, AfxFrameBytes(procFormat_)));
    }
  }
  blockBytes_ = 0;
  processNesting_.fetch_sub(1);
  if (result >= 0 && !(isChain && compute) && procFormat_ != outFmt) {
    // An effect that works in float but hands on 16-bit samples (the last
    // member of a 16-bit chain) narrows here: left as it is, the next
    // stage would read float bytes as 16-bit samples.
    const auto convert = [&](uint8_t* block) {
      if ((procFormat_ & 1) && !(outFmt & 1) && (procFormat_ & 2) == (outFmt & 2))
        NarrowFloatTo16InPlace(block, bytes, procFormat_, outFmt);
      else
        WidenSamplesInPlace(block, bytes, procFormat_, outFmt);
    };
    if (buffers) {
      for (int c = 0; c < buffers->ChannelCount(); ++c) convert(buffers->Get(c));
    } else {
      convert(buffer);
    }
  }
  return result;
}

namespace {

void MoveMarkers(rx::CountedList* from, rx::CountedList* to) {
  while (rx::ListNode* n = rx::ListRemHeadLocked(&from->list, &from->count, rx::kListIndexLists))
    rx::ListAddTail(&to->list, n, &to->count, rx::kListIndexLists);
}

}  // namespace

int CAudioEffect::TopUpOfflineFifo(int32_t length, const TAFXTempoRecord* tempo, int frameBytes) {
  uint8_t* at = fifo_->ReserveWrite(length, 0);
  if (!at) return afx::kNoMemory;
  // The context keeps the markers of the block just processed for whoever
  // reads them after this call; the markers of the new input go into the
  // FIFO with it and nowhere else.
  TAFXFillContext* const c = fillContext_;
  const bool keep = c && c->markerListReady;
  rx::CountedList kept{};
  rx::ListInit(&kept.list, &kept.count);
  if (keep) MoveMarkers(&c->markers, &kept);
  const int result = FillInputBlock(at, length, nullptr);
  if (result >= 0) {
    PutFillMarkersIntoFifo(at);
    fifo_->CommitWrite(at, length);
    fifo_->Advance(length, tempo, frameBytes);
  }
  FreeFillMarkers(c);
  if (keep) MoveMarkers(&kept, &c->markers);
  return result;
}

int CAudioEffect::FillOfflineBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) {
  if (StreamKind() != 0x10 || blockHoldsInput_) return 0;
  // Such an engine gives out what it was given a latency later. Offline the
  // effects that read ahead come out in step with their input; so that this
  // one does too, it is first fed its latency's worth of the stream, in
  // pieces of the block, and what it gives for that is let go. In a
  // real-time chain the members before it read the chain's FIFO, which holds
  // back the output-side latency before the first block: that much is taken
  // up the same way, so the effect hears the stream in step with the block
  // the chain was handed.
  int32_t latency = 0;
  if (processedBytes_ == 0) {
    const int32_t whole = GetLatencyFrames(latencyFrames_ == -4, false);
    latency = stream_.contextKind != 3 ? whole : std::max(outLatencyFrames_, 0);
  }
  if (latency > 0) {
    const int64_t frame = std::max(1, AfxFrameBytes(procFormat_ ? procFormat_ : inFormat_));
    for (int64_t left = int64_t{latency} * frame; left > 0;) {
      const auto n = static_cast<int32_t>(std::min<int64_t>(left, bytes / frame * frame));
      if (n <= 0) break;
      if (const int r = FillInputBlock(buffer, n, buffers); r < 0) return r;
      if (const int r = ProcessBlock(buffer, n, buffers); r < 0) return r;
      left -= n;
    }
  }
  return FillInputBlock(buffer, bytes, buffers);
}

int CAudioEffect::DoProcess(uint8_t* buffer, int32_t bytes, void*, EffectWorkBufferSet* buffers) {
  const int check = CheckProcessInput(buffer, bytes, buffers);
  if (check < 0) return check;
  const int kind = StreamKind();
  if (kind == 0x10) {
    const int r = FillInputBlock(buffer, bytes, buffers);
    if (r < 0) return r;
  } else if (kind == 0x40 || kind == 0x80) {
    uint8_t* block = GetInputBlock(bytes, false, nullptr);
    if (!block) return afx::kNoMemory;
    if (buffers) {
      std::memmove(buffers->Get(0), block, static_cast<size_t>(bytes));
    } else if (block != buffer) {
      std::memmove(buffer, block, static_cast<size_t>(bytes));
    }
  } else {
    return afx::kNoMemory;
  }
  if (!HasCapability(0x2)) return afx::kNotSupported;
  const uint32_t previous = GetState();
  SetState(EFFECT_CALC);
  blockBytes_ = bytes;
  const int r = ProcessBlock(buffer, bytes, buffers);
  SetState(previous);
  return r;
}

int CAudioEffect::ProcessAsynch(uint8_t* buffer, int32_t bytes, int32_t count, TAFXSourceDesc* source,
                                EffectWorkBufferSet* in, EffectWorkBufferSet* out) {
  if (!IsOn() && HasFlag(EFFECT_DORMANT)) {
    if (latencyFrames_ != -4 || stream_.playbackThreadMark) {
      ResetLatencyCache(true);
      if (fifo_) fifo_->Attach(nullptr, 0);
      stream_.playbackThreadMark = 0;
    }
    return 0;
  }
  if (HasFlag(EFFECT_RESTART_REQUESTED)) {
    ClearFlags(EFFECT_RESTART_REQUESTED);
    SetFlags(EFFECT_RESTART_PENDING);
  }
  if (HasFlag(EFFECT_RESYNC_PENDING)) {
    ClearFlags(EFFECT_RESYNC_PENDING);
    SetFlags(EFFECT_RESTART_PENDING);
    ApplyParameterChangeBits(0x40);
  }
  if (bytes < 4 || !buffer) return afx::kBadArgument;
  if (count < 0) count = bytes;
  if (GetEffectClass() == AFX_CLASS_FACADE) return afx::kNotSupported;

  EffectLockScope lock(this, 8);
  TAFXSourceDesc* const previousSource = currentSource_;
  if (source) currentSource_ = source;
  struct Restore {
    CAudioEffect* e;
    TAFXSourceDesc* s;
    ~Restore() { e->currentSource_ = s; }
  } restore{this, previousSource};
  if (GetState() != EFFECT_OPENED && GetState() != EFFECT_CALC_ASYNCH) return afx::kNoMemory;
  if (!HasFlag(EFFECT_GLOBAL_PLAYING)) return afx::kWrongState;
  const int kind = StreamKind();
  // A real-time stream starts locally where play is prepared: a block that
  // came without that start passes its input on rather than make the
  // engine and the FIFO here.
  if (!HasFlag(EFFECT_LOCAL_PLAYING) && kind != 0x80) LocalPlayStart(0);
  if (!HasFlag(EFFECT_LOCAL_PLAYING)) return 0;

  if (kind == 0x80) {
    if (GetState() == EFFECT_CALC_ASYNCH) return afx::kNotOpened;
    // A full FIFO: a member takes less input than the blocks bring (a tempo
    // change played in place) and the backlog reserved at play start is
    // used up. Growing it here would allocate, and a backlog without bound
    // plays ever staler audio: the older part of it is let go. The newest
    // quarter of the FIFO stays (at least the latency it holds back and a
    // block), as the member reads ahead in pieces of its own: left with
    // this block alone, it would run dry and play silence. The kept part is
    // joined to what would have played next where the two match, through a
    // crossfade, so the jump in time makes no click. Where that cannot be
    // done, the stream starts again from this block, as after an underrun,
    // muted only until its latency is filled again.
    if (fifo_ && fifo_->Storage() && !fifo_->HasRoomFor(count)) {
      const int32_t frame = std::max(1, AfxFrameBytes(inFormat_));
      const int32_t unread = fifo_->Unread() / frame * frame;
      const int32_t keep = std::max(fifo_->Capacity() / 4, GetLatencyBytes() + count) / frame * frame;
      const int32_t stale = unread - keep;
      if (stale > 0 && fifo_->History() == 0) {
        if (uint8_t* held = fifo_->ReadBlock(unread)) {
          const int32_t cut = SpliceStaleBacklog(held, unread / frame, stale / frame, inFormat_) * frame;
          if (fifo_->GiveBack(held + cut, unread - cut) == 0) fifo_->Advance(-1, nullptr, 1);
        }
      }
      if (!fifo_->HasRoomFor(count)) SetFlags(EFFECT_RESTART_PENDING);
    }
    if (HasFlag(EFFECT_RESTART_PENDING) && !HasFlag(EFFECT_ENGINE_BUSY)) {
      // Only the stream starts again here. The engine was set for it where
      // the restart was asked for, off the audio thread (the switch or the
      // setting that started or reconfigured it); after an underrun it goes
      // on from where it stood, and the output stays muted until its
      // latency is filled again.
      ClearFlags(EFFECT_RESTART_PENDING);
      if (streamPosition_ > 0) SetFlags(EFFECT_RESTARTED);
      if (fifo_) fifo_->Clear();
      streamPosition_ = startPosition_ = processedBytes_ = 0;
      if (fillContext_) fillContext_->startPosition = 0;
      // Measured anew, with any rise a member reported.
      latencyRise_.store(0, std::memory_order_relaxed);
      UpdateLatency(false);
    }
    if (const int32_t rise = latencyRise_.exchange(0, std::memory_order_acq_rel); rise > 0 && latencyFrames_ != -4) {
      // The member holds the rise back itself (its new ring's lead-in),
      // so the stream plays on and only reports it.
      const int32_t frame = std::max(1, AfxFrameBytes(outFormat_ ? outFormat_ : inFormat_));
      latencyFrames_ = std::max(latencyFrames_, 0) + rise;
      latencyBytes_ = latencyFrames_ * frame;
      outLatencyFrames_ = std::max(outLatencyFrames_, 0) + rise;
      outLatencyBytes_ = outLatencyFrames_ * frame;
      totalLatency_ = std::max(latencyFrames_, outLatencyFrames_);
    }
    const int64_t r = bytes;
    int64_t o = (startPosition_ == -1 || streamPosition_ < startPosition_) ? INT_MAX
                                                                          : std::min<int64_t>(streamPosition_ - startPosition_, INT_MAX);
    const int64_t u = std::max<int32_t>(latencyBytes_, 0), v = std::max<int32_t>(outLatencyBytes_, 0);
    const bool primed = o >= std::max(u, v);
    if (primed) ClearFlags(EFFECT_RESTARTED);
    bool normal = !HasFlag(EFFECT_RESTARTED);
    int64_t A, B;
    if (wholeBlocks_ && v >= u && r > 0 && v % r == 0) {
      A = std::clamp<int64_t>(v - o - r, 0, r);
      B = 0;
    } else {
      A = std::clamp<int64_t>(v - o, 0, r);
      if (o < v)
        B = std::min(u - v, std::max<int64_t>(r - A, 0));
      else
        B = std::clamp<int64_t>(u - o, 0, r);
      B = std::max<int64_t>(B, 0);
    }
    const int64_t C = std::max<int64_t>(r - A, 0);
    if (!fifo_) return afx::kWrongState;
    const int w = fifo_->Write(buffer, count);
    if (w < 0) return w;
    streamPosition_ += count;
    if (A > 0) std::memset(buffer, 0, static_cast<size_t>(A));
    int result = static_cast<int>(r);
    if (C > 0 && (primed || fifo_->Unread() >= v + C)) {
      int p = Process(buffer + A, static_cast<int32_t>(C), nullptr, nullptr);
      if (!normal && B > 0 && out && out->Length() >= B) normal = true;
      if (normal && A + B > 0) std::memset(buffer, 0, static_cast<size_t>(std::min(A + B, r)));
      if (p == afx::kFifoEmpty) {
        SetFlags(EFFECT_RESTART_PENDING);
        // A member asked for the restart while this block ran (a setting
        // that changed its latency on another thread) and so read past
        // what the block brought: the block is the restart's first muted
        // one, not a failure.
        if (HasFlag(EFFECT_RESTART_REQUESTED)) {
          std::memset(buffer, 0, static_cast<size_t>(r));
          p = 0;
        }
      }
      if (p < 0) result = p;
    } else if (C > 0) {
      std::memset(buffer + A, 0, static_cast<size_t>(C));
    }
    return result;
  }
  if (kind == 0x20) {
    if (!IsActive()) return 0;
    if (count <= 0) return afx::kBadArgument;
    if (!HasCapability(0x2)) return afx::kNotSupported;
    const uint32_t previous = GetState();
    SetState(EFFECT_CALC);
    const int r = ProcessBlock(buffer, count, in);
    SetState(previous);
    return r == 0 ? count : r;
  }
  if (kind == 0x40) {
    if (!fifo_) return afx::kWrongState;
    const int w = fifo_->Write(buffer, count);
    if (w < 0) return w;
    if (fifo_->Unread() < GetLatencyBytes() + bytes) return 0;
    const int p = Process(buffer, bytes, nullptr, nullptr);
    return p < 0 ? p : bytes;
  }
  return afx::kStreamKindNotSupported;
}

int CAudioEffect::ProcessFromSource(uint8_t* buffer, int32_t bytes, const TAFXSourceDesc* source, int64_t start,
                                    int inFormat, int outFormat, FillCallback callback) {
  if (!buffer || bytes <= 0) return afx::kBadArgument;
  EffectLockScope lock(this, 19);
  const int frame = std::max(1, AfxFrameBytes(inFormat_ ? inFormat_ : inFormat));
  if (HasFlag(EFFECT_LOCAL_PLAYING) && HasCapability(0x400) && fillStart_ + processedBytes_ / frame != start) {
    LocalPlayStop();
  }
  if (!HasFlag(EFFECT_LOCAL_PLAYING)) {
    SetProperty(4, inFormat);
    SetProperty(5, outFormat);
    int r = SetFillSource(source, start, callback);
    if (r >= 0) r = LocalPlayStart(0);
    if (r < 0 || !HasFlag(EFFECT_LOCAL_PLAYING)) {
      std::memset(buffer, 0, static_cast<size_t>(bytes));
      return r < 0 ? r : 0;
    }
  }
  if (fillSource_) return Process(buffer, bytes, nullptr, nullptr);
  std::memset(buffer, 0, static_cast<size_t>(bytes));
  return 0;
}

// Dry/wet and the difference signal act on the processed block against the
// dry input the sample FIFO still holds.
int CAudioEffect::ApplyCommonParameters(uint8_t* block, int32_t bytes) {
  if (!fifo_) return afx::kWrongState;
  if (GetState() != EFFECT_CALC_ASYNCH) return afx::kNotOpened;
  const int fmt = procFormat_;
  const int frame = AfxFrameBytes(fmt);
  if (!frame || !block) return 0;
  if (fifo_->History() < bytes) return 0;  // no dry input to mix with
  const uint8_t* dry = fifo_->OldestHistoryBlock(bytes);
  if (!dry) return 0;
  const bool isFloat = fmt & 1;
  const int channels = (fmt & 2) ? 2 : 1;
  const int32_t values = bytes / (isFloat ? 4 : 2);
  auto read = [isFloat](const uint8_t* p, int32_t i) {
    if (isFloat) {
      float f;
      std::memcpy(&f, p + i * 4, 4);
      return f;
    }
    int16_t s;
    std::memcpy(&s, p + i * 2, 2);
    return static_cast<float>(s);
  };
  auto write = [isFloat](uint8_t* p, int32_t i, float v) {
    if (isFloat) {
      std::memcpy(p + i * 4, &v, 4);
    } else {
      const auto s = static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
      std::memcpy(p + i * 2, &s, 2);
    }
  };
  auto mix = [&](float m, bool replace, int32_t peakLeft, int32_t peakRight) {
    m = std::clamp(m, -1.0f, 1.0f);
    float peak[2] = {0.0f, 0.0f};
    for (int32_t i = 0; i < values; ++i) {
      const float v = read(dry, i) * (1.0f - std::fabs(m)) + read(block, i) * m;
      const int c = channels == 2 ? (i & 1) : 0;
      peak[c] = std::max(peak[c], std::fabs(v));
      if (replace) write(block, i, v);
    }
    if (channels == 1) peak[1] = peak[0];
    const int32_t ids[2] = {peakLeft, peakRight};
    for (int c = 0; c < 2; ++c) {
      const int idx = FindParameterIndex(ids[c]);
      CAudioParameter* p = ParameterAt(idx);
      if (p && p->GetValue() >= 0.0f && peak[c] > p->GetValue()) SetParameterValue(idx, peak[c], true, false);
    }
  };
  const int wetIdx = FindParameterIndex(16385);
  const float m = wetIdx >= 0 ? ParameterAt(wetIdx)->GetValue() : 1.0f;
  auto paramOr = [this](int32_t id, float def) {
    const int i = FindParameterIndex(id);
    return i >= 0 ? ParameterAt(i)->GetValue() : def;
  };
  if (m != 1.0f || paramOr(16644, -1) >= 0 || paramOr(16645, -1) >= 0) mix(m, wetIdx >= 0, 16644, 16645);
  const bool difference = paramOr(16386, 0) == 1.0f;
  if (difference || paramOr(16642, -1) >= 0 || paramOr(16643, -1) >= 0) mix(-0.5f, difference, 16642, 16643);
  return 0;
}
