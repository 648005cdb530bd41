#pragma once
// The metadata chunks that WAVE files and the project files carry: markers
// and ranges as "cue " points with "labl"/"ltxt" texts in a LIST "adtl", the
// marked range as the first loop of "smpl", the nine LIST "INFO" texts, the
// tempo and loop record "tuno" and the three "chrp" words. UI thread (they
// change the project's marker lists).
//
// Every length and count a file gives is bounded by the bytes its chunk
// really holds: a damaged chunk ends the reading, never the program.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/records.h"
#include "engine/storage/mmiofile.h"

namespace rx {

inline constexpr int kLoopInfoBytes = 176;
inline constexpr int kInfoTextSlots = 9;
inline constexpr int kSampleLoopHeaderBytes = 36;
inline constexpr int kSampleLoopBytes = 24;
inline constexpr int kCuePointBytes = 24;
// Cue and label chunks that would start this far into a file are left out:
// readers with signed 32-bit offsets would not find them.
inline constexpr int64_t kCueChunkFileLimit = 0x7FFFFF00;
// Texts of labels and INFO chunks are read up to this many bytes.
inline constexpr int kChunkTextLimit = 399;

// The ids of the INFO slots in slot order (name, comment, subject, keywords,
// software, engineer, technician, rights, artist).
extern const char kInfoTextIds[kInfoTextSlots][5];

// ---- the tempo and loop record ("tuno") -------------------------------------------------

// integer + fraction x 1e-8; just the integer when the fraction is 0.
double LoopInfoFixedPoint(int32_t integer, int32_t fraction);
// Value 0 (the tempo), 1 or 2 of a 176-byte record; 0.0 for null or
// another index.
double GetLoopInfoValue(const uint8_t* loopInfo, int index);
// Stores the tempo as value 0. With `keepValid` a record whose value 1 is a
// valid tempo is left alone (false).
bool SetLoopInfoTempo(uint8_t* loopInfo, double tempo, bool keepValid);
// 2 <= tempo <= 240.
bool IsValidTempo(double tempo);
bool IsLoopInfoValueValidTempo(const uint8_t* loopInfo, int index);
// The kind of material the record describes (1 to 7; 0 unknown): the byte
// at 124, which the stretch of objects over the material is chosen by.
inline constexpr int kLoopInfoMaterialKindOffset = 124;
int GetLoopInfoMaterialKind(const uint8_t* loopInfo);
// After an edit changed the length of the material by `factor`: a valid
// project tempo and a valid tempo in the loop record follow it. Always false.
bool ScaleProjektTempo(ProjektInfo* project, double factor);

// ---- INFO texts -----------------------------------------------------------------------

// The nine slots (0..8) own their texts. SetInfoText: a null text changes
// nothing, an empty one clears the slot, another replaces its text.
// NewInfoText always stores a fresh copy, an empty text too (the copy; null
// for a bad slot or when memory ran out). DeleteInfoText frees one text.
void SetInfoText(ProjektInfo* project, int slot, const char* text);
char* NewInfoText(ProjektInfo* project, int slot, const char* text);
void DeleteInfoText(char* text);
// The body of an INFO text chunk: the UTF-8 text as Windows-1252 with its
// terminating zero (characters without a Windows-1252 form become '?').
std::vector<uint8_t> InfoTextBytes(const char* text);

// Each slot `from` holds is set in `to`; slots empty in `from` leave `to`
// as it is.
void CopyProjektInfoTexts(const ProjektInfo* from, ProjektInfo* to);

// ---- cue ids ------------------------------------------------------------------------

// The first entry of marker list 0 / of the range list with that cue id.
MarkerListEntry* FindMarkerByCueId(ProjektInfo* project, uint32_t id);
MarkerListEntry* FindRangeByCueId(ProjektInfo* project, uint32_t id);

// ---- reading and writing -------------------------------------------------------------

// Merges the chunks of the RIFF "WAVE" form in `file` into the project:
// cue points as markers (with their labels; with a region text a range),
// the first sample loop as the marked range, INFO texts, "tuno", "chrp".
// Returns the number of cue points that became markers, or -1 when the
// project is null or the file holds no RIFF "WAVE" form. What a damaged
// chunk held before the damage stays in the project.
int ReadWaveMetadataChunks(ProjektInfo* project, MmioHandle file);

// The chunks as they go into a file at `filePosition`, byte for byte: with
// `withMarkers` "smpl" (when there is a loop to keep), "cue " and LIST
// "adtl" (left out when they would start past kCueChunkFileLimit); always
// LIST "INFO", "tuno" and "chrp". The entries take their cue ids and the
// stored loop block the marked range. Empty for a null project.
std::vector<uint8_t> BuildWaveMetadataChunks(ProjektInfo* project, bool withMarkers, int64_t filePosition);

// The parts of it: "smpl", "cue " and LIST "adtl" as BuildWaveMetadataChunks
// writes them with `withMarkers`; "tuno" and "chrp".
std::vector<uint8_t> BuildCueAndLoopChunks(ProjektInfo* project, int64_t filePosition);
std::vector<uint8_t> BuildTempoChunks(const ProjektInfo* project);

// Whether the chunks of BuildWaveMetadataChunks stand for the file's
// "smpl" chunk: the project read one or has a marked range to write.
bool ProjektOwnsSampleLoopChunk(const ProjektInfo* project);

}  // namespace rx
