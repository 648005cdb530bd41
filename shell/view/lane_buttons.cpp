/*
 * Keeps one record of self-drawn buttons per open project and places, paints, hit-tests and
 * releases them. GetViewButtons makes the record on first use; PlacePaneButtons then gives the
 * pane and channel buttons their rectangles, and a height of 0 hides a button from painting and
 * hit tests alike. Painting goes through DrawViewButton, which picks a skin state or a plain face
 * from the flags, the hovered button and the held list. The hovered pointer and the held list
 * point into the records, so ForgetViewButtons has to clear both before it frees one.
 */
#include "shell/view/button_tips.h"
#include "shell/view/lane_buttons.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "engine/edit/range_commands.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "guikit/skin/skin_elements.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/view_options.h"
#include "shell/view/envelope_edit.h"
#include "shell/view/header_buttons.h"
#include "shell/view/project_window.h"
#include "shell/view/view_state_slots.h"
#include "shell/view/vel4_view.h"
#include "shell/view/time_fields.h"
#include "shell/view/view_skin.h"

namespace rx {

namespace {

// Indexes into headerRow. PlacePaneButtons gives these two entries a height only for a wave
// project or wave view; otherwise they stay at 0 and cannot be hit.
constexpr int kHeaderRowLeftChannel = 7, kHeaderRowRightChannel = 8;
constexpr UINT kCmdLeftChannelOnly = 33834, kCmdRightChannelOnly = 33835;
constexpr uint32_t kStateWindowButton17 = 0x10000;
// Tested in ProjectViewOptions; without this bit no track header is reported as shown and header
// sliders take no new value.
constexpr uint32_t kViewOptTrackHeaders = 0x40;

// Plain faces and the zoom buttons placed without a skin.
constexpr int kPaneButtonWidth = 20;
constexpr int kPaneButtonHeight = 16;
// Kinds 4 and 5 open the pane's position and value menus.
constexpr int kPaneKindFirstMenu = 4;
// Indexed by button kind, in the same order as kPaneButtonCommands: "+" is kind 2 and posts 32772,
// "-" is kind 3 and posts 32774.
constexpr const char* kPaneButtonTexts[kPaneButtonKinds] = {"V", "2", "+", "-", "h", "v"};
constexpr int kPaneKindTracks = 1;

// The groups sit behind a unique_ptr, so a ViewButton pointer stays good while other projects come
// and go, and dies only when ForgetViewButtons erases its own entry.
std::map<const ProjektInfo*, std::unique_ptr<ViewButtonGroups>>& Store() {
  static std::map<const ProjektInfo*, std::unique_ptr<ViewButtonGroups>> store;
  return store;
}

// Points into one of the records in Store(), or is null. One pointer serves all project windows,
// so at most one button is hovered at a time.
ViewButton* g_hovered = nullptr;

// Buttons shown pressed for a while after the press that ran their action;
// the heartbeat lets them go.
struct HeldButton {
  const ProjektInfo* project;
  ViewButton* button;
  // Millisecond tick that may have wrapped past zero; compare it only by signed difference, as
  // ReleaseHeldViewButtons does.
  uint32_t releaseAt;
};
std::vector<HeldButton>& Held() {
  static std::vector<HeldButton> held;
  return held;
}

bool IsPlainArrangement(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && !(p->pi_Flags & kPiWaveView);
}

// Does not look at the wave view flag, so an arrangement switched to wave view still passes;
// callers that need the track lanes also ask IsPlainArrangement.
bool ShowsTrackHeaders(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (ProjectViewOptions(p) & kViewOptTrackHeaders) != 0;
}

HWND WindowOf(const ProjektInfo* p) {
  CVel4View* view = p != nullptr ? GetProjectView(p) : nullptr;
  return view != nullptr ? view->m_hWnd : nullptr;
}

// The window's DC for the length of a call when none was given.
class OwnDc {
 public:
  // A given DC leaves hwnd_ null, and that is how the destructor knows not to release a DC that
  // belongs to the caller. Without a window Get() stays null, which callers must test.
  OwnDc(const ProjektInfo* p, HDC given) : dc_(given) {
    if (dc_ != nullptr) return;
    hwnd_ = WindowOf(p);
    if (hwnd_ != nullptr) dc_ = ::GetDC(hwnd_);
  }
  ~OwnDc() {
    if (hwnd_ != nullptr && dc_ != nullptr) ::ReleaseDC(hwnd_, dc_);
  }
  OwnDc(const OwnDc&) = delete;
  OwnDc& operator=(const OwnDc&) = delete;
  [[nodiscard]] HDC Get() const { return dc_; }

 private:
  HWND hwnd_ = nullptr;
  HDC dc_ = nullptr;
};

void SetChecked(ViewButton* b, bool on) {
  b->flags = on ? (b->flags | kViewButtonChecked) : (b->flags & ~kViewButtonChecked);
}

// LineTo leaves out its end pixel, and the corners depend on that: the top right one takes the
// second colour, while the bottom left one keeps the first because the last stroke stops just
// short of it.
void Frame(HDC dc, int left, int top, int width, int height, COLORREF topLeft, COLORREF bottomRight) {
  HPEN a = ::CreatePen(PS_SOLID, 1, topLeft), b = ::CreatePen(PS_SOLID, 1, bottomRight);
  // The pen selected before is kept and put back at the end, since a pen still selected into a DC
  // must not be deleted.
  HGDIOBJ old = ::SelectObject(dc, a);
  ::MoveToEx(dc, left, top + height - 1, nullptr);
  ::LineTo(dc, left, top);
  ::LineTo(dc, left + width - 1, top);
  ::SelectObject(dc, b);
  ::LineTo(dc, left + width - 1, top + height - 1);
  ::LineTo(dc, left, top + height - 1);
  ::SelectObject(dc, old);
  ::DeleteObject(a);
  ::DeleteObject(b);
}

// Background mode and text colour are restored because the DC may be the caller's, with more
// drawing to follow.
void Text(HDC dc, const char* text, int x, int y, COLORREF colour) {
  const int mode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF old = ::SetTextColor(dc, colour);
  ::TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
  ::SetTextColor(dc, old);
  ::SetBkMode(dc, mode);
}

// Draws the bitmap of the wanted state at its own size if there is one; when there is none, or it
// cannot be queried, the face is built from a fill, two nested frames and the text.
void PaintFace(const ViewButton* b, HDC dc, const ProjektInfo* project, bool sunken) {
  if (b == nullptr || dc == nullptr) return;
  HBITMAP image = sunken ? b->sunkenImage : b->raisedImage;
  if (image != nullptr) {
    BITMAP info{};
    if (::GetObject(image, sizeof info, &info)) {
      HDC memory = ::CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(memory, image);
      ::BitBlt(dc, b->x, b->y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
      ::SelectObject(memory, old);
      ::DeleteDC(memory);
      return;
    }
  }
  const COLORREF face = sunken ? b->sunkenColour : static_cast<COLORREF>(b->raisedColour);
  HBRUSH brush = ::CreateSolidBrush(face);
  // FillRect leaves out the right and bottom edges, so this fills just the area inside the outer
  // frame.
  const RECT inner{b->x + 1, b->y + 1, b->x + b->width, b->y + b->height};
  ::FillRect(dc, &inner, brush);
  ::DeleteObject(brush);
  // The frame is one pixel larger than width and height, matching HitViewButton, which counts the
  // far edges as inside: x 10 and width 20 cover pixels 10 to 30. The minimum of 3 leaves the
  // inner frame, two pixels narrower, at least one pixel wide.
  const int w = std::max(b->width + 1, 3), h = b->height + 1;
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0), grey = RGB(128, 128, 128);
  Frame(dc, b->x, b->y, w, h, sunken ? black : white, sunken ? white : black);
  Frame(dc, b->x + 1, b->y + 1, w - 2, h - 2, sunken ? grey : face, sunken ? face : grey);
  // Faces of 13 rows or fewer go without their text. Otherwise a white copy one pixel down and
  // right under the black one gives a raised look; option bit 0x80 draws a single white copy at
  // the left edge instead.
  if (b->height > 13 && b->text[0] != '\0') {
    if (ProjectViewOptions(project) & 0x80) {
      Text(dc, b->text, b->x, b->y + 2, white);
    } else {
      Text(dc, b->text, b->x + 8, b->y + 2, white);
      Text(dc, b->text, b->x + 7, b->y + 1, black);
    }
  }
}

// Calls f on each button in turn until it returns true, so where buttons overlap the earlier one
// wins. Window entries 0 to 14, the indicators and the time fields are not visited and therefore
// never become the hovered button.
template <typename F>
void ForEachButton(ViewButtonGroups* g, F&& f) {
  // The search order of the hover: header row, window buttons 15..18, the
  // per-pane kinds.
  for (ViewButton& b : g->headerRow) {
    if (f(&b)) return;
  }
  for (int i = 15; i <= 18; ++i) {
    if (f(&g->window[i])) return;
  }
  for (auto& kind : g->pane) {
    for (ViewButton& b : kind) {
      if (f(&b)) return;
    }
  }
}

}  // namespace

// The pointer may be kept until ForgetViewButtons runs for the project. Code that only wants to
// look, such as ChannelButtonCommandAt, searches Store() itself so that it does not create a
// record.
ViewButtonGroups* GetViewButtons(ProjektInfo* project) {
  if (project == nullptr) return nullptr;
  auto& slot = Store()[project];
  if (!slot) slot = std::make_unique<ViewButtonGroups>();
  return slot.get();
}

void ForgetViewButtons(ProjektInfo* project) {
  ForgetViewToolTip(project);
  const auto it = Store().find(project);
  if (it == Store().end()) return;
  ViewButton* first = &it->second->pane[0][0];
  // The record begins with its button arrays and is treated as one run of ViewButtons; the
  // division rounds down, so the integers at its end add no further button.
  ViewButton* past = first + sizeof(ViewButtonGroups) / sizeof(ViewButton);
  if (g_hovered >= first && g_hovered < past) g_hovered = nullptr;
  // Must come before the erase below: a later heartbeat would otherwise clear a flag in freed
  // memory.
  std::erase_if(Held(), [project](const HeldButton& h) { return h.project == project; });
  Store().erase(it);
  ForgetTrackHeaderButtons(project);
  ForgetSnapshots(project);
}

void PaintViewButtonRaised(const ViewButton* button, HDC dc, const ProjektInfo* project) {
  PaintFace(button, dc, project, false);
}

void PaintViewButtonSunken(const ViewButton* button, HDC dc, const ProjektInfo* project) {
  PaintFace(button, dc, project, true);
}

// Hidden buttons and projects without a window or DC return 0 before anything is painted. A
// skinned button returns what the skin painter reports, a plain one 1.
int DrawViewButton(ViewButton* button, ProjektInfo* project, HDC dc) {
  if (button == nullptr || button->height <= 0) return 0;
  OwnDc own(project, dc);
  if (own.Get() == nullptr) return 0;
  if (button->skinElement != 0) {
    const bool checked = (button->flags & kViewButtonChecked) != 0, pressed = (button->flags & kViewButtonPressed) != 0;
    int state = 0;
    // State 4, the hover look, shows only on a button that is neither checked nor pressed and has
    // no override. A negative override also blocks it, but then falls through to the state taken
    // from the flags.
    if (button == g_hovered && button->stateOverride == 0 && !checked && !pressed) {
      state = 4;
    } else if (button->stateOverride > 0) {
      state = button->stateOverride;
    } else {
      // Both bits together give state 2, either one alone gives 1, none gives 0.
      state = checked && pressed ? 2 : (checked || pressed ? 1 : 0);
    }
    return PaintSkinButton(own.Get(), static_cast<int>(button->skinElement), button->x, button->y, button->width,
                           button->height, state)
               ? 1
               : 0;
  }
  // A plain face has no pressed look of its own: a button held down after
  // its press shows sunken, so that the press is seen. (The pressed bit
  // alone means more to some groups: a snapshot button that holds one.)
  if ((button->flags & kViewButtonChecked) != 0 || IsViewButtonHeld(button)) {
    PaintViewButtonSunken(button, own.Get(), project);
  } else {
    PaintViewButtonRaised(button, own.Get(), project);
  }
  return 1;
}

// Returns before `current` is touched when the window or its track headers are missing, so the
// value is stored only for a slider that can be shown.
void SetViewButtonSliderValue(ProjektInfo* project, ViewButton* button, int32_t value, ViewButton* partner) {
  const bool shown = button != nullptr && button->height > 0, partnerShown = partner != nullptr && partner->height > 0;
  if (!shown && !partnerShown) return;
  if (project == nullptr || WindowOf(project) == nullptr || (ProjectViewOptions(project) & kViewOptTrackHeaders) == 0)
    return;
  if (button != nullptr && button->height > 1) {
    // std::clamp needs its low bound not above its high one; a maximum below the minimum is
    // therefore raised to the minimum, which becomes the only value possible.
    const int32_t v = std::clamp(value, button->minimum, std::max(button->minimum, button->maximum));
    button->current = v;
    // Marks a value away from the default, or a slider flagged as marked; it chooses the lighter
    // of the two greys of an unskinned knob.
    const bool marked = v != button->defaultValue || (button->flags & kViewButtonSliderMarked) != 0;
    if (project->pi_Length > 0) {
      OwnDc own(project, nullptr);
      (void)DrawSkinSliderBackground(own.Get(), RECT{button->x, button->y, button->x + button->width,
                                                     button->y + button->height}, project);
    }
    // Widened to 64 bits because a range across most of int32 would overflow, as would the product
    // with the travel below.
    const int64_t span = static_cast<int64_t>(button->maximum) - button->minimum;
    const int travel = button->width - button->knobWidth;
    // Maps the value onto the travel left beside the knob. With width 60, knob 10 and range -32768
    // to 32768, the value 0 gives 50 * 32768 / 65536 = 25 pixels from the left; the maximum gives
    // 50, so the knob ends flush with the slider. An empty range puts it at the left edge.
    button->knobLeft = button->x + (span > 0 ? static_cast<int32_t>(travel * (v - static_cast<int64_t>(button->minimum)) / span) : 0);
    button->knobRight = button->knobLeft + button->knobWidth;
    // A temporary button lets DrawViewButton paint the knob. Being neither the hovered button nor
    // in the held list, it shows in its normal state.
    ViewButton knob;
    knob.x = button->knobLeft;
    knob.width = button->knobWidth;
    knob.y = button->y;
    knob.height = button->height;
    if (button->skinKind == 1 || button->skinKind == 2) {
      knob.skinElement = button->skinKind == 2 ? 23 : 22;
    } else {
      // Both colours are set alike, so the knob's fill does not depend on which face is painted.
      knob.raisedColour = static_cast<int32_t>(marked ? RGB(192, 192, 192) : RGB(128, 128, 128));
      knob.sunkenColour = static_cast<COLORREF>(knob.raisedColour);
    }
    if (project->pi_Length > 0) (void)DrawViewButton(&knob, project, nullptr);
  }
  // The partner under the mouse keeps its own text; only its text is copied here, not the value or
  // the knob.
  if (partner != nullptr && partner->height > 1 && partner != g_hovered && button != nullptr) {
    // At most 30 characters are copied.
    const size_t n = std::min<size_t>(std::strlen(button->text), 30);
    std::memcpy(partner->text, button->text, n);
    partner->text[n] = 0;
    (void)DrawViewButton(partner, project, nullptr);
  }
}

bool HitViewButton(const ViewButton* b, int x, int y) {
  return b != nullptr && b->height > 0 && x >= b->x && x <= b->x + b->width && y >= b->y && y <= b->y + b->height;
}

const ViewButton* GetHoveredViewButton() { return g_hovered; }

// Without a window this returns 0 and leaves the hovered button as it was. A move within the same
// button repaints nothing.
int TrackViewButtonHover(ProjektInfo* project, int x, int y) {
  ViewButtonGroups* g = project != nullptr && WindowOf(project) != nullptr ? GetViewButtons(project) : nullptr;
  if (g == nullptr) return 0;
  ViewButton* hit = nullptr;
  ForEachButton(g, [&](ViewButton* b) {
    if (!HitViewButton(b, x, y)) return false;
    hit = b;
    return true;
  });
  ViewButton* before = g_hovered;
  if (hit != before) {
    // Set before both redraws, since DrawViewButton compares with it: the old button then paints
    // without the hover look and the new one with it.
    g_hovered = hit;
    if (before != nullptr) DrawViewButton(before, project, nullptr);
    if (hit != nullptr) DrawViewButton(hit, project, nullptr);
  }
  if (hit == nullptr) return before != nullptr ? -1 : 0;
  return before != nullptr ? 1 : 2;
}

void ClearHoveredViewButton(ProjektInfo* project, bool repaint) {
  ViewButton* was = g_hovered;
  // Cleared before the redraw for the same reason; otherwise the button would be painted as still
  // hovered.
  g_hovered = nullptr;
  if (repaint && was != nullptr) DrawViewButton(was, project, nullptr);
}

void ToggleViewButton(ProjektInfo* project, ViewButton* button) {
  if (button == nullptr) return;
  button->flags ^= kViewButtonChecked;
  DrawViewButton(button, project, nullptr);
}

void DrawHeaderRowButton(int index, HDC dc, ProjektInfo* project) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g != nullptr && index >= 0 && index <= 3) DrawViewButton(&g->window[index], project, dc);
}

void DrawHeaderRowButtonLower(int index, HDC dc, ProjektInfo* project) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g != nullptr && index >= 0 && index <= 3) DrawViewButton(&g->window[index + 4], project, dc);
}

void DrawToolModeButtons(ProjektInfo* project, HDC dc) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr) return;
  // An index outside 0 to 5 matches no entry and leaves all six buttons unchecked.
  const int mode = GetToolModeIndex();
  for (int i = 0; i < 6; ++i) {
    SetChecked(&g->window[9 + i], i == mode);
    DrawViewButton(&g->window[9 + i], project, dc);
  }
}

// The checked bits are worked out afresh from the project on each call, so a change made elsewhere
// shows at the next paint without anyone updating the buttons.
void DrawWindowButtons(ProjektInfo* project, HDC dc) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr) return;
  // The first lane's sample: an arrangement's first track, a wave's sample.
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  SetChecked(&g->window[15], project->pi_VisibleEndChannels[0] > 1);
  SetChecked(&g->window[16], project->pi_ViewOptionSet != 0);
  SetChecked(&g->window[17], (project->pi_StateFlags & kStateWindowButton17) != 0);
  // An arrangement without tracks has no first sample, and the button then shows unchecked.
  SetChecked(&g->window[18], first != nullptr && (first->si_MixFlags & kTrackEnvelopeBits[0]) != 0);
  for (int i = 15; i <= 18; ++i) DrawViewButton(&g->window[i], project, dc);
}

void RedrawHeaderButtons(ProjektInfo* project, uint32_t skipMask) {
  if (!ShowsTrackHeaders(project)) return;
  ViewButtonGroups* g = GetViewButtons(project);
  // One DC is taken for the whole pass and handed on, so the buttons do not each fetch their own.
  OwnDc own(project, nullptr);
  if (own.Get() == nullptr) return;
  if (!(skipMask & 0x40)) {
    for (int i = 0; i < 4; ++i) {
      DrawHeaderRowButton(i, own.Get(), project);
      DrawHeaderRowButtonLower(i, own.Get(), project);
    }
  }
  if (!(skipMask & 0x08)) DrawViewButton(&g->headerRow[1], project, own.Get());
  // Bit 0x10 covers entries 3 to 7 and entry 11; the latter is drawn only in a plain arrangement
  // where CountTracksWithState finds at least one track for state 6.
  if (!(skipMask & 0x10)) {
    for (int i = 3; i <= 7; ++i) DrawViewButton(&g->headerRow[i], project, own.Get());
    if (IsPlainArrangement(project) && CountTracksWithState(project, 6) > 0) {
      DrawViewButton(&g->headerRow[11], project, own.Get());
    }
  }
  if (!(skipMask & 0x20)) DrawViewButton(&g->headerRow[2], project, own.Get());
  // Drawn whatever skipMask says.
  DrawToolModeButtons(project, own.Get());
}

void DrawPaneHeader(ProjektInfo* project, int pane, HDC dc) {
  if (project == nullptr || pane < 0 || pane > 2) return;
  ViewButtonGroups* g = GetViewButtons(project);
  OwnDc own(project, dc);
  if (own.Get() == nullptr) return;
  if (pane == 0 && !IsPlainArrangement(project)) {
    // The channel buttons show the choice the menu's check marks show.
    SetChecked(&g->headerRow[kHeaderRowLeftChannel], (project->pi_Flags2 & kPi2OnlyLeft) != 0);
    SetChecked(&g->headerRow[kHeaderRowRightChannel], (project->pi_Flags2 & kPi2OnlyRight) != 0);
    DrawViewButton(&g->headerRow[kHeaderRowLeftChannel], project, own.Get());
    DrawViewButton(&g->headerRow[kHeaderRowRightChannel], project, own.Get());
  }
  // The zoom buttons, then the menu buttons the skin's pane buttons stand for.
  for (int kind = 0; kind < kPaneButtonKinds; ++kind) DrawViewButton(&g->pane[kind][pane], project, own.Get());
  DrawTimeFields(project, pane, own.Get());
  DrawWindowButtons(project, own.Get());
  // The tool modes stand in pane 0's ruler, the external editor beside the
  // window buttons.
  if (pane == 0) DrawToolModeButtons(project, own.Get());
  // The external editor and the scroll arrows beside the window buttons.
  for (int entry : {11, 12, 13}) DrawViewButton(&g->headerRow[entry], project, own.Get());
}

bool IsHeaderPane(const ProjektInfo* project, int pane) { return pane == 0 && ShowsTrackHeaders(project); }

bool IsTrackHeaderShown(const ProjektInfo* project, int trackIndex) {
  // The visible tracks are a half-open range: with start 2 and end 5, tracks 2, 3 and 4 have
  // headers and 5 does not.
  return IsPlainArrangement(project) && ShowsTrackHeaders(project) &&
         trackIndex >= project->pi_VisibleStartChannels[0] && trackIndex < project->pi_VisibleEndChannels[0];
}

void PlacePaneButtons(ProjektInfo* project, const RECT* panes, int count) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr || panes == nullptr) return;
  // Right to left in the row of the pane's bottom margin: zoom out, zoom
  // in, track count, vertical zoom, the value menu, the position menu.
  constexpr int kOrder[kPaneButtonKinds] = {3, 2, kPaneKindTracks, 0, kPaneKindFirstMenu + 1, kPaneKindFirstMenu};
  // All three panes are gone through even when fewer exist, so that buttons of a pane that has
  // closed get height 0 and stop being drawn and hit.
  for (int pane = 0; pane < 3; ++pane) {
    const RECT row = pane < count ? PaneButtonRow(panes[pane]) : RECT{};
    int right = row.right;
    for (const int kind : kOrder) {
      ViewButton& b = g->pane[kind][pane];
      // The track count has tracks to count only in an arrangement.
      const bool shown = pane < count && (kind != kPaneKindTracks || IsPlainArrangement(project)) &&
                         row.bottom - row.top > kPaneButtonHeight + 2 && right - kPaneButtonWidth - 1 > row.left;
      if (!shown) {
        // A skipped button leaves `right` where it is, so the next one closes up and no gap
        // remains, for instance where a wave has no track count.
        b.height = 0;
        continue;
      }
      b.width = kPaneButtonWidth;
      b.height = kPaneButtonHeight;
      // The extra pixel keeps neighbours from sharing an edge that HitViewButton would count for
      // both. With the row ending at 400 the first button starts at 379 and reaches 399, the next
      // starts at 358 and reaches 378.
      right -= kPaneButtonWidth + 1;
      b.x = right;
      b.y = row.bottom - kPaneButtonHeight - 1;
      std::snprintf(b.text, sizeof b.text, "%s", kPaneButtonTexts[kind]);
    }
    UpdatePaneTracksButton(project, pane);
  }
  // A wave project's channel buttons sit at the bottom left of pane 0.
  const bool channels = count > 0 && (project->pi_Kind == kProjektWave || (project->pi_Flags & kPiWaveView) != 0);
  const RECT row = count > 0 ? PaneButtonRow(panes[0]) : RECT{};
  // Laid out from the left with the same spacing: in a row starting at 0, L covers 1 to 21 and R
  // 22 to 42.
  int left = row.left + 1;
  for (int entry : {kHeaderRowLeftChannel, kHeaderRowRightChannel}) {
    ViewButton& b = g->headerRow[entry];
    if (!channels || row.bottom - row.top <= kPaneButtonHeight + 2) {
      b.height = 0;
      continue;
    }
    b.x = left;
    b.y = row.bottom - kPaneButtonHeight - 1;
    b.width = kPaneButtonWidth;
    b.height = kPaneButtonHeight;
    left += kPaneButtonWidth + 1;
    std::snprintf(b.text, sizeof b.text, "%s", entry == kHeaderRowLeftChannel ? "L" : "R");
  }
}

// Works before the first placement too: no record, or buttons still at height 0, gives 0.
UINT ChannelButtonCommandAt(ProjektInfo* project, int x, int y) {
  const auto it = Store().find(project);
  if (it == Store().end()) return 0;
  if (HitViewButton(&it->second->headerRow[kHeaderRowLeftChannel], x, y)) return kCmdLeftChannelOnly;
  if (HitViewButton(&it->second->headerRow[kHeaderRowRightChannel], x, y)) return kCmdRightChannelOnly;
  return 0;
}

void UpdatePaneTracksButton(ProjektInfo* project, int pane) {
  const auto it = Store().find(project);
  if (it == Store().end() || pane < 0 || pane > 2) return;
  SetChecked(&it->second->pane[kPaneKindTracks][pane], project->pi_VisibleEndChannels[pane] >= 2);
}

void HoldViewButtonPressed(ProjektInfo* project, ViewButton* button, uint32_t nowMs, uint32_t ms) {
  if (project == nullptr || button == nullptr) return;
  button->flags |= kViewButtonPressed;
  (void)DrawViewButton(button, project, nullptr);
  // A button has one entry at most; with two, the earlier one would let it go while the later hold
  // was still running.
  for (HeldButton& h : Held()) {
    if (h.button != button) continue;
    h.releaseAt = nowMs + ms;
    return;
  }
  Held().push_back(HeldButton{project, button, nowMs + ms});
}

void ReleaseHeldViewButtons(uint32_t nowMs) {
  // Taken out first: a redraw may reach code that holds another button.
  std::vector<HeldButton> due;
  // Since the entries leave the list before the redraw, IsViewButtonHeld already answers false and
  // an unchecked plain face comes out raised.
  std::erase_if(Held(), [&](const HeldButton& h) {
    // The signed difference holds across the wrap of the millisecond counter: with releaseAt 0x10
    // and nowMs 0xFFFFFFF8 it is -24, so the button stays held, whereas a plain compare would
    // release it at once.
    if (static_cast<int32_t>(nowMs - h.releaseAt) < 0) return false;
    due.push_back(h);
    return true;
  });
  for (const HeldButton& h : due) {
    h.button->flags &= ~kViewButtonPressed;
    (void)DrawViewButton(h.button, const_cast<ProjektInfo*>(h.project), nullptr);
  }
}

bool IsViewButtonHeld(const ViewButton* button) {
  return std::any_of(Held().begin(), Held().end(), [button](const HeldButton& h) { return h.button == button; });
}

}  // namespace rx
