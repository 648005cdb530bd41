#pragma once
// The effects whose blocks reach their engine through a ring-fed interface
// (CAECEngineInterface kinds): each owns one interface, made on first need
// for its stream, restarts it at play start, stops it at play stop and
// hands each block of its stream format over.
//
// Threads: the play notifications, AllocateEngine, FreeEngine and
// CreateEngineInterface on the user-interface thread; RunEngineBlock on the
// playback or offline thread.
#include <cstdint>

#include "effects/dynamics/engine_hooks.h"
#include "effects/framework/audio_effect.h"

template <class TInterface>
class CEngineEffect : public CAudioEffect {
 public:
  // channelsWithoutFormat: the channels the interface is made for while
  // the effect has no stream format yet.
  CEngineEffect(uint32_t switchWord, uint32_t capabilities, const TAFXStreamInfo* stream,
                int32_t channelsWithoutFormat)
      : CAudioEffect(switchWord, capabilities, stream), channelsWithoutFormat_(channelsWithoutFormat) {}
  ~CEngineEffect() override { delete interface_; }

  TInterface* Interface() { return interface_; }

  int OnGlobalPlayStart() override {
    if (interface_ != nullptr) interface_->RequestReset();
    return 0;
  }
  int OnGlobalPlayStop() override {
    if (interface_ != nullptr) interface_->Stop();
    return 0;
  }
  // -4 without an interface.
  int FreeEngine() override {
    if (interface_ == nullptr) return -4;
    interface_->Stop();
    return 0;
  }
  // 0 when the interface exists or was made for the stream, -4 when it
  // could not be.
  int CreateEngineInterface() override {
    if (interface_ != nullptr) return 0;
    if (CAECInterface::Create(&interface_, this) < 0) return -4;
    interface_->ConfigureForStream(channelsWithoutFormat_);
    return 0;
  }
  // Makes the interface and runs the full engine update: 9, or -4.
  int AllocateEngine() override {
    if (CreateEngineInterface() < 0) return -4;
    uint32_t control = 1;
    return UpdateEngine(0, 0x80000000u, &control) < 0 ? -4 : 9;
  }

 protected:
  // One block of the stream format in place: false without a format, an
  // interface or when the engine refused the block. The format is left in
  // *channels and *asFloat, the frames in *frames.
  bool RunEngineBlock(uint8_t* buffer, int32_t bytes, int32_t* channels, bool* asFloat, int32_t* frames) {
    if (!CAECInterface::StreamFormat(this, channels, asFloat)) return false;
    if (CreateEngineInterface() < 0 || interface_ == nullptr) return false;
    *frames = CAECInterface::FramesOf(bytes, *channels, *asFloat);
    return interface_->ProcessBlock(buffer, *frames, *channels, *asFloat);
  }
  // The stream may have changed: the interface follows it.
  void ReconfigureForStream() {
    if (interface_ != nullptr) interface_->ConfigureForStream(channelsWithoutFormat_);
  }

  TInterface* interface_ = nullptr;

 private:
  int32_t channelsWithoutFormat_;
};
