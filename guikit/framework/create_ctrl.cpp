/*
 * Turns a dialog style, read from a profile section, into the init records that the controls are
 * created with. LoadStyle has to succeed first: it loads the bitmaps and then runs a key table
 * that writes each setting, or its built-in default, into values_. From then on the Fill methods
 * map a one-based look number to a choice of those values and add it to a record supplied by the
 * caller, returning 1 when a look was applied and 0 when not. Pictures are passed as addresses of
 * elements of bitmaps_, cut by rectangles from values_, so this object has to outlive every use of
 * those pointers. Two further methods style a live dialog and a live colour frame directly.
 */
#include "guikit/framework/create_ctrl.h"

#include <algorithm>
#include <cstdlib>

#include "guikit/controls/color_frame.h"
#include "guikit/controls/combobox.h"
#include "guikit/controls/edit.h"
#include "guikit/controls/fader.h"
#include "guikit/controls/knob.h"
#include "guikit/controls/static.h"
#include "guikit/controls/unibutton.h"
#include "guikit/framework/beauty_dialog.h"

namespace rx {
namespace {

// The kind decides which profile reader ReadValues calls and which type it casts the field to:
// RECT, COLORREF, int or LOGFONT. A new kind needs its own case there, since the switch has no
// default and would leave the field unread.
enum class QVStyleKind { kRect, kColour, kInt, kFont };

// One row of the table that drives ReadValues. It ties a profile key to a member of QVStyleValues,
// so a new setting takes a member and a row but no reading code.
struct QVStyleKey {
  const char* key;
  // Null for the other kinds, which are read from a single key.
  const char* styleKey;  // fonts: the key of the style numbers
  QVStyleKind kind;
  // Kept as text for all kinds because it stands in for the profile value: rectangles, colours and
  // fonts hand it to the reader as it is, while integers go through atoi first.
  const char* builtIn;
  // Gives the address of the member in the values passed in. The type is lost in void*, so the
  // compiler cannot notice a row whose kind does not fit its member: a kRect row on an int member
  // would write a whole RECT over its neighbours.
  void* (*field)(QVStyleValues&);
};

// The name serves both as the key text and as the member, so a misspelt row does not compile, and
// renaming a member also changes the key looked up in the profile. The lambda captures nothing,
// which is what lets it convert to the plain function pointer of the row.
#define RX_STYLE_KEY(kind, name, builtIn) \
  {#name, nullptr, QVStyleKind::kind, builtIn, [](QVStyleValues& v) -> void* { return &v.name; }}
// One name gives two keys and one member: button_default is read from "button_default_font" and
// "button_default_fontstyle" into v.button_default. The member therefore carries no suffix, unlike
// those of the other kinds.
#define RX_STYLE_FONT(name, builtIn)                         \
  {#name "_font", #name "_fontstyle", QVStyleKind::kFont, builtIn, \
   [](QVStyleValues& v) -> void* { return &v.name; }}

// Every key in reading order; all fonts have the face "Arial" built in.
const QVStyleKey kStyleKeys[] = {
    RX_STYLE_KEY(kColour, dialog_bkgcolor, "222 225 230"),
    RX_STYLE_KEY(kRect, button_subline_placement, "0 0 50 25"),
    RX_STYLE_KEY(kRect, button_default_placement, "50 0 100 25"),
    RX_STYLE_KEY(kRect, button_reset_placement, "50 25 100 45"),
    RX_STYLE_KEY(kRect, button_defaultsmall_placement, "0 25 50 45"),
    RX_STYLE_KEY(kRect, button_graph_placement, "0 45 100 64"),
    RX_STYLE_KEY(kRect, checkbox_blue_placement, "56 86 100 107"),
    RX_STYLE_KEY(kRect, checkbox_red_placement, "6 86 50 107"),
    RX_STYLE_KEY(kRect, checkbox_graph_placement, "56 111 100 132"),
    RX_STYLE_KEY(kRect, checkbox_subline_placement, "6 111 50 132"),
    RX_STYLE_KEY(kRect, radio_blue_placement, "4 136 50 156"),
    RX_STYLE_KEY(kRect, radio_graph_placement, "54 136 100 156"),
    RX_STYLE_KEY(kRect, button_setupa_placement, "0 628 33 648"),
    RX_STYLE_KEY(kRect, button_setupb_placement, "33 628 63 648"),
    RX_STYLE_KEY(kRect, button_setupc_placement, "63 628 93 648"),
    RX_STYLE_KEY(kRect, button_copy_placement, "41 304 67 324"),
    RX_STYLE_KEY(kRect, button_paste_placement, "69 304 95 324"),
    RX_STYLE_KEY(kRect, button_graphleft_placement, "44 651 60 665"),
    RX_STYLE_KEY(kRect, button_graphright_placement, "78 651 94 665"),
    RX_STYLE_KEY(kRect, button_default_margins, "15 0 10 0"),
    RX_STYLE_KEY(kRect, checkbox_blue_margins, "19 0 0 0"),
    RX_STYLE_KEY(kRect, checkbox_blue_textmargins, "19 0 0 0"),
    RX_STYLE_FONT(button_default, "14 700 0 0"),
    RX_STYLE_FONT(button_defaultsmall, "14 700 0 0"),
    RX_STYLE_KEY(kColour, button_subline_textcolor, "196 210 223"),
    RX_STYLE_KEY(kColour, button_subline_downtextcolor, "255 255 255"),
    RX_STYLE_KEY(kColour, button_subline_distextcolor, "80 96 124"),
    RX_STYLE_KEY(kColour, button_default_textcolor, "125 138 152"),
    RX_STYLE_KEY(kColour, button_default_downtextcolor, "255 255 255"),
    RX_STYLE_KEY(kColour, button_default_distextcolor, "192 192 192"),
    RX_STYLE_KEY(kColour, button_graph_textcolor, "166 185 218"),
    RX_STYLE_KEY(kColour, button_graph_downtextcolor, "166 185 218"),
    RX_STYLE_KEY(kColour, button_graph_distextcolor, "80 96 124"),
    RX_STYLE_KEY(kInt, button_default_focusstyle, "12"),
    RX_STYLE_KEY(kRect, button_default_focusborder, "2 2 1 2"),
    RX_STYLE_KEY(kInt, button_default_focuswidth, "1"),
    RX_STYLE_KEY(kRect, button_default_focussize, "10, 5, 0, 0"),
    RX_STYLE_KEY(kInt, button_default_focuspen, "0"),
    RX_STYLE_KEY(kColour, button_subline_focuscolor, "239 239 243"),
    RX_STYLE_KEY(kColour, button_default_focuscolor, "103 116 134"),
    RX_STYLE_KEY(kColour, button_graph_focuscolor, "239 239 243"),
    RX_STYLE_KEY(kRect, edit_default_placement, "0 396 100 421"),
    RX_STYLE_KEY(kRect, edit_default_framemargins, "4 4 4 4"),
    RX_STYLE_FONT(edit_default, "14 0 0 0"),
    RX_STYLE_KEY(kColour, edit_default_textcolor, "0 0 0"),
    RX_STYLE_KEY(kColour, edit_default_bkgcolor, "231 235 244"),
    RX_STYLE_KEY(kColour, edit_default_activebordercolor, "255 0 0"),
    RX_STYLE_KEY(kColour, edit_default_levelcolor, "114 113 131"),
    RX_STYLE_KEY(kColour, edit_default_levelbkgcolor, "231 235 244"),
    RX_STYLE_KEY(kRect, edit_default_activeborderindent, "4 4 3 4"),
    RX_STYLE_KEY(kRect, edit_default_activeborderedge, "5 5 0 0"),
    RX_STYLE_KEY(kInt, edit_default_activeborderwidth, "1"),
    RX_STYLE_KEY(kInt, edit_default_leveloffset, "2"),
    RX_STYLE_KEY(kInt, edit_default_levelwidth, "2"),
    RX_STYLE_KEY(kRect, frame_groupbox_placement, "0 421 100 471"),
    RX_STYLE_KEY(kRect, frame_graphbox_placement, "0 576 100 626"),
    RX_STYLE_KEY(kRect, frame_graphbox_interiorplacement, "50 600 51 601"),
    RX_STYLE_KEY(kRect, frame_options_placement, "0 471 100 501"),
    RX_STYLE_KEY(kRect, frame_options_interiorplacement, "50 471 51 501"),
    RX_STYLE_KEY(kRect, frame_subline_placement, "0 501 100 531"),
    RX_STYLE_KEY(kRect, frame_main_placement, "0 531 100 536"),
    RX_STYLE_KEY(kRect, frame_graph_placement, "0 536 100 576"),
    RX_STYLE_KEY(kRect, frame_graph_interiorplacement, "50 546 51 566"),
    RX_STYLE_KEY(kRect, frame_inset_placement, "75 682 100 707"),
    RX_STYLE_KEY(kRect, frame_hline_placement, "68 156 87 158"),
    RX_STYLE_KEY(kRect, frame_vline_placement, "66 156 68 180"),
    RX_STYLE_KEY(kRect, frame_groubox_margins, "5 20 5 6"),
    RX_STYLE_KEY(kRect, frame_options_margins, "2 1 2 2"),
    RX_STYLE_KEY(kRect, frame_main_margins, "2 1 2 1"),
    RX_STYLE_KEY(kRect, frame_graph_margins, "8 8 8 8"),
    RX_STYLE_KEY(kRect, frame_inset_margins, "5 5 5 5"),
    RX_STYLE_FONT(frame_groupbox, "14 700 0 0"),
    RX_STYLE_KEY(kColour, frame_groupbox_textcolor, "80 96 124"),
    RX_STYLE_KEY(kColour, frame_groupboxactive_textcolor, "6 13 39"),
    RX_STYLE_KEY(kColour, frame_subline_interiorcolor, "75 84 110"),
    RX_STYLE_KEY(kColour, frame_graph_interiorcolor, "5 7 12"),
    RX_STYLE_KEY(kRect, fader_big_bkgplacement, "0 156 40 326"),
    RX_STYLE_KEY(kRect, fader_big_defplacement, "0 327 18 364"),
    RX_STYLE_KEY(kRect, fader_big_thbplacement, "18 327 36 364"),
    RX_STYLE_KEY(kRect, fader_big_displacement, "36 327 54 364"),
    RX_STYLE_KEY(kRect, fader_small_bkgplacement, "41 156 66 266"),
    RX_STYLE_KEY(kRect, fader_small_defplacement, "0 366 13 397"),
    RX_STYLE_KEY(kRect, fader_small_thbplacement, "14 366 27 397"),
    RX_STYLE_KEY(kRect, fader_small_displacement, "28 366 41 397"),
    RX_STYLE_KEY(kRect, fader_hsmall_bkgplacement, "45 735 93 750"),
    RX_STYLE_KEY(kRect, fader_hsmall_defplacement, "44 755 75 768"),
    RX_STYLE_KEY(kRect, fader_hsmall_thbplacement, "44 769 75 782"),
    RX_STYLE_KEY(kRect, fader_hsmall_displacement, "44 782 75 795"),
    RX_STYLE_KEY(kRect, fader_hgraph_bkgplacement, "59 651 79 665"),
    RX_STYLE_KEY(kRect, fader_hgraph_thbplacement, "44 667 94 677"),
    RX_STYLE_KEY(kRect, fader_vgraph_bkgplacement, "44 694 58 714"),
    RX_STYLE_KEY(kRect, fader_vgraph_thbplacement, "60 679 70 729"),
    RX_STYLE_KEY(kRect, fader_big_margins, "62 10 43 10"),
    RX_STYLE_KEY(kRect, fader_small_margins, "0 10 0 10"),
    RX_STYLE_KEY(kRect, fader_hsmall_margins, "10 0 10 0"),
    RX_STYLE_KEY(kRect, fader_hgraph_margins, "10 0 10 0"),
    RX_STYLE_KEY(kRect, fader_vgraph_margins, "0 10 0 10"),
    RX_STYLE_KEY(kRect, fader_graph_thumbmargins, "2 2 2 2"),
    RX_STYLE_FONT(static_default, "14 700 0 0"),
    RX_STYLE_FONT(static_defaultsmall, "12 0 0 0"),
    RX_STYLE_KEY(kColour, static_default_textcolor, "105 115 145"),
    RX_STYLE_KEY(kColour, static_default_activetextcolor, "6 13 39"),
    RX_STYLE_KEY(kColour, static_defaultsmall_textcolor, "105 115 145"),
    RX_STYLE_KEY(kRect, combo_default_placement, "50 64 100 85"),
    RX_STYLE_KEY(kRect, combo_default_buttonplacement, "80 64 100 85"),
    RX_STYLE_KEY(kRect, combo_preset_placement, "0 64 50 85"),
    RX_STYLE_KEY(kRect, combo_preset_buttonplacement, "30 64 50 85"),
    RX_STYLE_FONT(combo_default, "14 0 0 0"),
    RX_STYLE_KEY(kColour, combo_default_textcolor, "74 79 105"),
    RX_STYLE_KEY(kColour, combo_default_seltextcolor, "74 79 105"),
    RX_STYLE_KEY(kColour, combo_default_menucolor, "243 244 248"),
    RX_STYLE_KEY(kColour, combo_default_menuselcolor, "222 225 230"),
    RX_STYLE_KEY(kRect, knob_default_placement, "43 265 76 298"),
    RX_STYLE_KEY(kRect, peak_default_placement, "3 653 42 820"),
    RX_STYLE_KEY(kInt, peak_default_count, "2"),
    RX_STYLE_KEY(kInt, peak_default_thickness, "9"),
    RX_STYLE_KEY(kInt, peak_default_distance, "20"),
    RX_STYLE_KEY(kInt, peak_default_offset, "0"),
    RX_STYLE_KEY(kInt, peak_default_headbuffer, "15"),
    RX_STYLE_KEY(kInt, peak_default_highpos, "74"),
    RX_STYLE_KEY(kInt, peak_default_lowpos, "167"),
    RX_STYLE_KEY(kInt, peak_default_highlevel, "-10"),
    RX_STYLE_KEY(kInt, peak_default_lowlevel, "-60"),
    RX_STYLE_KEY(kInt, peak_default_range, "-60"),
    RX_STYLE_KEY(kInt, peak_default_maxthickness, "5"),
    RX_STYLE_KEY(kInt, peak_default_maxgap, "1"),
    {"peak_default_maxhighpos", nullptr, QVStyleKind::kInt, "150",
     [](QVStyleValues& v) -> void* { return &v.peakMaxColours[0].position; }},
    {"peak_default_maxlowpos", nullptr, QVStyleKind::kInt, "114",
     [](QVStyleValues& v) -> void* { return &v.peakMaxColours[1].position; }},
    RX_STYLE_KEY(kColour, peak_default_maxcolor, "248 0 0"),
    {"peak_default_maxhighcolor", nullptr, QVStyleKind::kColour, "173 255 145",
     [](QVStyleValues& v) -> void* { return &v.peakMaxColours[0].colour; }},
    {"peak_default_maxlowcolor", nullptr, QVStyleKind::kColour, "146 209 255",
     [](QVStyleValues& v) -> void* { return &v.peakMaxColours[1].colour; }},};

#undef RX_STYLE_KEY
#undef RX_STYLE_FONT

// Passed to both font reads in ReadValues, so that the raw and the checked font start from the
// same face.
constexpr const char* kBuiltInFace = "Arial";

// The focus frame of the style's buttons, which the combo boxes share,
// with the margins of the look.
QVBorderStyle FocusBorder(const QVStyleValues& v, const RECT& margins) {
  // The numbers come from the button_default keys for every user of the frame; what varies between
  // looks is the margins given here and the border colour, which the callers set in their own
  // records.
  QVBorderStyle b;
  b.style = short(v.button_default_focusstyle);
  b.margins = margins;
  b.width = static_cast<unsigned short>(v.button_default_focuswidth);
  // The focus size is stored as a rectangle only to be read like one: its left and top are the two
  // divisors, and its right and bottom are not used here.
  b.divisorX = v.button_default_focussize.left;
  b.divisorY = v.button_default_focussize.top;
  b.penStyle = v.button_default_focuspen;
  return b;
}

}  // namespace

// Loads the bitmaps before the values and stops at the first failure, so after FALSE this call has
// not run ReadValues and values_ has not been refreshed from the new section. Call it before any
// Fill method, since those read values_ and bitmaps_ without asking whether a style was loaded.
BOOL CQV_CreateCtrl::LoadStyle(const char* section, CWnd* dialog, UINT flags, const char* styleFile,
                               const char* folder, const char* dialogDefault, const char* dialogPressed,
                               const char* dialogDisabled, const char* dialogHighlighted) {
  // The position in this array is the bitmap index, so the order has to follow the QVCC_DIB_
  // constants: the four names of the style itself come first, then the four supplied by the
  // dialog.
  const char* const builtIn[QVCC_DIB_COUNT] = {
      kQVStyleDefaultBitmap, kQVStyleDefaultPressedBitmap, kQVStyleDefaultDisabledBitmap, "",
      dialogDefault,         dialogPressed,                dialogDisabled,                dialogHighlighted};
  // QVCC_KEEP_BITMAPS is added whatever the caller passes, because the records filled later point
  // into bitmaps_ and do not copy the pictures.
  if (!LoadStyleBitmaps(section, dialog, flags | QVCC_KEEP_BITMAPS, kQVStyleFallbackSection, styleFile, folder,
                        builtIn))
    return FALSE;
  ReadValues();
  return TRUE;
}

// Walks kStyleKeys once and lets the reader write straight into values_. Every row passes the same
// fallback section and its own built-in text, so a profile that defines only a few keys still
// yields a complete style.
void CQV_CreateCtrl::ReadValues() {
  // A value that cannot be read keeps what the reader made of the default
  // or of the partial value: single results are not checked.
  const char* fallback = kQVStyleFallbackSection;
  for (const QVStyleKey& k : kStyleKeys) {
    // The casts in the cases below are right only because the row's kind matches the type of this
    // member; nothing checks it at run time.
    void* field = k.field(values_);
    switch (k.kind) {
      case QVStyleKind::kRect:
        (void)GetProfileRect(static_cast<RECT*>(field), k.builtIn, k.key, "", "", fallback);
        break;
      case QVStyleKind::kColour:
        (void)GetProfileColor(static_cast<COLORREF*>(field), k.builtIn, k.key, "", "", fallback);
        break;
      case QVStyleKind::kInt: {
        // The integer reader takes its default as a number, so the text is converted first: "-60"
        // for peak_default_range becomes -60. The built-in texts must stay plain decimal numbers,
        // as atoi gives 0 for anything it cannot read.
        int builtIn = std::atoi(k.builtIn);
        auto* value = static_cast<int*>(field);
        (void)GetProfileInt(value, builtIn, k.key, "", "", fallback);
        // Every number of the style is a size, position, level or count in
        // pixels or decibels: held to the range of the rectangles.
        *value = std::clamp(*value, -kMaxProfileCoordinate, kMaxProfileCoordinate);
        break;
      }
      case QVStyleKind::kFont: {
        // The font is always rebuilt from the face and style values (or the
        // built-in ones); a face this machine lacks turns to the
        // ".alternative" keys.
        auto* font = static_cast<LOGFONT*>(field);
        (void)GetProfileFontRaw(font, kBuiltInFace, k.builtIn, k.key, k.styleKey, "", "", fallback);
        // The second read works on a copy because it may fail after changing its argument. The
        // member already holds the raw font by then, and is replaced only when the checked read
        // succeeds.
        LOGFONT checked = *font;
        if (GetProfileFont(&checked, kBuiltInFace, k.builtIn, k.key, k.styleKey, "", "", fallback)) *font = checked;
        break;
      }
    }
  }
}

// Passes on the flags and the background colour of the style; the two null arguments mean that no
// pictures come from here. Returns FALSE without touching the dialog when there is none or when
// the style carries QVCC_DISABLED.
BOOL CQV_CreateCtrl::ApplyDialogStyle(CQV_BeautyDialog* dialog, UINT dialogFlags) {
  if (!dialog || (Flags() & QVCC_DISABLED)) return FALSE;
  dialog->SetBeautyFlags(dialogFlags, values_.dialog_bkgcolor, nullptr, nullptr);
  return TRUE;
}

// Styles an existing colour frame as the surround of an edit field. It is the counterpart of
// FillEditInit, which marks the border of the edit as owner drawn. The frame receives the address
// of the picture and of the placement inside this object, and the margins as four separate
// numbers.
BOOL CQV_CreateCtrl::SetupEditFrame(CQV_ColorFrame* frame) {
  if (!frame || (Flags() & QVCC_DISABLED)) return FALSE;
  frame->SetFlags(QVCOLF_FLG_GRAPHIC | QVCOLF_FLG_NOCAPTION);
  const RECT& m = values_.edit_default_framemargins;
  frame->SetGraphics(&bitmaps_[QVCC_DIB_DEFAULT], &values_.edit_default_placement, m.left, m.top, m.right, m.bottom);
  return TRUE;
}

// Adds one of eleven frame looks to the record. Options and flags are combined with OR, so bits
// set by the caller survive and the record must be initialised before the call. A null record or a
// number outside 1 to 11 gives 0 and changes nothing.
int CQV_CreateCtrl::FillColorFrameInit(int variant, QVColorFrameInitData* init) {
  if (!init || variant < 1 || variant > 11) return 0;
  const QVStyleValues& v = values_;
  const CQV_DIB* picture = &bitmaps_[QVCC_DIB_DEFAULT];
  // The four helpers below each set an option bit together with the fields it announces. Keeping
  // them paired matters: a field filled without its bit, or a bit without its field, would make
  // the record contradict itself.
  auto graphics = [&](const RECT& placement, const RECT& margins) {
    init->options |= QVCOLF_OPT_GRAPHICS;
    init->graphics = {picture, placement};
    init->margins = margins;
  };
  // A second picture section beside the one set by graphics, with its own option bit and a mode.
  // The names differ by one letter, QVCOLF_OPT_GRAPHIC here and QVCOLF_OPT_GRAPHICS above, so take
  // care not to swap them.
  auto interior = [&](const RECT& placement, unsigned short mode) {
    init->options |= QVCOLF_OPT_GRAPHIC;
    init->graphic = {picture, placement};
    init->graphicMode = mode;
  };
  // Every look with text uses the group box font; only the colour varies.
  auto font = [&](COLORREF colour) {
    init->options |= QVCOLF_OPT_SETFONT;
    init->font = v.frame_groupbox;
    init->textColour = colour;
  };
  auto background = [&](COLORREF colour) {
    init->options |= QVCOLF_OPT_BKGCOLOR;
    init->backgroundColour = colour;
  };
  // Set for every look, including 5 and 6, which add no flags of their own: there the flags
  // already in the record are the ones announced.
  init->options |= QVCOLF_OPT_SETFLAGS;
  switch (variant) {
    case 1:  // group box
      init->flags |= QVCOLF_FLG_GRAPHIC;
      graphics(v.frame_groupbox_placement, v.frame_groubox_margins);
      font(v.frame_groupbox_textcolor);
      break;
    // Shares the margins of the group box, so contents sit at the same distance from the edge in
    // both, but fills the inside with a colour where look 1 sets none.
    case 2:  // graph box
      init->flags |= QVCOLF_FLG_GRAPHIC | QVCOLF_FLG_SOLID;
      graphics(v.frame_graphbox_placement, v.frame_groubox_margins);
      background(v.frame_graph_interiorcolor);
      font(v.frame_groupbox_textcolor);
      break;
    case 3:  // options frame
      init->flags |= QVCOLF_FLG_GRAPHIC | QVCOLF_FLG_SOLID;
      // The interior section is a narrow strip of the frame picture itself: with the built-in
      // values the frame covers 0 to 100 across and the strip 50 to 51, over the same rows 471 to
      // 501.
      interior(v.frame_options_interiorplacement, 3);
      graphics(v.frame_options_placement, v.frame_options_margins);
      break;
    case 4:  // sub-line bar
      init->flags |= QVCOLF_FLG_SOLID;
      // The bar consists of the interior picture alone, so neither QVCOLF_FLG_GRAPHIC nor margins
      // are set.
      interior(v.frame_subline_placement, 3);
      break;
    case 5:  // caption only
    case 6:  // active caption only
      init->options |= QVCOLF_OPT_CAPTIONWIDTH;
      // The caption takes the top margin of the group box, 20 with the built-in values, so a
      // caption on its own is as high as the space a group box keeps above its contents. Looks 5
      // and 6 differ only in the text colour.
      init->captionWidth = v.frame_groubox_margins.top;
      font(variant == 5 ? v.frame_groupbox_textcolor : v.frame_groupboxactive_textcolor);
      break;
    case 7:  // main frame
      init->flags |= QVCOLF_FLG_GRAPHIC;
      graphics(v.frame_main_placement, v.frame_main_margins);
      break;
    case 8:  // graph frame
      init->flags |= QVCOLF_FLG_GRAPHIC | QVCOLF_FLG_SOLID;
      background(v.frame_graph_interiorcolor);
      graphics(v.frame_graph_placement, v.frame_graph_margins);
      break;
    case 9:  // inset
      init->flags |= QVCOLF_FLG_GRAPHIC | QVCOLF_FLG_SOLID;
      graphics(v.frame_inset_placement, v.frame_inset_margins);
      background(v.frame_graph_interiorcolor);
      break;
    case 10:  // horizontal line
      init->flags |= QVCOLF_FLG_AS_LINE;
      // Both line looks set no outer graphics and no margins; they differ in the section and in
      // the direction of tiling, which has to match the direction of the line.
      interior(v.frame_hline_placement, QVCOLF_GRAPHIC_HTILE);
      break;
    default:  // 11: vertical line
      init->flags |= QVCOLF_FLG_AS_LINE;
      interior(v.frame_vline_placement, QVCOLF_GRAPHIC_VTILE);
      break;
  }
  return 1;
}

// Adds one of four text looks: 1 and 2 for the dialog background, 3 and 4 for the graph
// background, each pair in a normal and a small font. Unlike the other Fill methods it can change
// the record and still return 0, because the flag is set before the look number is examined.
int CQV_CreateCtrl::FillStaticInit(int variant, QVStaticInitData* init) {
  if (!init) return 0;
  // Even an unknown look keeps the window text out of the static's own.
  init->flags |= QVS_DONT_SET_HWND_TEXT;
  const QVStyleValues& v = values_;
  // Collects what differs between the looks, so that the record is written in one place below. The
  // font is held by pointer to avoid copying a LOGFONT before the look is known to be valid.
  struct Look {
    int height;
    COLORREF text, background;
    const LOGFONT* font;
    COLORREF active;
  };
  Look look{};
  switch (variant) {
    case 1:
      look = {11, v.static_default_textcolor, v.dialog_bkgcolor, &v.static_default, v.static_default_activetextcolor};
      break;
    case 2:
      look = {10, v.static_defaultsmall_textcolor, v.dialog_bkgcolor, &v.static_defaultsmall,
              v.static_default_activetextcolor};
      break;
    case 3:
      // The background is the same colour that FillColorFrameInit gives the inside of its graph
      // frames, looks 2, 8 and 9. If the two came from different values, each text would stand in
      // a visible box. The text colours are borrowed from the button settings.
      look = {11, v.button_graph_textcolor, v.frame_graph_interiorcolor, &v.static_default,
              v.button_subline_downtextcolor};
      break;
    case 4:
      look = {10, v.button_graph_textcolor, v.frame_graph_interiorcolor, &v.static_defaultsmall,
              v.button_subline_downtextcolor};
      break;
    default:
      // Leaves before any option bit is set, so an unknown look adds the flag but announces no
      // colours or font.
      return 0;
  }
  init->options |= QVS_OPT_INIT | QVS_OPT_BKGCOLOR | QVS_OPT_SETFONT | QVS_OPT_ACTIVECOLOR;
  init->fontHeight = look.height;
  init->colour = look.text;
  init->backgroundColour = look.background;
  init->font = *look.font;
  init->activeColour = look.active;
  return 1;
}

// Adds one of eighteen button looks: 1 to 5 are push buttons, 6 to 9 check boxes, 10 and 11 radio
// buttons, 12 to 14 the setup buttons, and 15 to 18 picture buttons without text. The differences
// sit in a table and the code after it applies one row, skipping each part whose pointer is null.
int CQV_CreateCtrl::FillUniButtonInit(int variant, QVButtonInitData* init) {
  if (!init || variant < 1 || variant > 18) return 0;
  const QVStyleValues& v = values_;
  struct Colours {
    COLORREF text, down, dis;
  };
  const Colours subline{v.button_subline_textcolor, v.button_subline_downtextcolor, v.button_subline_distextcolor};
  const Colours standard{v.button_default_textcolor, v.button_default_downtextcolor, v.button_default_distextcolor};
  const Colours graph{v.button_graph_textcolor, v.button_graph_downtextcolor, v.button_graph_distextcolor};
  // kZeroBorder still gives the button a focus frame, but with all margins zero; only kNoFocus
  // leaves the border style out of the record altogether.
  enum Focus { kNoFocus, kZeroBorder, kFocusBorder };
  struct Look {
    const RECT* placement;
    UINT flags;
    UINT xflags;
    bool toggleGetText;
    // Null for looks drawn without generic borders; QVB_OPT_PREGENERIC is then not set and the
    // borders in the record stay as they came.
    const RECT* margins;
    const LOGFONT* font;
    const Colours* colours;
    bool plainColours;  // text colour for pressed too; check boxes and radios
    Focus focus;
    COLORREF focusColour;
  };
  constexpr UINT kCheck = QVB_STATUS | QVB_TEXT_LEFT | QVB_GENERIC_GRAPHICS;
  constexpr UINT kIcon = QVB_BITMAP_SIZE;
  // Row n belongs to look n + 1, so rows may be appended but not reordered. The table cannot be
  // made static: its pointers lead into the values_ of this object and to the local colour sets,
  // and would be stale or belong to another style on the next call.
  const Look looks[18] = {
      {&v.button_subline_placement, QVB_GENERIC_GRAPHICS, 0, false, &v.button_default_margins, &v.button_default,
       &subline, false, kZeroBorder, v.button_subline_focuscolor},
      {&v.button_default_placement, QVB_GENERIC_GRAPHICS, QVB_XFLG_NCBORDER, false, &v.button_default_margins,
       &v.button_default, &standard, false, kFocusBorder, v.button_default_focuscolor},
      {&v.button_defaultsmall_placement, QVB_GENERIC_GRAPHICS, QVB_XFLG_NCBORDER, false, &v.button_default_margins,
       &v.button_defaultsmall, &standard, false, kFocusBorder, v.button_default_focuscolor},
      {&v.button_reset_placement, QVB_GENERIC_GRAPHICS, QVB_XFLG_NCBORDER, false, &v.button_default_margins,
       &v.button_defaultsmall, &standard, false, kFocusBorder, v.button_default_focuscolor},
      {&v.button_graph_placement, QVB_GENERIC_GRAPHICS, QVB_XFLG_NCBORDER, false, &v.button_default_margins,
       &v.button_default, &graph, false, kFocusBorder, v.button_graph_focuscolor},
      {&v.checkbox_blue_placement, kCheck, 0, false, &v.checkbox_blue_margins, &v.button_default, &standard, true,
       kZeroBorder, v.button_default_focuscolor},
      {&v.checkbox_red_placement, kCheck, 0, false, &v.checkbox_blue_margins, &v.button_default, &standard, true,
       kZeroBorder, v.button_default_focuscolor},
      {&v.checkbox_graph_placement, kCheck, 0, false, &v.checkbox_blue_margins, &v.button_default, &graph, true,
       kZeroBorder, v.button_graph_focuscolor},
      {&v.checkbox_subline_placement, kCheck, 0, false, &v.checkbox_blue_margins, &v.button_default, &subline, true,
       kZeroBorder, v.button_subline_focuscolor},
      {&v.radio_blue_placement, kCheck, 0, false, &v.checkbox_blue_margins, &v.button_default, &standard, true,
       kFocusBorder, v.button_default_focuscolor},
      {&v.radio_graph_placement, kCheck, 0, false, &v.checkbox_blue_margins, &v.button_default, &graph, true,
       kZeroBorder, v.button_graph_focuscolor},
      {&v.button_setupa_placement, QVB_STATUS, 0, false, nullptr, &v.button_default, &standard, false, kZeroBorder,
       v.button_default_focuscolor},
      {&v.button_setupb_placement, QVB_STATUS, 0, false, nullptr, &v.button_default, &standard, false, kZeroBorder,
       v.button_default_focuscolor},
      {&v.button_setupc_placement, QVB_STATUS, 0, false, nullptr, &v.button_default, &standard, false, kZeroBorder,
       v.button_default_focuscolor},
      {&v.button_copy_placement, kIcon, QVB_XFLG_NCBORDER, true, nullptr, nullptr, nullptr, false, kFocusBorder,
       v.button_default_focuscolor},
      {&v.button_paste_placement, kIcon, QVB_XFLG_NCBORDER, true, nullptr, nullptr, nullptr, false, kFocusBorder,
       v.button_default_focuscolor},
      {&v.button_graphleft_placement, kIcon | QVB_PRESS_BUTTON | QVB_NO_FOCUSFRAME, 0, true, nullptr, nullptr,
       nullptr, false, kNoFocus, 0},
      {&v.button_graphright_placement, kIcon | QVB_PRESS_BUTTON | QVB_NO_FOCUSFRAME, 0, true, nullptr, nullptr,
       nullptr, false, kNoFocus, 0},
  };
  const Look& look = looks[variant - 1];
  init->options |= QVB_OPT_INIT;
  init->standard = &bitmaps_[QVCC_DIB_DEFAULT];
  init->pressed = &bitmaps_[QVCC_DIB_PRESSED];
  init->disabled = &bitmaps_[QVCC_DIB_DISABLED];
  init->section = *look.placement;
  // The dialogs' usual flags ask for the window text: the picture buttons
  // then show none.
  if (look.toggleGetText) init->flags ^= QVB_GETTEXT;
  init->flags |= look.flags;
  init->xflags |= look.xflags;
  if (look.margins) {
    init->options |= QVB_OPT_PREGENERIC;
    init->genericBorders = *look.margins;
  }
  if (look.font) {
    init->options |= QVB_OPT_SETFONT;
    init->font = *look.font;
  }
  if (look.colours) {
    const Colours& c = *look.colours;
    init->options |= QVB_OPT_TEXTCOLOR;
    // Check boxes and radio buttons keep their text colour while pressed, since the state shows in
    // the picture.
    const COLORREF pressed = look.plainColours ? c.text : c.down;
    // The order is fixed by the record, with the pressed colour second and the disabled colour
    // last. With the built-in values look 2 gives 125 138 152, then 255 255 255, twice more 125
    // 138 152, and 192 192 192; look 6 has 125 138 152 in the first four places.
    const COLORREF set[5] = {c.text, pressed, c.text, c.text, c.dis};
    std::copy(std::begin(set), std::end(set), init->textColours);
  }
  // The same flag that marks check boxes and radio buttons for their colours also moves their
  // text, using one offset for all six looks.
  if (look.plainColours) {
    init->options |= QVB_OPT_TEXTOFFSET;
    init->textOffset = v.checkbox_blue_textmargins;
  }
  if (look.focus != kNoFocus) {
    init->options |= QVB_OPT_BORDERSTYLE;
    // The margins follow the look, while style, width and pen are shared. Look 10 takes the full
    // focus border, although the other check and radio looks have the zero one.
    init->borderStyle = FocusBorder(v, look.focus == kFocusBorder ? v.button_default_focusborder : RECT{});
    init->borderColour = look.focusColour;
  }
  return 1;
}

// Adds one of five fader looks, three ordinary and two for graphs. Every state is a section of the
// default picture, so the pressed and disabled bitmaps are not used here.
int CQV_CreateCtrl::FillFaderInit(int variant, QVFaderInitData* init) {
  if (!init || variant < 1 || variant > 5) return 0;
  const QVStyleValues& v = values_;
  struct Look {
    UINT flags;
    int mode;
    // All five have the same type, so a row with two of them swapped would still compile: keep the
    // order margins, background, thumb, thumb at default, disabled thumb.
    const RECT *margins, *background, *thumb, *thumbAtDefault, *thumbDisabled;
  };
  const Look looks[5] = {
      {0, QVF_GENERIC_VERTICAL, &v.fader_big_margins, &v.fader_big_bkgplacement, &v.fader_big_thbplacement,
       &v.fader_big_defplacement, &v.fader_big_displacement},
      {QVF_HORIZONTAL, QVF_GENERIC_HORIZONTAL, &v.fader_hsmall_margins, &v.fader_hsmall_bkgplacement,
       &v.fader_hsmall_thbplacement, &v.fader_hsmall_defplacement, &v.fader_hsmall_displacement},
      {0, QVF_GENERIC_VERTICAL, &v.fader_small_margins, &v.fader_small_bkgplacement, &v.fader_small_thbplacement,
       &v.fader_small_defplacement, &v.fader_small_displacement},
      // The graph faders show one thumb in every state.
      {QVF_HORIZONTAL, QVF_GENERIC_HORIZONTAL, &v.fader_hgraph_margins, &v.fader_hgraph_bkgplacement,
       &v.fader_hgraph_thbplacement, &v.fader_hgraph_thbplacement, &v.fader_hgraph_thbplacement},
      {0, QVF_GENERIC_VERTICAL, &v.fader_vgraph_margins, &v.fader_vgraph_bkgplacement, &v.fader_vgraph_thbplacement,
       &v.fader_vgraph_thbplacement, &v.fader_vgraph_thbplacement},
  };
  const Look& look = looks[variant - 1];
  const CQV_DIB* picture = &bitmaps_[QVCC_DIB_DEFAULT];
  init->flags |= look.flags;
  init->options |= QVF_OPT_PREGENERIC | QVF_OPT_INIT;
  // A template with its own generic mode keeps its margins and mode.
  if (init->genericMode == 0) {
    init->genericMargins = *look.margins;
    init->genericMode = look.mode;
  }
  init->options |= QVF_OPT_BKGDIB | QVF_OPT_THUMBDIB | QVF_OPT_THUMBDEF | QVF_OPT_THUMBDIS;
  init->background = {picture, *look.background};
  init->thumb = {picture, *look.thumb};
  init->thumbAtDefault = {picture, *look.thumbAtDefault};
  init->thumbDisabled = {picture, *look.thumbDisabled};
  // Only the graph faders, looks 4 and 5, have thumb margins; for the others the option bit is
  // left as the caller set it.
  if (variant >= 4) {
    init->options |= QVF_OPT_THUMBMARGINS;
    init->thumbMargins = v.fader_graph_thumbmargins;
  }
  return 1;
}

// Adds one of two edit looks. Look 2 is look 1 with a level display and floating-point editing on
// top, so a change to the common part reaches both.
int CQV_CreateCtrl::FillEditInit(int variant, QVEditInitData* init) {
  if (!init || variant < 1 || variant > 2) return 0;
  const QVStyleValues& v = values_;
  init->options |= QVE_OPT_INIT | QVE_OPT_CUSTOMCOLORS | QVE_OPT_COLORFRAME | QVE_OPT_ACTIVEBORDER |
                   QVE_OPT_FONTINDIRECT;
  init->backgroundColour = v.edit_default_bkgcolor;
  init->textColour = v.edit_default_textcolor;
  // The same colour that ApplyDialogStyle gives the dialog, so that the area around the field
  // blends into it.
  init->surroundColour = v.dialog_bkgcolor;
  init->activeBorder.indent = v.edit_default_activeborderindent;
  // As with the focus size of the buttons, a rectangle carries a pair of numbers: only its left
  // and top are used.
  init->activeBorder.edgeX = v.edit_default_activeborderedge.left;
  init->activeBorder.edgeY = v.edit_default_activeborderedge.top;
  init->activeBorder.width = static_cast<unsigned short>(v.edit_default_activeborderwidth);
  init->activeBorder.colour = v.edit_default_activebordercolor;
  init->font = v.edit_default;
  init->flags |= QVE_BORDER_OWNERDRAWN;
  if (variant == 2) {
    init->flags |= QVE_FLOAT_EDIT | QVE_LEVELDISPLAY;
    init->options |= QVE_OPT_LEVELDISPLAY;
    init->level.colour = v.edit_default_levelcolor;
    init->level.background = v.edit_default_levelbkgcolor;
    init->level.offset = static_cast<unsigned short>(v.edit_default_leveloffset);
    init->level.width = static_cast<unsigned short>(v.edit_default_levelwidth);
  }
  return 1;
}

// Adds one of two combo box looks, which differ only in the sections for the box and its button.
// Fonts, colours and the focus border are common to both.
int CQV_CreateCtrl::FillComboBoxInit(int variant, QVComboBoxInitData* init) {
  if (!init || variant < 1 || variant > 2) return 0;
  const QVStyleValues& v = values_;
  init->options |= QVCB_OPT_INIT | QVCB_OPT_MENUCOLOR | QVCB_OPT_TEXTCOLOR | QVCB_OPT_CHANGEFONT |
                   QVCB_OPT_BORDERSTYLE;
  // Both pictures are cut by the same two sections, so the normal and the pressed bitmap must have
  // the same layout.
  init->pictures[0] = &bitmaps_[QVCC_DIB_DEFAULT];
  init->pictures[1] = &bitmaps_[QVCC_DIB_PRESSED];
  init->boxSection = variant == 1 ? v.combo_default_placement : v.combo_preset_placement;
  // The button section lies inside the box section and has to be changed along with it: with the
  // built-in values look 1 has its box from 50 to 100 across and its button from 80 to 100, look 2
  // from 0 to 50 and 30 to 50.
  init->buttonSection = variant == 1 ? v.combo_default_buttonplacement : v.combo_preset_buttonplacement;
  init->flags |= QVCB_STYLE_OTHER;
  init->buttonFlags |= QVCB_DEFAULT_BUTTONFLAGS;
  init->buttonXflags |= QVB_XFLG_OWNERDRAWSTYLE | QVB_XFLG_NCBORDER;
  init->menuColour = v.combo_default_menucolor;
  init->menuSelectedColour = v.combo_default_menuselcolor;
  init->textColour = v.combo_default_textcolor;
  init->selectedTextColour = v.combo_default_seltextcolor;
  init->font = v.combo_default;
  init->borderStyle = FocusBorder(v, v.button_default_focusborder);
  init->borderColour = v.button_default_focuscolor;
  return 1;
}

// Fills the record for the single meter look. One section is used for both the unlit and the lit
// picture, so the two bitmaps must show the meter at the same place.
int CQV_CreateCtrl::FillPeakMeterInit(int variant, QVPeakMeterInitData* init) {
  if (!init || variant != 1) return 0;
  const QVStyleValues& v = values_;
  init->options |= QVPM_OPT_INIT | QVPM_OPT_SETBARS | QVPM_OPT_HIGHLOWPOS | QVPM_OPT_MAXCOLOR | QVPM_OPT_MAXCOLORS;
  init->range = float(v.peak_default_range);
  init->off = &bitmaps_[QVCC_DIB_DEFAULT];
  init->lit = &bitmaps_[QVCC_DIB_PRESSED];
  init->section = v.peak_default_placement;
  init->barCount = v.peak_default_count;
  init->barThickness = v.peak_default_thickness;
  init->barDistance = v.peak_default_distance;
  init->barOffset = v.peak_default_offset;
  init->headBuffer = v.peak_default_headbuffer;
  // Positions and levels belong together in pairs, and changing one alone shifts the scale. With
  // the built-in values 74 goes with -10 and 167 with -60, where 167 is also the height of the
  // section, 820 - 653.
  init->highPos = v.peak_default_highpos;
  init->lowPos = v.peak_default_lowpos;
  init->highLevel = v.peak_default_highlevel;
  init->lowLevel = v.peak_default_lowlevel;
  init->maxColour = v.peak_default_maxcolor;
  init->maxThickness = static_cast<unsigned short>(v.peak_default_maxthickness);
  init->maxGap = static_cast<unsigned short>(v.peak_default_maxgap);
  init->maxColours = values_.peakMaxColours;
  // Has to equal the number of entries in peakMaxColours that kStyleKeys fills: the high one at
  // index 0 and the low one at index 1.
  init->maxColourCount = 2;
  return 1;
}

// The only look is a section of the default picture, 33 by 33 with the built-in values (76 - 43
// and 298 - 265). No other property of the record is touched.
int CQV_CreateCtrl::FillKnobInit(int variant, QVKnobInitData* init) {
  if (!init || variant != 1) return 0;
  init->options |= QVK_OPT_INIT;
  init->picture = &bitmaps_[QVCC_DIB_DEFAULT];
  init->section = values_.knob_default_placement;
  return 1;
}

}  // namespace rx
