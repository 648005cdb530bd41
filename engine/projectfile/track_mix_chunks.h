#pragma once
// A track's mix chunks inside its "trck" list: the surround set-up
// ("tsur"), the EQ bands ("teq1".."teq4"), the parametric bands ("tpq1",
// "tpq3", "tpq5", "tpq7"), the dynamics ("tcmp"), the echo ("teco") and
// one "taux" per aux send. Read into the live mix settings and written
// from them, so that a track's mix survives a save.
//
// User-interface thread (load and save); the mixing thread must not be
// running the track's settings while they are applied.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/mix_records.h"

namespace rx::projectfile {

// The surround set-up's words as the file orders them: the reader gives the
// listed words their defaults, then reads the smaller of the chunk and 159
// words. Words of the set-up the file does not carry stay.
inline constexpr size_t kTrackSurroundSize = 636;
void ReadTrackSurround(std::string_view data, SurroundSetupStorage* setup);
[[nodiscard]] std::string TrackSurroundBytes(const SurroundSetupStorage& setup);
// The same as a whole "tsur" chunk.
[[nodiscard]] std::string SurroundChunk(const SurroundSetupStorage& setup);

// Applies the mix chunks of one track list (whole chunks, as the document
// keeps them, already converted for the writer version) to the settings.
// auxSends is the track record's send count: above 0 the send table is made
// afresh with that many (empty) sends before the "taux" chunks fill it.
// The echo buffers are never taken from the file: they are let go here and
// made afresh once the project is read.
void ApplyTrackMixChunks(const std::vector<std::string>& chunks, int32_t auxSends, TrackMixSettings* tms);

// The chunks from "teq1" to the last "taux", in the order written, from the
// live settings; mixParams are the track record's three float mix
// parameters that close the echo record.
[[nodiscard]] std::vector<std::string> TrackMixChunks(const TrackMixSettings& tms, const float mixParams[3]);
// The number of sends the track's table holds (0 without one).
[[nodiscard]] int32_t TrackAuxSendCount(const TrackMixSettings& tms);

// Puts a freshly written "tsur" and mix block into a track's kept chunks in
// place of the stored copies: "tsur" first, the block where the stored one
// was, else after the surround, control, effect-chain and plug-in chunks.
// Every other chunk keeps its place.
void ReplaceTrackMixChunks(std::vector<std::string>* chunks, std::string tsur, std::vector<std::string> block);

}  // namespace rx::projectfile
