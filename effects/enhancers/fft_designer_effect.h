#pragma once
// The spectrum effect (id 243, "SpectrInt"): the spectral designer's view
// settings and its list of drawn records as parameters, so that they travel
// with presets and chains; its kind-13 engine link plays the edits.
//
// Threads: parameters, the record list and the dialog on the user-interface
// thread; ProcessBlock and DoProcess on the playback thread.
#include <cstdint>

#include "effects/enhancers/fft_designer_interface.h"
#include "effects/framework/audio_effect.h"

// The designer's record list: records of 56 bytes after a 28-byte header.
// The channel switches and the inverse switch belong to the header the
// effect keeps; a refresh renews only the records and their count.
struct SpectrIntContainer {
  uint8_t* records = nullptr;  // null when the list is empty
  int32_t count = 0;
  int32_t activeCount = 0;  // leading records in use, as the cleaning dialog counted them
  uint8_t left = 1;         // process channel 0
  uint8_t right = 1;        // process channel 1
  uint8_t inverse = 0;      // play what the repairs remove
  int32_t headerBytes = 28;
  int32_t recordBytes = 56;
};

class CSpectrInt;
// The view of the list, refreshed; valid until the list is resized.
SpectrIntContainer GetSpectrIntContainer(CSpectrInt* effect);
// Grows or shrinks the list by whole records, keeping the records that stay
// and zeroing new ones; the view is refreshed. Answers false.
bool ResizeSpectrIntContainer(CSpectrInt* effect, int32_t recordDelta);

// The spectral designer, run modally for a project (null: the mixer's):
// its result, 1 for OK. The user interface installs it at start; without
// it the designer counts as cancelled.
using SpectralDesignerHook = int (*)(void* project);
void SetSpectralDesignerHook(SpectralDesignerHook hook);
int RunSpectralDesigner(void* project);

class CSpectrInt : public CAudioEffect {
 public:
  explicit CSpectrInt(const TAFXStreamInfo* stream = nullptr);
  ~CSpectrInt() override;

  const char* GetEffectName() override { return "SpectrInt"; }
  AudioEffectId GetEffectId(int = 0) override { return 243; }
  int GetObjectSize() override { return static_cast<int>(sizeof(*this)); }
  int OnGlobalPlayStart() override;
  int OnLocalPlayStart() override;
  int OnGlobalPlayStop() override;
  int OnLocalPlayStop() override;
  void OnReset() override {}
  // Always 125712 samples.
  int GetLatency(void* query) override;
  // Types 1..9: 1 the engine link into out (answers -2), 8 the analysis
  // stage's flag (0); others -1.
  int GetEngineObject(int type, void** out) override;
  int ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet* buffers) override;
  int DoProcess(uint8_t* buffer, int32_t bytes, void* tempoRecord, EffectWorkBufferSet* buffers) override;
  // 2 after OK with a record in use, else 3; -2 without an engine link.
  int OpenDialog(EffectDialogContext* context) override;
  int OnParametersChanged(int32_t id) override;

  CAECSpectrIntInterface* Interface() { return interface_; }
  int EnsureInterface() { return CAECInterface::Create(&interface_, this); }
  SpectrIntContainer& View() { return view_; }

 private:
  int ProcessInPlace(uint8_t* buffer, int32_t bytes);
  CAECSpectrIntInterface* interface_ = nullptr;
  SpectrIntContainer view_;
};
