/*
 * Loads one template file and turns each section that names a control class into a settings record
 * that can be looked up by name. Load opens the shared reader, then ReadTemplates collects the
 * picture names, makes a Slot per section and lets a TemplateReading fill the slot's record
 * through the Read overload for its type. Records hold plain pointers to pictures, to other slots'
 * records and to their text format sets, so the cache entry must outlive whatever uses them. A
 * template can build on another one; those whose base or part was not found yet are read again
 * once all sections are in.
 */
#include "guikit/framework/control_templates.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <variant>

#include "guikit/controls/color_frame.h"
#include "guikit/controls/colour_table.h"
#include "guikit/controls/combobox.h"
#include "guikit/controls/date_time.h"
#include "guikit/controls/edit.h"
#include "guikit/controls/fader.h"
#include "guikit/controls/knob.h"
#include "guikit/controls/list_box.h"
#include "guikit/controls/menu.h"
#include "guikit/controls/peak_meter.h"
#include "guikit/controls/rich_edit.h"
#include "guikit/controls/scroll_bar.h"
#include "guikit/controls/spin_button.h"
#include "guikit/controls/static.h"
#include "guikit/controls/text_format.h"
#include "guikit/controls/unibutton.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/framework/dialog_font.h"
#include "guikit/framework/dib_list.h"
#include "guikit/framework/ini_cache.h"
#include "guikit/framework/ini_reader.h"
#include "guikit/framework/text_parsers.h"
#include "guikit/framework/toolkit_state.h"
#include "platform/base/files.h"

namespace rx {

// The record of one template; monostate for classes without one here.
struct TemplateRecord {
  // A new control class needs an alternative here, a branch in MakeRecord, a Read overload and a
  // name in kClasses. Without the overload the visitor in ReadSlot does not compile.
  std::variant<std::monostate, QVButtonInitData, QVStaticInitData, QVColorFrameInitData, QVEditInitData,
               QVFaderInitData, QVComboBoxInitData, QVPeakMeterInitData, QVScrollBarInitData, QVKnobInitData,
               QVDialogInitData, QVListBoxInitData, QVSpinInitData, QVRichEditInitData, QVDateTimeInitData,
               QVFarbTafelInitData, QVMenuInitData>
      data;
};

// Slots are allocated one by one and held by unique_ptr, so inserting into the sorted list moves
// pointers but not records. Addresses handed out by FindRecord during loading rely on that.
struct CQVControlTemplateCacheEntry::Slot {
  TemplateRecord record;
  std::string name;
  std::string className;
  bool resolved = true;
  // The text format sets the record points to; a template read again
  // (its base stood further down) adds a new one.
  std::vector<std::unique_ptr<CQVMultipleTextFormat>> formatSets;
  // Gives the address of the active alternative without its type, or null for a class that has no
  // record. The slot's class name is what tells a caller which type to cast to.
  [[nodiscard]] void* Record() {
    return std::visit(
        [](auto& r) -> void* {
          if constexpr (std::is_same_v<std::decay_t<decltype(r)>, std::monostate>) return nullptr;
          else return &r;
        },
        record.data);
  }
};

namespace {

constexpr int kValue = 512;  // 511 characters and the terminator

// Option bits of the edit, combo box and colour frame templates that their
// controls' headers do not name yet.
constexpr UINT kFrameGeneric = 0x1000, kFrameMargins = 0x2000, kFrameTextOffset = 0x4000,
               kFrameTextFormat = 0x8000;
constexpr UINT kEditFrameFlags = 0x1000, kEditFrameGraphics = 0x2000, kEditScrollBarSize = 0x10000,
               kEditScrollBarH = 0x40000, kEditScrollBarV = 0x80000, kEditNonClientEdge = 0x100000,
               kEditBackground = 0x200000;
constexpr UINT kComboDisabledText = 0x80, kComboSetDisabled = 0x200, kComboMouseOver = 0x400,
               kComboCustom = 0x2000, kComboButtonText = 0x4000, kComboLeftPixels = 0x8000,
               kComboButtonTextOffset = 0x10000, kComboMenuBreak = 0x20000, kComboMenuProps = 0x40000;

// The classes in the order "controlClass" is compared.
constexpr const char* kClasses[] = {
    "CQV_UniButton",  "CQV_Static",         "CQV_ColorFrame",     "CQV_Edit",
    "CQV_Fader",      "CQV_ComboBox",       "CQV_ListBox",        "CQV_PeakMeterCtrl",
    "CQV_ScrollBar",  "CQV_SpinButtonCtrl", "CQV_RichEditCtrlEx", "CQV_DateTimeCtrl",
    "CQV_FarbTafelCtrl", "CQV_Knob",        "CQV_Menu",           "CQV_BeautyDialog",
};

// Compares exact spellings, so the name must already have the form used in kClasses. Any other
// name leaves the monostate, and such a slot is listed without a record.
TemplateRecord MakeRecord(const std::string& className) {
  TemplateRecord r;
  if (className == "CQV_UniButton") r.data = QVButtonInitData{};
  else if (className == "CQV_Static") r.data = QVStaticInitData{};
  else if (className == "CQV_ColorFrame") r.data = QVColorFrameInitData{};
  else if (className == "CQV_Edit") r.data = QVEditInitData{};
  else if (className == "CQV_Fader") r.data = QVFaderInitData{};
  else if (className == "CQV_ComboBox") r.data = QVComboBoxInitData{};
  else if (className == "CQV_PeakMeterCtrl") r.data = QVPeakMeterInitData{};
  else if (className == "CQV_ScrollBar") r.data = QVScrollBarInitData{};
  else if (className == "CQV_Knob") r.data = QVKnobInitData{};
  else if (className == "CQV_BeautyDialog") r.data = QVDialogInitData{};
  else if (className == "CQV_ListBox") {
    QVListBoxInitData d{};
    d.background = d.selectedBackground = d.text = d.selectedText = 0;  // a template starts from zero
    r.data = d;
  } else if (className == "CQV_SpinButtonCtrl") r.data = QVSpinInitData{};
  else if (className == "CQV_RichEditCtrlEx") {
    QVRichEditInitData d{};
    d.background = 0;
    r.data = d;
  } else if (className == "CQV_DateTimeCtrl") {
    // The creation settings a template does not read.
    QVDateTimeInitData d{};
    d.rect = RECT{0, 0, 10, 10};
    d.id = 101;
    r.data = d;
  } else if (className == "CQV_FarbTafelCtrl") {
    QVFarbTafelInitData d{};
    d.rect = RECT{0, 0, 10, 10};
    d.id = 101;
    r.data = d;
  } else if (className == "CQV_Menu") r.data = QVMenuInitData{};
  return r;
}

// "C:/pics/a.bmp", "/pics/a.bmp" and "\\pics\\a.bmp" count as complete paths, "pics/a.bmp" does
// not. The size test keeps a one-letter value from being read past its end.
bool IsDrivePath(const std::string& v) {
  return !v.empty() && (v[0] == '/' || v[0] == '\\' || (v.size() > 1 && v[1] == ':'));
}

std::string Slashes(std::string v) {
  std::replace(v.begin(), v.end(), '\\', '/');
  return v;
}

}  // namespace

// The value readers of one template section. Every value is cut at the size
// of the field it is read into.
struct TemplateReading {
  CQVControlTemplateCacheEntry* entry;
  CQVIniFileReader* reader;
  // Borrowed from the slot's name, which must not change while the reading is in use.
  const char* section;
  // Cleared when a base template or a required part is not found. ReadSlot returns it, and
  // ReadTemplates uses it to choose the slots to read again.
  bool resolved = true;
  // Null switches off the reading of text format sets, because there would be no owner for them.
  std::vector<std::unique_ptr<CQVMultipleTextFormat>>* formatSets = nullptr;
  mutable std::vector<char> buffer = std::vector<char>(kValue);

  // An empty value counts as an absent key, and *out is then left alone. The readers built on this
  // rely on it: a key that is not there keeps what the base template supplied. The size includes
  // the terminator, so 512 allows 511 characters.
  bool Text(const char* key, std::string* out, int size = kValue) const {
    // One buffer serves every key of the template: hundreds of keys are read
    // while a file loads.
    if (buffer.size() < static_cast<size_t>(size)) buffer.resize(static_cast<size_t>(size));
    const int n = reader->GetString(section, key, "", buffer.data(), size);
    if (n <= 0) return false;
    out->assign(buffer.data(), size_t(n));
    return true;
  }
  // The value is converted to the member's own type, so a BYTE member keeps just the low eight
  // bits.
  template <class T>
  bool Symbolic(const char* key, T* member) const {
    UINT value = 0;
    if (!SymbolicValue(key, &value)) return false;
    *member = T(value);
    return true;
  }
  template <class T>
  bool Int(const char* key, T* member) const {
    std::string v;
    // The text is read first purely to see whether the key exists; GetInt's 0 could not tell a
    // missing key from a written zero.
    if (!Text(key, &v)) return false;
    *member = T(reader->GetInt(section, key, 0));
    return true;
  }
  bool Rect(const char* key, RECT* member) const {
    std::string v;
    // Once the key is there, the inherited rectangle is cleared before parsing, so a damaged value
    // cannot mix its numbers with the base's.
    if (!Text(key, &v)) return false;
    *member = RECT{};
    return ParseRect(v.c_str(), member);
  }
  bool Pair(const char* key, SIZE* member) const {
    int cx = 0, cy = 0;
    if (!Pair(key, &cx, &cy)) return false;
    *member = SIZE{cx, cy};
    return true;
  }
  // Two numbers are parsed as a rectangle and taken from its left and top. When Rect fails, both
  // outputs keep their values.
  bool Pair(const char* key, int* a, int* b) const {
    RECT r{};
    if (!Rect(key, &r)) return false;
    *a = r.left;
    *b = r.top;
    return true;
  }
  bool Colour(const char* key, COLORREF* member) const {
    std::string v;
    if (!Text(key, &v)) return false;
    return ParseColor(v.c_str(), member);
  }
  const CQV_DIB* Picture(const char* key, const char* defaultName) const {
    return entry->GetBitmapForKey(section, key, defaultName);
  }
  // A present key's symbolic value, from 0.
  bool SymbolicValue(const char* key, UINT* value) const {
    std::string text;
    // Presence alone decides the result: a key with text returns true whatever ParseFlags reports,
    // and the value then starts from 0.
    if (!Text(key, &text)) return false;
    int32_t v = 0;
    (void)QVGUIUtils().SymbolTable()->ParseFlags(text.c_str(), &v);
    *value = UINT(v);
    return true;
  }
  // The same for the classes whose option word is a byte; the word read.
  UINT ByteOptions(BYTE* options) const {
    // The returned word is wider than the stored one. With "options" giving 0x104 the caller tests
    // 0x104, while the record keeps 0x04.
    UINT v = *options;
    Options(&v);
    *options = BYTE(v);
    return v;
  }
  // The order matters: replace, then add, then remove, so a bit named in both lists ends up
  // cleared. An inherited 0x6 with 0x8 to add and 0x2 to remove becomes 0xE and then 0xC. Base has
  // to run first, or it would overwrite the outcome.
  void Options(UINT* options) const {
    UINT v = 0;
    if (SymbolicValue("options", &v)) *options = v;
    if (SymbolicValue("optionsToAdd", &v)) *options |= v;
    if (SymbolicValue("optionsToRemove", &v)) *options &= ~v;
  }
  // Copies the base template over the record when it is of the same class.
  template <class Record>
  void Base(Record* record, const char* className) {
    std::string base;
    if (!Text("baseTemplate", &base)) return;
    const Record* found = entry->FindRecordOf<Record>(base.c_str(), className);
    // While the sections are first read, the list holds just the templates met so far, so a base
    // further down is not found yet. The record then keeps its present values until the repeat
    // passes.
    if (found == nullptr) {
      resolved = false;
      return;
    }
    // A template that names itself finds its own record, since its slot is already in the list;
    // there is nothing to copy and it counts as resolved.
    if (found != record) *record = *found;
  }
  // The font family; false (font unchanged) without its name key.
  bool Font(const std::string& prefix, LOGFONT* font) const {
    std::string face;
    if (!Text((prefix + ".name").c_str(), &face)) return false;
    LOGFONT f = *font;
    // The old name is wiped in full before the copy, and one byte is held back, so a long face is
    // cut and still terminated. The suffix keys below change just the fields they name; the others
    // stay as they came in.
    std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
    std::memcpy(f.lfFaceName, face.data(), std::min(face.size(), sizeof f.lfFaceName - 1));
    auto k = [&](const char* suffix) { return prefix + suffix; };
    Int(k(".height").c_str(), &f.lfHeight);
    Int(k(".weight").c_str(), &f.lfWeight);
    Int(k(".width").c_str(), &f.lfWidth);
    Int(k(".escapement").c_str(), &f.lfEscapement);
    Int(k(".orientation").c_str(), &f.lfOrientation);
    Int(k(".charset").c_str(), &f.lfCharSet);
    Int(k(".precision").c_str(), &f.lfOutPrecision);
    Int(k(".clip").c_str(), &f.lfClipPrecision);
    Symbolic(k(".quality").c_str(), &f.lfQuality);
    Symbolic(k(".family").c_str(), &f.lfPitchAndFamily);
    Int(k(".underline").c_str(), &f.lfUnderline);
    Int(k(".strikeout").c_str(), &f.lfStrikeOut);
    Int(k(".italic").c_str(), &f.lfItalic);
    *font = f;
    return true;
  }
  // A face the system cannot draw gives way to the alternative family,
  // read over the font as it was; the alternative's face is not tested.
  bool FontWithAlternative(const std::string& prefix, const std::string& alternative, LOGFONT* font) const {
    LOGFONT first = *font;
    // Without the main name key the alternative is not looked at and the font stays as inherited.
    if (!Font(prefix, &first)) return false;
    if (QVGUIIsFontUsable(first.lfFaceName)) {
      *font = first;
      return true;
    }
    // Starts from *font and not from first, so the height and weight read for the undrawable face
    // do not leak into the alternative.
    return Font(alternative, font);
  }
  // One text format's keys over its current values.
  void TextFormat(const std::string& prefix, CQVTextFormat* format) const {
    LOGFONT font;  // empty but for the character set
    font.lfWeight = 0;
    font.lfOutPrecision = font.lfClipPrecision = font.lfQuality = font.lfPitchAndFamily = 0;
    font.lfCharSet = DEFAULT_CHARSET;
    // The font is built from the blank one above and not from the format's current font. An entry
    // with a name key therefore replaces the whole font, while one without it keeps the font
    // carried over from the entry before.
    if (FontWithAlternative(prefix + ".font", prefix + ".font.alternative", &font)) format->SetLogFont(font);
    COLORREF colour = format->GetColor();
    if (Colour((prefix + ".color").c_str(), &colour)) format->SetColor(colour);
    RECT offset{};
    if (Rect((prefix + ".offset").c_str(), &offset)) format->SetInset(offset);
    UINT flags = format->GetDrawFlags();
    if (Symbolic((prefix + ".format").c_str(), &flags)) format->SetDrawFlags(flags);
  }
  // The numbered lines of the four state groups; each group carries one
  // format from entry to entry and stores a copy under the entry's index.
  void TextFormatSet(const char* prefix, CQVMultipleTextFormat* set) const {
    for (const char* group : {"default", "highlighted", "pressed", "disabled"}) {
      CQVTextFormat format;
      for (int n = 1; n <= 7; ++n) {
        char entry[160];
        // The prefix "multiFormat" with n = 1 gives "multiFormat01.default", whose number stands
        // under "multiFormat01.default.index".
        std::snprintf(entry, sizeof entry, "%s%02d.%s", prefix, n, group);
        int index = 0;
        // Index 0 is the same as no entry. Skipping it leaves the carried format unchanged, so
        // entry 3 can continue from entry 1.
        if (!Int((std::string(entry) + ".index").c_str(), &index) || index == 0) continue;
        // The set receives a clone because this format goes on changing with the next entries.
        TextFormat(entry, &format);
        (void)set->SetTextFormat(UINT(index), 0, format.Clone());
      }
    }
  }
  // The nine-grid family; true when a key other than the quality is there.
  bool Generic(const std::string& prefix, QVGenericDrawInfo* info) const {
    // The results are joined with |= and not ||, which would stop reading at the first key found.
    // Rectangles and colours count when they parse, not merely when they are present.
    auto k = [&](const char* suffix) { return (prefix + suffix); };
    bool any = false;
    any |= Symbolic(k(".type").c_str(), &info->type);
    any |= Symbolic(k(".flags").c_str(), &info->flags);
    any |= Rect(k(".source").c_str(), &info->source);
    any |= Rect(k(".inner").c_str(), &info->inner);
    any |= Rect(k(".borders").c_str(), &info->borders);
    any |= Symbolic(k(".center").c_str(), &info->center);
    any |= Symbolic(k(".left").c_str(), &info->left);
    any |= Symbolic(k(".top").c_str(), &info->top);
    any |= Symbolic(k(".right").c_str(), &info->right);
    any |= Symbolic(k(".bottom").c_str(), &info->bottom);
    Int(k(".quality").c_str(), &info->quality);
    any |= Symbolic(k(".ROP").c_str(), &info->rop);
    any |= Colour(k(".transparency").c_str(), &info->transparency);
    any |= Colour(k(".centerColor").c_str(), &info->centerColor);
    return any;
  }
  // The classes use different option bits for the same four steps, so the caller passes its own
  // masks.
  void Icon(UINT options, UINT setDib, UINT setIndex, UINT setOffset, UINT setAnimation, QVIconInitData* icon) const {
    if (options & setDib) {
      // The picture is fetched together with its section, so a template without "iconPlacement"
      // keeps both from its base and never pairs one template's picture with another's rectangle.
      if (Rect("iconPlacement", &icon->section)) icon->picture = Picture("iconStaticDib", "dibStandard");
      // An absent count becomes 1 if none was inherited; a written 0 stays 0.
      if (!Int("iconCount", &icon->frames) && icon->frames == 0) icon->frames = 1;
    }
    if (options & setIndex) Int("iconIndex", &icon->index);
    if (options & setOffset) Rect("iconOffset", &icon->offset);
    if (options & setAnimation) {
      RECT r{};
      // Four numbers travel as a rectangle: "0, 7, 0, 100" means first 0, last 7, noWrap 0 and
      // periodMs 100.
      if (Rect("iconAnimation", &r)) {
        icon->animation.first = r.left;
        icon->animation.last = r.top;
        icon->animation.noWrap = r.right;
        icon->animation.periodMs = r.bottom;
      }
      Int("iconAnimation.cycles", &icon->animation.loops);
    }
  }

  // The overloads share one order: pictures, base, options, then the keys. Base copies the whole
  // record, so a base that is found replaces the pictures set before it, and the keys read after
  // it override what was inherited. Moving Base further down would lose the template's own values.
  void Read(QVButtonInitData* r) {
    const CQV_DIB* standard = Picture("standardButtonDib", "dibStandard");
    const CQV_DIB* pressed = Picture("pressedButtonDib", "dibPressed");
    const CQV_DIB* disabled = Picture("disabledButtonDib", "dibDisabled");
    const CQV_DIB* hilite = Picture("hiliteButtonDib", "dibHilite");
    std::string name;
    // The second and third pictures have no default name: without the key, or with a name the file
    // does not list, they are null.
    const CQV_DIB* second = Text("secondButtonDib", &name, 128) ? entry->GetBitmap(name.c_str()) : nullptr;
    const CQV_DIB* third = Text("thirdButtonDib", &name, 128) ? entry->GetBitmap(name.c_str()) : nullptr;
    r->standard = standard;
    r->pressed = pressed;
    r->disabled = disabled;
    r->mouseOver = hilite;
    r->second = second;
    r->third = third;
    Base(r, "CQV_UniButton");
    Options(&r->options);
    Symbolic("flags", &r->flags);
    Symbolic("extendedFlags", &r->xflags);
    // The mouse-over section follows the new placement, otherwise the button would show the base's
    // area while hovered.
    if (Rect("placement", &r->section)) r->mouseOverSection = r->section;
    // Taken after Options, so bits inherited from the base also switch on the reading of this
    // template's keys. A key whose bit is missing is ignored.
    const UINT o = r->options;
    if (o & QVB_OPT_SECONDDIB) Rect("secondDibPlacement", &r->secondSection);
    if (o & QVB_OPT_THIRDDIB) Rect("thirdDibPlacement", &r->thirdSection);
    if (o & QVB_OPT_STYLEEX) Symbolic("styleEx", &r->exStyle);
    if (o & QVB_OPT_PREGENERIC) {
      Rect("genericOffset", &r->genericBorders);
      Symbolic("genericType", &r->genericMode);
    }
    if (o & QVB_OPT_SETFONT) FontWithAlternative("font", "font.alternative", &r->font);
    if (o & QVB_OPT_TEXTCOLOR) {
      // The order of the names is the index into textColours.
      const char* keys[5] = {"textColor", "pressedColor", "mouseOverColor", "hiliteColor", "disabledColor"};
      for (int i = 0; i < 5; ++i) Colour(keys[i], &r->textColours[i]);
    }
    if (o & QVB_OPT_TEXTOFFSET) Rect("textOffset", &r->textOffset);
    if (o & QVB_OPT_TEXTFORMAT) Symbolic("textFormat", &r->textFormat);
    if (o & QVB_OPT_MINTEXTEXT) Pair("minimumTextExtend", &r->minTextExtent);
    if (o & QVB_OPT_MAXTEXTEXT) Pair("maximumTextExtend", &r->maxTextExtent);
    if (o & 0x40000u) {  // the border style as a whole record
      Symbolic("borderStyle.style", &r->borderStyle.style);
      Int("borderStyle.nBorder", &r->borderStyle.width);
      Rect("borderStyle.borderRect", &r->borderStyle.margins);
      Colour("borderStyle.borderColor", &r->borderColour);
    }
    if (o & QVB_OPT_MARKERDIB) {
      r->marker = Picture("markerButtonDib", "dibStandard");
      Rect("markerPlacement", &r->markerSection);
    }
    if (o & QVB_OPT_SETMARKER) {
      Colour("markerColor", &r->markerColour);
      Rect("markerRect", &r->markerRect);
      Symbolic("markerStyle", &r->markerMode);
    }
    if (o & QVB_OPT_DISABLEDDIBS) {
      Symbolic("disabledDIBIndex", &r->disabledSlot);
      Symbolic("disabledCheckedDIBIndex", &r->disabledCheckedSlot);
    }
    if (o & QVB_OPT_HANDLEKEYS) Symbolic("handledKeys", &r->handledKeys);
    if ((o & QVB_OPT_MULTIPLETEXTFORMATCONTROL) && formatSets != nullptr) {
      // A base's set is copied, never added to: other templates use it.
      auto set = std::make_unique<CQVMultipleTextFormat>();
      if (r->formats != nullptr) {
        std::unique_ptr<IQVMultipleTextFormat> copy(r->formats->Clone());
        // Only a clone of the concrete type can be filled by TextFormatSet. Any other kind is
        // freed with copy, and the set starts out empty.
        if (auto* same = dynamic_cast<CQVMultipleTextFormat*>(copy.get())) {
          (void)copy.release();
          set.reset(same);
        }
      }
      TextFormatSet("multiFormat", set.get());
      r->formats = set.get();
      // Sets from an earlier reading stay in the list as well, because another template may have
      // copied a pointer to one of them through Base.
      formatSets->push_back(std::move(set));
    }
    Icon(o, QVB_OPT_SETICONDIB, 0x10000000u, 0x8000000u, QVB_OPT_SETICONANIMATION, &r->icon);
  }

  void Read(QVStaticInitData* r) {
    r->picture = Picture("backgroundStaticDib", "dibStandard");
    Base(r, "CQV_Static");
    Options(&r->options);
    Symbolic("flags", &r->flags);
    // Height, colour and placement are read whatever the options say; the keys further down wait
    // for their bits.
    Int("textHeight", &r->fontHeight);
    Colour("textColor", &r->colour);
    Rect("placement", &r->section);
    const UINT o = r->options;
    if (o & QVS_OPT_PREGENERIC) {
      Rect("genericOffset", &r->genericBorders);
      Symbolic("genericType", &r->genericMode);
    }
    if (o & QVS_OPT_SETFONT) FontWithAlternative("font", "font.alternative", &r->font);
    if (o & QVS_OPT_BKGCOLOR) Colour("backgroundColor", &r->backgroundColour);
    if (o & QVS_OPT_DISABLEDCOLOR) Colour("disabledColor", &r->disabledColour);
    if (o & QVS_OPT_ACTIVECOLOR) Colour("activeColor", &r->activeColour);
    if (o & QVS_OPT_SETTEXTOFFSET) Rect("textOffset", &r->textOffset);
    if (o & QVS_OPT_MINTEXTEXT) Pair("minimumTextExtend", &r->minTextExtent);
    if (o & QVS_OPT_MAXTEXTEXT) Pair("maximumTextExtend", &r->maxTextExtent);
    Icon(o, QVS_OPT_SETICONDIB, QVS_OPT_SETICONINDEX, QVS_OPT_SETICONOFFSET, QVS_OPT_SETICONANIMATION, &r->icon);
    if (o & QVS_OPT_SETDRAWTEXTFLAGS) Symbolic("textFormat", &r->drawTextFormat);
  }

  void Read(QVKnobInitData* r) {
    r->picture = Picture("backgroundKnobDib", "dibStandard");
    // No key sets these three, so they are the values of a knob without a base. They stand before
    // Base so that a base's record wins.
    r->maximum = 100;
    r->position = 0;
    r->defaultValue = 50;
    Base(r, "CQV_Knob");
    Options(&r->options);
    const UINT o = r->options;
    if (o & QVK_OPT_INIT) {
      Symbolic("flags", &r->flags);
      Rect("placement", &r->section);
    }
    if (o & QVK_OPT_KNOBCOLOR) {
      Colour("colorPen", &r->needleColour);
      Colour("colorDefault", &r->needleColourAtDefault);
    }
    if (o & QVK_OPT_NEEDLEREDUCTION) Int("needleReduction", &r->needleReduction);
  }

  void Read(QVPeakMeterInitData* r) {
    r->off = Picture("backgroundPeakmeterDib", "dibStandard");
    r->lit = Picture("ledPeakmeterDib", "dibPressed");
    Base(r, "CQV_PeakMeterCtrl");
    // The option word is merely stored here: flags and placement are read whatever it holds.
    Options(&r->options);
    Symbolic("flags", &r->flags);
    Rect("placement", &r->section);
  }

  void Read(QVDialogInitData* r) {
    r->backgroundDib = Picture("backgroundDialogDib", "dibStandard");
    r->regionDib = Picture("regionDialogDib", "dibStandard");
    Base(r, "CQV_BeautyDialog");
    Options(&r->options);
    const UINT o = r->options;
    if (o & QVBDLG_OPT_INIT) {
      Symbolic("flags", &r->beautyFlags);
      Colour("backgroundColor", &r->backgroundColor);
    }
    if (o & QVBDLG_OPT_PREINITGENERIC) {
      // Reached with no usable background.* key other than the quality, the generic.* names are
      // read instead. That family has no quality key, so the quality becomes 1 even if
      // "background.quality" gave another number.
      if (!Generic("background", &r->genericDrawInfo)) {
        QVGenericDrawInfo& g = r->genericDrawInfo;
        Symbolic("generic.Type", &g.type);
        Rect("generic.Borders", &g.borders);
        Symbolic("generic.Tile", &g.center);
        Symbolic("generic.TileLeft", &g.left);
        Symbolic("generic.TileTop", &g.top);
        Symbolic("generic.TileRight", &g.right);
        Symbolic("generic.TileBottom", &g.bottom);
        g.quality = 1;
      }
    }
    if (o & QVBDLG_OPT_BACKGROUNDDIB) Rect("backgroundplacement", &r->backgroundRect);
    if (o & QVBDLG_OPT_REGIONDIB) Generic("regionDIB", &r->regionDrawInfo);
    if (o & QVBDLG_OPT_REGIONCORNERS) {
      // Never inherited: an absent key means square corners.
      r->regionCorners[0] = r->regionCorners[1] = 0;
      Pair("regionCorners", &r->regionCorners[0], &r->regionCorners[1]);
    }
    if (o & QVBDLG_OPT_REGIONPOINTS) {
      std::string value;
      // A list of points can be far longer than other values, hence the larger size. Without the
      // key the base's points remain.
      if (Text("regionPoints", &value, 10240)) ReadRegionPoints(value, &r->regionPoints);
    }
    if (o & QVBDLG_OPT_CAPTIONFONT) {
      QVCaptionFontData& c = r->captionFont;
      Symbolic("caption.flags", &c.mode);
      std::string path;
      // With the folder "skin/" the value "fonts\\a.ini" becomes "skin/fonts/a.ini". The cut to
      // 259 is the limit QVCaptionFontData states for this text.
      if (Text("caption.path", &path, 260)) c.fontDescription = (entry->Folder() + Slashes(path)).substr(0, 259);
      Colour("caption.fontcolor", &c.activeColor);
      Colour("caption.inactivecolor", &c.inactiveColor);
      Colour("caption.background", &c.backgroundColor);
      Int("caption.ID", &c.controlId);
      Pair("caption.position", &c.textX, &c.textY);
      Rect("caption.area", &c.backgroundRect);
      Generic("caption.generic", &c.backgroundDrawInfo);
      // The caption has no picture key of its own and draws from the dialog's background picture.
      // Set after Base, this follows the base's picture when one was copied.
      c.backgroundDib = r->backgroundDib;
    }
    if (o & QVBDLG_OPT_CAPTIONBARHEIGHT) Int("captionbar", &r->captionBarHeight);
  }

  // The value names a point file of the template folder, or is the points.
  void ReadRegionPoints(const std::string& value, std::vector<QVRegionPoint>* points) {
    std::string folder = entry->Folder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string text = value;
    const std::string path = folder + Slashes(value);
    // A literal list of points normally names no existing file and is parsed as it stands. The
    // same happens when the file exists but no reader can be opened for it.
    if (platform::FileExists(path)) {
      if (CQVIniFileReader* file = OpenSharedIniReader(path.c_str(), false, false)) {
        text.clear();
        std::vector<char> buffer(10240);
        int missing = 0;
        // Ten absent numbers in total end the loop, in a row or not, so numbering may start at 1
        // or have a few gaps. With entries 0 to 3 present, 4 to 13 are the ten misses and the loop
        // stops after 13. The entries are joined without a separator and must bring their own.
        for (int n = 0; missing < 10; ++n) {
          const std::string key = "regionPoint" + std::to_string(n);
          const int got = file->GetString("REGION1", key.c_str(), "", buffer.data(), int(buffer.size()));
          if (got <= 0) ++missing;
          else text.append(buffer.data(), size_t(got));
        }
      }
    }
    // The template's own list replaces the inherited points instead of extending them.
    points->clear();
    (void)ParsePointList(text.c_str(), points);
  }

  void Read(QVColorFrameInitData* r) {
    r->graphic.picture = Picture("graphicColorFrameDib", "dibStandard");
    r->graphics.picture = Picture("graphicsColorFrameDib", "dibStandard");
    Base(r, "CQV_ColorFrame");
    Options(&r->options);
    Symbolic("flags", &r->flags);
    const UINT o = r->options;
    if (o & QVCOLF_OPT_FRAMECOLOR) Colour("frameColor", &r->frameColour);
    if (o & QVCOLF_OPT_SETFONT) {
      FontWithAlternative("font", "font.alternative", &r->font);
      Colour("captionColor", &r->textColour);
    }
    if (o & QVCOLF_OPT_GRAPHICS) {
      Rect("graphics.Placement", &r->graphics.section);
      Rect("graphics.Margins", &r->margins);
    }
    if (o & QVCOLF_OPT_GRAPHIC) {
      Rect("graphic.Placement", &r->graphic.section);
      Symbolic("graphic.Flags", &r->graphicMode);
    }
    if (o & kFrameGeneric) {
      (void)Generic("generic", &r->generic);
      // Only the size of the source counts: the frame draws it from 0,0.
      RECT& src = r->generic.source;
      // A source of 10,20,110,70 becomes 0,0,100,50. Doing it again changes nothing, so a
      // rectangle inherited from a base that was already shifted stays right.
      src = RECT{0, 0, src.right - src.left, src.bottom - src.top};
    }
    if (o & kFrameMargins) Rect("frameMargins", &r->frameMargins);
    if (o & kFrameTextOffset) Rect("textOffset", &r->textOffset);
    if (o & kFrameTextFormat) Symbolic("textFormat", &r->textFormat);
    if (o & QVCOLF_OPT_BKGCOLOR) Colour("backgroundColor", &r->backgroundColour);
    if (o & QVCOLF_OPT_TRANSPARENCY) Colour("transparencyColor", &r->transparencyColour);
    if (o & QVCOLF_OPT_CAPTIONWIDTH) Int("captionWidth", &r->captionWidth);
  }
  void Read(QVEditInitData* r) {
    const CQV_DIB* frame = Picture("frameEditDib", "dibStandard");
    const CQV_DIB* background = Picture("backgroundEditDib", "dibStandard");
    r->framePicture = frame;
    r->background = background;
    Base(r, "CQV_Edit");
    Options(&r->options);
    Symbolic("flags", &r->flags);
    Symbolic("extendedFlags", &r->xflags);
    const UINT o = r->options;
    if (o & QVE_OPT_CUSTOMCOLORS) {
      Colour("textColor", &r->textColour);
      Colour("backgroundColor", &r->backgroundColour);
      Colour("dialogColor", &r->surroundColour);
    }
    if (o & QVE_OPT_BORDERINDENT) Rect("border", &r->borderIndent);
    if (o & QVE_OPT_FONTINDIRECT) FontWithAlternative("font", "font.alternative", &r->font);
    if (o & kEditFrameFlags) {
      Symbolic("frameFlags", &r->frameFlags);
      // Frame flags or frame graphics alone are enough to ask for the frame: the bit is added to
      // the record. The local copy o does not see it, so the tests below still go by what the
      // template and its base wrote.
      r->options |= QVE_OPT_COLORFRAME;
    }
    if (o & kEditFrameGraphics) {
      Rect("framePlacement", &r->framePlacement);
      Rect("frameMargins", &r->frameMargins);
      r->options |= QVE_OPT_COLORFRAME;
    }
    if (o & kEditNonClientEdge) Rect("nonClientEdge", &r->nonClientEdge);
    // A template's own background family takes its own picture, even over
    // a base's.
    if ((o & kEditBackground) && Generic("background", &r->backgroundDraw))
      r->background = Picture("backgroundEditDib", "dibStandard");
    if (o & kEditScrollBarSize) Pair("sizeScrollBars", &r->scrollBarSize);
    // A child is matched by class alone here; the list box also tests the bar's direction flag.
    if (o & kEditScrollBarH) Child("scrollBarH", "CQV_ScrollBar", &r->scrollBarH);
    if (o & kEditScrollBarV) Child("scrollBarV", "CQV_ScrollBar", &r->scrollBarV);
  }
  void Read(QVFaderInitData* r) {
    r->background.picture = Picture("backgroundFaderDib", "dibStandard");
    r->defaultMark.picture = Picture("backgroundDefaultFaderDib", "dibStandard");
    r->thumb.picture = Picture("thumbFaderDib", "dibPressed");
    r->thumbAtDefault.picture = Picture("thumbDefaultFaderDib", "dibStandard");
    r->thumbDisabled.picture = Picture("thumbDisabledFaderDib", "dibDisabled");
    Base(r, "CQV_Fader");
    Options(&r->options);
    Symbolic("flags", &r->flags);
    const UINT o = r->options;
    if (o & QVF_OPT_PREGENERIC) {
      Rect("genericOffset", &r->genericMargins);
      Symbolic("genericType", &r->genericMode);
    }
    // Each picture has its own bit for its section. Without the bit the section stays the base's,
    // although the key may be present.
    if (o & QVF_OPT_BKGDIB) Rect("backgroundDIB.placement", &r->background.section);
    if (o & QVF_OPT_BKGDEF) Rect("backgroundDefaultDIB.placement", &r->defaultMark.section);
    if (o & QVF_OPT_THUMBDIB) Rect("thumbDIB.placement", &r->thumb.section);
    if (o & QVF_OPT_THUMBDEF) Rect("thumbDIBDefault.placement", &r->thumbAtDefault.section);
    if (o & QVF_OPT_THUMBDIS) Rect("thumbDIBDisabled.placement", &r->thumbDisabled.section);
    if (o & QVF_OPT_THUMBMARGINS) Rect("thumbMargins", &r->thumbMargins);
  }
  void Read(QVComboBoxInitData* r) {
    const CQV_DIB* standard = Picture("standardComboBoxDib", "dibStandard");
    const CQV_DIB* pressed = Picture("pressedComboBoxDib", "dibPressed");
    const CQV_DIB* disabled = Picture("disabledComboBoxDib", "dibDisabled");
    const CQV_DIB* hilite = Picture("hiliteComboBoxDib", "dibHilite");
    r->pictures[0] = standard;
    r->pictures[1] = pressed;
    r->disabledPicture = disabled;
    r->hilitePicture = hilite;
    Base(r, "CQV_ComboBox");
    Options(&r->options);
    Symbolic("comboBoxFlags", &r->flags);
    // Both names write the same member, so "flags" wins when a template has the two.
    Symbolic("flags", &r->flags);
    Symbolic("buttonFlags", &r->buttonFlags);
    Symbolic("buttonXFlags", &r->buttonXflags);
    Symbolic("style", &r->style);
    Rect("comboDIB.placement", &r->boxSection);
    Rect("buttonDIB.placement", &r->buttonSection);
    const UINT o = r->options;
    if (o & kComboLeftPixels) Int("leftPixels", &r->leftPixels);
    if (o & QVCB_OPT_MENUCOLOR) {
      Colour("backgroundColor", &r->menuColour);
      Colour("backgroundSelectedColor", &r->menuSelectedColour);
    }
    if (o & kComboDisabledText) {
      Colour("textColor", &r->textColour);
      Colour("selectedTextColor", &r->selectedTextColour);
      Colour("disabledTextColor", &r->disabledTextColour);
    }
    if (o & kComboButtonText) {
      const char* keys[5] = {"buttonTextColor", "buttonPressedColor", "buttonMouseOverColor", "buttonHighlightColor",
                             "buttonDisabledColor"};
      for (int i = 0; i < 5; ++i) Colour(keys[i], &r->buttonTextColours[i]);
    }
    if (o & kComboButtonTextOffset) {
      Rect("buttonTextOffset", &r->buttonTextOffset);
      Symbolic("buttonTextFormat", &r->buttonTextFormat);
    }
    if (o & QVCB_OPT_CHANGEFONT) FontWithAlternative("font", "font.alternative", &r->font);
    if (o & kComboSetDisabled) Rect("comboDisabledDIB.placement", &r->disabledSection);
    if (o & kComboMouseOver) Rect("comboMouseOverDIB.placement", &r->mouseOverSection);
    if (o & kComboCustom) {
      // A custom part not found, or of a class the part cannot take,
      // leaves the member as it was and the template resolved.
      std::string name;
      // The button and edit parts are kept as pointers into other slots and so show whatever a
      // later pass writes there. The menu template further down is copied instead and keeps the
      // values it has at that moment.
      if (Text("custom.template", &name)) {
        if (const auto* found = entry->FindRecordOf<QVButtonInitData>(name.c_str(), "CQV_UniButton"))
          r->customButton = found;
      }
      if (Text("custom.edit", &name)) {
        if (const auto* found = entry->FindRecordOf<QVEditInitData>(name.c_str(), "CQV_Edit")) r->customEdit = found;
      }
      if (Generic("custom.background", &r->backgroundDraw))
        r->background = Picture("customBkgComboBoxDib", "dibStandard");
    }
    if (o & kComboMenuBreak) {
      // Cleared first, so with the bit set an absent key gives an empty string and not the base's.
      r->menuBreak.clear();
      (void)Text("menuBreakString", &r->menuBreak);
    }
    if (o & kComboMenuProps) {
      std::string name;
      if (Text("menuTemplate", &name)) {
        if (const auto* found = entry->FindRecordOf<QVMenuInitData>(name.c_str(), "CQV_Menu")) r->menuLook = *found;
      }
    }
    // Never inherited: an absent key drops the menu below and right of the button.
    r->menuAlign = 1;
    Symbolic("menuAlign", &r->menuAlign);
    Symbolic("menuPopupFlagsToAdd", &r->menuPopupFlagsToAdd);
    Symbolic("menuPopupFlagsToRemove", &r->menuPopupFlagsToRemove);
  }
  // A child names a template of the class its part needs; one of another
  // class is refused like a missing one, never read as the wrong record.
  void Child(const std::string& name, const char* className, QVScrollBarSubControlData* child) {
    std::string templateName;
    if (Text((name + ".template").c_str(), &templateName)) {
      // A named template that is not found sets init to null, dropping an inherited one, whereas
      // an absent name key keeps it. Offset and styles are read in both cases.
      child->init = entry->FindRecord(templateName.c_str(), className);
      if (child->init == nullptr) resolved = false;
    }
    Rect((name + ".offset").c_str(), &child->offset);
    Symbolic((name + ".style").c_str(), &child->style);
    Symbolic((name + ".exstyle").c_str(), &child->exStyle);
  }
  // A named template of the class the part needs, or null; a name that
  // finds nothing of that class makes the template unresolved.
  template <class Record>
  const Record* Part(const char* key, const char* className) {
    // Null comes back for an absent key as well as for a failed search, and callers then keep the
    // inherited part. Only the failed search marks the template unresolved.
    std::string name;
    if (!Text(key, &name)) return nullptr;
    const Record* found = entry->FindRecordOf<Record>(name.c_str(), className);
    if (found == nullptr) resolved = false;
    return found;
  }
  void Read(QVListBoxInitData* r) {
    Base(r, "CQV_ListBox");
    Options(&r->options);
    const UINT o = r->options;
    Symbolic("flags", &r->flags);
    if (o & QVL_OPT_SETFONT) FontWithAlternative("font", "font.alternative", &r->font);
    if (o & QVL_OPT_SETITEMHEIGHT) Int("itemHeight", &r->itemHeight);
    if (o & QVL_OPT_SETCOLOR) {
      Colour("textColor", &r->text);
      Colour("selectedTextColor", &r->selectedText);
      Colour("backgroundColor", &r->background);
      Colour("backgroundSelectedColor", &r->selectedBackground);
    }
    // The scroll bar keys must stay last in this method because of this early return.
    if (!(o & QVL_OPT_QVSCROLLBARS)) return;
    // A bar is taken only from a scroll bar template of its direction. A
    // missing vertical bar leaves the template unresolved; a missing
    // horizontal one marks it resolved, so that it is not read again.
    auto bar = [&](UINT flag, const char* key, UINT direction, bool resolvedWhenMissing, QVScrollBarInitData* out) {
      std::string name;
      // A bar is read when the list box flags ask for it and the key names a template; either one
      // alone does nothing.
      if (!(r->flags & flag) || !Text(key, &name)) return;
      const auto* found = entry->FindRecordOf<QVScrollBarInitData>(name.c_str(), "CQV_ScrollBar");
      // FindTemplate asks whether the name exists in any class. One that exists but has the wrong
      // class or direction leaves both the bar and the resolved state as they were.
      if (entry->FindTemplate(name.c_str()) < 0) resolved = resolvedWhenMissing;
      else if (found != nullptr && (found->flags & direction)) *out = *found;
    };
    bar(QVL_FLG_QV_VSCROLLBAR, "vScrollBar.template", QVSB_FLAG_VERTICAL, false, &r->vScrollBar);
    bar(QVL_FLG_QV_HSCROLLBAR, "hScrollBar.template", QVSB_FLAG_HORIZONTAL, true, &r->hScrollBar);
  }
  void Read(QVSpinInitData* r) {
    r->pictures[QVSP_UP] = Picture("defaultUpSpinButtonDib", "dibStandard");
    r->pictures[QVSP_DOWN] = Picture("defaultDownSpinButtonDib", "dibStandard");
    r->pictures[QVSP_UP_PRESSED] = Picture("pressedUpSpinButtonDib", "dibPressed");
    r->pictures[QVSP_DOWN_PRESSED] = Picture("pressedDownSpinButtonDib", "dibPressed");
    r->pictures[QVSP_UP_HOVER] = Picture("highliteUpSpinButtonDib", "dibHilite");
    r->pictures[QVSP_DOWN_HOVER] = Picture("highliteDownSpinButtonDib", "dibHilite");
    Base(r, "CQV_SpinButtonCtrl");
    // The options word is replaced, never added to.
    UINT v = 0;
    if (SymbolicValue("options", &v)) r->options = BYTE(v);
    Symbolic("flags", &r->flags);
    Rect("correction", &r->correction);
    if (!(r->options & QVSP_OPT_SETDIBS)) return;
    auto states = [&](const char* key, RECT* table, int first) {
      RECT value{};
      if (!Rect(key, &value)) return;
      // One key serves all states of a direction: the step of 2 relies on the up and down slots
      // alternating in the table.
      for (int slot = first; slot < QVSP_SLOTS; slot += 2) table[slot] = value;
    };
    states("placementUp", r->sources, QVSP_UP);
    states("placementDown", r->sources, QVSP_DOWN);
    states("bordersUp", r->borders, QVSP_UP);
    states("bordersDown", r->borders, QVSP_DOWN);
  }
  void Read(QVRichEditInitData* r) {
    Base(r, "CQV_RichEditCtrlEx");
    const UINT o = ByteOptions(&r->options);
    if (o & QVRE_OPT_INIT) {
      Symbolic("flags", &r->flags);
      Pair("sizeScrollBars", &r->barSizes[0], &r->barSizes[1]);
    }
    if (o & QVRE_OPT_BACKGROUNDCOLOR) Colour("colorBackground", &r->background);
    auto bar = [&](const std::string& name, QVRichEditBarInit* b) {
      // A missing or refused template keeps the inherited init, and the two style keys are read
      // regardless.
      if (const auto* found = Part<QVScrollBarInitData>((name + ".template").c_str(), "CQV_ScrollBar")) b->init = found;
      Symbolic((name + ".style").c_str(), &b->style);
      Symbolic((name + ".exstyle").c_str(), &b->exStyle);
    };
    if (o & QVRE_OPT_QVSCROLLBARH) bar("scrollBarH", &r->bars[0]);
    if (o & QVRE_OPT_QVSCROLLBARV) bar("scrollBarV", &r->bars[1]);
  }
  void Read(QVDateTimeInitData* r) {
    r->background = Picture("backgroundDateTimeDib", "dibStandard");
    Base(r, "CQV_DateTimeCtrl");
    const UINT o = ByteOptions(&r->options);
    if (o & QVDTC_OPTION_INIT) {
      Symbolic("flags", &r->flags);
      // Both parts are pointers to records in this cache entry, which has to stay alive as long as
      // this record is used.
      if (const auto* found = Part<QVButtonInitData>("dropdown.template", "CQV_UniButton")) r->dropDown = found;
      if (const auto* found = Part<QVSpinInitData>("spin.template", "CQV_SpinButtonCtrl")) r->spin = found;
    }
    if (o & QVDTC_OPTION_SETFONT) FontWithAlternative("font", "font.alternative", &r->font);
    if (o & QVDTC_OPTION_BACKGROUND) (void)Generic("background", &r->backgroundDraw);
    if (o & QVDTC_OPTION_NONCLIENTEDGE) Rect("nonclientedge", &r->border);
  }
  void Read(QVFarbTafelInitData* r) {
    r->chart = Picture("backgroundFarbTafelDib", "dibStandard");
    Base(r, "CQV_FarbTafelCtrl");
    // Always resolved: a missing base is not looked for again.
    resolved = true;
    const UINT o = ByteOptions(&r->options);
    if (o & QVFTC_OPTION_INIT) {
      Rect("placement", &r->source);
      Symbolic("flags", &r->flags);
    }
  }
  void Read(QVMenuInitData* r) {
    // No pictures, no base, every key read whatever the options.
    Symbolic("options", &r->options);
    Symbolic("flags", &r->flags);
    MenuStyle& s = r->style;
    Int("ItemWidth", &s.itemWidth);
    Int("ItemHeight", &s.itemHeight);
    Int("TextHeight", &s.fontHeight);
    Int("SelTextHeight", &s.selectedFontHeight);
    Colour("TextColor", &s.text);
    Colour("SelTextColor", &s.selectedText);
    Colour("BkgColor", &s.background);
    Colour("SelBkgColor", &s.selectedBackground);
    Colour("HeadColor", &s.titleBackground);
    Colour("HeadTextColor", &s.titleText);
    Colour("HeadULColor", &s.titleRule);
    Colour("DefaultItemColor", &s.defaultText);
    Colour("SelDefaultItemColor", &s.defaultSelectedText);
    // Each of the four fonts has its own alternative family, so one face the system cannot draw
    // does not affect the others.
    FontWithAlternative("font", "font.alternative", &s.font);
    FontWithAlternative("fontSelected", "fontSelected.alternative", &s.selectedFont);
    FontWithAlternative("fontHeadline", "fontHeadline.alternative", &s.titleFont);
    FontWithAlternative("fontDefault", "fontDefault.alternative", &s.defaultFont);
    resolved = true;
  }
  void Read(QVScrollBarInitData* r) {
    Base(r, "CQV_ScrollBar");
    Options(&r->mask);
    const UINT o = r->mask;
    if (o & QVSB_OPT_INIT) Symbolic("flags", &r->flags);
    // The sub-control ids count from 1 and the array from 0, hence the subtraction in each of
    // these calls.
    if (o & QVSB_OPT_BUTTONLESS) Child("buttonLess", "CQV_UniButton", &r->sub[QVSB_SUB_BUTTONLESS - 1]);
    if (o & QVSB_OPT_BUTTONMORE) Child("buttonMore", "CQV_UniButton", &r->sub[QVSB_SUB_BUTTONMORE - 1]);
    if (o & QVSB_OPT_FADERSCROLL) Child("faderScroll", "CQV_Fader", &r->sub[QVSB_SUB_FADER - 1]);
    if (o & QVSB_OPT_STATICLESS) {
      // One option bit covers both static fields, so a template that sets it should name two
      // templates or leave out the name key it does not need.
      Child("staticLess", "CQV_Static", &r->sub[QVSB_SUB_STATICLESS - 1]);
      Child("staticMore", "CQV_Static", &r->sub[QVSB_SUB_STATICMORE - 1]);
    }
  }
};

CQVControlTemplateCacheEntry::CQVControlTemplateCacheEntry() = default;

// The records go first because they point at the pictures released below. The reader is shared and
// not deleted here; dropping the pin matches the one pin ReadTemplates made.
CQVControlTemplateCacheEntry::~CQVControlTemplateCacheEntry() {
  slots_.clear();
  if (reader_ != nullptr) (void)SetIniReaderPinned(reader_, false);
  if (CQV_DIBList* list = QVGUIUtils().Pictures()) {
    for (auto& [name, bitmap] : bitmaps_) {
      // Pictures that were never asked for, or could not be acquired, hold null and have nothing
      // to give back. Each other entry made one Acquire and makes one Release.
      if (bitmap.picture != nullptr) {
        auto* picture = const_cast<CQV_DIB*>(bitmap.picture);
        (void)list->Release(&picture);
      }
    }
  }
  bitmaps_.clear();
}

// An entry loads once: after the file has been opened, a second call returns FALSE, even if
// reading the templates failed. When the file could not be opened, reader_ stays null and another
// attempt is possible. The folder should end with a separator, because file names are appended to
// it directly.
BOOL CQVControlTemplateCacheEntry::Load(const char* folder, const char* fileName) {
  if (folder == nullptr || fileName == nullptr || reader_ != nullptr) return FALSE;
  folder_ = Slashes(folder);
  fileName_ = fileName;
  CQVIniFileReader* reader = OpenSharedIniReader((folder_ + Slashes(fileName_)).c_str(), false, false);
  if (reader == nullptr) return FALSE;
  reader_ = reader;
  return ReadTemplates() ? TRUE : FALSE;
}

// Stores paths under their key names without loading a picture; GetBitmap does that on first use.
// With the folder "skin/", the line dib7=img\\a.bmp is stored as "skin/img/a.bmp", while a
// complete path is kept as it is.
void CQVControlTemplateCacheEntry::ReadBitmapNames() {
  auto add = [&](const std::string& key) {
    std::vector<char> buffer(256);
    const int n = reader_->GetString("general", key.c_str(), "", buffer.data(), int(buffer.size()));
    if (n <= 0) return;
    const std::string value = Slashes(std::string(buffer.data(), size_t(n)));
    bitmaps_[key].path = IsDrivePath(value) ? value : folder_ + value;
  };
  for (const char* key : {"dibStandard", "dibPressed", "dibHilite", "dibDisabled"}) add(key);
  for (int i = 0; i < 100; ++i) add("dib" + std::to_string(i));
}

bool CQVControlTemplateCacheEntry::ReadTemplates() {
  ReadBitmapNames();
  (void)SetIniReaderPinned(reader_, true);
  const char* generalKeys[kGeneralBitmaps] = {"dibStandard", "dibPressed", "dibHilite", "dibDisabled"};
  // A general picture may be left out, but one that is named must exist, or loading fails before
  // any template is read. The numbered pictures are not checked here.
  for (int i = 0; i < kGeneralBitmaps; ++i) {
    std::vector<char> buffer(kValue);
    const int n = reader_->GetString("general", generalKeys[i], "", buffer.data(), kValue);
    if (n <= 0) continue;
    general_[i] = folder_ + Slashes(std::string(buffer.data(), size_t(n)));
    if (!platform::FileExists(general_[i])) return false;
  }
  std::vector<char> names(10240);
  (void)reader_->GetSectionNames(names.data(), int(names.size()));
  const char* end = names.data() + names.size();
  // The names lie one after another, each with its terminator, and an empty one ends the list. The
  // length search is bounded by the buffer's end, so a list that fills the buffer is not read past
  // it.
  for (const char* name = names.data(); name < end && *name != '\0';
       name += strnlen(name, size_t(end - name)) + 1) {
    const std::string section = name;
    if (QVIniSameNoCase(section, "general")) continue;
    std::vector<char> buffer(kValue);
    // A section without a control class is not a template and is passed over.
    const int n = reader_->GetString(name, "controlClass", "", buffer.data(), kValue);
    if (n <= 0) continue;
    const std::string asRead(buffer.data(), size_t(n));
    auto slot = std::make_unique<Slot>();
    slot->name = section;
    slot->className = asRead;
    // The spelling is normalised because MakeRecord and FindRecord compare exactly: "cqv_edit" is
    // stored as "CQV_Edit". A class that is not in the table keeps its own spelling and gets no
    // record.
    for (const char* known : kClasses) {
      if (QVIniSameNoCase(asRead, known)) {
        slot->className = known;
        break;
      }
    }
    if (QVIniSameNoCase(asRead, "unknown")) slot->className = "unknown";
    slot->record = MakeRecord(slot->className);
    // Refers to the Slot itself, so it stays valid after the unique_ptr is moved into the list.
    Slot& made = *slot;
    // Kept sorted as it grows: a later section of an equal name goes after
    // the earlier one, as a stable sort after each append would put it.
    auto at = std::upper_bound(slots_.begin(), slots_.end(), made.name,
                               [](const std::string& n, const std::unique_ptr<Slot>& s) { return n < s->name; });
    slots_.insert(at, std::move(slot));
    // Reading comes after the insertion, so the lookups made by Read can find this slot and the
    // ones before it.
    if (made.Record() != nullptr) made.resolved = ReadSlot(made);
  }
  // Templates whose base stands further down take its values now; the
  // second pass lets a chain of such bases complete.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& slot : slots_)
      if (!slot->resolved && slot->Record() != nullptr) (void)ReadSlot(*slot);
  // A template that still lacks its base or a part does not make loading fail; it keeps the values
  // it could read.
  return true;
}

// Can run several times on one slot. The record is not reset in between: the keys are read over
// the earlier values, or over the base's once that is found.
bool CQVControlTemplateCacheEntry::ReadSlot(Slot& slot) {
  TemplateReading reading{this, reader_, slot.name.c_str()};
  reading.formatSets = &slot.formatSets;
  std::visit(
      [&](auto& r) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(r)>, std::monostate>) reading.Read(&r);
      },
      slot.record.data);
  return reading.resolved;
}

const CQVControlTemplateCacheEntry::Slot* CQVControlTemplateCacheEntry::FindSlot(const std::string& name) const {
  // Needs the list sorted by name, comparing case. Of several sections with equal names it returns
  // the one that came first in the file, which the insertion order in ReadTemplates ensures.
  auto it = std::lower_bound(slots_.begin(), slots_.end(), name,
                             [](const std::unique_ptr<Slot>& s, const std::string& n) { return s->name < n; });
  if (it == slots_.end() || (*it)->name != name) return nullptr;
  return it->get();
}

// The index is a position in the sorted list. It shifts while templates are still being inserted,
// so it should be kept only after Load has finished.
int CQVControlTemplateCacheEntry::FindTemplate(const char* name) const {
  if (name == nullptr) return -1;
  const Slot* s = FindSlot(name);
  if (s == nullptr) return -1;
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].get() == s) return int(i);
  return -1;
}

TemplateSlot CQVControlTemplateCacheEntry::GetTemplateSlot(int index) const {
  if (index < 0 || size_t(index) >= slots_.size()) return TemplateSlot{};
  Slot& s = *slots_[size_t(index)];
  return TemplateSlot{s.Record(), s.name, s.className, s.resolved};
}

// The class test is what permits casting the untyped result: a record of another class is treated
// like a missing one. The class name must be in the spelling of kClasses.
const void* CQVControlTemplateCacheEntry::FindRecord(const char* name, const char* className) const {
  if (name == nullptr || className == nullptr) return nullptr;
  const Slot* s = FindSlot(name);
  if (s == nullptr || s->className != className) return nullptr;
  return const_cast<Slot*>(s)->Record();
}

const CQV_DIB* CQVControlTemplateCacheEntry::GetBitmap(const char* name) {
  if (name == nullptr) return nullptr;
  auto it = bitmaps_.find(name);
  if (it == bitmaps_.end()) return nullptr;
  // Acquired on first use and then shared by every record that names it, with one reference held
  // until the destructor. A failed acquire leaves null, so the next request tries again.
  if (it->second.picture == nullptr) {
    if (CQV_DIBList* list = QVGUIUtils().Pictures()) it->second.picture = list->Acquire(it->second.path.c_str(), false);
  }
  return it->second.picture;
}

// The key's value is a picture name from the general section and not a path: "dib12" leads to the
// path stored under dib12. The default name stands in for an absent key; a name that is present
// but unknown gives null.
const CQV_DIB* CQVControlTemplateCacheEntry::GetBitmapForKey(const char* section, const char* key,
                                                             const char* defaultName) {
  if (reader_ == nullptr) return nullptr;
  std::vector<char> buffer(255);
  const int n = reader_->GetString(section, key, "", buffer.data(), int(buffer.size()));
  // The temporary string lives until the whole call has returned, so the pointer passed to
  // GetBitmap stays valid during the lookup.
  return GetBitmap(n > 0 ? std::string(buffer.data(), size_t(n)).c_str() : defaultName);
}

}  // namespace rx
