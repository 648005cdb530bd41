#pragma once
// The stored form of effects and effect chains: one "AUFX" list inside a RIFF
// file (project files, effect-chain files).

#include <cstdint>
#include <string_view>

#include "engine/projectfile/riff_bytes.h"
#include "effects/framework/audio_effect.h"

namespace rx::effects {

constexpr int32_t kStoredEffectVersion = 192009001;
constexpr uint32_t kChainLoadingFlag = 0x800000;

// Writes the chains as one "AUFX" list; empty entries are stored as null
// effects (id 3) so positions survive. True without writing when no entry is
// set; false without an array or writer, or when any part failed.
bool WriteEffectChainsRiff(projectfile::RiffWriter* writer, CAudioEffect* const* chains, int count,
                           bool storeSecond);

// Reads an "AUFX" list (the chunk as RiffReader gives it). The caller's
// chains are replaced only when the whole list was read; on failure they stay
// as they were. The array receives new references.
bool ReadEffectChainsRiff(const projectfile::RiffChunk& aufx, CAudioEffect** chains, int count,
                          const TAFXStreamInfo* stream);

// Records that a read on this thread found damaged and passed over, as a
// chain's read passes over a member that fails: a member whose header is
// cut or whose read failed, a parameter record cut before its value. A
// reader that must refuse a damaged file compares the count before and after.
int DamagedRecordsRead();

// Writes one effect's "AFXE" record (a chain with its members).
bool WriteEffectRecord(projectfile::RiffWriter* writer, CAudioEffect* effect, bool storeSecond);
// Reads one "AFXE" record; null when it yields no effect. For a compound
// parent the existing member of the id is filled in (borrowed, not created).
CAudioEffect* ReadEffectRiff(const projectfile::RiffChunk& afxe, CAudioEffect* parent,
                             const TAFXStreamInfo* stream);

// Spectral buffers (ids 11 to 16) of the denoisers hold at most this many
// elements in the present engine.
constexpr int32_t kFirstSpectralBuffer = 11;
constexpr int32_t kLastSpectralBuffer = 16;
constexpr int32_t kSpectralBufferLimit = 32768;

// Every read of a stored record applies these two: a stereo enhancer stored
// by an older program becomes a multiband enhancer carrying its settings
// (the old one is released; null when the new one cannot be made), and a
// denoiser's oversized spectral buffers keep their first 32768 elements.
// The second returns the number of buffers shrunk.
CAudioEffect* ReplaceOldEnhancer(CAudioEffect* enhancer, const TAFXStreamInfo* stream);
int ShrinkSpectralBufferParameters(CAudioEffect* denoiser);

bool SetChainsLoadingFlag(CAudioEffect** chains, int count, bool set);

// What the stored-form slots of CAudioEffect do for any effect. Each writes
// or reads through the effect's own slots for its parts, so an effect that
// overrides one slot keeps the rest of the format.
bool WriteStoredRecord(projectfile::RiffWriter* writer, CAudioEffect* effect, bool storeSecond);
bool WriteStoredData(projectfile::RiffWriter* writer, CAudioEffect* effect, bool storeSecond);
bool WriteStoredParameter(projectfile::RiffWriter* writer, CAudioEffect* effect, int index);
bool WriteStoredBuffer(projectfile::RiffWriter* writer, CAudioEffect* effect, CAudioParameterBuffer* buffer,
                       bool storeSecond);
bool WriteStoredUserData(projectfile::RiffWriter* writer, const void* data, int32_t size, int32_t id, int32_t kind);
bool ReadStoredRecord(CAudioEffect* effect, const projectfile::RiffChunk& afxe, const uint32_t* header,
                      const TAFXStreamInfo* stream);
bool ReadStoredParameter(CAudioEffect* effect, std::string_view data);
bool ReadStoredUserData(CAudioEffect* effect, const projectfile::RiffChunk& fxul);

}  // namespace rx::effects
