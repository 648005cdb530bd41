/*
 * Finds what lies under a window point and composes the tooltip text for it. ViewToolTipText is
 * the dispatcher: it tries lane contents, then markers, the ruler strip, the range display and the
 * remaining pane area, and hands the first hit to a text builder. The builders return their string
 * and also set it into the tip when one is given, so they work with a null tip as well. The drag
 * functions reuse the marker and range builders on the window's own tip and then present it under
 * a drag flag, by which EndDragTooltip recognises what it may take down.
 */
#include "shell/view/lane_tooltips.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "effectui/rack/object_section_controls.h"
#include "engine/core/lists.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/object_mouse.h"
#include "engine/playback/object_positions.h"
#include "engine/project/viewmap.h"
#include "engine/recording/punch_markers.h"
#include "engine/services/cd_markers.h"
#include "engine/services/project_engine.h"
#include "engine/services/strings.h"
#include "engine/core/time_units.h"
#include "shell/dialogs/tooltip.h"
#include "shell/objecteditor/object_editor_commands.h"
#include "shell/view/button_tips.h"
#include "shell/view/envelope_editing.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/project_window.h"
#include "shell/view/ruler_gestures.h"
#include "shell/view/section.h"
#include "shell/view/view_skin.h"

namespace rx {
namespace {

// Set with marker and cursor texts; ViewToolTipText clears it before each new lookup, since the
// same tip may next describe something else.
constexpr uint32_t kTipMarkerFlag = 16;
// Set by PresentDragTooltip; EndDragTooltip acts only while it is set.
constexpr uint32_t kTipDragFlag = 32;

// Formats the number here so that FillTextFields can insert it as finished text; the precision
// written in a table text is therefore ignored and `digits` decides. snprintf cuts anything longer
// than 63 characters.
std::string Fixed(double v, int digits) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

std::string Pos(const ProjektInfo* p, int64_t position) { return FormatPositionInProjektUnit(p, position); }

// Hands the text back so that a builder can end with this call and a caller without a tip still
// gets the string.
std::string Show(CToolTip* tip, std::string text) {
  if (tip != nullptr) tip->ShowText(text.c_str(), -1, -1);
  return text;
}

// Callers do not rely on a non-empty result: the body, marker, cursor and range texts each have a
// branch for an empty one.
std::string Text(int id, const char* ours) { return ResString(id, ours); }

std::string RulerStripText() {
  return Text(887, "Grid and marker bar\n\nLeft click:set new position\nAlt+mouse dragging: scroll visible screen section");
}

// The window's range display stands 5 pixels in and 1 down, as large as
// the skin's caption strip makes it: an empty range names the cursor,
// otherwise each third of it names the figure it shows. 0 outside it or
// when the skin gives it no size.
int RangeDisplayTextId(const ProjektInfo* p, int32_t x, int32_t y) {
  const SkinSize size = GetViewSkinPart(kSkinCaptionStrip);
  if (size.width <= 0 || size.height <= 0) return 0;
  const int32_t left = 5;
  if (x < left || x >= left + size.width || y < 1 || y >= size.height) return 0;
  if (p->pi_RangeInfo.ri_Left == p->pi_RangeInfo.ri_Right) return 667;
  // The bounds test above keeps this within 0 to 2. With a width of 100, x from 5 to 38 gives 0,
  // 39 to 71 gives 1 and 72 to 104 gives 2.
  const int32_t third = (x - left) * 3 / size.width;
  // The middle third is the length, so the ids do not run in ascending order from left to right.
  return third == 0 ? 668 : third == 1 ? 670 : 669;
}

const char* RangeDisplayFallback(int id) {
  switch (id) {
    case 667: return "Current position of the Play-Cursors";
    case 668: return "Field (beginning)";
    case 670: return "Field Length";
    default: return "Field (end)";
  }
}

}  // namespace

// Works in one pass over `text` and never rescans an inserted value, so a percent sign in an
// object or marker name comes out unchanged. "Curve point: %.1f %%" with "50.0" becomes "Curve
// point: 50.0 %". Values are taken strictly in order, whatever letter the field has; surplus
// values are dropped.
std::string FillTextFields(const std::string& text, std::initializer_list<std::string> values) {
  std::string out;
  auto next = values.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // A field: flags, width, precision, length, then its letter.
    size_t j = i + 1;
    while (j < text.size() && std::strchr("-+ #0123456789.lhz", text[j]) != nullptr) ++j;
    // Without a letter at its end this is no field: the percent sign is kept and the characters
    // after it are copied as usual. A literal percent sign before a word must be doubled, because
    // in "5 % of" the blank counts as a flag and the "o" as the field's letter.
    if (j >= text.size() || std::isalpha(static_cast<unsigned char>(text[j])) == 0) {
      out += text[i];
      continue;
    }
    // A field with no value left disappears from the text.
    if (next != values.end()) out += *next++;
    // Stands on the field's letter; the loop's increment then steps past it.
    i = j;
  }
  return out;
}

std::string ShowEnvelopePointTooltip(CToolTip* tip, const ProjektInfo*, int kind, float v, bool volumeDrawing) {
  std::string text;
  switch (kind) {
    case 0: {
      // The scale runs from -32768 (silence) to 32768 (0 dB); v = 0 gives 20*log10(32768/65536),
      // shown as -6.0. The bottom value gets a fixed -90 because the division would be by zero.
      // That is no floor: values just above the bottom can come out lower.
      const double db = v <= -32768.0f ? -90.0 : -20.0 * std::log10(65536.0 / (v + 32768.0));
      text = FillTextFields("Volume curve point: %.1f dB", {Fixed(db, 1)});
      break;
    }
    case 1: {
      const double a = std::fabs(v);
      // g is how far the opposite side is turned down: at v = 16384 it is 20*log10(2), so the text
      // says left 0.0 and right -6.0 dB. Full deflection gets 90 instead of a division by zero.
      // The magnitude of v must not exceed 32768, or the logarithm has no real result.
      const double g = std::fabs(a - 32768.0) < 1e-6 ? 90.0 : 20.0 * std::log10(32768.0 / (32768.0 - a));
      // The tolerance is in decibels, not in units of v: deflections up to about 375 still count
      // as the middle.
      if (std::fabs(g) < 0.1) text = "Panorama curve point: Middle position";
      else if (v > 0) text = FillTextFields("Panorama curve point: Left 0.0 dB Right %.1f dB", {Fixed(-g, 1)});
      else text = FillTextFields("Panorama curve point: Left %.1f dB Right 0.0 dB", {Fixed(-g, 1)});
      break;
    }
    case 3: {
      const double f = v * 100.0 / 32768.0;
      if (std::fabs(f) < 0.1) text = Text(659, "Surround: Middle");
      else if (f >= 0) text = FillTextFields(Text(661, "Surround: Front %.1f %%"), {Fixed(f + 1, 1)});
      else text = FillTextFields(Text(662, "Surround: Rear %.1f %%"), {Fixed(-f, 1)});
      break;
    }
    case -1: {
      // Volume drawing measures from the bottom of the scale, so v = 0 is 0 dB and positive v lies
      // above it. Otherwise the sample's magnitude counts and its sign does not: -16384 gives -6.0
      // dB. A base of zero takes the fixed -90.
      const double base = volumeDrawing ? v + 32768.0 : std::fabs(v);
      const double db = base > 0 ? -20.0 * std::log10(32768.0 / base) : -90.0;
      text = FillTextFields("Draw Wave: %.1f dB to Position: %s", {Fixed(db, 1), ""});
      break;
    }
    default:
      // Maps -32768 to 32768 onto 0 to 100 per cent, so v = 0 reads 50.0.
      text = FillTextFields(Text(660, "Curve point: %.1f %%"), {Fixed((v + 32768.0) * 100.0 / 65536.0, 1)});
      break;
  }
  return Show(tip, text);
}

// `live` matters only for type 862. With a null object or an unknown type the function returns
// before it touches the tip, which then keeps its former text and object.
std::string ObjectTipText(CToolTip* tip, const ProjektInfo* p, const PlayListEntry* o, int type, bool live) {
  if (o == nullptr) return {};
  // The texts name the start itself: the fade-in's anchor stands inside the
  // fade wherever the fade's middle is moved off the start.
  const int64_t start = GetObjectPosition(o, kObjStart, kSpaceProject);
  std::string text;
  switch (type) {
    case 650:
      text = FillTextFields(Text(650, "Edit the Start position of the object. Current Start position: %s"),
                            {Pos(p, start)});
      break;
    case 880:
      text = FillTextFields(
          Text(880, "Crossfade.Current start time: %s\n\nSelect different curve types with right click."),
          {Pos(p, start)});
      break;
    case 651:
    case 653: {
      const int64_t length = GetObjectPosition(o, type == 651 ? kObjFadeInLength : kObjFadeOutLength, 0);
      text = FillTextFields(Text(type, type == 651 ? "Edit the fade-in. Current length: %s"
                                                   : "Edit the fade-out. Current length: %s"),
                            {Pos(p, length)});
      break;
    }
    case 652:
      // Dragging the end in the time-stretch mode changes the speed: the
      // tip says at what factor the object then plays.
      if ((GetMouseMode(p) & kModeStretch) != 0 && o->ple_Stretch != 0.0f) {
        text = FillTextFields(Text(1116, "Resample Factor: %.3f  Object End Position: %s  Object Length: %s"),
                              {Fixed(StretchToResampleFactor(o->ple_Stretch), 3), Pos(p, o->ple_EndZeit),
                               Pos(p, o->ple_EndZeit - o->ple_StartZeit)});
      } else {
        text = FillTextFields(Text(652, "Edit the End position of the object. End position: %s  Length: %s"),
                              {Pos(p, o->ple_EndZeit), Pos(p, o->ple_EndZeit - o->ple_StartZeit)});
      }
      break;
    case 654: {
      const double v = o->ple_Gain;
      // A gain of 65536 is 0 dB and 32768 is -6.0; zero and negative gains have no logarithm and
      // show -90.
      double db = v <= 0 ? -90.0 : 20.0 * std::log10(v / 65536.0);
      // Keeps a gain a hair below unity from being printed as "-0.0".
      if (std::fabs(db) <= 0.01) db = 0.0;
      text = FillTextFields(Text(654, "Edit the object volume. Current: %.1f dB"), {Fixed(db, 1)});
      break;
    }
    case 750:
    case 751: {
      // Where the fade's middle stands against the object's border, in per cent.
      const double offset = type == 750 ? o->ple_FadeInOffset : o->ple_FadeOutOffset;
      // The offset is a fraction: 0.25 shows as 25.0.
      text = FillTextFields(Text(type, type == 750 ? "Fade-in position: %.1f %%" : "Fade-out position: %.1f %%"),
                            {Fixed(offset * 100.0, 1)});
      break;
    }
    case 862: {
      const char* name = o->ple_Name != nullptr ? o->ple_Name : "";
      if (!live) {
        // The hover over a resting object tells what the effect section
        // would show of it: its CD track, start, source file and format.
        // The description only reads the project.
        text = p != nullptr ? BuildObjectDescription(const_cast<ProjektInfo*>(p), o, true,
                                                     [](ProjektInfo* q, int64_t at) { return Pos(q, at); })
                            : std::string(name);
        break;
      }
      const std::string s = Text(862, "Current Start time of object: %s");
      // The number of %s fields in the table text decides what goes in: with two, the name and
      // then the start; with one, the start alone. Filling a one-field text from {name, start}
      // would put the name where the time belongs.
      const size_t first = s.find("%s");
      if (s.empty()) text = name;
      else if (first == std::string::npos) text = s;
      else if (s.find("%s", first + 2) != std::string::npos) text = FillTextFields(s, {name, Pos(p, start)});
      else text = FillTextFields(s, {Pos(p, start)});
      break;
    }
    default:
      return {};
  }
  if (tip != nullptr) tip->SetObject(o, type);
  return Show(tip, text);
}

// Counts in list order from the head and includes `m` itself. For track start, sub-index,
// sub-index, track start, sub-index, the last entry gives track 2, sub 1. A marker ahead of the
// first track start gets track 0, and one that is not in the list gets the counts at the list's
// end.
void CdMarkerPlace(const ProjektInfo* p, const MarkerListEntry* m, int* track, int* sub) {
  *track = 0;
  *sub = 0;
  if (p == nullptr) return;
  for (const MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); e != nullptr; e = ListNextAs(e)) {
    if ((e->ml_TypeBits & kMarkerCdTrackStart) != 0) {
      // Sub-indices count within their track, so a new track start resets them.
      ++*track;
      *sub = 0;
    } else if ((e->ml_TypeBits & kMarkerCdSubIndex) != 0) {
      ++*sub;
    }
    if (e == m) break;
  }
}

std::string MarkerTipText(CToolTip* tip, const ProjektInfo* p, const MarkerListEntry* m) {
  if (m == nullptr) return {};
  const char* name = m->ml_Name != nullptr ? m->ml_Name : "";
  // True for names that merely begin with "Marker" in any case, such as "Marker 3"; the CD texts
  // leave these out because they tell the user nothing more.
  const bool plainName = strncasecmp(name, "Marker", 6) == 0;
  std::string text;
  const uint32_t bits = m->ml_TypeBits;
  if ((bits & (kMarkerCdTrackStart | kMarkerCdSubIndex | kMarkerCdPause | kMarkerCdOther)) != 0) {
    int track = 0, sub = 0;
    CdMarkerPlace(p, m, &track, &sub);
    if ((bits & kMarkerCdSubIndex) != 0) {
      // The track start itself is index 1 on a CD, so the first sub-index after it is shown as 2.
      text = FillTextFields("CD Sub Index %d Track %d", {std::to_string(sub + 1), std::to_string(track)});
    } else if ((bits & kMarkerCdPause) != 0) {
      text = "CD Pause Index";
    } else {
      text = FillTextFields("CD Track Index %d", {std::to_string(track)});
    }
    if (*name != '\0' && !plainName) text += std::string(" - Name: ") + name;
  } else if ((bits & kMarkerPunchIn) != 0) {
    text = "Punch In Marker";
  } else if ((bits & kMarkerPunchOut) != 0) {
    text = "Punch Out Marker";
  } else {
    text = strcasecmp(name, "Marker") == 0 ? std::string(name) : "Marker: " + std::string(name);
  }
  text += " - Position: " + Pos(p, m->ml_Position);
  const std::string hint = Text(884, "%s\n\nHint: Exchange track markers to sort CD-tracks");
  // The finished text goes in as a value, so percent signs in the marker's name are not taken for
  // fields.
  if (!hint.empty()) text = FillTextFields(hint, {text});
  if (tip != nullptr) tip->SetFlags(kTipMarkerFlag, kTipMarkerFlag);
  return Show(tip, text);
}

// The cursor is the left end of the project's range, and `playCursor` changes only the wording.
// `p` must not be null.
std::string CursorTipText(CToolTip* tip, const ProjektInfo* p, bool playCursor) {
  const std::string position = Pos(p, p->pi_RangeInfo.ri_Left);
  const std::string s = Text(playCursor ? 886 : 882, playCursor ? "Play cursor: %s" : "Cursor: %s");
  const std::string text = s.empty() ? Text(667, "Current position of the Play-Cursors") + ":" + position
                                     : FillTextFields(s, {position});
  if (tip != nullptr) tip->SetFlags(kTipMarkerFlag, kTipMarkerFlag);
  return Show(tip, text);
}

std::string RangeTipText(CToolTip* tip, const ProjektInfo* p, const RangeInfo* range, int stringId) {
  const RangeInfo& r = range != nullptr ? *range : p->pi_RangeInfo;
  const std::string current = Text(667, "Current position of the Play-Cursors");
  if (r.ri_Left == r.ri_Right) return Show(tip, current + " " + Pos(p, r.ri_Left));
  // The ends may be stored in either order: 500 and 200 are shown as start 200, length 300, end
  // 500.
  const int64_t a = std::min(r.ri_Left, r.ri_Right), b = std::max(r.ri_Left, r.ri_Right);
  std::string text = FillTextFields(Text(stringId != 0 ? stringId : 883, "Field: %s  Length: %s  End: %s"),
                                    {Pos(p, a), Pos(p, b - a), Pos(p, b)});
  // With an empty table text the line is put together from the three separate labels of the range
  // display.
  if (text.empty()) {
    text = Text(668, "Field (beginning)") + " " + Pos(p, a) + "; " + Text(670, "Field Length") + " " + Pos(p, b - a) +
           "; " + Text(669, "Field (end)") + " " + Pos(p, b);
  }
  return Show(tip, text);
}

// Expects the text to be in the tip already; the callers run their builder first.
void PresentDragTooltip(CToolTip* tip) {
  if (tip == nullptr) return;
  tip->SetFlags(kTipDragFlag, kTipDragFlag);
  tip->Present();
}

void ShowMarkerTooltip(ProjektInfo* project, const MarkerListEntry* marker) {
  CToolTip* tip = GetViewToolTip(project);
  if (tip == nullptr || marker == nullptr) return;
  (void)MarkerTipText(tip, project, marker);
  PresentDragTooltip(tip);
}

void ShowRangeTooltip(ProjektInfo* project) {
  CToolTip* tip = GetViewToolTip(project);
  if (tip == nullptr) return;
  (void)RangeTipText(tip, project, nullptr, 0);
  PresentDragTooltip(tip);
}

void EndDragTooltip(ProjektInfo* project) {
  CToolTip* tip = GetViewToolTip(project);
  // Without the flag the tip belongs to a resting pointer and is left alone. A second call after
  // one drag therefore does nothing.
  if (tip == nullptr || (tip->Flags() & kTipDragFlag) == 0) return;
  tip->SetFlags(0, kTipDragFlag);
  tip->Cancel();
}

// The range text serves the dragged edge too: it names the start, the
// length and the end, whichever of them the pointer moves.
void ShowRangeEdgeTooltip(ProjektInfo* project) { ShowRangeTooltip(project); }

// The first hit wins and ends the search. A point inside a lane never falls through to the marker
// and ruler tests below, even when nothing in the lane answers.
bool ViewToolTipText(ProjektInfo* p, int32_t x, int32_t y, CToolTip* tip) {
  if (p == nullptr || IsPlaybackRunning()) return false;
  if (tip != nullptr) tip->SetFlags(0, kTipMarkerFlag);
  int pane = 0, track = -1;
  if (const ViewMapping* lane = FindPaneMappingAt(p, x, y, &pane, &track)) {
    int n = -1;
    // `n` receives the envelope's kind, which selects the wording. This comes before the project
    // kind is tested, so points get a tip in wave views too, where objects do not.
    if (const RubberListEntry* point = FindEnvelopePointAt(p, track, lane, x, y, &n)) {
      (void)ShowEnvelopePointTooltip(tip, p, n, point->value);
      return true;
    }
    if (p->pi_Kind != kProjektVirtual || (p->pi_Flags & kPiWaveViewFlag) != 0) return false;
    SampleInfo* t = GetTrackByIndex(p, track);
    if (t == nullptr) return false;
    const int64_t position = PixelToPosition(lane, x);
    // Edges, fades and the volume line before the bodies.
    for (int pass = 0; pass < 2; ++pass) {
      // Walks from the last entry back, so the later of two overlapping objects answers first.
      // Since the first pass covers every object, a handle of an earlier object still beats the
      // body of a later one.
      for (const PlayListEntry* o = ListLastAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListPrevAs(o)) {
        if (o->ple_Kind != kEntryObject) continue;
        const int code = HitTestObject(p, t, lane, pane, o, x, y, position);
        int type = 0;
        if (pass == 0) {
          switch (code) {
            case 2: case 34: type = 650; break;
            case 3: type = 652; break;
            case 4: type = 651; break;
            case 5: type = 653; break;
            case 6: type = 750; break;
            case 7: type = 751; break;
            case 8: type = 654; break;
            case kZoneEffects: type = 656; break;
            default: break;
          }
          // ObjectTipText has no text for 656 and would return empty, so this button is answered
          // here.
          if (type == 656) {
            if (tip != nullptr) tip->SetObject(o, 656);
            (void)Show(tip, Text(656, "Object FX Button\n\nOpen  Object FX Editor.\nIts state shows active object effects"));
            return true;
          }
        } else if (code == 1 || code == 33) {
          // A fade's own handles name it; its area under the body stays quiet.
          if (IsInFadeArea(p, t, lane, o, x, y)) return false;
          type = code == 1 ? 862 : 880;
        } else if (code != 0) {
          // A zone without a text of its own still covers what lies behind it.
          return false;
        }
        // A body counts as a hit even when its text is empty, as it can be for an object without a
        // name.
        if (type != 0) return !ObjectTipText(tip, p, o, type, false).empty() || type == 862;
      }
    }
    return false;
  }
  int list = 0;
  if (const MarkerListEntry* m = MarkerAt(p, x, y, &list)) {
    (void)MarkerTipText(tip, p, m);
    return true;
  }
  // The strip number counts from 1 with 0 for none, so subtracting 1 gives the pane index, or -1
  // outside the strips.
  if (const int pane = RulerStripAt(p, x, y) - 1; pane >= 0) {
    const ViewMapping* m = GetMasterMapping(p, pane);
    const RangeInfo& r = p->pi_RangeInfo;
    if (m != nullptr && r.ri_Left == r.ri_Right) {
      // The cursor glyph is a handle of its own, caught as a marker is.
      const int64_t from = PixelToPosition(m, x - kMarkerReach), to = PixelToPosition(m, x + kMarkerReach);
      // The reach is set in pixels and converted to positions at both ends, so the cursor is
      // equally easy to hit at every zoom.
      if (r.ri_Left >= from && r.ri_Left <= to && IsMarkerVisible(m, r.ri_Left)) {
        (void)CursorTipText(tip, p, false);
        return true;
      }
    }
    switch (RangeHitAt(p, m, x)) {
      case kRangeHitCurrent:
        (void)RangeTipText(tip, p, nullptr, 0);
        return true;
      // Only the newest slot looked at here, index 0 of the history, is described, under its own
      // text 885.
      case kRangeHitHistory:
        (void)RangeTipText(tip, p, &p->pi_RangeHistory[0], 885);
        return true;
      default:
        (void)Show(tip, RulerStripText());
        return true;
    }
  }
  if (const int id = RangeDisplayTextId(p, x, y); id != 0) {
    (void)Show(tip, Text(id, RangeDisplayFallback(id)));
    return true;
  }
  // Reached for points inside a pane that belong to no lane, marker, strip or range display.
  if (PaneIndexAt(p, x, y) >= 0) {
    (void)Show(tip, RulerStripText());
    return true;
  }
  return false;
}

}  // namespace rx
