#pragma once
// Wave projects shown as arrangements ("wave views"): a virtual project
// that shows one wave project as a single object on its first track, so
// that edits of an audio file stay undoable until the view is saved, which
// renders it back into the file.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx::periphery {

// pi_Flags of a wave project while a view shows it: its data is not written
// directly.
inline constexpr uint32_t kPiShownAsView = 0x10;
// "Factors" "Flags3" bit 30: audio files open as wave projects first.
inline constexpr uint32_t kFlags3WaveProjectMode = 0x40000000u;

ProjektInfo* GetLinkedWaveProjekt(const ProjektInfo* view);
ProjektInfo* FindVipForWaveProjekt(const ProjektInfo* wave);
// The view's own arrangement file: the wave file's mirror path with ".VIP".
bool GetViewVipFileName(const ProjektInfo* view, std::string* out);
struct ViewWaveFormat {
  int32_t channels = 0, bits = 0, rate = 0;
};
bool GetViewWaveFormat(const ProjektInfo* view, ViewWaveFormat* out);
// A view: the wave file's read-only attribute; others: bit 0x10 of pi_Flags.
bool IsProjektReadOnly(const ProjektInfo* project);
bool IsWaveProjektModeOption();

// Builds the view of a wave project; with keepWindow the view is linked but
// gets no object yet. Null for MIDI projects or when no arrangement could be
// made.
ProjektInfo* BuildVipFromWaveProjekt(ProjektInfo* wave, bool keepWindow);

// Switches between the wave project and its view. 1 done (or nothing to
// do), 0 refused.
int ToggleWaveAndVipView(ProjektInfo* project, bool toView, ProjektInfo** out);

// The view's first track holds one object that plays its wave as it is,
// from the view's start to its end: view and wave share every position.
bool ViewPlaysItsWaveWhole(const ProjektInfo* view);

// Renders the view into `target` (null: the wave file itself, through a
// temporary file "name~.ext" that gets the view's markers and is renamed
// over it once the old header and overviews are gone, so that a kill at any
// moment opens the old sound with the old markers or the new sound with the
// new ones). 1 saved; with copyOnly only the rendered file is made and the
// view stays as it is. User-interface thread.
int SaveWaveView(ProjektInfo* view, const char* target, bool copyOnly);
// True when SaveWaveView can write the view in its file's own form: a view
// of a PCM wave file (not of audio decoded from a compressed file).
[[nodiscard]] bool IsWaveViewOfPcmFile(const ProjektInfo* view);

// The markers of both lists and the range entries of `to` become copies of
// those of `from` (a view and its wave share positions while the view is
// its wave as one whole object).
void ReplaceMarkers(const ProjektInfo* from, ProjektInfo* to);
// Markers, ranges and texts of the view go back into the wave project and
// its WAVE file. False when the file could not be written (the user was
// told; the file is as it was): the save did not happen.
bool WriteBackViewMetadata(ProjektInfo* view);
// Saves the view itself at its mirror path.
int StoreViewVip(ProjektInfo* view);
// When a view is deleted: its markers go back to a window-less wave project.
void WriteBackViewOnDelete(ProjektInfo* view);
// Removes the view's arrangement file and render files and closes the wave
// project when nothing else uses it.
void DeleteViewFiles(ProjektInfo* view);

// The path of render file `number` (0..9) of a wave project.
std::string RenderFileName(const ProjektInfo* wave, int number);

// Render options of RenderRangeToNewWave.
inline constexpr uint32_t kRenderWriteProtected = 0x1;
inline constexpr uint32_t kRenderPartialObject = 0x2;
inline constexpr uint32_t kRender8Bit = 0x4;
inline constexpr uint32_t kRenderMarkObject = 0x8;
inline constexpr uint32_t kRenderNoSplit = 0x10;
inline constexpr uint32_t kRenderUnsaved = 0x20;
// A render even where one object's own source could take the change: the
// older states in the undo history still play that source as it is.
inline constexpr uint32_t kRenderAlways = 0x40;

struct RenderedRange {
  ProjektInfo* source = nullptr;
  int64_t start = 0, end = 0;  // in the source
  PlayListEntry* object = nullptr;
};
// Makes the range [start, end) of the view (negative: its marked range,
// empty: the whole view) ready for a destructive effect; 1 when a source
// range is ready. A render holds the objects' own sound, before the
// track's and the master's stages, which apply once when it plays in
// their place; it is made beside a running play, which goes on (unless an
// object runs state of its own through that play).
// User-interface thread.
int RenderRangeToNewWave(ProjektInfo* view, uint32_t options, RenderedRange* out, int64_t start, int64_t end);

// Inserts `length` frames of silence into the view at `position`: the
// silence is appended to render project 0 of the view's wave project (made
// when it is not open) and placed as an object at `position`. Unless
// keepObjects is set, the objects from `position` on move back by `length`
// (an object across `position` is split first), so nothing is covered.
// The render project is left active with the silence marked. The new
// object, or null (the view unchanged) when it could not be made. Only
// silence (generator code 0) is generated.
PlayListEntry* InsertSilenceInView(ProjektInfo* view, int64_t position, int64_t length, bool keepObjects,
                                   int generatorCode);

}  // namespace rx::periphery
