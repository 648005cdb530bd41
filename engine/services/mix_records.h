#pragma once
// The real-time mix settings that every track record embeds. The mix owns
// their meaning; the project model only creates, copies and frees them.
// Fields beyond those listed here are added by the mix as it grows.
#include <cstdint>
#include <cstring>

#include "engine/mixing/kernel_records.h"

class CAudioEffect;  // effects/framework: chains are effects too

namespace rx {

struct TrackMixExtension;

// The records the mix keeps per track, per surround output channel and for
// the master, in the word layout the project file stores them in.
struct MixEqBand {             // one EQ band: four words
  int32_t w[4];                // float gain in dB, float frequency, float quality, type (low byte)
};
// True as soon as one band can be heard: a gain that is not exactly 0 dB, or
// a type (4, 5) whose filter runs even at 0 dB.
inline bool EqBandsActive(const MixEqBand* bands, int count) {
  for (int i = 0; i < count; ++i) {
    float gain;
    std::memcpy(&gain, &bands[i].w[0], sizeof gain);
    const int type = bands[i].w[3] & 0xFF;
    if (gain != 0.0f || type == 4 || type == 5) return true;
  }
  return false;
}
// Writes the default bands: 100 Hz low shelf, 1000 Hz peaks, 10000 Hz high
// shelf, and from the fourth band on 5000 Hz peaks; gain 0, quality 1.
void InitEqBands(EqBand* bands, int count);
// Zero-fills the EQ and gives it the default bands.
void InitChannelEq(ChannelEq* eq);

// The standard default (attack 50, release 150, threshold -10, type 1) and
// the fast one (2, 6, -0.2, type 3) of the dynamics and distortion.
DynamicsSettings StandardDynamicsDefault();
DynamicsSettings FastDynamicsDefault();
// The detector starts afresh: full gain, an empty measuring window.
void ResetDynamicsState(DynamicsSettings* dyn);

// What other tracks send into a bus track during one block (memory type 52).
struct TrackBusInput {
  float* memory;
  int32_t capacity;            // bytes
  int32_t fill;                // frames accumulated, not yet consumed
  uint32_t flags;              // 0x2 ring
  float* read;                 // the first accumulated frame
  int32_t frameBytes;          // 8 float engine, 4 16-bit engine
  // The project position of the last block whose turn the bus track had
  // (-1 before the first): a send mixed by another output unit is placed by
  // it.
  int64_t mixedBlock;
};

// The effect slot ids of a track's slot order.
inline constexpr int kSlotOrderSize = 20;
inline constexpr uint8_t kDefaultSlotOrder[] = {72, 70, 4, 69, 2, 200, 39, 74, 71, 75, 38, 73, 0};

struct MixParamBand {          // one parametric band: fifteen words
  int32_t w[15];
};
struct MixDynamics {           // a dynamics, limiter or multiband band record
  int32_t params[26];          // word 7 is the mode
  int32_t wordA;
  uint32_t flags;              // only 0x44C is kept: 0x400/0x40 on, 0x8/0x4 second switch
};
struct MixEcho {               // the echo record
  int32_t w[11];               // word 0 the first value rounded, 7 the value as a float, 8 and 9 levels, 10 flags
};
// The stored records of the live kernel settings, word for word, and back.
// A parametric band is the band's designed filter section; a dynamics
// record holds the settings' first 26 words, word A is the owner word and
// the flags the owner flags (only 0x44C kept).
MixEqBand EqBandRecord(const EqBand& band);
EqBand EqBandFromRecord(const MixEqBand& record);
MixParamBand ParamBandRecord(const FilterSectionState& section);
FilterSectionState ParamBandFromRecord(const MixParamBand& record);
MixDynamics DynamicsRecord(const DynamicsSettings& dyn);
// The run-time words past the record (distortion table, gain) stay.
void ApplyDynamicsRecord(const MixDynamics& record, DynamicsSettings* dyn);

// The mix record of one surround output channel.
struct MixChannelSettings {
  MixEqBand eq[4];
  MixParamBand param[4];
  MixDynamics dynamics;
  MixEcho echo;
};

// The storage of a track's surround panner set-up. Its words are the
// panner's (io/services/surround_setup.h), which gives them their defaults
// through the surround hooks; the mix only keeps and copies them.
inline constexpr int kSurroundSetupBytes = 1252;
struct alignas(8) SurroundSetupStorage {
  unsigned char bytes[kSurroundSetupBytes];
};

// A track's volume word w stands for the gain (w + 32768) / 65535: silence
// at the bottom, +40 dB (the most a value typed into the console's fader
// reaches) at the top.
inline constexpr int32_t kLeastVolumeWord = -32768, kMostVolumeWord = 100 * 65535 - 32768;

struct TrackMixSettings {
  uint32_t flags;            // 0x40 new arrangement track, 0x800 plug-in slots on, 0x400000 EQ off
  int32_t stripWords[2];     // words of the mixer strip
  int32_t pan;               // 0 = centre
  int32_t stripWord0;
  void* auxSends;            // aux-send array owned by the mixer
  uint8_t slotOrder[20];     // effect slot ids ended by 0
  ::CAudioEffect** fxChains; // effect chains of the FX-inserts slot (owned)
  int32_t fxChainCount;
  void* pluginPre;           // plug-in slot objects (slots 70 and 38)
  void* pluginPost;
  void* dxChain;             // plug-in slot table run after the pre slot
  double reverbParams[3];    // 20.0, 1500.0 and damping 0.75 by default
  int32_t volume;            // 0x7fff = unity; kLeastVolumeWord..kMostVolumeWord
  int32_t stripWord1;
  int32_t gain;              // 0x7fff = unity
  int32_t output;
  void* routingLevels;
  TrackMixExtension* extension;  // the track mix extension (memory type 8)
  int32_t lastWord;
  ChannelEq eq;
  DynamicsSettings dynamics;
  EchoSettings echo;
  SurroundSetupStorage surround;
  ReverbState reverb;
  // Not copied between tracks: the bus input is the track's own.
  TrackBusInput busInput;
};
// The defaults of a track's settings (slot order, EQ, dynamics, unity
// volume and gain); owns nothing afterwards.
void InitTrackMixSettings(TrackMixSettings* tms);

}  // namespace rx
