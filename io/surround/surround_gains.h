#pragma once
// The speaker gains of a surround set-up: how the left and the right input
// of a track or object reach each speaker of the project's layout, in the
// four panner modes (sound field, panning law, angle, matrix), with the
// source modes, the constant-sum limit, mute and level per speaker, the
// centre level, the pan-law boost, and for the mix the fold into the five
// groups the matrix-surround encoder reads.
//
// Every caller owns its arrays: the mix passes no display record and so
// writes nothing the panner shows; the panner asks for the display values.
#include <cstdint>

#include "engine/mixing/surround_setup.h"

namespace rx {

// Entry 2i from the left input to speaker i, 2i + 1 from the right input.
// After the fold: 0, 1 front left; 2, 3 front right; 4, 5 rear; 6, 7 zero;
// 8, 9 centre.
struct SurroundGains {
  float g[2 * kMaxSpeakers];
};

// The sound-field curve against the signed distance from the source,
// -1000 .. +1000 field units in steps of 0.5 (display only).
inline constexpr int kDistanceCurvePoints = 4000;
struct DistanceCurve {
  float v[kDistanceCurvePoints];
};

// What a display asks for besides the gains: the level per speaker and
// side in dB (-1000000.0 for a zero gain) and, when curve is set, the
// distance curve.
struct SurroundGainDisplay {
  float resultDb[kMaxSpeakers][2];
  DistanceCurve* curve = nullptr;
};

inline constexpr int kGainsLivePosition = 0x04;  // the position of the set-up's live block
inline constexpr int kGainsFold = 0x08;
inline constexpr int kGainsPanLawBoost = 0x10;
inline constexpr int kGainsRearPlus3dB = 0x20;
inline constexpr int kGainsFrontPass = 0x40;     // steers the encoder only
inline constexpr int kGainsRearDouble = 0x80;
inline constexpr float kSurroundZeroDb = -1000000.0f;

// ---- any thread (the mix: no allocation, no lock) -------------------------------------------
// The gains of `setup` over `layout` into `gains`. position: the source
// point to pan instead of the set-up's own (the mix's automation), or
// null. display: null in the mix. Nothing is written into the set-up.
void ComputeSurroundGains(const SpeakerLayout& layout, const SurroundSetup& setup, int flags, SurroundGains* gains,
                          SurroundGainDisplay* display, const float* position = nullptr);
void FoldSurroundGains(const SpeakerLayout& layout, SurroundGains* gains);

// The shape functions of the sound-field model.
[[nodiscard]] double SoundFieldExponent(double fadeCurvePara);
[[nodiscard]] double SoundFieldFalloff(double fadeLength);
[[nodiscard]] double SoundFieldRadius(const SurroundSetup& setup);

// ---- user-interface thread ------------------------------------------------------------------
// The panner's computation: the project's layout, the display values
// written into the set-up (resultDb, autoLength back to 0) and, for curve
// 1, the program's display curve refilled. gains null: a scratch array of
// this thread. Nothing without a project or set-up.
void ComputeSurroundGains(ProjektInfo* project, SurroundSetup* setup, int curve, int flags, SurroundGains* gains);
// The display curve the panner's settings dialog draws.
[[nodiscard]] const DistanceCurve& PannerDistanceCurve();

}  // namespace rx
