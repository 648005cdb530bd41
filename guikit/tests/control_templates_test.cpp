// Control template files as the designer reads them: inheritance in any file
// order, class names, the general bitmaps, and the value forms of the keys.
#include <gtest/gtest.h>

#include <string>

#include "guikit/controls/color_frame.h"
#include "guikit/controls/colour_table.h"
#include "guikit/controls/combobox.h"
#include "guikit/controls/date_time.h"
#include "guikit/controls/edit.h"
#include "guikit/controls/fader.h"
#include "guikit/controls/knob.h"
#include "guikit/controls/list_box.h"
#include "guikit/controls/menu.h"
#include "guikit/controls/rich_edit.h"
#include "guikit/controls/scroll_bar.h"
#include "guikit/controls/spin_button.h"
#include "guikit/controls/static.h"
#include "guikit/controls/text_format.h"
#include "guikit/controls/unibutton.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/framework/control_templates.h"
#include "guikit/framework/ini_cache.h"
#include "guikit/tests/guikit_test_files.h"

namespace rx {
namespace {

using guikit_test::TempFolder;

// Base of the template tests. A test writes ini text into folder_, gets the parsed entry as a
// plain pointer it doesn't delete, and inspects the records in it.
class ControlTemplatesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Both stores are reached through free functions and so outlive a fixture object. They are
    // emptied after each test because tests reuse the default name templates.ini, and this happens
    // while folder_ still exists, since members are destroyed after TearDown.
    ReleaseAllControlTemplates();
    DeleteAllIniReaders();
  }
  // The file must be on disk before it is asked for by folder and name. A test that loads more
  // than once passes a different name each time, so that no call asks for a file already loaded.
  // The result is null when the whole file is refused, as for a missing standard picture.
  CQVControlTemplateCacheEntry* Load(const std::string& text, const std::string& name = "templates.ini") {
    folder_.Write(name, text);
    return GetControlTemplate(folder_.Path("").c_str(), name.c_str());
  }
  // Two small pictures, a.bmp and b.bmp, for the files' bitmap names.
  void WritePictures() {
    // A row of two 24-bit pixels takes 6 bytes and is padded to 8, so two rows need the 16 bytes
    // given. Both files have the same content, which is why the tests tell pictures apart by
    // pointer.
    const std::string bmp = guikit_test::Bmp40(2, 2, 24, 0, "", std::string(16, '\x10'));
    folder_.Write("a.bmp", bmp);
    folder_.Write("b.bmp", bmp);
  }
  // R and cls are given separately and have to belong together, as QVStaticInitData does with
  // CQV_Static; the caller pairs them by hand.
  template <class R>
  const R* Record(CQVControlTemplateCacheEntry* e, const char* name, const char* cls) {
    return e->FindRecordOf<R>(name, cls);
  }
  TempFolder folder_;
};

// A names B and B names C, each standing further down the file, so neither base has been read when
// it is first wanted. The values must still come through the whole chain, while the resolved flag
// keeps a record of the early miss.
TEST_F(ControlTemplatesTest, BasesResolveInAnyFileOrder) {
  CQVControlTemplateCacheEntry* e = Load(
      "[A]\ncontrolClass=CQV_UniButton\nbaseTemplate=B\ntextOffset=1,1,1,1\n"
      "[B]\ncontrolClass=CQV_UniButton\nbaseTemplate=C\noptionsToAdd=QVB_OPT_TEXTOFFSET\nflags=QVB_STATUS\n"
      "[C]\ncontrolClass=CQV_UniButton\noptions=QVB_OPT_TEXTOFFSET|QVB_OPT_TEXTCOLOR\ntextOffset=9,9,9,9\n"
      "textColor=300,20,10\nflags=QVB_RADIO\n"
      "[Lone]\ncontrolClass=CQV_UniButton\nbaseTemplate=Nowhere\noptions=QVB_OPT_TEXTCOLOR\ntextColor=1,2,3\n"
      "[Cross]\ncontrolClass=CQV_Static\nbaseTemplate=C\ntextColor=4,5,6\n");
  ASSERT_NE(e, nullptr);
  const auto* a = Record<QVButtonInitData>(e, "A", "CQV_UniButton");
  ASSERT_NE(a, nullptr);
  // Colours are stored with red in the lowest byte. 300 is 0x12C and keeps 0x2C, 20 is 0x14 and 10
  // is 0x0A, which gives 0x0A142C.
  EXPECT_EQ(a->textColours[0], 0x000A142Cu);           // C's colour, cut to 8 bits each
  // A's own flags key is absent, so it takes B's value alone: flags replace the base's value and
  // are not joined with QVB_RADIO from C.
  EXPECT_EQ(a->flags, UINT(QVB_STATUS));                // B over C
  EXPECT_EQ(a->textOffset.left, 1);                     // A over both
  EXPECT_FALSE(e->GetTemplateSlot(e->FindTemplate("A")).resolved);
  // C has no base to look for, so nothing could be missed and it counts as resolved from the
  // start.
  EXPECT_TRUE(e->GetTemplateSlot(e->FindTemplate("C")).resolved);

  const TemplateSlot lone = e->GetTemplateSlot(e->FindTemplate("Lone"));
  // A base that exists nowhere costs the template its resolved mark but not its record: the keys
  // of its own section are still read, as the colour below shows.
  EXPECT_FALSE(lone.resolved);
  ASSERT_NE(lone.record, nullptr);
  EXPECT_EQ(static_cast<const QVButtonInitData*>(lone.record)->textColours[0], 0x030201u);

  // A base of another class is never copied into a record of this one.
  const auto* cross = Record<QVStaticInitData>(e, "Cross", "CQV_Static");
  ASSERT_NE(cross, nullptr);
  // The base C is in the file, but a class mismatch counts as not found, so the flag is false as
  // it is for a name that doesn't exist.
  EXPECT_FALSE(e->GetTemplateSlot(e->FindTemplate("Cross")).resolved);
  // Cross lists no options, yet its textColor is read.
  EXPECT_EQ(cross->colour, 0x060504u);
  // Compared with a default-constructed record, to show that nothing of C has slipped into a field
  // that Cross doesn't set.
  EXPECT_EQ(cross->fontHeight, QVStaticInitData{}.fontHeight);
}

// Four scroll bars share two or three child templates, and each one shows another rule: a name of
// the wrong class, a single option bit that reads two children, a child found late, and children
// that must land in their own slots.
TEST_F(ControlTemplatesTest, ScrollBarChildrenNameTemplatesOfTheirOwnClass) {
  CQVControlTemplateCacheEntry* e = Load(
      "[bar]\ncontrolClass=CQV_ScrollBar\noptions=QVSB_OPT_BUTTONLESS|QVSB_OPT_FADERSCROLL|QVSB_OPT_STATICLESS\n"
      "buttonLess.template=btn\nbuttonLess.offset=1,2,3,4\nfaderScroll.template=btn\n"
      "staticLess.template=txt\nstaticMore.template=txt\n"
      "[ok]\ncontrolClass=CQV_ScrollBar\noptions=QVSB_OPT_BUTTONLESS\nbuttonLess.template=btn\n"
      "[btn]\ncontrolClass=CQV_UniButton\n[txt]\ncontrolClass=CQV_Static\n"
      "[more]\ncontrolClass=CQV_ScrollBar\noptions=QVSB_OPT_BUTTONMORE|QVSB_OPT_FADERSCROLL\n"
      "buttonMore.template=btn\nbuttonMore.offset=5,6,7,8\nfaderScroll.template=fdr\n"
      "[fdr]\ncontrolClass=CQV_Fader\n");
  ASSERT_NE(e, nullptr);
  // Each child in its own slot: less button 1, more button 2, fader 3,
  // less and more static 4 and 5 (slot n at index n - 1).
  const auto* more = Record<QVScrollBarInitData>(e, "more", "CQV_ScrollBar");
  ASSERT_NE(more, nullptr);
  // The whole array is compared, empty places included, so a child written into a neighbour's
  // place fails as surely as one that is missing. Here btn belongs at index 1 and fdr at index 2.
  const void* const moreSlots[QVSB_SUB_COUNT] = {nullptr, e->FindRecord("btn", "CQV_UniButton"),
                                                 e->FindRecord("fdr", "CQV_Fader"), nullptr, nullptr};
  for (int i = 0; i < QVSB_SUB_COUNT; ++i) EXPECT_EQ(more->sub[i].init, moreSlots[i]) << "slot " << i + 1;
  // The slot constants count from 1 and the array from 0, hence the subtraction.
  EXPECT_EQ(more->sub[QVSB_SUB_BUTTONMORE - 1].offset.left, 5);
  EXPECT_EQ(more->sub[QVSB_SUB_BUTTONMORE - 1].offset.bottom, 8);
  const auto* bar = Record<QVScrollBarInitData>(e, "bar", "CQV_ScrollBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->sub[0].init, e->FindRecord("btn", "CQV_UniButton"));
  EXPECT_EQ(bar->sub[0].offset.bottom, 4);
  // faderScroll.template=btn names a template that exists, but the lookup asks for a name and a
  // class together, so it yields null and not a button record read as a fader.
  EXPECT_EQ(bar->sub[2].init, nullptr);  // a button is no fader
  EXPECT_EQ(bar->sub[3].init, e->FindRecord("txt", "CQV_Static"));
  EXPECT_EQ(bar->sub[4].init, bar->sub[3].init);  // one bit reads both statics
  EXPECT_FALSE(e->GetTemplateSlot(e->FindTemplate("bar")).resolved);
  // "btn" stands further down: the re-read finds it, the first miss stays.
  EXPECT_EQ(Record<QVScrollBarInitData>(e, "ok", "CQV_ScrollBar")->sub[0].init, e->FindRecord("btn", "CQV_UniButton"));
  EXPECT_FALSE(e->GetTemplateSlot(e->FindTemplate("ok")).resolved);
}

// A date field's parts name templates of their own classes: found, each
// is the field's part and the template is whole; a name that finds nothing,
// or finds another class, leaves the part empty and the template unresolved.
TEST_F(ControlTemplatesTest, ADateFieldsPartsAreFoundOrLeaveItUnresolved) {
  // One row per outcome. The first two flags say which part must point at its record, the third
  // whether the template as a whole is resolved; that is true just where both parts are found.
  const struct Case {
    const char* what;
    const char* dropdown;
    const char* spin;
    bool dropFound, spinFound, resolved;
  } cases[] = {
      {"both found", "btn", "sp", true, true, true},
      {"the button missing", "gone", "sp", false, true, false},
      {"the spin missing", "btn", "gone", true, false, false},
      {"a spin named as the button", "sp", "sp", false, true, false},
      {"a button named as the spin", "btn", "btn", true, false, false},
  };
  // The counter gives the cases the names date1.ini to date5.ini, so that each is parsed from its
  // own text.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // btn and sp stand above the date field on purpose. A part that stood below could leave the
    // template unresolved even when found in the end, as it does for a scroll bar, and would hide
    // what the case is about.
    CQVControlTemplateCacheEntry* e =
        Load(std::string("[btn]\ncontrolClass=CQV_UniButton\n[sp]\ncontrolClass=CQV_SpinButtonCtrl\n"
                         "[when]\ncontrolClass=CQV_DateTimeCtrl\noptions=QVDTC_OPTION_INIT\n"
                         "dropdown.template=") + c.dropdown + "\nspin.template=" + c.spin + "\n",
             "date" + std::to_string(++n) + ".ini");
    ASSERT_NE(e, nullptr);
    const auto* d = Record<QVDateTimeInitData>(e, "when", "CQV_DateTimeCtrl");
    ASSERT_NE(d, nullptr);
    // Compared with the record itself and not just with null, so that a part pointing at some
    // other template would fail too.
    EXPECT_EQ(d->dropDown, c.dropFound ? e->FindRecord("btn", "CQV_UniButton") : nullptr);
    EXPECT_EQ(d->spin, c.spinFound ? e->FindRecord("sp", "CQV_SpinButtonCtrl") : nullptr);
    EXPECT_EQ(e->GetTemplateSlot(e->FindTemplate("when")).resolved, c.resolved);
  }
}

TEST_F(ControlTemplatesTest, ClassNamesAndSectionsThatAreNoTemplates) {
  CQVControlTemplateCacheEntry* e = Load(
      "[General]\ncontrolClass=CQV_Static\n"
      "[f]\ncontrolClass=cqv_fader\n"
      "[k]\ncontrolClass=CQV_Knob\n"
      "[odd]\ncontrolClass=CQV_Gadget\n"
      "[plain]\nkey=1\n");
  ASSERT_NE(e, nullptr);
  // Of the five sections f, k and odd count. General is set apart even though it names a class,
  // and plain has no controlClass key.
  EXPECT_EQ(e->TemplateCount(), 3);
  EXPECT_EQ(e->FindTemplate("General"), -1);
  EXPECT_EQ(e->FindTemplate("plain"), -1);
  const TemplateSlot f = e->GetTemplateSlot(e->FindTemplate("f"));
  // The file writes cqv_fader, but the slot reports the registered spelling: the class is matched
  // without regard to case and the name as known is kept. Code that compares class names can rely
  // on that form.
  EXPECT_EQ(f.className, "CQV_Fader");
  EXPECT_NE(f.record, nullptr);
  EXPECT_EQ(e->GetTemplateSlot(e->FindTemplate("k")).className, "CQV_Knob");
  const TemplateSlot odd = e->GetTemplateSlot(e->FindTemplate("odd"));
  // A class nobody knows still takes up an index and keeps its name as written; just the record is
  // null. Code that walks the templates by index must therefore check the record before it uses
  // it.
  EXPECT_EQ(odd.className, "CQV_Gadget");
  EXPECT_EQ(odd.record, nullptr);
  // -1 is what FindTemplate returns for an unknown name, and 3 is the first index past the three
  // templates. Both must give an empty slot instead of reading outside the list.
  for (int index : {-1, 3}) {
    const TemplateSlot none = e->GetTemplateSlot(index);
    EXPECT_EQ(none.record, nullptr);
    EXPECT_TRUE(none.name.empty());
    // An empty slot counts as resolved. A true flag alone therefore doesn't prove that a template
    // exists; the record or the index has to be checked for that.
    EXPECT_TRUE(none.resolved);
  }
}

// base names no picture of its own, own names one but also has a base, and alone names one without
// a base. The three together show which source wins.
TEST_F(ControlTemplatesTest, ABaseGivesItsPicturesAndOwnPictureKeysCountOnlyWithoutOne) {
  WritePictures();
  CQVControlTemplateCacheEntry* e = Load(
      "[general]\ndibPressed=a.bmp\ndib1=b.bmp\n"
      "[base]\ncontrolClass=CQV_Fader\noptions=QVF_OPT_THUMBDIB\nthumbDIB.placement=1,2,3,4\n"
      "[own]\ncontrolClass=CQV_Fader\nbaseTemplate=base\nthumbFaderDib=dib1\n"
      "[alone]\ncontrolClass=CQV_Fader\nthumbFaderDib=dib1\n");
  ASSERT_NE(e, nullptr);
  const auto* base = Record<QVFaderInitData>(e, "base", "CQV_Fader");
  const auto* own = Record<QVFaderInitData>(e, "own", "CQV_Fader");
  const auto* alone = Record<QVFaderInitData>(e, "alone", "CQV_Fader");
  // base has no picture key, so its thumb comes from the general section. It differs from the dib1
  // that alone gets below, which leaves dibPressed as its source.
  ASSERT_NE(base->thumb.picture, nullptr);
  // own asks for dib1 but takes over the picture of its base, so the key has no effect here.
  EXPECT_EQ(own->thumb.picture, base->thumb.picture);
  // The placement 1,2,3,4 is read as left, top, right, bottom. own has neither the option nor the
  // key, so the 3 can only have come from base.
  EXPECT_EQ(own->thumb.section.right, 3);
  EXPECT_NE(alone->thumb.picture, nullptr);
  EXPECT_NE(alone->thumb.picture, base->thumb.picture);
}

TEST_F(ControlTemplatesTest, GeneralBitmapsMustExistOthersOnlyGiveNullPictures) {
  const std::string bmp = guikit_test::Bmp40(2, 2, 24, 0, "", std::string(16, '\x10'));
  folder_.Write("std.bmp", bmp);
  // dibPressed points to a file that isn't there, and this refuses the whole template file,
  // although the button itself names no picture.
  EXPECT_EQ(Load("[general]\ndibStandard=std.bmp\ndibPressed=gone.bmp\n[b]\ncontrolClass=CQV_UniButton\n", "a.ini"),
            nullptr);
  CQVControlTemplateCacheEntry* e = Load(
      "[general]\ndibStandard=std.bmp\ndib7=gone.bmp\n"
      "[b]\ncontrolClass=CQV_UniButton\nsecondButtonDib=dib7\nthirdButtonDib=dibStandard\n",
      "b.ini");
  ASSERT_NE(e, nullptr);
  const auto* b = Record<QVButtonInitData>(e, "b", "CQV_UniButton");
  ASSERT_NE(b, nullptr);
  // dib7 is listed but its file is missing. The numbered pictures are optional, so the file still
  // loads and just this picture is null.
  EXPECT_EQ(b->second, nullptr);
  EXPECT_NE(b->third, nullptr);
  // The button has no key for its standard picture and gets the general dibStandard. The third
  // button names the same one, and both hold one pointer, not two copies.
  EXPECT_EQ(b->standard, b->third);  // one shared picture
}

// The numbered pictures of the general section run from dib0 to dib99: a
// template names the first and the last of them and gets each picture,
// one beyond names nothing, as does a number the section does not list.
TEST_F(ControlTemplatesTest, NumberedPicturesRunFromTheFirstToTheHundredth) {
  WritePictures();
  // The key a button asks for and whether it must get a picture.
  const struct Case {
    const char* key;
    bool found;
  } cases[] = {{"dib0", true}, {"dib1", true}, {"dib57", true}, {"dib99", true}, {"dib100", false}, {"dib58", false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string name = "numbered" + std::to_string(++n) + ".ini";
    // Every key but dib58 is listed in the general section itself. So dib100 fails although the
    // file lists it, because it is out of range, while dib58 is within range and fails because
    // just dib57 is listed.
    const std::string listed = std::string(c.key) == "dib58" ? "dib57" : c.key;
    CQVControlTemplateCacheEntry* e = Load("[general]\n" + listed + "=a.bmp\n[b]\ncontrolClass=CQV_UniButton\n"
                                           "secondButtonDib=" + c.key + "\n",
                                           name);
    ASSERT_NE(e, nullptr);
    const auto* b = Record<QVButtonInitData>(e, "b", "CQV_UniButton");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->second != nullptr, c.found);
  }
}

// Each section shows one way to write a value, or one way of writing it that is not accepted, and
// the checks below follow in nearly the same order.
TEST_F(ControlTemplatesTest, ValueFormsOfTheKeys) {
  folder_.Write("shape.ini", "[REGION1]\nregionPoint0=(1,2,0,0)\nregionPoint2=(3,4,1,1)\nregionPoint12=(9,9,9,9)\n");
  CQVControlTemplateCacheEntry* e = Load(
      "[opts]\ncontrolClass=CQV_UniButton\noptions=QVB_OPT_SETFONT|QVB_OPT_TEXTCOLOR\n"
      "[number]\ncontrolClass=CQV_UniButton\noptions=0x840\n"
      "[removed]\ncontrolClass=CQV_UniButton\nbaseTemplate=opts\noptionsToRemove=QVB_OPT_SETFONT\n"
      "[unknown]\ncontrolClass=CQV_UniButton\noptions=QVB_NO_SUCH|QVB_OPT_TEXTCOLOR\n"
      "[dis]\ncontrolClass=CQV_UniButton\noptions=QVB_OPT_DISABLEDDIBS\ndisabledDIBIndex=QVB_DIB_DISABLED\n"
      "disabledCheckedDIBIndex=6\n"
      "[knob]\ncontrolClass=CQV_Knob\n"
      "[combo]\ncontrolClass=CQV_ComboBox\ncomboBoxFlags=QVCB_FIXED_TEXT\nflags=QVCB_INTERPRET_SEPARATOR\n"
      "[edit]\ncontrolClass=CQV_Edit\noptions=QVE_OPT_CUSTOMCOLORS\ntextColor=0,0,255\n"
      "[frame]\ncontrolClass=CQV_ColorFrame\noptions=QVCOLF_OPT_FRAMECOLOR\nframeColor=1 2 3\nbackgroundColor=9,9,9\n"
      "[dlgBase]\ncontrolClass=CQV_BeautyDialog\noptions=QVBDLG_OPT_REGIONCORNERS\nregionCorners=7,8\n"
      "[dlg]\ncontrolClass=CQV_BeautyDialog\nbaseTemplate=dlgBase\noptionsToAdd=QVBDLG_OPT_REGIONPOINTS\n"
      "regionPoints=shape.ini\n"
      "[inline]\ncontrolClass=CQV_BeautyDialog\noptions=QVBDLG_OPT_REGIONPOINTS\nregionPoints=(5,6,0,0);(7\n");
  ASSERT_NE(e, nullptr);
  struct OptionCase {
    const char* name;
    UINT options;
  };
  // 0x840 is 0x800 for the text colour and 0x40 for the font. The same value written as a number
  // gives 0, because options are read by name; removing the font bit from the inherited options
  // leaves 0x800; an unknown name is passed over and the known one beside it still counts.
  for (const OptionCase& c : {OptionCase{"opts", 0x840}, OptionCase{"number", 0}, OptionCase{"removed", 0x800},
                              OptionCase{"unknown", 0x800}}) {
    const auto* r = Record<QVButtonInitData>(e, c.name, "CQV_UniButton");
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->options, c.options) << c.name;
  }
  const auto* dis = Record<QVButtonInitData>(e, "dis", "CQV_UniButton");
  // The slot is read by its constant's name, which stands for 6.
  EXPECT_EQ(dis->disabledSlot, 6);
  // The digit 6 is not a known name and leaves the slot at 0, just as the number in options does.
  EXPECT_EQ(dis->disabledCheckedSlot, 0);
  const auto* knob = Record<QVKnobInitData>(e, "knob", "CQV_Knob");
  EXPECT_EQ(knob->maximum, 100);
  EXPECT_EQ(knob->position, 0);
  EXPECT_EQ(knob->defaultValue, 50);

  // The section has both comboBoxFlags and flags. The result is exactly the value of flags, so the
  // other key adds nothing.
  EXPECT_EQ(Record<QVComboBoxInitData>(e, "combo", "CQV_ComboBox")->flags, UINT(QVCB_INTERPRET_SEPARATOR));
  // Blue is the third number in the file and the highest byte in memory: 0,0,255 becomes 0xFF0000.
  EXPECT_EQ(Record<QVEditInitData>(e, "edit", "CQV_Edit")->textColour, 0xFF0000u);
  const auto* frame = Record<QVColorFrameInitData>(e, "frame", "CQV_ColorFrame");
  ASSERT_NE(frame, nullptr);
  // The three numbers are separated by spaces here, and they are read like those with commas.
  EXPECT_EQ(frame->frameColour, 0x030201u);
  EXPECT_EQ(frame->backgroundColour, 0u);  // its option is not set

  const auto* dlg = Record<QVDialogInitData>(e, "dlg", "CQV_BeautyDialog");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->regionCorners[0], 0);  // corners are never inherited
  EXPECT_EQ(dlg->regionCorners[1], 0);
  // The base keeps its own corners, so the zeros in dlg come from not inheriting them and not from
  // the key failing to parse.
  EXPECT_EQ(Record<QVDialogInitData>(e, "dlgBase", "CQV_BeautyDialog")->regionCorners[0], 7);
  // Numbers 1 and 3 to 11 are absent, which makes ten misses before 12 is reached. The count runs
  // over the whole list: had it started again after point 2, it would stand at nine and point 12
  // would be read.
  ASSERT_EQ(dlg->regionPoints.size(), 2u);  // points 0 and 2 joined; 12 lies past the tenth miss
  // Points are stored without gaps, so regionPoint2 sits at index 1.
  EXPECT_EQ(dlg->regionPoints[1].x, 3);
  EXPECT_EQ(dlg->regionPoints[1].fromBottom, 1);
  const auto* inl = Record<QVDialogInitData>(e, "inline", "CQV_BeautyDialog");
  // The second group, "(7", is broken off and dropped, and the complete group before it stays.
  ASSERT_EQ(inl->regionPoints.size(), 1u);
  EXPECT_EQ(inl->regionPoints[0].y, 6);
}

TEST_F(ControlTemplatesTest, FrameEditAndComboLooksWithTheirDefaultsAndInheritance) {
  WritePictures();
  CQVControlTemplateCacheEntry* e = Load(
      "[general]\ndibStandard=a.bmp\ndib1=b.bmp\n"
      // Colour frame: only the size of the nine-grid source counts.
      "[frame]\ncontrolClass=CQV_ColorFrame\n"
      "options=QVCOLF_OPT_GENERICOPTIONS|QVCOLF_OPT_FRAMEMARGINS|QVCOLF_OPT_TEXTOFFSET|QVCOLF_OPT_DRAWTEXTFORMAT\n"
      "generic.source=10,10,30,20\ngeneric.borders=2,2,2,2\nframeMargins=1,2,3,4\ntextOffset=5,6,7,8\n"
      "textFormat=DT_VCENTER\n"
      "[plainframe]\ncontrolClass=CQV_ColorFrame\nframeMargins=1,1,1,1\n"
      // Edit: frame bits imply the frame; a background family takes the
      // template's own picture even over a base's.
      "[ebase]\ncontrolClass=CQV_Edit\n"
      "[eown]\ncontrolClass=CQV_Edit\nbaseTemplate=ebase\nbackgroundEditDib=dib1\n"
      "options=QVE_OPT_COLORFRAME_GRAPHICS|QVE_OPT_BACKGROUND|QVE_OPT_BORDERINDENT|QVE_OPT_SCROLLBARSIZE|"
      "QVE_OPT_QVSCROLLBARV|QVE_OPT_NONCLIENTEDGE\n"
      "framePlacement=0,0,8,8\nframeMargins=2,2,2,2\nbackground.type=QVDIB_IMG_STRETCH\nborder=3,3,3,3\n"
      "sizeScrollBars=12,14\nscrollBarV.template=vbar\nscrollBarV.offset=1,0,0,0\nnonClientEdge=1,1,1,1\n"
      "[enofamily]\ncontrolClass=CQV_Edit\nbaseTemplate=ebase\nbackgroundEditDib=dib1\n"
      "options=QVE_OPT_BACKGROUND|QVE_OPT_QVSCROLLBARH\nscrollBarH.template=nowhere\n"
      "[vbar]\ncontrolClass=CQV_ScrollBar\n"
      "[dropbutton]\ncontrolClass=CQV_UniButton\n"
      // Combo box: menu alignment and break string are never inherited.
      "[cbase]\ncontrolClass=CQV_ComboBox\noptions=QVCB_OPT_MENUBREAK|QVCB_OPT_CUSTOMCOMBO\nmenuAlign=QVCB_MENUALIGN_BOTTOMLEFT\n"
      "menuBreakString=|\ncustom.template=dropbutton\ncustom.edit=vbar\n"
      "[cown]\ncontrolClass=CQV_ComboBox\nbaseTemplate=cbase\n"
      "optionsToAdd=QVCB_OPT_BUTTONTEXTCOLOR|QVCB_OPT_BUTTONTEXTOFFSET|QVCB_OPT_LEFTPIXELS|QVCB_OPT_DISTEXTCOLOR\n"
      "buttonDisabledColor=1,2,3\nbuttonTextOffset=4,0,0,0\nbuttonTextFormat=DT_VCENTER\nleftPixels=7\n"
      "disabledTextColor=9,9,9\ncustom.edit=gone\ncustom.background.borders=1,1,1,1\n"
      "menuPopupFlagsToAdd=TPM_RIGHTALIGN\n");
  ASSERT_NE(e, nullptr);

  const auto* frame = Record<QVColorFrameInitData>(e, "frame", "CQV_ColorFrame");
  ASSERT_NE(frame, nullptr);
  // The source 10,10,30,20 is moved to the origin: 30 - 10 gives a width of 20 and 20 - 10 a
  // height of 10.
  EXPECT_EQ(frame->generic.source.left, 0);
  EXPECT_EQ(frame->generic.source.top, 0);
  EXPECT_EQ(frame->generic.source.right, 20);
  EXPECT_EQ(frame->generic.source.bottom, 10);
  EXPECT_EQ(frame->generic.rop, DWORD(SRCCOPY));  // untouched keys keep the nine-grid defaults
  EXPECT_EQ(frame->frameMargins.bottom, 4);
  EXPECT_EQ(frame->textOffset.left, 5);
  EXPECT_EQ(frame->textFormat, 0x4u);
  // Without its option the key is not read.
  EXPECT_EQ(Record<QVColorFrameInitData>(e, "plainframe", "CQV_ColorFrame")->frameMargins.left, 0);

  const auto* ebase = Record<QVEditInitData>(e, "ebase", "CQV_Edit");
  const auto* eown = Record<QVEditInitData>(e, "eown", "CQV_Edit");
  const auto* enofamily = Record<QVEditInitData>(e, "enofamily", "CQV_Edit");
  ASSERT_TRUE(ebase && eown && enofamily);
  EXPECT_TRUE(eown->options & QVE_OPT_COLORFRAME);
  EXPECT_EQ(eown->framePlacement.right, 8);
  EXPECT_EQ(eown->frameMargins.top, 2);
  EXPECT_EQ(eown->borderIndent.left, 3);
  EXPECT_EQ(eown->nonClientEdge.right, 1);
  EXPECT_EQ(eown->backgroundDraw.type, 1);
  EXPECT_EQ(eown->scrollBarSize.cx, 12);
  EXPECT_EQ(eown->scrollBarSize.cy, 14);
  EXPECT_EQ(eown->scrollBarV.init, e->FindRecord("vbar", "CQV_ScrollBar"));
  EXPECT_EQ(eown->scrollBarV.offset.left, 1);
  // Must be checked before the comparisons below, since two null pictures would also be equal.
  ASSERT_NE(ebase->background, nullptr);
  // Both derived edits name dib1 and set the background option. eown also has a background.type
  // key and so gets its own picture; enofamily has no key starting with "background." and keeps
  // the picture of its base.
  EXPECT_NE(eown->background, ebase->background);
  EXPECT_EQ(enofamily->background, ebase->background);
  EXPECT_EQ(eown->framePicture, ebase->framePicture);
  EXPECT_FALSE(enofamily->options & QVE_OPT_COLORFRAME);
  // A scroll bar template not found leaves the template unresolved.
  EXPECT_EQ(enofamily->scrollBarH.init, nullptr);
  EXPECT_FALSE(e->GetTemplateSlot(e->FindTemplate("enofamily")).resolved);

  const auto* cbase = Record<QVComboBoxInitData>(e, "cbase", "CQV_ComboBox");
  const auto* cown = Record<QVComboBoxInitData>(e, "cown", "CQV_ComboBox");
  ASSERT_TRUE(cbase && cown);
  EXPECT_EQ(cbase->menuAlign, 2u);
  EXPECT_EQ(cbase->menuBreak, "|");
  // The base's alignment of 2 and its break string are dropped, so cown shows the values a combo
  // box starts with: 1 and an empty string.
  EXPECT_EQ(cown->menuAlign, 1u);
  EXPECT_EQ(cown->menuBreak, "");
  // The disabled colour belongs at index 4 of the button's text colours.
  EXPECT_EQ(cown->buttonTextColours[4], 0x030201u);
  EXPECT_EQ(cown->buttonTextOffset.left, 4);
  EXPECT_EQ(cown->buttonTextFormat, 0x4u);
  EXPECT_EQ(cown->leftPixels, 7);
  EXPECT_EQ(cown->disabledTextColour, 0x090909u);
  EXPECT_EQ(cown->menuPopupFlagsToAdd, 0x8u);
  // The base's custom part stays; an edit part not found, or of another
  // class, changes nothing and leaves the template resolved.
  EXPECT_EQ(cbase->customButton, e->FindRecord("dropbutton", "CQV_UniButton"));
  EXPECT_EQ(cbase->customEdit, nullptr);
  EXPECT_EQ(cown->customButton, e->FindRecord("dropbutton", "CQV_UniButton"));
  EXPECT_EQ(cown->customEdit, nullptr);
  EXPECT_TRUE(e->GetTemplateSlot(e->FindTemplate("cbase")).resolved);
  EXPECT_TRUE(e->GetTemplateSlot(e->FindTemplate("cown")).resolved);
  // cown doesn't list QVCB_OPT_CUSTOMCOMBO itself. Its optionsToAdd extends the options of the
  // base, which has that bit.
  EXPECT_EQ(cown->backgroundDraw.borders.left, 1);
  EXPECT_NE(cown->background, nullptr);
}

// Covers how groups of numbered format keys become stored lines, which of them win under the same
// index, and that a derived template adds to a copy. An index key decides where a format is
// stored; the number in the key's name doesn't.
TEST_F(ControlTemplatesTest, ButtonTextFormatSetsByGroupWithoutTouchingTheBase) {
  CQVControlTemplateCacheEntry* e = Load(
      "[base]\ncontrolClass=CQV_UniButton\noptions=QVB_OPT_MULTIPLETEXTFORMATCONTROL\n"
      "multiFormat01.default.index=3\nmultiFormat01.default.color=1,2,3\nmultiFormat01.default.format=DT_VCENTER\n"
      // The group's format carries on: entry 2 keeps entry 1's colour.
      "multiFormat02.default.index=5\nmultiFormat02.default.offset=1,2,3,4\n"
      // A later group replaces what an earlier one stored under an index,
      // and starts from an empty format; index 0 stores nothing.
      "multiFormat01.pressed.index=5\nmultiFormat01.pressed.font.name=NoSuchFaceHere\n"
      "multiFormat01.pressed.font.alternative.name=Sans\nmultiFormat03.disabled.index=0\n"
      "[own]\ncontrolClass=CQV_UniButton\nbaseTemplate=base\nmultiFormat01.default.index=9\n"
      "[plain]\ncontrolClass=CQV_UniButton\nmultiFormat01.default.index=9\n"
      // The numbers run from 1 to 7 in every group.
      "[numbers]\ncontrolClass=CQV_UniButton\noptions=QVB_OPT_MULTIPLETEXTFORMATCONTROL\n"
      "multiFormat00.default.index=20\nmultiFormat07.highlighted.index=27\nmultiFormat08.pressed.index=28\n"
      "multiFormat07.disabled.index=37\n");
  ASSERT_NE(e, nullptr);
  const auto* base = Record<QVButtonInitData>(e, "base", "CQV_UniButton");
  const auto* own = Record<QVButtonInitData>(e, "own", "CQV_UniButton");
  ASSERT_TRUE(base && own);
  const auto* set = dynamic_cast<const CQVMultipleTextFormat*>(base->formats);
  ASSERT_NE(set, nullptr);
  // The base section has four index keys but yields two lines: index 3, index 5 stored twice with
  // the later one kept, and index 0, which stores nothing.
  EXPECT_EQ(set->LineCount(), 2u);
  const auto* three = dynamic_cast<const CQVTextFormat*>(set->GetTextFormat(3, 0));
  const auto* five = dynamic_cast<const CQVTextFormat*>(set->GetTextFormat(5, 0));
  ASSERT_TRUE(three && five);
  EXPECT_EQ(three->GetColor(), 0x030201u);
  EXPECT_EQ(three->GetDrawFlags(), 0x4u);
  // Under the default group this entry had the colour 1,2,3 and the offset 1,2,3,4. Zero in both
  // shows that the pressed group replaced the entry as a whole and didn't merge into it.
  EXPECT_EQ(five->GetColor(), 0u);                            // the pressed group's fresh format
  EXPECT_EQ(five->GetInset().left, 0);
  EXPECT_STREQ(five->GetLogFont().lfFaceName, "Sans");        // the face the system lacks gave way
  // The rest of the font description is zero, as the weight shows, but the character set is not:
  // DEFAULT_CHARSET is 1, so it is set on its own.
  EXPECT_EQ(five->GetLogFont().lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(five->GetLogFont().lfWeight, 0);
  // The word "pressed" in the key groups the keys but doesn't select a state when the line is
  // stored, so state 0 finds the line and state 2 does not.
  EXPECT_EQ(set->GetTextFormat(5, 2), nullptr);               // stored as the default state's

  // The derived template has its own copy with its line added; the base's
  // set is unchanged.
  const auto* derived = dynamic_cast<const CQVMultipleTextFormat*>(own->formats);
  ASSERT_NE(derived, nullptr);
  EXPECT_NE(derived, set);
  // Indexes 3 and 5 come from the base and 9 is its own. own has no options key, so the bit that
  // lets its format keys be read is inherited as well.
  EXPECT_EQ(derived->LineCount(), 3u);
  // If both templates shared one set, the line added by own would turn up here.
  EXPECT_EQ(set->GetTextFormat(9, 0), nullptr);
  // Without the option nothing is read.
  EXPECT_EQ(Record<QVButtonInitData>(e, "plain", "CQV_UniButton")->formats, nullptr);
  const auto* numbers = Record<QVButtonInitData>(e, "numbers", "CQV_UniButton");
  ASSERT_NE(numbers, nullptr);
  const auto* numbered = dynamic_cast<const CQVMultipleTextFormat*>(numbers->formats);
  ASSERT_NE(numbered, nullptr);
  // Four keys, two lines: number 7 counts in the highlighted and in the disabled group, while 0
  // and 8 fall outside the range.
  EXPECT_EQ(numbered->LineCount(), 2u);
  EXPECT_EQ(numbered->GetTextFormat(20, 0), nullptr);  // number 0 is none
  EXPECT_NE(numbered->GetTextFormat(27, 0), nullptr);
  EXPECT_EQ(numbered->GetTextFormat(28, 0), nullptr);  // nor 8
  EXPECT_NE(numbered->GetTextFormat(37, 0), nullptr);
}

// A dialog template with every option reads each of its keys into its own
// field: the older background keys when no nine-grid key of "background"
// is there (the quality then 1), the region's nine-grid keys, the corners,
// the points, the caption's keys and the bar height; with no option only
// the pictures and the defaults remain.
TEST_F(ControlTemplatesTest, ADialogTemplateReadsEachKeyOfEachOptionIntoItsField) {
  WritePictures();
  // Nearly every number in the file is used once, so a value that ends up in the wrong field shows
  // in the check that fails.
  CQVControlTemplateCacheEntry* e = Load(
      "[general]\ndibStandard=a.bmp\ndibPressed=b.bmp\n"
      "[dlg]\ncontrolClass=CQV_BeautyDialog\nregionDialogDib=dibPressed\n"
      "options=QVBDLG_OPT_PREINITGENERIC|QVBDLG_OPT_INIT|QVBDLG_OPT_BACKGROUNDDIB|QVBDLG_OPT_CAPTIONFONT|"
      "QVBDLG_OPT_CAPTIONBARHEIGHT|QVBDLG_OPT_REGIONDIB|QVBDLG_OPT_REGIONCORNERS|QVBDLG_OPT_REGIONPOINTS\n"
      "flags=QVBDLG_FLG_CUSTOMBKGND|QVBDLG_FLG_MOUSE_REFLECT\nbackgroundColor=1,2,3\n"
      "generic.Type=QVDIB_IMG_TILEY|QVDIB_IMG_STRETCH\ngeneric.Borders=5,6,7,8\n"
      "generic.Tile=QVDIB_IMG_TILEX|QVDIB_IMG_SPARE\ngeneric.TileLeft=QVDIB_IMG_STRETCH\ngeneric.TileTop=QVDIB_IMG_TILEX\n"
      "generic.TileRight=QVDIB_IMG_TILEY\ngeneric.TileBottom=QVDIB_IMG_SPARE\n"
      "backgroundplacement=14,15,16,17\n"
      "regionDIB.type=QVDIB_IMG_SPARE|QVDIB_IMG_STRETCH\nregionDIB.source=19,20,21,22\nregionDIB.quality=3\n"
      "regionDIB.center=QVDIB_IMG_TILEX|QVDIB_IMG_TILEY\n"
      "regionCorners=24,25\nregionPoints=(1,2,3,4);(5,6,7,8),9\n"
      "caption.flags=QVBDLG_CFM_SETBACKGROUND\ncaption.path=fonts/cap.fnt\ncaption.fontcolor=26,27,28\n"
      "caption.inactivecolor=29,30,31\ncaption.background=32,33,34\ncaption.ID=35\ncaption.position=36,37\n"
      "caption.area=38,39,40,41\ncaption.generic.type=QVDIB_IMG_TILEY|QVDIB_IMG_SPARE\n"
      "captionbar=43\n"
      "[modern]\ncontrolClass=CQV_BeautyDialog\noptions=QVBDLG_OPT_PREINITGENERIC\n"
      "background.type=QVDIB_IMG_SPARE|QVDIB_IMG_TILEY|QVDIB_IMG_TILEX\nbackground.quality=5\n"
      "generic.Type=QVDIB_IMG_STRETCH\n"
      "[bare]\ncontrolClass=CQV_BeautyDialog\nflags=QVBDLG_FLG_CUSTOMBKGND\nbackgroundColor=1,2,3\ncaptionbar=43\n");
  ASSERT_NE(e, nullptr);
  const CQV_DIB* a = e->GetBitmap("dibStandard");
  const CQV_DIB* b = e->GetBitmap("dibPressed");
  ASSERT_TRUE(a && b);
  const auto* d = Record<QVDialogInitData>(e, "dlg", "CQV_BeautyDialog");
  ASSERT_NE(d, nullptr);
  // The eight options listed fill bits 1 to 8, and 0x1FE is exactly those bits.
  EXPECT_EQ(d->options, 0x1FEu);  // every option but moving the window
  EXPECT_EQ(d->beautyFlags, 0x22u);
  EXPECT_EQ(d->backgroundColor, RGB(1, 2, 3));
  EXPECT_EQ(d->backgroundDib, a);
  EXPECT_EQ(d->regionDib, b);
  // The four edge keys hold one name each and so show the values: STRETCH 1, TILEX 2, TILEY 4 and
  // SPARE 8. The joined ones follow from them: type is 4 + 1 = 5, and center, read from
  // generic.Tile, is 2 + 8 = 10.
  const QVGenericDrawInfo& g = d->genericDrawInfo;
  EXPECT_EQ(g.type, 5);
  EXPECT_EQ(g.borders.left, 5);
  EXPECT_EQ(g.borders.bottom, 8);
  EXPECT_EQ(g.center, 10);
  EXPECT_EQ(g.left, 1u);
  EXPECT_EQ(g.top, 2u);
  EXPECT_EQ(g.right, 4u);
  EXPECT_EQ(g.bottom, 8u);
  EXPECT_EQ(g.quality, 1u);
  EXPECT_EQ(d->backgroundRect.left, 14);
  EXPECT_EQ(d->backgroundRect.bottom, 17);
  // SPARE and STRETCH give 8 + 1 = 9, and the center below is 2 + 4 = 6.
  EXPECT_EQ(d->regionDrawInfo.type, 9);
  // The region's source keeps its position as written, unlike the source of a colour frame, which
  // is moved to the origin.
  EXPECT_EQ(d->regionDrawInfo.source.left, 19);
  EXPECT_EQ(d->regionDrawInfo.source.bottom, 22);
  EXPECT_EQ(d->regionDrawInfo.quality, 3u);
  EXPECT_EQ(d->regionDrawInfo.center, 6);
  EXPECT_EQ(d->regionCorners[0], 24);
  EXPECT_EQ(d->regionCorners[1], 25);
  // The text holds nine numbers. Two groups of four make two points and the ninth is left over.
  ASSERT_EQ(d->regionPoints.size(), 2u) << "an incomplete last group is dropped";
  const QVCaptionFontData& c = d->captionFont;
  EXPECT_EQ(c.mode, 4u);
  // The file gives a relative path and the reader puts the template's folder in front of it. The
  // end and the beginning are checked separately, so the test doesn't depend on how the two are
  // joined.
  EXPECT_EQ(c.fontDescription.substr(c.fontDescription.size() - std::string("fonts/cap.fnt").size()),
            "fonts/cap.fnt");
  EXPECT_EQ(c.fontDescription.find(folder_.Path("")), 0u) << c.fontDescription;
  EXPECT_EQ(c.activeColor, RGB(26, 27, 28));
  EXPECT_EQ(c.inactiveColor, RGB(29, 30, 31));
  EXPECT_EQ(c.backgroundColor, RGB(32, 33, 34));
  EXPECT_EQ(c.controlId, 35);
  EXPECT_EQ(c.textX, 36);
  EXPECT_EQ(c.textY, 37);
  EXPECT_EQ(c.backgroundRect.left, 38);
  EXPECT_EQ(c.backgroundRect.bottom, 41);
  EXPECT_EQ(c.backgroundDrawInfo.type, 12);
  EXPECT_EQ(c.backgroundDib, a) << "the caption takes the background picture";
  EXPECT_EQ(d->captionBarHeight, 43);

  // Nine-grid keys of "background" win over the older ones.
  const auto* modern = Record<QVDialogInitData>(e, "modern", "CQV_BeautyDialog");
  ASSERT_NE(modern, nullptr);
  // The value is 8 + 4 + 2 = 14 from background.type. generic.Type, also in the section, would
  // have given 1.
  EXPECT_EQ(modern->genericDrawInfo.type, 14);
  EXPECT_EQ(modern->genericDrawInfo.quality, 5u);

  // Without options no flag, colour or height is read.
  const auto* bare = Record<QVDialogInitData>(e, "bare", "CQV_BeautyDialog");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->beautyFlags, 0u);
  EXPECT_EQ(bare->backgroundColor, 0u);
  // The section says 43, but without its option the key isn't read and the height stays at the
  // starting value of 10.
  EXPECT_EQ(bare->captionBarHeight, 10);
  EXPECT_EQ(bare->regionCorners[0], 0);
  EXPECT_TRUE(bare->regionPoints.empty());
  // The background picture needs no option: it comes from the general dibStandard for this
  // template too.
  EXPECT_EQ(bare->backgroundDib, a);
}

// A knob template starts from an all-zero record with the values 100, 0
// and 50; its options' keys fill only their own fields, and an option
// without its keys leaves them zero.
TEST_F(ControlTemplatesTest, AKnobTemplateStartsFromZeroAndReadsOnlyItsOptionsKeys) {
  WritePictures();
  CQVControlTemplateCacheEntry* e = Load(
      "[general]\ndibStandard=a.bmp\n"
      "[plain]\ncontrolClass=CQV_Knob\nflags=QVK_360DEGREES\nplacement=1,2,3,4\ncolorPen=1,2,3\n"
      "[bare]\ncontrolClass=CQV_Knob\noptions=QVK_OPT_KNOBCOLOR|QVK_OPT_NEEDLEREDUCTION\n"
      "[full]\ncontrolClass=CQV_Knob\n"
      "options=QVK_OPT_INIT|QVK_OPT_KNOBCOLOR|QVK_OPT_NEEDLEREDUCTION\n"
      "flags=QVK_TRANSPARENT|QVK_MOUSEROTATE\nplacement=1,2,3,4\ncolorPen=1,2,3\ncolorDefault=4,5,6\n"
      "needleReduction=7\n");
  ASSERT_NE(e, nullptr);
  const CQV_DIB* a = e->GetBitmap("dibStandard");
  // The rows tell keys and options apart: plain has keys without options, bare has options without
  // keys, and full has both. The first two must look alike except for the option bits.
  struct Case {
    const char* name;
    UINT options, flags;
    LONG right;
    COLORREF pen, atDefault;
    int reduction;
  } cases[] = {
      {"plain", 0, 0, 0, 0, 0, 0},
      {"bare", QVK_OPT_KNOBCOLOR | QVK_OPT_NEEDLEREDUCTION, 0, 0, 0, 0, 0},
      {"full", QVK_OPT_INIT | QVK_OPT_KNOBCOLOR | QVK_OPT_NEEDLEREDUCTION, QVK_TRANSPARENT | QVK_MOUSEROTATE, 3,
       RGB(1, 2, 3), RGB(4, 5, 6), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* k = Record<QVKnobInitData>(e, c.name, "CQV_Knob");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->options, c.options);
    EXPECT_EQ(k->flags, c.flags);
    EXPECT_EQ(k->xflags, 0u);
    EXPECT_EQ(k->style, 0u);
    // placement fills the section of the picture and not the window rectangle, which stays empty
    // even for full.
    EXPECT_EQ(k->rect.right, 0);
    EXPECT_EQ(k->section.right, c.right);
    // The expected left edge follows from the right one: placement=1,2,3,4 gives 1 and 3 where it
    // is read, and both stay 0 where it isn't.
    EXPECT_EQ(k->section.left, c.right ? 1 : 0);
    EXPECT_EQ(k->needleColour, c.pen);
    EXPECT_EQ(k->needleColourAtDefault, c.atDefault);
    EXPECT_EQ(k->needleReduction, c.reduction);
    EXPECT_EQ(k->maximum, 100);
    EXPECT_EQ(k->position, 0);
    EXPECT_EQ(k->defaultValue, 50);
    // Holds for all three rows, so the picture depends on neither an option nor a key.
    EXPECT_EQ(k->picture, a);
  }
}

// A combo box template without keys is the all-zero record with the
// nine-grid defaults in its background description.
TEST_F(ControlTemplatesTest, AComboBoxTemplateWithoutKeysIsAllZero) {
  WritePictures();
  CQVControlTemplateCacheEntry* e =
      Load("[general]\ndibStandard=a.bmp\ndibPressed=b.bmp\n[bare]\ncontrolClass=CQV_ComboBox\n");
  ASSERT_NE(e, nullptr);
  const auto* c = Record<QVComboBoxInitData>(e, "bare", "CQV_ComboBox");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->options, 0u);
  EXPECT_EQ(c->style, 0u);
  EXPECT_EQ(c->rect.right, 0);
  EXPECT_EQ(c->flags, 0u);
  EXPECT_EQ(c->owner, nullptr);
  EXPECT_EQ(c->boxSection.right, 0);
  EXPECT_EQ(c->buttonSection.right, 0);
  EXPECT_EQ(c->buttonId, 0u);
  EXPECT_EQ(c->buttonFlags, 0u);
  EXPECT_EQ(c->buttonXflags, 0u);
  EXPECT_EQ(c->menuColour, 0u);
  EXPECT_EQ(c->menuSelectedColour, 0u);
  EXPECT_EQ(c->textColour, 0u);
  EXPECT_EQ(c->selectedTextColour, 0u);
  EXPECT_EQ(c->borderColour, 0u);
  EXPECT_TRUE(c->text.empty());
  EXPECT_EQ(c->customButton, nullptr);
  EXPECT_EQ(c->customEdit, nullptr);
  // These four are the fields of the background description that don't start at zero, so clearing
  // the record is not enough to prepare it.
  EXPECT_EQ(c->backgroundDraw.quality, 1u);
  EXPECT_EQ(c->backgroundDraw.rop, DWORD(SRCCOPY));
  EXPECT_EQ(c->backgroundDraw.transparency, 0xFF00FFu);
  EXPECT_EQ(c->backgroundDraw.centerColor, 0xFFFFFFFFu);
  // The two general pictures are taken in a fixed order, standard first and pressed second,
  // without the template naming them.
  EXPECT_EQ(c->pictures[0], e->GetBitmap("dibStandard"));
  EXPECT_EQ(c->pictures[1], e->GetBitmap("dibPressed"));
}

// The list, spin, rich edit, date-time, colour table and menu templates,
// each read with its keys from one file.
TEST_F(ControlTemplatesTest, TheRemainingClassesReadTheirKeys) {
  WritePictures();
  // The order of the sections matters. The bars, the fader and the button stand above the
  // templates that name them, so an unresolved flag points to a wrong name and not to a late one;
  // "later" stands last on purpose, below the colour table that has it as its base.
  CQVControlTemplateCacheEntry* e = Load(
      "[general]\ndibStandard=a.bmp\ndibPressed=b.bmp\ndibHilite=a.bmp\n"
      "[vbar]\ncontrolClass=CQV_ScrollBar\noptions=QVSB_OPT_INIT\nflags=QVSB_FLAG_VERTICAL\n"
      "[hbar]\ncontrolClass=CQV_ScrollBar\noptions=QVSB_OPT_INIT\nflags=QVSB_FLAG_HORIZONTAL\n"
      "[fader]\ncontrolClass=CQV_Fader\n"
      "[drop]\ncontrolClass=CQV_UniButton\n"
      "[list]\ncontrolClass=CQV_ListBox\n"
      "options=QVL_OPT_SETCOLOR|QVL_OPT_SETITEMHEIGHT|QVL_OPT_QVSCROLLBARS\n"
      "flags=QVL_FLG_QV_VSCROLLBAR|QVL_FLG_QV_HSCROLLBAR\nitemHeight=17\ntextColor=1,2,3\n"
      "backgroundSelectedColor=300,0,0\nvScrollBar.template=vbar\nhScrollBar.template=vbar\n"
      "[listfader]\ncontrolClass=CQV_ListBox\noptions=QVL_OPT_QVSCROLLBARS\nflags=QVL_FLG_QV_VSCROLLBAR\n"
      "vScrollBar.template=fader\n"
      "[listgone]\ncontrolClass=CQV_ListBox\noptions=QVL_OPT_QVSCROLLBARS\nflags=QVL_FLG_QV_VSCROLLBAR\n"
      "vScrollBar.template=nowhere\n"
      "[abar]\ncontrolClass=CQV_ScrollBar\noptions=QVSB_OPT_INIT\nflags=QVSB_FLAG_VERTICAL\n"  // the first by name
      "[listfirst]\ncontrolClass=CQV_ListBox\noptions=QVL_OPT_QVSCROLLBARS\nflags=QVL_FLG_QV_VSCROLLBAR\n"
      "vScrollBar.template=abar\n"
      "[spinbase]\ncontrolClass=CQV_SpinButtonCtrl\noptions=QVSP_OPT_SETDIBS\n"
      "[spin]\ncontrolClass=CQV_SpinButtonCtrl\nbaseTemplate=spinbase\noptionsToAdd=QVSP_OPT_INIT\n"
      "flags=QVSP_FLAG_NOOVERLAP\ncorrection=1,2,3,4\nplacementUp=0,0,10,5\nplacementDown=0,5,10,10\n"
      "bordersUp=1,1,1,1\n"
      "[spinplaces]\ncontrolClass=CQV_SpinButtonCtrl\noptions=QVSP_OPT_SETDIBS\nplacementUp=3,0,10,5\n"
      "placementDown=4,5,10,10\n"
      "[rich]\ncontrolClass=CQV_RichEditCtrlEx\n"
      "options=QVRE_OPT_INIT|QVRE_OPT_BACKGROUNDCOLOR|QVRE_OPT_QVSCROLLBARV\n"
      "flags=QVRE_FLAG_USEQVSCROLLBARS\nsizeScrollBars=12,14\ncolorBackground=10,20,30\n"
      "scrollBarV.template=vbar\nscrollBarV.style=WS_CHILD\n"
      "[date]\ncontrolClass=CQV_DateTimeCtrl\noptions=QVDTC_OPTION_INIT|QVDTC_OPTION_NONCLIENTEDGE\n"
      "flags=QVDTC_FLAG_CUSTOMDROPDOWN\ndropdown.template=drop\nspin.template=gone\nnonclientedge=2,2,2,2\n"
      "[chart]\ncontrolClass=CQV_FarbTafelCtrl\nbaseTemplate=later\noptions=QVFTC_OPTION_INIT\n"
      "placement=0,0,2,2\nflags=QVFTC_FLAG_BITMAPSIZE\n"
      "[menu]\ncontrolClass=CQV_Menu\nBkgColor=1,2,3\nItemHeight=14\n"
      "[combo]\ncontrolClass=CQV_ComboBox\noptions=QVCB_OPT_MENUPROPS\nmenuTemplate=menu\n"
      "[combonomenu]\ncontrolClass=CQV_ComboBox\noptions=QVCB_OPT_MENUPROPS\nmenuTemplate=list\n"
      "[later]\ncontrolClass=CQV_FarbTafelCtrl\n");
  ASSERT_NE(e, nullptr);
  const CQV_DIB* a = e->GetBitmap("dibStandard");
  const CQV_DIB* b = e->GetBitmap("dibPressed");
  ASSERT_TRUE(a && b);

  const auto* list = Record<QVListBoxInitData>(e, "list", "CQV_ListBox");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->itemHeight, 17);
  EXPECT_EQ(list->text, 0x030201u);
  EXPECT_EQ(list->selectedBackground, 0x00002Cu);  // 300 wraps to 44
  EXPECT_EQ(list->background, 0u) << "a template starts from zero";
  EXPECT_EQ(list->vScrollBar.flags, UINT(QVSB_FLAG_VERTICAL));
  // A list box holds the bar's description itself and not a pointer to it, so a refused template
  // shows as flags left at 0 and not as null.
  EXPECT_EQ(list->hScrollBar.flags, 0u) << "a vertical bar is no horizontal one";
  const auto* listFader = Record<QVListBoxInitData>(e, "listfader", "CQV_ListBox");
  ASSERT_NE(listFader, nullptr);
  EXPECT_EQ(listFader->vScrollBar.flags, 0u);
  // A name that leads to another class is ignored here and the template stays resolved, while one
  // that leads nowhere makes it unresolved. A date field is stricter and treats both as a miss.
  EXPECT_TRUE(e->GetTemplateSlot(e->FindTemplate("listfader")).resolved);
  EXPECT_FALSE(e->GetTemplateSlot(e->FindTemplate("listgone")).resolved);
  // Templates are ordered by name, so abar comes first although it stands in the middle of the
  // file. Index 0 must pass as found, which the list box naming it checks next.
  ASSERT_EQ(e->FindTemplate("abar"), 0);
  const auto* listFirst = Record<QVListBoxInitData>(e, "listfirst", "CQV_ListBox");
  ASSERT_NE(listFirst, nullptr);
  EXPECT_EQ(listFirst->vScrollBar.flags, UINT(QVSB_FLAG_VERTICAL));
  EXPECT_TRUE(e->GetTemplateSlot(e->FindTemplate("listfirst")).resolved);

  const auto* spin = Record<QVSpinInitData>(e, "spin", "CQV_SpinButtonCtrl");
  ASSERT_NE(spin, nullptr);
  // The options are exactly those of the base, so the QVSP_OPT_INIT in optionsToAdd has no effect.
  EXPECT_EQ(spin->options, BYTE(QVSP_OPT_SETDIBS)) << "no adding to a spin's options";
  // The flags are read even so, without QVSP_OPT_INIT among the options.
  EXPECT_EQ(spin->flags, UINT(QVSP_FLAG_NOOVERLAP));
  EXPECT_EQ(spin->correction.bottom, 4);
  // One placement and one border key serve the normal, pressed and hover slots of a direction
  // alike.
  for (int slot : {QVSP_UP, QVSP_UP_PRESSED, QVSP_UP_HOVER}) {
    EXPECT_EQ(spin->sources[slot].bottom, 5) << slot;
    EXPECT_EQ(spin->borders[slot].left, 1) << slot;
  }
  for (int slot : {QVSP_DOWN, QVSP_DOWN_PRESSED, QVSP_DOWN_HOVER}) {
    EXPECT_EQ(spin->sources[slot].top, 5) << slot;
    // There is no bordersDown key, and the borders given for up must not spread to the down slots.
    EXPECT_EQ(spin->borders[slot].left, 0) << slot;
  }
  EXPECT_EQ(spin->pictures[QVSP_UP], a);
  EXPECT_EQ(spin->pictures[QVSP_DOWN_PRESSED], b);
  // dibHilite names the same file as dibStandard, so the hover slot has to hold the very same
  // picture.
  EXPECT_EQ(spin->pictures[QVSP_UP_HOVER], a);
  // Placements fill their own three slots and nothing beyond them.
  const auto* places = Record<QVSpinInitData>(e, "spinplaces", "CQV_SpinButtonCtrl");
  ASSERT_NE(places, nullptr);
  for (int slot = 0; slot < QVSP_SLOTS; ++slot) {
    // Up and down slots alternate, so the remainder tells the direction: 3 is the left edge of
    // placementUp and 4 that of placementDown.
    EXPECT_EQ(places->sources[slot].left, slot % 2 == QVSP_UP ? 3 : 4) << slot;
    EXPECT_EQ(places->borders[slot].left, 0) << slot;
    EXPECT_EQ(places->borders[slot].right, 0) << slot;
  }

  const auto* rich = Record<QVRichEditInitData>(e, "rich", "CQV_RichEditCtrlEx");
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->flags, UINT(QVRE_FLAG_USEQVSCROLLBARS));
  EXPECT_EQ(rich->barSizes[0], 12);
  EXPECT_EQ(rich->barSizes[1], 14);
  // 10, 20 and 30 are 0x0A, 0x14 and 0x1E, with the red value lowest.
  EXPECT_EQ(rich->background, 0x1E140Au);
  // scrollBarV fills entry 1. Entry 0 stays empty, as no other bar is asked for.
  EXPECT_EQ(rich->bars[1].init, e->FindRecord("vbar", "CQV_ScrollBar"));
  EXPECT_EQ(rich->bars[1].style, UINT(WS_CHILD));
  EXPECT_EQ(rich->bars[0].init, nullptr);

  const auto* date = Record<QVDateTimeInitData>(e, "date", "CQV_DateTimeCtrl");
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->flags, UINT(QVDTC_FLAG_CUSTOMDROPDOWN));
  EXPECT_EQ(date->dropDown, e->FindRecord("drop", "CQV_UniButton"));
  EXPECT_EQ(date->spin, nullptr);
  EXPECT_EQ(date->border.right, 2);
  // The file sets neither the rectangle nor the id; 10 and 101 are what a date field starts with.
  EXPECT_EQ(date->rect.right, 10);
  EXPECT_EQ(date->id, 101u);
  EXPECT_EQ(date->style, 0u) << "a template gives the picker no creation style of its own";
  EXPECT_EQ(date->exStyle, 0u);
  EXPECT_EQ(date->background, a);
  EXPECT_FALSE(e->GetTemplateSlot(e->FindTemplate("date")).resolved) << "its spin template is missing";

  // A colour table is resolved also when its base stands further down.
  const auto* chart = Record<QVFarbTafelInitData>(e, "chart", "CQV_FarbTafelCtrl");
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(e->GetTemplateSlot(e->FindTemplate("chart")).resolved);
  // placement describes the part of the picture to use and is stored as the source.
  EXPECT_EQ(chart->source.right, 2);
  EXPECT_EQ(chart->flags, UINT(QVFTC_FLAG_BITMAPSIZE));
  EXPECT_EQ(chart->chart, a);

  const auto* menu = Record<QVMenuInitData>(e, "menu", "CQV_Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->style.background, 0x030201u);
  EXPECT_EQ(menu->style.itemHeight, 14);
  // BkgColor and ItemHeight are read without any options key. The width and colours from here on
  // are a menu's starting values, which those two keys leave alone.
  EXPECT_EQ(menu->style.itemWidth, 5);
  EXPECT_EQ(menu->style.selectedBackground, 0x3000u);
  EXPECT_EQ(menu->style.disabledText, 0x808080u);
  EXPECT_EQ(menu->flags, 0x11u);
  const auto* combo = Record<QVComboBoxInitData>(e, "combo", "CQV_ComboBox");
  ASSERT_NE(combo, nullptr);
  // The combo box holds the menu's look within its own record, filled from the template named by
  // menuTemplate.
  EXPECT_EQ(combo->menuLook.style.background, 0x030201u);
  EXPECT_EQ(combo->menuLook.style.itemHeight, 14);
  const auto* noMenu = Record<QVComboBoxInitData>(e, "combonomenu", "CQV_ComboBox");
  ASSERT_NE(noMenu, nullptr);
  // The template named here is the list box with an item height of 17. The 10 is the combo box's
  // own starting value, so nothing was taken from it.
  EXPECT_EQ(noMenu->menuLook.style.itemHeight, 10) << "a template of another class changes nothing";
}

}  // namespace
}  // namespace rx
