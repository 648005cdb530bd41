/*
 * Two tables tie command ids to colour members, one for the analyser record and one for the
 * program's colour set, and the run and update functions look an id up in both. A view colour is
 * edited in place in the settings and then redraws the project windows. An analyser colour is
 * chosen in a local copy, written to the active record and handed to the window through
 * ApplyActiveAnalyser. The remaining functions carry changed default colours over to the objects
 * of the arrangements.
 */
#include "shell/frame/colour_commands.h"

#include "engine/core/lists.h"
#include "engine/edit/object_walk.h"
#include "engine/storage/systembase.h"
#include "guikit/legacy/color_dialog.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/frame/analyser_commands.h"
#include "shell/services/project_view.h"
#include "shell/settings/program_settings.h"

namespace rx {

namespace {

// Offered turns each rule into a test of the record's type, flags and palette; a new rule needs
// its case there, or its item stays disabled.
enum AnalyserRule { kAlways, kNotPhaseOrStereo, kWaveTypes, kPeakColours, kPeakMeterOnly };

struct AnalyserColour {
  unsigned id;
  uint32_t VisuSettings::*member;
  AnalyserRule rule;
};
constexpr AnalyserColour kAnalyserColours[] = {
    {32995, &VisuSettings::gridColor, kAlways},
    {32996, &VisuSettings::backColor, kNotPhaseOrStereo},
    {32997, &VisuSettings::waveColor, kWaveTypes},
    {33856, &VisuSettings::peakColor2, kPeakColours},
    {33857, &VisuSettings::peakColor1, kPeakColours},
    {33858, &VisuSettings::peakColor0, kPeakColours},
    {33894, &VisuSettings::rmsColor, kPeakMeterOnly},
};

// The view colours and the windows that draw them: every project window,
// or only the arrangements'. The items without texts take the colours of
// the set that no other item reaches, in the set's own order.
enum class Redraw { kAllProjects, kArrangements };
// Without an explicit redraw value an entry repaints every project window.
struct ViewColour {
  unsigned id;
  uint32_t ColourSet::*member;
  Redraw redraw = Redraw::kAllProjects;
};
constexpr ViewColour kViewColours[] = {
    {32930, &ColourSet::ForeGround},
    {32931, &ColourSet::BackGround},
    {33707, &ColourSet::Envelopes},
    {33002, &ColourSet::Window},
    {32965, &ColourSet::Grid},
    {33591, &ColourSet::VipBackground, Redraw::kArrangements},
    {33720, &ColourSet::VipBackground2, Redraw::kArrangements},
    {33594, &ColourSet::VipBackgroundCrossFade, Redraw::kArrangements},
    {33595, &ColourSet::VipBackgroundTransparent, Redraw::kArrangements},
    {33721, &ColourSet::BackGround2},
    {33722, &ColourSet::SelectedObjectColor},
    {33723, &ColourSet::SelectedObjectColor2},
    {33741, &ColourSet::HighlightCrossFadeBackGround},
    {33742, &ColourSet::RulerTextColor},
    {32992, &ColourSet::RubberBands},
    {33233, &ColourSet::PanoramaRubberBands},
    {33143, &ColourSet::TimeWindowFont},
    {33142, &ColourSet::TimeWindowBack},
};

const AnalyserColour* FindAnalyser(unsigned id) {
  for (const AnalyserColour& c : kAnalyserColours)
    if (c.id == id) return &c;
  return nullptr;
}
const ViewColour* FindView(unsigned id) {
  for (const ViewColour& c : kViewColours)
    if (c.id == id) return &c;
  return nullptr;
}

// For example, type 3 with flag 0x10 and an empty palette is offered the grid, background, wave
// and three peak colours; without the flag only grid and background remain. A non-empty palette
// takes the peak colours away.
bool Offered(const VisuSettings& r, AnalyserRule rule) {
  const bool logBands = (r.flags & 0x10) != 0;
  switch (rule) {
    case kAlways: return true;
    case kNotPhaseOrStereo: return r.type != 6 && r.type != 7;
    case kWaveTypes: return r.type == 0 || r.type == 1 || r.type == 8 || (r.type == 3 && logBands);
    case kPeakColours: return r.palette.empty() && (r.type == 2 || r.type == 4 || (r.type == 3 && logBands));
    case kPeakMeterOnly: return r.type == 2;
  }
  return false;
}

// Walks both project lists; kArrangements narrows the redraw to projects of kind kProjektVirtual.
void RedrawProjects(Redraw which) {
  if (SysBase == nullptr) return;
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts})
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p))
      if (which == Redraw::kAllProjects || p->pi_Kind == kProjektVirtual) (void)RefreshProjectWindow(p, 0);
}
}  // namespace

// On cancel *colour keeps its value, so callers may pass a live setting directly.
bool ChooseColour(uint32_t* colour) {
  if (colour == nullptr) return false;
  CPZColorDialog dialog;
  dialog.SetCurrentColor(*colour);
  if (dialog.DoModal() != IDOK) return false;
  *colour = dialog.GetColor();
  return true;
}

void RedrawAllProjects() { RedrawProjects(Redraw::kAllProjects); }

bool PickColour(uint32_t* colour) {
  if (colour == nullptr) return false;
  const uint32_t before = *colour;
  if (!ChooseColour(colour) || *colour == before) return false;
  RedrawAllProjects();
  return true;
}

// Sample and background are matched independently. If the old sample colour was 0x0000FF and the
// present one is 0x00FF00, an object holding 0x0000FF gets 0x00FF00, while one holding 0x123456
// keeps it. The settings must already hold the new colours when this is called.
void ApplyDefaultObjectColours(uint32_t oldSample, uint32_t oldBackground) {
  const ColourSet& c = Settings().Colours;
  if (oldSample == c.ForeGround && oldBackground == c.BackGround) return;
  ProjektInfo* marked = nullptr;
  objectwalk::ForEachArrangementObject(false, [&](ProjektInfo* arrangement, PlayListEntry* o, bool) {
    // Both old values are read before either is overwritten, as the change test below compares
    // against them.
    const uint32_t sample = o->ple_Colour1, background = o->ple_Colour;
    if (oldSample == kEveryObjectColour || sample == oldSample) o->ple_Colour1 = c.ForeGround;
    if (oldBackground == kEveryObjectColour || background == oldBackground) o->ple_Colour = c.BackGround;
    // The colours are saved with the arrangement: closing it must ask.
    // The walk visits an arrangement's objects together, so one count per
    // arrangement is enough.
    if (arrangement != marked && (o->ple_Colour1 != sample || o->ple_Colour != background)) {
      ++arrangement->pi_ChangeCount;
      marked = arrangement;
    }
  });
}

// The settings are restored first because the object pass reads its new colours from them.
void RestoreDefaultColoursCommand() {
  RestoreProgramDefaultColours();
  ApplyDefaultObjectColours(kEveryObjectColour, kEveryObjectColour);
  // The big time display does not exist in this version: nothing else shows the colours.
  RedrawAllProjects();
  ApplyActiveAnalyser(1);
}

bool IsColourCommand(unsigned id) { return FindAnalyser(id) != nullptr || FindView(id) != nullptr; }

BOOL RunColourCommand(unsigned id) {
  if (const ViewColour* v = FindView(id)) {
    // A reference into the settings: the dialog's choice is stored at once, and the saved value
    // only decides whether to redraw.
    uint32_t& colour = Settings().Colours.*(v->member);
    const uint32_t before = colour;
    if (ChooseColour(&colour) && colour != before) RedrawProjects(v->redraw);
    return TRUE;
  }
  const AnalyserColour* a = FindAnalyser(id);
  if (a == nullptr) return FALSE;
  VisuSettings* r = ActiveAnalyserRecord();
  if (r == nullptr) return TRUE;
  // A copy, so no pointer into the record is held while the dialog runs.
  uint32_t colour = r->*(a->member);
  if (!ChooseColour(&colour)) return TRUE;
  // The dialog may have run long; the window of the record may be gone.
  if ((r = ActiveAnalyserRecord()) == nullptr) return TRUE;
  r->*(a->member) = colour;
  ApplyActiveAnalyser(0);
  return TRUE;
}

// View colours are enabled at all times; analyser colours need an active record whose type admits
// them.
BOOL UpdateColourCommand(unsigned id, CCmdUI* u) {
  if (u == nullptr) return FALSE;
  if (FindView(id) != nullptr) {
    u->Enable(TRUE);
    return TRUE;
  }
  const AnalyserColour* a = FindAnalyser(id);
  if (a == nullptr) return FALSE;
  const VisuSettings* r = ActiveAnalyserRecord();
  u->Enable(r != nullptr && Offered(*r, a->rule) ? TRUE : FALSE);
  return TRUE;
}

}  // namespace rx
