/*
 * Reads a skin description into one shared skin and answers drawing questions from it: element
 * rectangles, pictures, colours and where an item lands. Loading resets the skin, then feeds the
 * text line by line to a parser that sends window keys to the style fields and other keys to the
 * element and variant of the current section. Pictures belong to the skin's list and elements only
 * point at them, so the two must be reset together.
 */
#include "io/sctrl/arrange_skin.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/skin_description.h"
#include "io/sctrl/skin_sections.h"

namespace rx {
namespace {

ArrangeSkin g_skin;

// The path is copied out first because the skin is destroyed and rebuilt in place to bring back
// its defaults. Freeing the pictures alone would leave elements pointing at them.
void Reset(ArrangeSkin* s) {
  SctrlFreePictureList(&s->pictures);
  const std::string path = s->pictures.pl_path;
  s->~ArrangeSkin();
  new (s) ArrangeSkin();
  s->pictures.pl_path = path;
}

RECT ToRect(const long v[4]) { return RECT{int(v[0]), int(v[1]), int(v[2]), int(v[3])}; }

bool Rect(const char* value, RECT* out, int* count) {
  long v[4] = {0, 0, 0, 0};
  bool sized = false;
  *count = ParseSkinNumbers(value, v, &sized);
  if (*count < 2) return false;
  // The last two numbers are a size here: 10, 20, 30, 40 becomes left 10, top 20, right 40, bottom
  // 60.
  if (sized && *count >= 4) {
    v[2] += v[0];
    v[3] += v[1];
  }
  *out = ToRect(v);
  return true;
}

// True when the line was a window key. The tables pair keys with fields, so a further number, flag
// or colour key needs only a row.
bool StyleKey(ArrangeSkin* s, const char* line) {
  long v;
  for (int i = 1; i <= 9; ++i) {
    const std::string key = "trackheight_skin" + std::to_string(i);
    if (ParseSkinNumberKey(line, key.c_str(), &v)) return s->trackheight_skin[i - 1] = int32_t(v), true;
  }
  const struct {
    const char* key;
    int32_t* field;
  } numbers[] = {{"trackheight_minimized", &s->trackheight_minimized},
                 {"trackheight_initial", &s->trackheight_initial},
                 {"trackheight_full", &s->trackheight_full},
                 {"directxslot_gap", &s->directxslot_gap},
                 {"midislot_offset", &s->midislot_offset},
                 {"midi_hide_audio_outdevice", &s->midi_hide_audio_outdevice},
                 {"grayedpeakheight", &s->grayedpeakheight},
                 {"folder_colored_left_width", &s->folder_colored_left_width},
                 {"folder_volume_offset", &s->folder_volume_offset},
                 {"dumb_pixels_above_markers", &s->dumb_pixels_above_markers},
                 {"use_bottom_right_corner_tile_offset", &s->use_bottom_right_corner_tile_offset},
                 {"draw_top_rightcorner", &s->draw_top_rightcorner},
                 {"captionxoffset", &s->captionxoffset},
                 {"captionyoffset", &s->captionyoffset},
                 {"menuxoffset", &s->menuxoffset},
                 {"menuxdelta", &s->menuxdelta}};
  for (const auto& n : numbers)
    if (ParseSkinNumberKey(line, n.key, &v)) return *n.field = int32_t(v), true;
  const struct {
    const char* key;
    uint32_t bit;
  } flags[] = {{"alternatingtrackcolor", 0x1}, {"disablegradients", 0x2}, {"allowclipping", kSkinAllowClipping}};
  for (const auto& f : flags)
    if (ParseSkinNumberKey(line, f.key, &v)) {
      if (v) s->style_flags |= f.bit;
      else s->style_flags &= ~f.bit;
      return true;
    }
  const struct {
    const char* key;
    COLORREF* field;
  } colours[] = {{"menubgcolorselected", &s->menubgcolorselected},
                 {"menufgcolorselected", &s->menufgcolorselected},
                 {"menubgcolor", &s->menubgcolor},
                 {"menufgcolor", &s->menufgcolor},
                 {"clr_grayedpeak", &s->clr_grayedpeak},
                 {"tooltipcolor2", &s->tooltipcolor2},
                 {"tooltipcolor3", &s->tooltipcolor3},
                 {"clr_objectname_background", &s->clr_objectname_background},
                 {"clr_objectfx_background", &s->clr_objectfx_background},
                 {"clr_object_topline", &s->clr_object_topline},
                 {"clr_object_selection_frame", &s->clr_object_selection_frame},
                 {"textcolorRGBglobal", &s->textcolor_global},
                 {"trackgapcolor0", &s->trackgapcolor[0]},
                 {"trackgapcolor1", &s->trackgapcolor[1]},
                 {"trackgapcolor2", &s->trackgapcolor[2]},
                 {"trackgapcolor3", &s->trackgapcolor[3]},
                 {"trackselectcolor", &s->trackselectcolor}};
  COLORREF c;
  for (const auto& k : colours)
    if (ParseSkinColourKey(line, k.key, &c)) return *k.field = c, true;
  return false;
}

void ElementKey(ArrangeSkin* s, SkinElement* e, const char* line) {
  long v;
  RECT r;
  int count = 0;
  if (const char* p = SkinKeyValue(line, "bbox")) {
    if (Rect(p, &r, &count)) {
      // Only this rectangle moves by the running offset; bbox2, bbox3 and the picture parts stay
      // as written.
      r.left += SkinXOffset();
      r.right += SkinXOffset();
      r.top += SkinYOffset();
      r.bottom += SkinYOffset();
      e->bbox = r;
    }
    return;
  }
  if (const char* p = SkinKeyValue(line, "bbox2")) {
    if (Rect(p, &r, &count)) e->bbox2 = r;
    return;
  }
  if (const char* p = SkinKeyValue(line, "bbox3")) {
    if (Rect(p, &r, &count)) e->bbox3 = r;
    return;
  }
  if (const char* p = SkinKeyValue(line, "colorrect")) {
    if (Rect(p, &r, &count)) {
      e->bbox3 = r;
      e->flags |= kSkinElementColourFill;
    }
    return;
  }
  if (ParseSkinNumberKey(line, "textoptions", &v)) {
    // The first bit works the other way round: its flag is set while the bit is clear. A value of
    // 5 sets 0x40000 and clears the other three; 0 sets only 0x20000.
    const struct {
      long bit;
      uint32_t flag;
      bool whenClear;
    } map[] = {{1, 0x20000, true}, {2, 0x200000, false}, {4, 0x40000, false}, {8, 0x100000, false}};
    for (const auto& m : map) {
      const bool on = m.whenClear ? !(v & m.bit) : (v & m.bit) != 0;
      if (on) e->flags |= m.flag;
      else e->flags &= ~m.flag;
    }
    return;
  }
  if (ParseSkinNumberKey(line, "colorreplace", &v)) {
    if (v & 1) e->flags |= kSkinElementColourFill;
    else e->flags &= ~kSkinElementColourFill;
    return;
  }
  COLORREF c;
  if (ParseSkinColourKey(line, "textcolorRGB", &c)) {
    e->text_colour = c;
    return;
  }
  if (std::strncmp(line, "visualgroup=", 12) == 0) {
    // The low six bits hold the group, so 70 is stored as 6; 0x10000 records that a group was
    // given, which tells group 0 from none.
    if (ParseSkinNumberKey(line, "visualgroup", &v)) e->flags = (e->flags & ~0x3Fu) | (uint32_t(v) & 0x3F) | 0x10000;
    return;
  }
  if (ParseSkinNumberKey(line, "y_hide", &v)) {
    e->y_hide = int32_t(v);
    return;
  }
  if (strncasecmp(line, "bitmap", 6) == 0) {
    const char* p = line + 6;
    int slot = -1;
    // One digit, or _hi as another name for slot 4. A bare "bitmap" keeps -1 and is dropped below,
    // as are 5 to 9.
    if (std::isdigit(static_cast<unsigned char>(*p))) slot = *p++ - '0';
    else if (strncasecmp(p, "_hi", 3) == 0) slot = 4, p += 3;
    while (*p == ' ') ++p;
    if (slot < 0 || slot > 4 || *p != '=') return;
    ++p;
    while (*p == ' ' || *p == '"') ++p;
    // A longer name is cut at 99 characters, and the rest is skipped up to the comma so that the
    // rectangle is still found.
    char name[100];
    int n = 0;
    while (*p && *p != ',' && *p != '"' && n < 99) name[n++] = *p++;
    while (n > 0 && name[n - 1] == ' ') --n;
    name[n] = '\0';
    while (*p && *p != ',') ++p;
    if (n == 0) return;
    e->pictures[slot] = SctrlFindPicture(&s->pictures, name, 0);
    // A rectangle with fewer than two numbers counts as not given, and the part becomes the
    // picture's own rectangle.
    if (*p == ',' && Rect(p + 1, &r, &count)) e->parts[slot] = r;
    else if (e->pictures[slot]) PictureRect(e->pictures[slot], &e->parts[slot]);
  }
}

}  // namespace

ArrangeSkin& GetArrangeSkin() { return g_skin; }

// Answers 0 for a missing, empty or too long text, otherwise 1, even when no line was understood.
// Fields the text does not name keep their values, so a new skin needs a reset first.
int ReadArrangeSkinText(ArrangeSkin* s, const char* text, size_t length) {
  if (!s || !text || length == 0 || length >= kSkinDescriptionLimit) return 0;
  bool window = false, inSection = false, fetched = false;
  int id = 0, variant = 0;
  SkinElement* target = nullptr;
  ForEachSkinLine(text, length, [&](const char* line) {
    long v;
    if (line[0] == '[') {
      window = inSection = fetched = false;
      target = nullptr;
      variant = 0;
      const char* close = std::strrchr(line, ']');
      if (!close) return;
      const std::string name(line + 1, close);
      if (strcasecmp(name.c_str(), "dialog") == 0) {
        SkinXOffset() = SkinYOffset() = 0;
        window = inSection = true;
        return;
      }
      const int row = FindSectionEntryByName(ElementSectionTable, name.c_str());
      id = row ? ElementSectionTable[row].id : 0;
      inSection = id > 0 && id < kSkinElementCount;
      return;
    }
    // Read before the section test, so offsets also work outside known sections and carry over
    // into later ones until changed or zeroed by [dialog].
    if (ParseSkinNumberKey(line, "x_offset", &v)) return void(SkinXOffset() = int(v));
    if (ParseSkinNumberKey(line, "y_offset", &v)) return void(SkinYOffset() = int(v));
    if (!inSection) return;
    if (window) {
      (void)StyleKey(s, line);
      return;
    }
    // The first line that is neither an offset nor a skin key settles the variant, so "skin" must
    // come before the element's other keys. Without it the section describes variant 0.
    if (!fetched) {
      if (ParseSkinNumberKey(line, "skin", &v)) return void(variant = int(v));
      fetched = true;
      if (variant < 0 || variant >= s->variant_count) {
        inSection = false;
        return;
      }
      target = &s->elements[id][variant];
      // A second section for the same element and variant drops the earlier text colour but keeps
      // the other fields.
      target->text_colour = 0xFFFFFFFFu;
    }
    if (target) ElementKey(s, target, line);
  });
  return 1;
}

// Folder "skins" and name "blue" lead to skins/blue/vip.ini. The old skin is gone before the file
// is read, so a failed read leaves the defaults.
int LoadArrangeSkin(const char* folder, const char* skinName) {
  Reset(&g_skin);
  std::string dir = folder ? folder : "";
  if (!dir.empty() && dir.back() != '/') dir += '/';
  if (skinName && *skinName) dir += std::string(skinName) + "/";
  SctrlInitPictureList(&g_skin.pictures, dir.c_str());
  std::string text;
  if (!ReadSkinFileText(dir + "vip.ini", &text)) return 0;
  return ReadArrangeSkinText(&g_skin, text.data(), text.size());
}

void UnloadArrangeSkin() {
  Reset(&g_skin);
  // Reset carries the path over, so it has to be cleared separately.
  g_skin.pictures.pl_path.clear();
}

SkinElement* GetSkinElement(int id, int variant) {
  if (id < 1 || id >= kSkinElementCount || variant < 0 || variant >= g_skin.variant_count || variant >= kSkinVariants)
    return nullptr;
  return &g_skin.elements[id][variant];
}

bool SetSkinElementPixels(int id, int variant, int width, int height, const uint32_t* pixels, COLORREF key,
                          int parts) {
  SkinElement* e = GetSkinElement(id, variant);
  if (!e) return false;
  const std::string name = "element " + std::to_string(id) + "." + std::to_string(variant);
  // The picture is named after element and variant, so setting pixels again replaces the old
  // picture instead of adding another.
  for (SctrlPicture* old = g_skin.pictures.pl_first; old; old = old->pic_next)
    if (name == old->pic_name) {
      SctrlDeletePicture(&g_skin.pictures, old);
      break;
    }
  // The slots may point at the picture just deleted, so they are emptied even when no new pixels
  // follow.
  for (int i = 0; i < 5; ++i) {
    e->pictures[i] = nullptr;
    e->parts[i] = RECT{};
  }
  parts = std::clamp(parts, 1, 5);
  if (!pixels || width < parts || height <= 0) return true;
  SctrlPicture* picture = SctrlAddPicturePixels(&g_skin.pictures, name.c_str(), width, height, pixels);
  if (!picture) return true;
  SctrlSetPictureTransparent(picture, key);
  // Rounded down: 100 pixels in 3 parts give 33 each, and the last column goes unused.
  const int each = width / parts;
  for (int i = 0; i < parts; ++i) {
    e->pictures[i] = picture;
    e->parts[i] = RECT{i * each, 0, (i + 1) * each, height};
  }
  return true;
}

const SkinElement* GetDrawnSkinElement(int id, int variant) {
  const SkinElement* e = GetSkinElement(id, variant);
  if (!e || !e->pictures[0] || PictureWidth(e->pictures[0]) <= 0) return nullptr;
  if (e->parts[0].right <= e->parts[0].left || e->parts[0].bottom <= e->parts[0].top) return nullptr;
  return e;
}

// The colour given for variant 0 of the element comes first, then a fixed one for some ids, then
// the global one; 0xFFFFFFFF marks a colour not given.
COLORREF GetSkinTextColour(int id) {
  if (id < 0) return g_skin.textcolor_global;
  if (const SkinElement* e = GetSkinElement(id, 0); e && e->text_colour != 0xFFFFFFFFu) return e->text_colour;
  switch (id) {
    case 19: case 52: case 58: case 73: case 80: return 0x000000;
    case 27: case 59: case 60: return 0xEBEBEB;
    case 72: return 0xFFFFFF;
    default: return g_skin.textcolor_global;
  }
}

// Takes the highest variant whose threshold lies above the height, so thresholds should fall as
// the numbers rise. With 80 for variant 1 and 40 for variant 2, height 30 gives 2, 40 gives 1 and
// 80 gives 0. With an id, variants lacking that element are passed over.
int SelectSkinVariantForHeight(int height, int id) {
  for (int n = g_skin.variant_count - 1; n >= 1; --n) {
    if (n > 9 || g_skin.trackheight_skin[n - 1] <= height) continue;
    if (id > 0) {
      const SkinElement* e = GetSkinElement(id, n);
      const bool has = e && (e->pictures[0] || e->bbox.left != 0 || e->bbox.top != 0 || e->bbox.right != 0);
      if (!has) continue;
    }
    return n;
  }
  return 0;
}

void GetArrangeSkinMenuColours(COLORREF systemBack, COLORREF systemText, COLORREF out[4]) {
  const COLORREF unset = 0xFFFFFFFFu;
  out[0] = g_skin.menubgcolor != unset ? g_skin.menubgcolor : systemBack;
  out[1] = g_skin.menufgcolor != unset ? g_skin.menufgcolor : systemText;
  // Selection colours not given are the normal pair swapped, so the first two entries must be
  // filled before these.
  out[2] = g_skin.menubgcolorselected != unset ? g_skin.menubgcolorselected : out[1];
  out[3] = g_skin.menufgcolorselected != unset ? g_skin.menufgcolorselected : out[0];
}

// The item's variant must be set beforehand. Without such an element the id becomes 0 and the old
// geometry stays, so check the id before using the rest.
void PlaceSkinItem(SkinItem* item, int id, int x, int y, int clipY) {
  if (!item) return;
  const SkinElement* e = GetSkinElement(id, item->variant);
  item->id = e ? id : 0;
  if (!e) return;
  item->x = x + e->bbox.left;
  item->width = e->bbox.right - e->bbox.left;
  item->y = y + e->bbox.top;
  item->height = e->bbox.bottom - e->bbox.top;
  if (id == 1 || id == 2)
    if (const SkinElement* handle = GetSkinElement(id == 1 ? 22 : 23, 0))
      item->handle_width = handle->parts[0].right - handle->parts[0].left;
  if (clipY == -1) return;
  const SkinElement* hideFrom = e;
  // These two are judged by the limit of elements 1 and 2, so that they vanish along with them.
  if (id == 59 || id == 60) hideFrom = GetSkinElement(id == 60 ? 2 : 1, item->variant);
  int hide = hideFrom ? hideFrom->y_hide : 0;
  // Without y_hide the bottom edge is the limit: for y 100 and bottom 30, a skin without clipping
  // hides the item at clipY 129 and keeps it at 130.
  if (hide == 0 && hideFrom) hide = hideFrom->bbox.bottom;
  if (g_skin.style_flags & kSkinAllowClipping) {
    // A skin that allows clipping shows the part above the line.
    if (clipY <= item->y) item->height = 0;
    else if (item->y + item->height > clipY) item->height = clipY - item->y;
  } else if (clipY < y + hide) {
    item->height = 0;
  }
}

}  // namespace rx
