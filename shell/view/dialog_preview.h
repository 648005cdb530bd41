#pragma once
// The waveform preview some dialogs show in a placeholder control (the
// tempo and beat analysis above all): the project's tracks as small lanes
// with an optional time ruler and the analysis' beat marks, drawn into a
// memory bitmap and copied into the dialog at once. Afterwards the tracks'
// pane-0 mappings describe the lanes in the dialog's coordinates, so that
// the dialog can turn mouse positions into sample positions.
// User-interface thread only.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

class CWnd;

namespace rx {

inline constexpr int kPreviewControl = 728;
inline constexpr int kPreviewRulerHeight = 15;

// What the waveform drawing is told: both draw flags, the samples per
// pixel (divided by 128 for each overview level) and the per-pixel mode.
struct WaveDrawOptions {
  int drawFlags[2] = {0, 0};
  double samplesPerPixel = 0.0;
  int perPixel = 0;
};

// The preview's lane background and wave colours: the settings' sample
// background and sample colour, taken at each call.
struct PreviewColours {
  COLORREF background = 0;
  COLORREF wave = 0;
};
PreviewColours& GetPreviewColours();

// Draws the tracks of pane 0 into `control` (null: the dialog's control
// 728). 0 when nothing was drawn: no project, no dialog, no control, no
// tracks, or no memory bitmap.
int DrawProjectPreview(ProjektInfo* project, CWnd* dialog, CWnd* control, WaveDrawOptions* options);
// One lane: background, the ruler while the analysis dialog wants one,
// the waveform of a wave project, the beat marks. Returns 1.
int DrawPreviewLane(HDC dc, ProjektInfo* project, SampleInfo* track, ViewMapping* mapping, bool firstLane,
                    WaveDrawOptions* options);
// The samples or the overview that fits the mapping's section (the lanes'
// rule); an object's tempo factor of 0.25 or more scales the section in
// place. A colour of -1 draws nothing. Returns 0.
int DrawWaveAtBestResolution(HDC dc, ProjektInfo* project, SampleInfo* sample, ViewMapping* mapping,
                             PlayListEntry* object, COLORREF colour, WaveDrawOptions* options);
// A sample into a mapping; a stereo sample's channels one above the other
// when the window shows stereo split (view option 0x2000) and flags bit 0
// is clear.
void DrawWaveSplit(HDC dc, ProjektInfo* project, SampleInfo* sample, const ViewMapping* mapping, COLORREF colour,
                   int overview, uint32_t flags, WaveDrawOptions* options);
// x, y .. x + width + 2, y + height + 1 in the colour, without a border.
void FillMappingBackground(HDC dc, ProjektInfo* project, const ViewMapping* mapping, COLORREF colour);
void FillRectNoBorder(HDC dc, ProjektInfo* project, const RECT& rectangle, COLORREF colour);
// The 15 pixels above a mapping.
void GetRulerStripAbove(RECT* out, const ViewMapping* mapping);

}  // namespace rx
