#pragma once
// The engine interface of the compound denoiser/dehisser/FFT filter: it owns
// the kind-2 engine, binds the compound and its members into it, chooses
// the FFT length, prepares and frees the processing stages around playback
// and turns each block of the compound into pipeline calls.
//
// Threads: construction, binding, configuration and the stage set-up run on
// the user-interface thread while the engine does not process;
// ProcessBlock runs on the playback (or offline) thread and never allocates
// once PrepareStages ran for the block length it sees.
#include <atomic>
#include <cstdint>
#include <vector>

#include "effects/dsp/aec_interface.h"
#include "effects/dsp/graph_mapping.h"
#include "effects/dsp/dsp_engine.h"

class CAudioEffect;
struct EffectDialogContext;

// What the compound offers its interface: the next bytes of its float input
// (interleaved frames of the processing format), or null.
class RestorationInputSource {
 public:
  virtual ~RestorationInputSource() = default;
  virtual const uint8_t* PullInput(int32_t bytes, bool restart) = 0;
};

// The painter of the denoiser graph (columns x0 .. x1, a device context of
// the user interface, FFT size N, passes); the user interface installs it
// at start. User-interface thread.
using DenoiserGraphPainter = void (*)(CDSPEngine* engine, int32_t x0, int32_t x1, void* deviceContext, int32_t fftSize,
                                      int32_t passes);
void SetDenoiserGraphPainter(DenoiserGraphPainter painter);

class CAECFFTInterface : public CAECInterface {
 public:
  CAECFFTInterface();
  ~CAECFFTInterface() override;

  // "Compound", "Dehisser", "Denoiser", "FFTFilter", "ConvFft", "ACCESS";
  // other names and a null effect do nothing.
  void BindEffectByName(const char* name, CAudioEffect* effect);
  // 4096 when the FFT length choice is 1, else 2048. While undecided and the
  // compound's denoiser has id 350, its "WorkMode" decides once (-1 becomes
  // 0 and is written back); with a compound a choice still open becomes 0.
  int GetFFTLength();
  int32_t Choice() const { return choice_; }

  void OnPlayStart();
  // Without force nothing happens while a dialog page is open.
  void StopStages(bool force);
  // Resets the engine's stream for fftLength; a choice other than -1 is
  // taken as the new FFT length choice.
  void ResetStream(int32_t fftLength, int32_t choice);
  void ResetStreams() { ResetStream(GetFFTLength(), -1); }
  // Stops, sets the FFT length (and, unless -1, the choice from the work
  // mode), rebuilds the stage buffers and the restoration state.
  int Configure(int32_t fftSize, int32_t workMode);
  void PrepareStages();
  void Start() { PrepareStages(); }
  bool StagesPrepared() const { return prepared_.load(std::memory_order_acquire); }
  // Whether a stream restart waits for the next block.
  bool ResetPending() const { return resetRequested_.load(std::memory_order_acquire); }
  // The largest block the effect hands over, in frames (before PrepareStages).
  // Unless set, the program's play buffer size at preparation.
  void SetBlockFrames(int32_t frames) {
    blockFrames_ = frames > 0 ? frames : 2048;
    blockFramesSet_ = true;
  }
  // The dialog pages: while one is open a stop without force is refused.
  int BeginDehisserPage();
  int BeginFilterPage();
  int BeginDenoiserPage();
  int EndDehisserPage();
  int EndFilterPage();
  int EndDenoiserPage();
  bool PageOpen() const { return dehisserPage_ || filterPage_ || denoiserPage_; }
  bool InDialog() const { return inDialog_; }

  // One block of `frames` interleaved float frames (channels 1 or 2) in
  // place; input comes from the bound compound's fill source. A block
  // longer than the prepared one runs in pieces. 1 when done; 0 without an
  // engine or prepared stages (the block is then left as it came).
  int ProcessBlock(float* data, int32_t frames, int32_t channels);
  // The same for interleaved 16-bit frames; the output is limited to
  // -32767..32767.
  int ProcessBlock16(int16_t* data, int32_t frames, int32_t channels);

  // The members' editors. The FFT filter's is the engine's FFT dialog slot
  // (made by the user interface's factory), run modally: 1 after OK, 2
  // when it was cancelled, could not be made or the denoiser or dehisser
  // page is open. The denoiser and dehisser edit in effect-rack modules 11
  // and 10: the rack's answer, -1 without a rack; the dehisser page answers
  // 2 for an effect that is not the engine's dehisser.
  int OpenFilterDialog(EffectDialogContext* request, CAudioEffect* effect);
  int OpenDehisserPage(EffectDialogContext* request, CAudioEffect* effect);
  int OpenDenoiserPage(EffectDialogContext* request, CAudioEffect* effect);
  // The denoiser display's graph: the engine's FFT length becomes the
  // denoiser view's resolution, the rectangle the graph's working rectangle,
  // and the installed painter draws it from the left to the right edge into
  // deviceContext in one pass. Nothing unless both are given (or without a
  // painter). User-interface thread, from the display's paint.
  void DrawNoiseGraph(void* deviceContext, const GraphRect32* rect);
  // Whether the FFT dialog is running (set for its whole modal run).
  bool FilterDialogActive() const { return filterDialogActive_; }

  // EngineEffectLink: the pipeline pulls its input through these.
  int32_t GetEffectBlockSamples() override { return blockFrames_; }
  bool ReadFillInput(int32_t samples, int32_t bytesPerSample, bool reset, ChannelBufferSet* out) override;
  void RequestEngineUpdate(uint32_t) override {}
  // The restoration stages read their settings through the bridge, not by id.
  float GetEngineParameter(int32_t) override { return 0.0f; }
  void SetEngineParameter(int32_t, float) override {}

 private:
  RestorationInputSource* source_ = nullptr;
  int32_t choice_ = -1;
  int32_t blockFrames_ = 2048;
  bool blockFramesSet_ = false;
  int32_t channels_ = 2;
  std::atomic<bool> prepared_{false};
  std::atomic<bool> resetRequested_{false};  // set by the user interface, taken at a block start
  bool dehisserPage_ = false;
  bool filterPage_ = false;
  bool denoiserPage_ = false;
  bool inDialog_ = false;
  bool filterDialogActive_ = false;
  bool primed_ = false;
  void ReleaseClosedFilterDialog();
  int Run(float* floats, int16_t* words, int32_t frames, int32_t channels);
  std::vector<float> split_[2];      // the fill input per channel, sized at preparation
  std::vector<int16_t> split16_[2];  // the same for 16-bit input
  std::vector<float> output_;        // interleaved pipeline output of one block
  std::vector<int16_t> output16_;
  int32_t sourceFormat_ = 1;
};
