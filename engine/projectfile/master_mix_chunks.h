#pragma once
// The master mix chunks of virtual projects and mixer set-ups, decoded into
// the master mix state and encoded from it, and the mix-record layouts that
// tracks share (EQ bands, parametric bands, dynamics, echo).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/projectfile/old_master_settings.h"
#include "engine/services/mix_state.h"

namespace rx::projectfile {

// Load option 0x4: only the mix is refreshed ("mipl" skipped, "mix1" sets
// only word 3 of bus record 0).
constexpr uint32_t kLoadMixRefreshOnly = 0x4;

// Record codecs. Readers start from the record's present values, so a short
// chunk keeps the rest.
// An EQ band's gain is read within +-kMostEqBandGain dB (no number: 0 dB).
inline constexpr float kMostEqBandGain = 20.0f;
void ReadEqBand(std::string_view data, MixEqBand* band);
std::string EqBandBytes(const MixEqBand& band);
void ReadParamBand(std::string_view data, MixParamBand* band);
std::string ParamBandBytes(const MixParamBand& band);
// wordAIndex: 27 for the master's "comp" and "com1".."com4", 29 for "tcmp",
// "ocmp" and "limi".
void ReadDynamics(std::string_view data, MixDynamics* d, int wordAIndex);
std::string DynamicsBytes(const MixDynamics& d);
// The three trailing floats are the caller's (the track's mix parameters, or
// the channel constants of the surround outputs).
void ReadEcho(std::string_view data, MixEcho* e);
std::string EchoBytes(const MixEcho& e, float tail0, float tail1, float tail2);

// Applies the master mix chunks (whole chunks as the document keeps them) to
// the state, in order; chunks not named by the master mix are ignored, and
// every chunk that is not read leaves its part of the state as it was.
void DecodeMasterMixChunks(const std::vector<std::string>& chunks, MasterMixState* state, uint32_t loadOptions);
// The master mix chunks in the order they are written; snapshots only when asked.
std::vector<std::string> EncodeMasterMixChunks(const MasterMixState& state, bool withSnapshots);

// Files older than 8501 kept the master dynamics' second switch in the
// master mix flags (0x8000000).
void ConvertMasterDynamicsSwitch(MasterMixState* state, int32_t writerVersion);

// The legacy master fields of "dhss", "ster" and "fffi" as the conversion
// into the master chain takes them.
OldMasterSettings OldMasterSettingsFrom(const MasterMixState& state);

}  // namespace rx::projectfile
