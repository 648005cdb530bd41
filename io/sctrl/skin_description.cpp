/*
 * Reads a skin description line by line into a tree of controls, or into the mixer layout when no
 * tree or section table is given, and writes a tree back as such text. Section lines select a
 * target and the key lines after them change it; Reader carries that state through one reading.
 * The layout reading has to come first, since the control reading consults the layout for strip
 * sections and scroll bar widths. The window section belongs ahead of the controls, because it
 * resets the offsets and sets options that are applied as controls are fetched. Writing collects
 * text in a SkinDescriptionFile, and Close puts it on disk.
 */
#include "io/sctrl/skin_description.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/sctrl/copy_string.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_gdi.h"
#include "io/sctrl/sctrl_pictures.h"

namespace rx {
namespace {

constexpr int kLineBuffer = 100;  // 99 characters and the terminator

// The offsets that "x_offset" / "y_offset" set; kept between readings until
// the next window section.
int g_xOffset = 0, g_yOffset = 0;

const char* SkipSpaces(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// The value after "key=" when the line starts with the key (spaces allowed
// before the '='); null otherwise.
const char* ValueAtStart(const char* line, const char* key) {
  const size_t n = std::strlen(key);
  if (strncasecmp(line, key, n) != 0) return nullptr;
  const char* p = SkipSpaces(line + n);
  // The '=' must follow the key directly or after spaces, so "bbox" does not match a line
  // "bbox2=..." and keys that begin alike can be tested in any order.
  return *p == '=' ? p + 1 : nullptr;
}

// The value after "key=" anywhere in the line.
const char* ValueAnywhere(const char* line, const char* key) {
  // Unlike ValueAtStart this compares with case and allows no space before the '='. The '=' in the
  // search text keeps "textcolorRGB" from matching "textcolorRGBdefault=".
  std::string k = std::string(key) + "=";
  const char* p = std::strstr(line, k.c_str());
  return p ? p + k.size() : nullptr;
}

// Reads one decimal number and ignores what follows it, so "12abc" gives 12. On failure the output
// keeps its old value, which the callers' own results rely on.
bool ParseLong(const char* p, long* out) {
  p = SkipSpaces(p);
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  if (end == p || errno == ERANGE) return false;
  // Values beyond 32 bits are no layout: keep every later sum in range.
  if (v > (1L << 24) || v < -(1L << 24)) return false;
  *out = v;
  return true;
}

// Up to four comma-separated numbers; '+' marks the form with a width and
// a height. The count of numbers read.
int ParseNumbers(const char* p, long out[4], bool* sized) {
  *sized = std::strchr(p, '+') != nullptr;
  // Stops at the first place without a number or without a comma after it, so "10,20,x" gives 2. A
  // '+' before a number is skipped here; "10,20,+30,+40" gives four numbers in the sized form.
  int n = 0;
  while (n < 4) {
    p = SkipSpaces(p);
    while (*p == '+') p = SkipSpaces(p + 1);
    long v;
    if (!ParseLong(p, &v)) break;
    out[n++] = v;
    p = SkipSpaces(p);
    // ParseLong does not say where it stopped, so the sign and the digits it took are stepped over
    // by hand.
    if (*p == '-' || *p == '+') ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    p = SkipSpaces(p);
    if (*p != ',') break;
    ++p;
  }
  return n;
}

struct Rect4 {
  int l = 0, t = 0, r = 0, b = 0;
};

// The state of one reading. The section part is reset by SectionLine, but the previous rectangle's
// size and the layout group carry on from section to section.
struct Reader {
  SctrlControl* root = nullptr;
  SctrlWindow* window = nullptr;
  const SkinSectionEntry* table = nullptr;
  bool layoutMode = false;
  // Section state.
  bool inSection = false;   // key lines count
  bool windowSection = false;
  // The index into the section table; 0 means that the name was not found, so usable rows start at
  // 1.
  int row = 0;
  int track = -1;
  int column = 0;
  int variant = 0;
  // Set once the target has been looked up. Until then track, column and skin keys still narrow
  // the search.
  bool fetched = false;
  SctrlControl* target = nullptr;
  // The slot of the section's latest bitmap key, which a following "transparency" key refers to;
  // -1 before the first one.
  int lastPicture = -1;
  int prevWidth = 0, prevHeight = 0;
  int layoutGroup = 0;

  // A rectangle of a key: false when no number was read. Fewer than four
  // numbers take the size of the previous rectangle of the reading.
  bool Rect(const char* value, Rect4* out, int* count, bool remember) {
    long v[4] = {0, 0, 0, 0};
    bool sized = false;
    const int n = ParseNumbers(value, v, &sized);
    *count = n;
    if (n < 2) return false;
    // With three numbers the third is ignored. After a rectangle of 30 by 40, "10,20" becomes
    // 10,20,40,60; before any remembered rectangle the size is 0 by 0.
    if (n < 4) {
      out->l = int(v[0]);
      out->t = int(v[1]);
      out->r = out->l + prevWidth;
      out->b = out->t + prevHeight;
    } else if (sized) {
      // Here the last two numbers are a width and a height: "10,20,+30,+40" becomes 10,20,40,60.
      out->l = int(v[0]);
      out->t = int(v[1]);
      out->r = int(v[0] + v[2]);
      out->b = int(v[1] + v[3]);
    } else {
      *out = Rect4{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    }
    if (remember) {
      prevWidth = out->r - out->l;
      prevHeight = out->b - out->t;
    }
    return true;
  }
};

// Moves the rectangle of a control and of everything inside its groups by the same distance. The
// children of a window are left where they are, even when the window itself is shifted.
void ShiftTree(SctrlControl* c, int dx, int dy) {
  c->sc_rect.left += dx;
  c->sc_rect.right += dx;
  c->sc_rect.top += dy;
  c->sc_rect.bottom += dy;
  if (SctrlGroup* g = SctrlAsGroup(c); g && g->sc_children && !SctrlIsWindow(c))
    for (SctrlControl* child = g->sc_children->first; child; child = child->sc_next) ShiftTree(child, dx, dy);
}

// Places the control at (l, t) inside its parent with the size; what lies
// inside a group moves along.
void Place(SctrlControl* c, int l, int t, int width, int height) {
  // The shift is the difference from the old relative place, so it must be done before that place
  // is overwritten. Moving from 10 to 25 shifts the whole tree by 15.
  ShiftTree(c, l - c->sc_relx, t - c->sc_rely);
  c->sc_relx = l;
  c->sc_rely = t;
  SctrlSetSize(c, width, height);
}

// Hands the window's options down to one control at the moment its section fetches it. Options
// that the window section sets later do not reach controls already fetched. Bits 0x80 and 0x100
// are those set by the window's "frames" key.
void ApplyWindowOptions(SctrlWindow* w, SctrlControl* c) {
  if (!w) return;
  const uint32_t o = w->sw_options;
  if ((o & SCTRL_OPT_MIXER_SKIN) && c->sc_kind == SCTRL_BUTTON) c->sc_style |= SCTRL_STYLE_FULL_REPAINT;
  if (o & 0x80) c->sc_style &= ~(SCTRL_STYLE_FRAME | SCTRL_STYLE_SUNKEN);
  if ((o & 0x100) && c->sc_kind == SCTRL_BUTTON) static_cast<SctrlButton*>(c)->sc_button_style &= ~SCTRL_BUTTON_SUNKEN;
  if ((o & 0x100000) && c->sc_kind == SCTRL_BUTTON) c->sc_style |= SCTRL_STYLE_HOVER;
  if ((o & SCTRL_OPT_STRIPS_BUILT) && (w->sw_background_mode == 0 || w->sw_background_mode == 4) && SctrlIsSlider(c))
    c->sc_draw_mode = 4;
}

// The control of the section, filtered by the strip rule.
SctrlControl* FetchTarget(Reader& rd) {
  const SkinSectionEntry& e = rd.table[rd.row];
  SctrlControl* c = SctrlFindControl(rd.root, e.id, -1, rd.column);
  if (!c) return nullptr;
  // A control that belongs to a strip is described only by a section with a track key. For other
  // controls the track key plays no part.
  if (c->sc_track != kSctrlNoTrack) {
    if (rd.track < 0) return nullptr;
    // With single tracks a "track=1" section is skipped and any other applies to the control
    // found. Otherwise 0 and 1 stand for even and odd strips: "track=1" is refused for a control
    // with track 2, since 2 & 1 is 0. Track values of 2 and more pass unfiltered.
    if (GetMixerLayout().options2 & kLayoutTracksSingle) {
      if (rd.track == 1) return nullptr;
    } else if (rd.track == 0 || rd.track == 1) {
      if ((c->sc_track & 1) != rd.track) return nullptr;
    }
  }
  ApplyWindowOptions(rd.window, c);
  return c;
}

// Stores one key of the window section in the shared mixer layout, going through tables for plain
// numbers, section heights and option bits. A key whose value is no number leaves the layout
// unchanged and gives false.
bool LayoutKey(const char* line) {
  MixerLayout& l = GetMixerLayout();
  long v;
  const struct {
    const char* key;
    int32_t* field;
  } numbers[] = {{"tail_top", &l.tail_top},         {"track_height", &l.track_height},
                 {"head_width", &l.head_width},     {"track_width", &l.track_width},
                 {"master_width", &l.master_width}, {"tail_width", &l.tail_width},
                 {"mixer_height", &l.mixer_height}, {"init_vistracks", &l.init_vistracks},
                 {"visible_auxes", &l.visible_auxes}, {"visible_masterdirectxslots", &l.visible_master_slots},
                 {"visible_trackpluginslots", &l.visible_track_slots}, {"visible_snapshots", &l.visible_snapshots},
                 {"itu_surround", &l.itu_surround}};
  for (const auto& n : numbers)
    if (const char* p = ValueAtStart(line, n.key); p && ParseLong(p, &v)) {
      *n.field = int32_t(v);
      return true;
    }
  const struct {
    const char* key;
    int group;
  } heights[] = {{"aux_height", 1},    {"fx_height", 2},     {"main_height", 3},   {"eq_height", 6},
                 {"input_height", 7},  {"aux_height2", 8},   {"fx_height2", 9},    {"input_height0", 14},
                 {"aux_height0", 15},  {"fx_height0", 16},   {"eq_height0", 17},   {"midi_height0", 18},
                 {"midi_height", 19},  {"midi_height2", 20}, {"input_height2", 21}, {"eq_height2", 22},
                 {"info_height0", 23}, {"info_height", 24}};
  for (const auto& h : heights)
    if (const char* p = ValueAtStart(line, h.key); p && ParseLong(p, &v)) {
      // The number beside each key is the index in section_height, so the order of the table's
      // rows does not matter.
      l.section_height[h.group] = int32_t(v);
      return true;
    }
  const struct {
    const char* key;
    uint32_t* word;
    uint32_t bit;
  } bits[] = {{"print_snapshot_numbers", &l.options1, kLayoutPrintSnapshotNumbers},
              {"transport", &l.options1, kLayoutTransport},
              {"tracks_single", &l.options2, kLayoutTracksSingle},
              {"tracks_verticalpairs", &l.options2, kLayoutTracksVerticalPairs},
              {"eq_bypassswitch", &l.options2, kLayoutEqBypassSwitch},
              {"aux_bypassswitch", &l.options2, kLayoutAuxBypassSwitch},
              {"aux_nodestination", &l.options2, kLayoutAuxNoDestination},
              {"tiled_scrollbar", &l.options2, kLayoutTiledScrollbar},
              {"paint_selections_complete_track", &l.options2, kLayoutSelectionsWholeTrack},
              {"separate_record_button", &l.options2, kLayoutSeparateRecord},
              {"separate_midiin_button", &l.options2, kLayoutSeparateMidiIn}};
  for (const auto& b : bits)
    if (const char* p = ValueAtStart(line, b.key); p && ParseLong(p, &v)) {
      // Zero and negative values both clear the bit; 1 and above set it.
      if (v >= 1) *b.word |= b.bit;
      else *b.word &= ~b.bit;
      return true;
    }
  if (const char* p = ValueAtStart(line, "fader_minDB"); p && ParseLong(p, &v)) {
    // Just two floors are possible: -90 is taken as written and any other number becomes -70.
    l.fader_min_db = v == -90 ? -90.0f : -70.0f;
    return true;
  }
  return false;
}

// In the layout reading the mere presence of a section can switch an option on. A GROUP_ section
// sets the layout group, which then holds for the sections after it until another GROUP_ name
// comes.
void LayoutSection(Reader& rd, const char* name) {
  MixerLayout& l = GetMixerLayout();
  if (strcasecmp(name, "GROUP_HEAD") == 0) rd.layoutGroup = 700;
  else if (strcasecmp(name, "GROUP_MASTER") == 0 || strcasecmp(name, "GROUP_MASTER_GRANDIA") == 0) rd.layoutGroup = 702;
  else if (strcasecmp(name, "GROUP_TAIL") == 0) rd.layoutGroup = 703;
  else if (strncasecmp(name, "GROUP_", 6) == 0) rd.layoutGroup = 0;
  const struct {
    const char* name;
    uint32_t bit;
  } present[] = {{"EQFREQ_KNOB", kLayoutEqFreqKnob},       {"EQQ_KNOB", kLayoutEqQKnob},
                 {"DYNTHRESH_KNOB", kLayoutDynThreshKnob}, {"DELAYLEN_KNOB", kLayoutDelayLenKnob},
                 {"TRACK_PEAKMETER_TYPE", kLayoutPeakMeterType}, {"CLIP_BUTTON", kLayoutClipButton},
                 {"TEXT_INFO", kLayoutTextInfo}};
  for (const auto& p : present)
    if (strcasecmp(name, p.name) == 0) l.options2 |= p.bit;
  // These two names count only inside their group: the snapshot screen in the tail (703), the
  // effects hide button in the head (700).
  if (rd.layoutGroup == 703 && strcasecmp(name, "SNAPSHOT_SCREEN") == 0) l.options1 |= kLayoutSnapshotScreen;
  if (rd.layoutGroup == 700 && strcasecmp(name, "HIDEFX_BUTTON") == 0) l.options1 |= kLayoutHeadHideFx;
}

// The file name of a picture key and its optional part rectangle.
bool PictureValue(const char* value, char* name, int size, const char** rest) {
  // The quotes are optional. The name ends at a comma, at the closing quote or when the buffer is
  // full, and loses its trailing blanks; the text after the comma is handed back for the part
  // rectangle. For "knob.bmp",10,20 that is knob.bmp and 10,20.
  value = SkipSpaces(value);
  bool quoted = *value == '"';
  if (quoted) ++value;
  int n = 0;
  while (*value && *value != ',' && !(quoted && *value == '"') && n < size - 1) name[n++] = *value++;
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t')) --n;
  name[n] = '\0';
  if (quoted && *value == '"') ++value;
  while (*value && *value != ',') ++value;
  *rest = *value == ',' ? value + 1 : nullptr;
  return n > 0;
}

void PictureKey(Reader& rd, SctrlControl* c, int slot, const char* value) {
  char name[kLineBuffer];
  const char* rest = nullptr;
  if (!PictureValue(value, name, sizeof name, &rest)) return;
  // A fader keeps its marker and its small body outside the picture slots, so bitmap3 and bitmap4
  // are loaded elsewhere for it.
  SctrlSlider* fader = c->sc_kind == SCTRL_FADER ? static_cast<SctrlSlider*>(c) : nullptr;
  SctrlPicture* picture = nullptr;
  if (fader && slot == 3) {
    SctrlLoadMarkerPicture(c, name);
    picture = fader->sc_marker_picture;
  } else if (fader && slot == 4) {
    SctrlLoadSmallBodyPicture(c, name);
    picture = fader->sc_small_body;
  } else {
    SctrlLoadPicture(c, slot, name);
    picture = c->sc_picture[slot];
  }
  rd.lastPicture = slot;
  Rect4 r;
  int count = 0;
  // The part's size is remembered, so a later rectangle with only two numbers takes its size from
  // this one.
  const bool haveRect = rest && rd.Rect(rest, &r, &count, true);
  if (haveRect && slot < kSctrlPictureSlots) {
    // An empty width or height is filled from the picture. With no earlier rectangle,
    // "a.bmp,10,20" for a picture of 30 by 40 gives the part 10,20,40,60; after a bbox the bbox
    // size would be used instead.
    if (r.r == r.l && PictureWidth(picture) > 0) r.r = r.l + PictureWidth(picture);
    if (r.b == r.t && PictureHeight(picture) > 0) r.b = r.t + PictureHeight(picture);
    c->sc_part[slot] = RECT{r.l, r.t, r.r, r.b};
  }
  // For a fader this is the height of picture 1: of its part when one is given, otherwise of the
  // whole picture.
  if (fader && slot == 1) fader->sc_geom[2] = haveRect ? r.b - r.t : PictureHeight(picture);
  // Takes back the full repaint that ApplyWindowOptions gives to the buttons of a mixer skin, once
  // the button has a picture in slot 1.
  if (slot == 1 && c->sc_kind == SCTRL_BUTTON) c->sc_style &= ~SCTRL_STYLE_FULL_REPAINT;
}

// Keys of a control section (and the control keys of the window section).
bool ControlKey(Reader& rd, SctrlControl* c, const char* line) {
  // The result tells whether the key was recognised, not whether its value was good: a malformed
  // "bbox" is used up without effect. False lets KeyLine try the window keys, so a key accepted
  // here does not reach WindowKey.
  long v;
  Rect4 r;
  int count = 0;
  SctrlSlider* slider = SctrlAsSlider(c);
  if (const char* p = ValueAtStart(line, "bbox")) {
    if (!rd.Rect(p, &r, &count, true)) return true;
    // The offset is added to both edges and so moves the control without resizing it. With
    // x_offset=100, a left and right of 10 and 40 become 110 and 140, still 30 wide.
    r.l += g_xOffset;
    r.r += g_xOffset;
    r.t += g_yOffset;
    r.b += g_yOffset;
    // The window takes only its size from the rectangle. Its own place becomes 0,0, the origin
    // that the controls' places are measured from.
    if (SctrlIsWindow(c) && rd.windowSection) {
      auto* w = static_cast<SctrlWindow*>(c);
      w->sw_size[0] = r.r - r.l;
      w->sw_size[1] = r.b - r.t;
      w->sw_pos[0] = w->sw_pos[1] = 0;
      w->sc_relx = w->sc_rely = 0;
      w->sc_rect = RECT{0, 0, r.r - r.l, r.b - r.t};
      SctrlSetSize(w, r.r - r.l, r.b - r.t);
      return true;
    }
    Place(c, r.l, r.t, r.r - r.l, r.b - r.t);
    if (c->sc_kind == SCTRL_SCROLLBAR && rd.window && rd.window->sc_kind == SCTRL_MIXER_WINDOW) {
      // Fits the mixer's scroll bar to the number of strips in view; the width as written is for 8
      // of them. With 24 strips, offset 0 and paired tracks, k is 2 and 24 / 2 - 8 / 2 = 8 track
      // widths are added; with single tracks it is 16. Fewer than 8 strips make it narrower.
      const int k = (GetMixerLayout().options2 & kLayoutTracksSingle) ? 1 : 2;
      const SctrlWindow* w = rd.window;
      SctrlSetSize(c, c->sc_width + GetMixerLayout().track_width * ((w->sw_visible_strips - w->sw_strip_offset) / k - 8 / k),
                   c->sc_height);
    }
    // Only a meter wider than it is tall gets this option bit; a square one does not.
    if (c->sc_kind == SCTRL_PEAKMETER && c->sc_height < c->sc_width) static_cast<SctrlMeter*>(c)->sc_meter_options |= 0x1;
    return true;
  }
  if (const char* p = ValueAtStart(line, "bbox2")) {
    // Not remembered, so this rectangle can borrow the size of an earlier one but does not pass
    // its own on to the pictures that follow.
    if (!rd.Rect(p, &r, &count, false)) return true;
    r.l += g_xOffset;
    r.r += g_xOffset;
    r.t += g_yOffset;
    r.b += g_yOffset;
    if (c->sc_kind == SCTRL_SURROUND_PAN_DISPLAY) {
      int* plot = static_cast<SctrlPanDisplay*>(c)->sc_plot_rect;
      plot[0] = r.l, plot[1] = r.t, plot[2] = r.r, plot[3] = r.b;
    } else if (c->sc_kind == SCTRL_HFADER) {
      int* bar = slider->sc_bar_rect;
      bar[0] = r.l, bar[1] = r.t, bar[2] = r.r, bar[3] = r.b;
    } else {
      // For the remaining kinds the rectangle places the text. The right and bottom edges change
      // only when all four numbers are given, because a borrowed size would say nothing about the
      // text.
      c->sc_text_dx = r.l;
      c->sc_text_dy = r.t;
      if (count >= 4) {
        c->sc_text_right = r.r;
        c->sc_text_bottom = r.b;
      }
    }
    return true;
  }
  if (const char* p = ValueAtStart(line, "bbox3")) {
    // Only the width is kept, which is why the offsets are not added here.
    if (rd.Rect(p, &r, &count, false) && count >= 4 && c->sc_kind == SCTRL_HFADER) slider->sc_geom[0] = r.r - r.l;
    return true;
  }
  if (ValueAtStart(line, "colorrect")) return true;  // an element key
  if (const char* p = ValueAtStart(line, "vbox")) {
    if (slider && rd.Rect(p, &r, &count, false)) {
      // The box is stored as left, top, width and height, unlike the edges in the text: 5,40,35,52
      // is kept as 5,40,30,12 when the offsets are 0. WriteLeaf turns it back into edges.
      slider->sc_value_box[0] = r.l + g_xOffset;
      slider->sc_value_box[1] = r.t + g_yOffset;
      slider->sc_value_box[2] = r.r - r.l;
      slider->sc_value_box[3] = r.b - r.t;
      slider->sc_slider_style |= SCTRL_SLIDER_VALUE_BOX | SCTRL_SLIDER_BOX_EDIT;
    }
    return true;
  }
  if (ParseSkinNumberKey(line, "textsize", &v)) {
    // Only the two low bits count. 1 is small, 2 normal and 3 large; 0 leaves the font alone. The
    // small and large bits exclude each other, so setting one clears the other.
    switch (v & 3) {
      case 1: c->sc_style = (c->sc_style | SCTRL_STYLE_SMALL_FONT) & ~SCTRL_STYLE_LARGE_FONT; break;
      case 2: c->sc_style &= ~(SCTRL_STYLE_SMALL_FONT | SCTRL_STYLE_LARGE_FONT); break;
      case 3: c->sc_style = (c->sc_style | SCTRL_STYLE_LARGE_FONT) & ~SCTRL_STYLE_SMALL_FONT; break;
      default: break;
    }
    return true;
  }
  if (ParseSkinNumberKey(line, "textoptions", &v)) {
    // Bit i of the value switches bits[i], and a bit that is not given is cleared. The value 3
    // means shadow and centred without the other two fonts.
    const uint32_t bits[4] = {SCTRL_STYLE_SHADOW, SCTRL_STYLE_CENTRED, SCTRL_STYLE_FONT4, SCTRL_STYLE_FONT3};
    for (int i = 0; i < 4; ++i) {
      if (v & (1L << i)) c->sc_style |= bits[i];
      else c->sc_style &= ~bits[i];
    }
    return true;
  }
  if (ParseSkinNumberKey(line, "colorreplace", &v)) {
    if (v & 1) c->sc_state |= SCTRL_STATE_COLOUR_REPLACE;
    else c->sc_state &= ~SCTRL_STATE_COLOUR_REPLACE;
    return true;
  }
  COLORREF colour;
  if (ParseSkinColourKey(line, "textcolorRGB", &colour)) {
    // For a slider this sets the default colour too, so "textcolorRGBdefault" has an effect of its
    // own only when it comes later in the section.
    if (slider) slider->sc_value_colour = slider->sc_value_colour_default = colour;
    else c->sc_text_colour = colour;
    return true;
  }
  if (ParseSkinColourKey(line, "textcolorRGBdefault", &colour)) {
    if (slider) slider->sc_value_colour_default = colour;
    return true;
  }
  if (ParseSkinColourKey(line, "fillcolorRGB", &colour)) return c->sc_colour[1] = colour, true;
  if (ParseSkinColourKey(line, "fillcolorRGBdefault", &colour)) return c->sc_colour[4] = colour, true;
  if (ParseSkinColourKey(line, "fillcolor2RGB", &colour)) return c->sc_colour[2] = colour, true;
  if (ParseSkinColourKey(line, "transparency", &colour)) {
    // Applies to the picture of the section's latest bitmap key, so it has to follow that line. A
    // fader's marker and small body are looked up where PictureKey put them.
    SctrlPicture* p = nullptr;
    if (rd.lastPicture >= 0 && rd.lastPicture < kSctrlPictureSlots) p = c->sc_picture[rd.lastPicture];
    if (c->sc_kind == SCTRL_FADER && rd.lastPicture == 3) p = slider->sc_marker_picture;
    if (c->sc_kind == SCTRL_FADER && rd.lastPicture == 4) p = slider->sc_small_body;
    SctrlSetPictureTransparent(p, colour);
    return true;
  }
  if (const char* p = ValueAtStart(line, "text")) {
    char text[kLineBuffer];
    // A quoted value is the new text. Without quotes only 0 means something: it empties the text
    // and marks the control as having none, which WriteLeaf writes as "text=0".
    if (ParseSkinTextKey(line, "text", text, kSctrlTextSize)) {
      CopyStringN(c->sc_text, text, kSctrlTextSize);
    } else if (ParseLong(p, &v) && v == 0) {
      c->sc_text[0] = '\0';
      c->sc_state |= SCTRL_STATE_NO_TEXT;
    }
    return true;
  }
  if (SctrlScrollbar* s = SctrlAsScrollbar(c)) {
    if (ParseSkinColourKey(line, "clr_scroll", &colour)) return s->sc_scroll_colour = colour, true;
    if (ParseSkinColourKey(line, "clr_scrollsmall", &colour)) return s->sc_scroll_colour2 = colour, true;
    if (ParseSkinColourKey(line, "clr_outlight", &colour)) return s->sc_out_light = colour, true;
    if (ParseSkinColourKey(line, "clr_outdark", &colour)) return s->sc_out_dark = colour, true;
    if (ParseSkinNumberKey(line, "frames", &v)) {
      // Only 0 does anything here. The window's own "frames" key is a different one, with bits,
      // and is read in WindowKey.
      if (v == 0) s->sc_scroll_options |= 0x1;
      return true;
    }
  }
  if (std::strncmp(line, "visualgroup=", 12) == 0) {
    const int g = ParseVisualGroup(line + 12);
    // A group set by a description is stored negated, and WriteLeaf writes only negative groups,
    // so groups from elsewhere do not get into the file.
    if (g > 0) c->sc_group = -g;
    return true;
  }
  // The keys that depend on the kind test it line by line, so this one belongs before them in the
  // section. WriteLeaf puts it ahead of the boxes for that reason.
  if (ParseSkinNumberKey(line, "controltype", &v)) {
    if (v == 0) SctrlChangeSliderKind(c, SCTRL_KNOB);
    else if (v == 1) SctrlChangeSliderKind(c, SCTRL_FADER);
    else if (v == 2) SctrlChangeSliderKind(c, SCTRL_HFADER);
    return true;
  }
  if (c->sc_kind == SCTRL_KNOB) {
    // What the entries of sc_geom hold depends on the slider kind: a knob has its offsets in 0 and
    // 1 and its radii in 2 and 3, while a fader keeps a picture height in 2.
    const struct {
      const char* key;
      int index;
    } knob[] = {{"r_outside", 2}, {"r_inside", 3}, {"r_xoffset", 0}, {"r_yoffset", 1}};
    for (const auto& k : knob)
      if (ParseSkinNumberKey(line, k.key, &v)) return slider->sc_geom[k.index] = int(v), true;
  }
  if (ValueAtStart(line, "y_hide")) return true;  // an element key
  if (strncasecmp(line, "bitmap", 6) == 0) {
    const char* p = line + 6;
    int slot = -1;
    // One digit names the slot and "_hi" stands for slot 8. In "bitmap12=" the second digit is not
    // an '=', so the line is refused.
    if (std::isdigit(static_cast<unsigned char>(*p))) slot = *p++ - '0';
    else if (strncasecmp(p, "_hi", 3) == 0) slot = 8, p += 3;
    p = SkipSpaces(p);
    if (slot < 0 || *p != '=') return false;
    if (slot == 9) return true;  // not a control's picture
    PictureKey(rd, c, slot, p + 1);
    return true;
  }
  return false;
}

// Handles the keys of the window section that ControlKey did not take. Besides the window itself
// many of them change the mixer colours, which are shared by the whole program.
bool WindowKey(Reader& rd, SctrlWindow* w, const char* line) {
  long v;
  COLORREF colour;
  const struct {
    const char* key;
    uint32_t bit;
  } options[] = {{"caption", 0x1}, {"resize", 0x4}, {"globaldrag", 0x2}, {"child", 0x80000}};
  for (const auto& o : options)
    if (ParseSkinNumberKey(line, o.key, &v)) {
      if (v) w->sw_options |= o.bit;
      else w->sw_options &= ~o.bit;
      return true;
    }
  if (ParseSkinColourKey(line, "textcolorRGBglobal", &colour)) return w->sw_text_colour = colour, true;
  if (ParseSkinColourKey(line, "textcolorRGBglobalinactive", &colour)) return w->sw_text_colour_inactive = colour, true;
  if (const char* p = ValueAtStart(line, "backgroundmode")) {
    p = SkipSpaces(p);
    if (strncasecmp(p, "tiled", 5) == 0) w->sw_background_mode = 1;
    else if (strncasecmp(p, "single", 6) == 0) w->sw_background_mode = 0;
    else if (strncasecmp(p, "parts", 5) == 0) w->sw_background_mode = 4;
    return true;
  }
  if (ParseSkinNumberKey(line, "frames", &v)) {
    // Bit 0 keeps the frames and bit 1 flattens the buttons: 0 removes the frames, 2 does both,
    // and 3 keeps the frames but takes the sunken look from buttons.
    if (v & 1) {
      w->sw_options &= ~0x80u;
    } else {
      w->sw_options |= 0x80u;
      // The strips of a mixer lose their frames at once. Other controls lose theirs in
      // ApplyWindowOptions, when their section fetches them.
      if (w->sc_kind == SCTRL_MIXER_WINDOW)
        SctrlWalk(w, -1, [](SctrlControl* c) {
          if (c->sc_kind == SCTRL_STRIP) c->sc_style &= ~(SCTRL_STYLE_FRAME | SCTRL_STYLE_SUNKEN);
          return false;
        });
    }
    if (v & 2) w->sw_options |= 0x100u;
    return true;
  }
  MixerColours& mc = GetMixerColours();
  // The row is the index in section_bg. The empty row holds the place of index 2, which has no
  // keys, so that the later rows keep their numbers.
  const char* bgKeys[7][2] = {{"clr_auxbg1", "clr_auxbg2"}, {"clr_delbg1", "clr_delbg2"}, {nullptr, nullptr},
                              {"clr_equbg1", "clr_equbg2"}, {"clr_panbg1", "clr_panbg2"}, {"clr_volbg1", "clr_volbg2"},
                              {"clr_rightbg1", "clr_rightbg2"}};
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 2; ++j)
      if (bgKeys[i][j] && ParseSkinColourKey(line, bgKeys[i][j], &colour)) return mc.section_bg[i][j] = colour, true;
  if (ParseSkinColourKey(line, "clr_value", &colour)) return mc.value = colour, true;
  if (ParseSkinColourKey(line, "clr_grayedpeak", &colour)) return mc.grayed_peak = colour, true;
  if (ParseSkinColourKey(line, "clr_active_snapshot_text", &colour)) return mc.active_snapshot_text = colour, true;
  if (ParseSkinColourKey(line, "clr_knobmark", &colour)) {
    mc.knob_mark = colour;
    // The pen is set along with the stored colour; 11 is the pen for the mark and 12, below, the
    // one for its default.
    SctrlSetKnobMarkPen(11, colour);
    return true;
  }
  if (ParseSkinColourKey(line, "clr_knobmarkdef", &colour)) {
    mc.knob_mark_default = colour;
    SctrlSetKnobMarkPen(12, colour);
    return true;
  }
  if (ParseSkinNumberKey(line, "zoomed_faderscale", &v)) return mc.zoomed_fader_scale = int(v), true;
  if (ParseSkinNumberKey(line, "showplaystate", &v)) {
    if (v) mc.display_flags |= 0x4;
    else mc.display_flags &= ~0x4u;
    return true;
  }
  if (ParseSkinNumberKey(line, "showoscistate", &v)) {
    // The flag and the button's behaviour change together, and neither changes when the window has
    // no button 411. When off, the button is momentary and goes back to variant 0.
    SctrlButton* osci = SctrlAsButton(SctrlFindControl(w, 411, -1, -1));
    if (osci) {
      if (v) {
        mc.display_flags |= 0x10;
        osci->sc_button_style &= ~SCTRL_BUTTON_MOMENTARY;
      } else {
        mc.display_flags &= ~0x10u;
        osci->sc_button_style |= SCTRL_BUTTON_MOMENTARY;
        osci->sc_variant = 0;
      }
    }
    return true;
  }
  if (ParseSkinNumberKey(line, "paint_selections", &v)) {
    // The old mode is cleared first, so 0 ends with no bits set. The higher modes include the bits
    // of the lower ones: 0x100, 0x300, 0x700. From 3 on the number itself is kept as well.
    w->sw_mode &= ~0x700u;
    if (v == 1) w->sw_mode |= 0x100;
    else if (v == 2) w->sw_mode |= 0x300;
    else if (v >= 3) {
      w->sw_mode |= 0x700;
      mc.paint_selections = int(v);
    }
    return true;
  }
  (void)rd;
  return false;
}

// Starts a section by dropping everything known of the last one. The control is not looked up yet,
// because the keys that choose among several with the same id are still to come.
void SectionLine(Reader& rd, const char* line) {
  rd.track = -1;
  rd.column = 0;
  rd.variant = 0;
  rd.target = nullptr;
  rd.fetched = false;
  rd.lastPicture = -1;
  rd.windowSection = false;
  rd.row = 0;
  // The last bracket ends the name. Without one, the keys that follow are skipped until the next
  // good section line, except for the offsets.
  const char* close = std::strrchr(line, ']');
  if (!close) {
    rd.inSection = false;
    return;
  }
  char name[kLineBuffer];
  const int n = std::min<int>(int(close - line - 1), kLineBuffer - 1);
  std::memcpy(name, line + 1, size_t(n));
  name[n] = '\0';
  if (strcasecmp(name, "dialog") == 0) {
    // Only the window section resets the offsets. Its target is known already, so it is marked as
    // fetched and no control is searched for.
    g_xOffset = g_yOffset = 0;
    rd.inSection = true;
    rd.windowSection = true;
    rd.target = SctrlIsWindow(rd.root) ? rd.root : nullptr;
    rd.fetched = true;
    return;
  }
  if (rd.layoutMode) {
    LayoutSection(rd, name);
    rd.inSection = false;  // only the window section has layout keys
    return;
  }
  rd.row = FindSectionEntryByName(rd.table, name);
  rd.inSection = rd.row != 0;
}

void KeyLine(Reader& rd, const char* line) {
  long v;
  // The offsets are read before the section is checked, so they count even inside a section that
  // is being skipped, and they hold for the sections after it.
  if (ParseSkinNumberKey(line, "x_offset", &v)) {
    g_xOffset = int(v);
    return;
  }
  if (ParseSkinNumberKey(line, "y_offset", &v)) {
    g_yOffset = int(v);
    return;
  }
  if (!rd.inSection) return;
  if (rd.layoutMode) {
    if (rd.windowSection) LayoutKey(line);
    return;
  }
  if (!rd.fetched) {
    // These keys count only ahead of the section's other keys. The first other key fetches the
    // control and is then applied to it itself; a "track" after that no longer selects anything.
    if (ParseSkinNumberKey(line, "track", &v)) return void(rd.track = int(v));
    if (ParseSkinNumberKey(line, "column", &v)) return void(rd.column = int(v));
    if (ParseSkinNumberKey(line, "skin", &v)) return void(rd.variant = int(v));
    rd.target = FetchTarget(rd);
    rd.fetched = true;
    if (!rd.target) {
      // Without a control the rest of the section is skipped, instead of searching again for each
      // line.
      rd.inSection = false;
      return;
    }
  }
  if (!rd.target) return;
  if (ControlKey(rd, rd.target, line)) return;
  if (rd.windowSection && SctrlIsWindow(rd.target)) WindowKey(rd, static_cast<SctrlWindow*>(rd.target), line);
}

}  // namespace

// Gives 1 when the line has the key and a readable number. Otherwise the result is 0 and the
// caller's value is untouched.
int ParseSkinNumberKey(const char* line, const char* key, long* value) {
  if (!line || !key || !value) return 0;
  const char* p = ValueAtStart(line, key);
  return p && ParseLong(p, value) ? 1 : 0;
}

int ParseSkinColourKey(const char* line, const char* key, COLORREF* colour) {
  if (!line || !key || !colour) return 0;
  const char* p = ValueAnywhere(line, key);
  if (!p) return 0;
  long v[4];
  bool sized = false;
  const int n = ParseNumbers(p, v, &sized);
  // Three numbers are red, green and blue, with red in the lowest byte: 255,128,0 gives 255 + 256
  // * 128 = 33023. Each is cut to 8 bits, so 256 counts as 0.
  if (n >= 3) {
    *colour = COLORREF((v[0] & 0xFF) + 256 * (v[1] & 0xFF) + 65536 * (v[2] & 0xFF));
    return 1;
  }
  // One or two numbers: the first is the whole colour value. The limit in ParseLong leaves room
  // for white, 16777215.
  if (n >= 1) {
    *colour = COLORREF(v[0]);
    return 1;
  }
  return 0;
}

int ParseSkinTextKey(const char* line, const char* key, char* buffer, int length) {
  if (!line || !key || !buffer || length < 1) return 0;
  const char* p = ValueAtStart(line, key);
  if (!p) return 0;
  p = SkipSpaces(p);
  if (*p != '"') return 0;
  ++p;
  const char* end = std::strchr(p, '"');
  if (!end) end = p + std::strlen(p);  // an unclosed text runs to the line's end
  // The length counts the terminator, so "abc" asks for 4, or for less when the caller's buffer is
  // smaller.
  CopyStringN(buffer, p, std::min<int>(length, int(end - p) + 1));
  return 1;
}

// Calls visit for each line that is neither empty nor a comment starting with ';'. The line lies
// in a buffer that the next one overwrites, so the visitor must copy what it wants to keep.
void ForEachSkinLine(const char* text, size_t length, const std::function<void(const char* line)>& visit) {
  if (!text) return;
  size_t i = 0;
  char line[kLineBuffer];
  while (i < length) {
    size_t end = i;
    while (end < length && text[end] != '\n' && text[end] != '\r' && text[end] != '\0') ++end;
    // A line of more than 99 characters is cut, and its tail is dropped rather than read as a line
    // of its own, because the next line starts after the real end.
    const size_t n = std::min<size_t>(end - i, kLineBuffer - 1);
    std::memcpy(line, text + i, n);
    line[n] = '\0';
    // Steps over one separator. The two characters of a "\r\n" therefore yield an empty line in
    // between, which the next check drops.
    i = end + 1;
    if (n == 0 || line[0] == ';') continue;
    visit(line);
  }
}

int ParseSkinNumbers(const char* value, long out[4], bool* sized) {
  bool s = false;
  // A missing value or output counts as no numbers, and the sized flag is then false.
  const int n = value && out ? ParseNumbers(value, out, &s) : 0;
  if (sized) *sized = s;
  return n;
}

const char* SkinKeyValue(const char* line, const char* key) { return line && key ? ValueAtStart(line, key) : nullptr; }
// A reference to the reading's own variable: a value set through it moves the rectangles read
// afterwards, until a window section or an offset key changes it.
int& SkinXOffset() { return g_xOffset; }
int& SkinYOffset() { return g_yOffset; }

int ReadSkinDescription(SctrlControl* root, const SkinSectionEntry* table, const char* text, size_t length,
                        int skinIndex) {
  (void)skinIndex;
  // Text that is empty or as long as the limit is refused before anything changes. Past this point
  // the result is 1, even when no line was understood.
  if (!text || length == 0 || length >= kSkinDescriptionLimit) return 0;
  Reader rd;
  rd.root = root;
  rd.window = root ? root->sc_window : nullptr;
  rd.table = table;
  // Without a root or a table there is nothing to find controls in, so the reading fills the mixer
  // layout instead.
  rd.layoutMode = !root || !table;
  if (rd.layoutMode) rd.root = nullptr;
  ForEachSkinLine(text, length, [&](const char* line) {
    if (line[0] == '[') SectionLine(rd, line);
    else KeyLine(rd, line);
  });
  return 1;
}

bool ReadSkinFileText(const std::string& path, std::string* text) {
  text->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // One byte past the limit tells an oversized file without reading it all.
  std::string bytes(kSkinDescriptionLimit, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  // A file shorter than the buffer ends the read early and puts the stream into a failed state, so
  // the count of bytes is used and not the state.
  bytes.resize(size_t(in.gcount()));
  // A file that fills the buffer is refused, so at most kSkinDescriptionLimit - 1 bytes pass, the
  // same bound that ReadSkinDescription sets.
  if (bytes.empty() || bytes.size() >= kSkinDescriptionLimit) return false;
  *text = std::move(bytes);
  return true;
}

int LoadSkinDescription(SctrlControl* window, const char* folder, const char* fileName, const SkinSectionEntry* table,
                        int skinIndex) {
  if (!fileName) return 0;
  std::string dir;
  if (window && window->sc_window && window->sc_window->sw_pictures) {
    const std::string& path = window->sc_window->sw_pictures->pl_path;
    // The picture path may list several folders separated by ';', and the description is taken
    // from the first. The folder argument counts only for a window without a picture list.
    dir = path.substr(0, path.find(';'));
  } else if (folder) {
    dir = folder;
  }
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string text;
  if (!ReadSkinFileText(dir + fileName, &text)) return 0;
  return ReadSkinDescription(window, table, text.data(), text.size(), skinIndex);
}

// Keeps the head of an existing file, up to and including the line that starts with
// [END_OF_HEADER], so that a save can put it back unchanged. Without such a line the header stays
// empty and the caller is told.
SkinDescriptionFile::SkinDescriptionFile(const std::string& path, bool* headerMissing) : path_(path) {
  bool missing = true;
  // The header is looked for within the size a description may have, so
  // that a file that never ends cannot hold the designer's save.
  std::string old(kSkinDescriptionLimit, '\0');
  {
    std::ifstream in(path, std::ios::binary);
    if (in) in.read(old.data(), std::streamsize(old.size()));
    // For a file that could not be opened the count is 0, so the text is empty and the header
    // counts as missing.
    old.resize(in ? old.size() : size_t(in.gcount()));
  }
  size_t start = 0;
  while (start < old.size()) {
    size_t end = old.find('\n', start);
    end = end == std::string::npos ? old.size() : end;
    if (old.compare(start, 15, "[END_OF_HEADER]") == 0) {
      missing = false;
      // The line break is added here because the marker may be the last line of the file without
      // one; the body must start on a line of its own.
      header_ = old.substr(0, end) + "\n";
      break;
    }
    start = end + 1;
  }
  if (headerMissing) *headerMissing = missing;
}

bool SkinDescriptionFile::Close() {
  // The new text goes into a file beside the old one, which is replaced only by the rename. A
  // write that fails therefore leaves the old description as it was.
  const std::string temp = path_ + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << header_ << body_;
    // Pushes the buffered text out now, so that a full disk shows in the check below and not after
    // the rename.
    out.flush();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path_, ec);
  if (ec) std::filesystem::remove(temp, ec);
  return !ec;
}

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 399 characters is cut off.
std::string Format(const char* format, ...) {
  char buffer[400];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string ColourLine(const char* key, COLORREF c) {
  return Format("%s=%d,%d,%d\n", key, int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
}

// A colour with all bits set stands for "not given", and no line is written for it.
bool Set(COLORREF c) { return c != 0xFFFFFFFFu; }

// Writes one bitmap line for each filled slot. A part whose right edge is 0 counts as not set, and
// then only the name is written.
void WritePictures(SctrlControl* c, SkinDescriptionFile* f, bool fullPart) {
  for (int i = 0; i <= 8; ++i) {
    const SctrlPicture* p = c->sc_picture[i];
    if (!p) continue;
    std::string line = Format("bitmap%d=%s", i, p->pic_name);
    const RECT& part = c->sc_part[i];
    // Group sections are written without a bbox, so there is no size for a short form to borrow
    // and the four edges are spelled out.
    if (fullPart) {
      if (part.right != 0) line += Format(",%4d,%4d,%4d,%4d", int(part.left), int(part.top), int(part.right), int(part.bottom));
    } else if (part.right != 0) {
      line += Format(",%4d,%4d", int(part.left), int(part.top));
      // A part as large as the control is written as left and top alone. The reader fills in the
      // size of the rectangle before it, which for the first picture is the bbox.
      if (part.right - part.left != c->sc_width || part.bottom - part.top != c->sc_height)
        line += Format(",%4d,%4d", int(part.right), int(part.bottom));
    }
    f->Write(line + "\n");
  }
}

// Writes the section of one control that is not a group. Kinds outside the list, and controls
// whose id has no row in the table, leave no trace in the file.
void WriteLeaf(SctrlControl* c, SkinDescriptionFile* f, const SkinSectionEntry* table) {
  switch (c->sc_kind) {
    case 0: case 1: case 11: case 12: case 13: case 30: case 35: case 40: case 41: case 50: break;
    default: return;
  }
  const int row = FindSectionEntryById(table, c->sc_id);
  if (!row) return;
  f->Write(Format("[%s]\n", table[row].name));
  // The track and the column come first, because the reader fetches the control at the first key
  // that is neither of them.
  if (c->sc_track != kSctrlNoTrack) f->Write(Format("track= %4d\n", c->sc_track));
  if (table[row].columns > 1) f->Write(Format("column= %4d\n", c->sc_column));
  if (c->sc_state & SCTRL_STATE_KIND_CHANGED)
    f->Write(Format("controltype= %4d\n", c->sc_kind == SCTRL_KNOB ? 0 : c->sc_kind == SCTRL_FADER ? 1 : 2));
  // Places are written with the offsets already added in. No offset keys are written, as they
  // would move the control a second time when read.
  f->Write(Format("bbox= %4d,%4d,%4d,%4d\n", c->sc_relx, c->sc_rely, c->sc_relx + c->sc_width, c->sc_rely + c->sc_height));
  // The same choice by kind as in the reader's "bbox2": the plot, the bar, or for the others the
  // place of the text.
  const int* box2 = nullptr;
  if (c->sc_kind == SCTRL_SURROUND_PAN_DISPLAY) box2 = static_cast<SctrlPanDisplay*>(c)->sc_plot_rect;
  if (c->sc_kind == SCTRL_HFADER) box2 = static_cast<SctrlSlider*>(c)->sc_bar_rect;
  if (box2) {
    if (box2[0] || box2[1] || box2[2] || box2[3])
      f->Write(Format("bbox2= %4d,%4d,%4d,%4d\n", box2[0], box2[1], box2[2], box2[3]));
  } else if (c->sc_text_dx || c->sc_text_dy) {
    f->Write(Format("bbox2= %4d,%4d,%4d,%4d\n", c->sc_text_dx, c->sc_text_dy, c->sc_text_right, c->sc_text_bottom));
  }
  SctrlSlider* s = SctrlAsSlider(c);
  if (s && (s->sc_slider_style & SCTRL_SLIDER_VALUE_BOX)) {
    const int* b = s->sc_value_box;
    f->Write(Format("vbox= %4d,%4d,%4d,%4d\n", b[0], b[1], b[0] + b[2], b[1] + b[3]));
  }
  WritePictures(c, f, false);
  if (s) {
    if (Set(s->sc_value_colour)) f->Write(ColourLine("textcolorRGB", s->sc_value_colour));
    // Reading "textcolorRGB" sets a slider's default colour as well, so the default needs a line
    // only when it differs, and that line must come second.
    if (Set(s->sc_value_colour_default) && s->sc_value_colour_default != s->sc_value_colour)
      f->Write(ColourLine("textcolorRGBdefault", s->sc_value_colour_default));
    if (Set(c->sc_colour[1])) f->Write(ColourLine("fillcolorRGB", c->sc_colour[1]));
    if (Set(c->sc_colour[4]) && c->sc_colour[4] != c->sc_colour[1]) f->Write(ColourLine("fillcolorRGBdefault", c->sc_colour[4]));
    if (Set(c->sc_colour[2])) f->Write(ColourLine("fillcolor2RGB", c->sc_colour[2]));
    if (c->sc_kind == SCTRL_FADER) {
      if (s->sc_marker_picture) f->Write(Format("bitmap3=%s\n", s->sc_marker_picture->pic_name));
      if (s->sc_small_body) f->Write(Format("bitmap4=%s\n", s->sc_small_body->pic_name));
    }
  } else if (Set(c->sc_text_colour)) {
    f->Write(ColourLine("textcolorRGB", c->sc_text_colour));
  }
  // The reverse of the "textsize" key, with 2 when neither font bit is set.
  const int size = (c->sc_style & SCTRL_STYLE_SMALL_FONT) ? 1 : (c->sc_style & SCTRL_STYLE_LARGE_FONT) ? 3 : 2;
  f->Write(Format("textsize=%d\n", size));
  if (c->sc_state & SCTRL_STATE_NO_TEXT) f->Write("text=0\n");
  if (c->sc_group < 0) f->Write(Format("visualgroup=%d\n", -c->sc_group));
  f->Write("\n");
}

}  // namespace

// Writes a control and then what lies inside it, depth first. A window opens the file's window
// section, a group writes only its pictures, and the rest goes to WriteLeaf.
void WriteSkinDescription(SctrlControl* c, SkinDescriptionFile* f, const SkinSectionEntry* table, int flags) {
  if (!c || !f) return;
  if (SctrlIsWindow(c)) {
    auto* w = static_cast<SctrlWindow*>(c);
    f->Write("[Dialog]\n");
    // The size is written for a plain window only; a mixer window gets none, and its background
    // mode is written instead.
    if (c->sc_kind == SCTRL_WINDOW) f->Write(Format("bbox= %4d,%4d,%4d,%4d\n", 0, 0, c->sc_width, c->sc_height));
    for (int i = 0; i <= 8; ++i)
      if (c->sc_picture[i]) f->Write(Format("bitmap%d=%s\n", i, c->sc_picture[i]->pic_name));
    if (c->sc_kind == SCTRL_MIXER_WINDOW)
      f->Write(w->sw_background_mode == 4 ? "backgroundmode=parts\n"
               : w->sw_background_mode == 1 ? "backgroundmode=tiled\n"
                                            : "backgroundmode=single\n");
    f->Write(Format("caption=%d\n", (w->sw_options & 0x1) ? 1 : 0));
    if (c->sc_kind == SCTRL_WINDOW) f->Write(Format("resize=%d\n", (w->sw_options & 0x4) ? 1 : 0));
    f->Write(Format("globaldrag=%d\n", (w->sw_options & 0x2) ? 1 : 0));
    f->Write(ColourLine("textcolorRGBglobal", w->sw_text_colour));
    f->Write(ColourLine("textcolorRGBglobalinactive", w->sw_text_colour_inactive));
    f->Write("\n");
  } else if (SctrlIsGroup(c)) {
    // Returns before the children are visited, so the whole content of the group is left out. The
    // flag is passed on, so groups further down are left out too.
    if (flags & kSkinWriteNoGroup) return;
    if (!(flags & kSkinWriteChildrenOnly)) {
      if (const int row = FindSectionEntryById(table, c->sc_id)) {
        f->Write(Format("[%s]\n", table[row].name));
        WritePictures(c, f, true);
        f->Write("\n");
      }
    }
  } else {
    WriteLeaf(c, f, table);
    return;
  }
  if (flags & kSkinWriteSelfOnly) return;
  SctrlGroup* g = SctrlAsGroup(c);
  // The children-only flag is removed for the children, so it silences just the group the call
  // started with and not the groups inside it.
  if (g && g->sc_children)
    for (SctrlControl* child = g->sc_children->first; child; child = child->sc_next)
      WriteSkinDescription(child, f, table, flags & ~kSkinWriteChildrenOnly);
}

}  // namespace rx
