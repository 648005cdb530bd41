#pragma once
// Finding clipped runs and bridging them with a cubic: the detection rules
// shared by the real-time declipper of the engine and the offline declipper.
//
// Audio thread (real time) or the thread of an offline run; one tracker per
// channel, no allocation: every buffer is a fixed array of the tracker.
#include <cstdint>

// Runs longer than this are left as they are; the tracker never collects
// more.
inline constexpr int32_t kDeclipMaxRun = 1000;
// The end window holds at most this many samples ("DeclipSmooth" 0..10).
inline constexpr int32_t kDeclipMaxEndWindow = 10;
// Latency of the real-time declipper and the further input read at a reset.
inline constexpr int32_t kDeclipDelay = 600;
inline constexpr int32_t kDeclipPreRoll = 1422;
// The furthest a bridge restores a clipped peak, as a multiple of the clip
// level (+8 dB).
inline constexpr float kDeclipMaxRestore = 2.5f;
// The lowest clip level (dB below full scale) the settings reach: material
// is often clipped well below full scale, after a gain change.
inline constexpr float kDeclipMinLevelDb = -60.0f;

struct DeclipSettings {
  float clipLevel = 32768.0f;   // L, sample units of the float stream
  float outputGain = 1.0f;      // B
  int32_t confirmLength = 2;    // samples beyond L before a run counts
  int32_t endWindow = 1;        // s, 0..kDeclipMaxEndWindow
  int32_t signatureMode = 0;    // 0 every run, 1 flat runs, 2 flat or plateau runs
  bool adjustLevel = false;     // output through the level adjustment
  bool inverse = false;         // output what was changed
  // Runs end and are refused at a change of sign; the offline declipper
  // follows the level alone.
  bool signTests = true;
};

// Converts the effect's values (dB, samples, flags) into settings; values
// outside their ranges are brought inside, values that are no number (NaN,
// infinity) are refused: their fields keep the defaults.
DeclipSettings MakeDeclipSettings(float clipLevelDb, float outputGainDb, float confirmSamples, float endWindow,
                                  float signatureMode, float adjustLevel, float inverse);

struct ClipTracker {
  int32_t state = 0;  // 0 idle, 1 run, 2 confirmed, 3 a run too long to repair
  int64_t position = 0;  // samples of the stream seen so far
  int64_t runStart = 0;
  int32_t runLength = 0;
  float last[3] = {};    // the three most recent samples, oldest first
  float before[3] = {};  // x[-3], x[-2], x[-1] of the current run
  float previous = 0.0f;
  float sign = 0.0f;     // the first clipped sample of the run
  // p, the run and the sample that ends it.
  float run[kDeclipMaxRun + 2] = {};
  int32_t runCount = 0;
  float curve[kDeclipMaxRun] = {};
  float window[kDeclipMaxEndWindow + 1] = {};
  int32_t windowCount = 0;
  int64_t repaired = 0;  // clippings written since the reset
};

void ResetClipTracker(ClipTracker* tracker);

// Appends x to the end window of s samples. True when the s + 1 values fall
// strictly (sign > 0), rise strictly (sign < 0), or always for sign 0;
// otherwise the oldest value is dropped.
bool IsClipRunOver(float x, float sign, float* window, int32_t* count, int32_t s);

// Newton form of the cubic through four points, evaluated at 0 .. count - 1.
// Knots that coincide make a straight line from (x1, y1) to (x3, y3) instead,
// never a division by zero.
void InterpolateClipCubic(float* out, int32_t count, float x0, float y0, float x1, float y1, float x2, float y2,
                          float x3, float y3);

// Whether a finished run of n values is repaired under the signature mode.
bool DeclipSignatureAccepts(const float* values, int32_t n, float clipLevel, int32_t mode, float fullScale);

// Where a repaired run goes: `count` samples ending one sample before the
// current one. The real-time declipper writes into its output ring, the
// offline one into the material.
class ClipRepairSink {
 public:
  virtual ~ClipRepairSink() = default;
  virtual void WriteRepair(const float* values, int32_t count) = 0;
};

// The clip-state machine for one sample. Answers true when a run was repaired.
bool TrackClipSample(ClipTracker* tracker, const DeclipSettings& settings, float x, ClipRepairSink* sink);

// The chunks in which a reset block of c frames reads c + 2022 frames: the
// count written to chunks (at most maxChunks), 0 for c below 1.
int32_t DeclipResetChunks(int32_t c, int32_t* chunks, int32_t maxChunks);

// What the real-time declipper of an engine keeps between blocks. Made on
// the user-interface thread with the engine; the trackers are sized while
// processing is stopped (two per channel: an interleaved stereo channel
// carries both sides).
struct DeclipEngineState {
  DeclipSettings settings;
  ClipTracker trackers[2 * 32];
  // Meter feed (switched by the effect), levels of the last block in dB.
  bool meterFeed = false;
  float inputDb = -140.0f;
  float outputDb = -140.0f;
  float clippingDb = -140.0f;
};
