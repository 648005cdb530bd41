/*
 * Checks how a control factory turns a style file and a set of pictures into control settings and
 * real windows. The fixture builds a small dialog and a temporary folder; a test writes pictures
 * and an optional ini there, calls LoadStyle, and then reads Values(), fills init records through
 * the Fill...Init methods, or calls the creators. Loading comes first because the later steps draw
 * on the values and pictures it leaves in the factory. Most tests are tables: a row holds a look's
 * number and what it should produce, and one loop compares the row with the record. The ini texts
 * give related keys different values, so a value taken from the wrong key shows up in the
 * comparison.
 */
#include "guikit/framework/create_ctrl.h"

#include <gtest/gtest.h>

#include <string>

#include "guikit/controls/color_frame.h"
#include "guikit/controls/combobox.h"
#include "guikit/controls/edit.h"
#include "guikit/controls/fader.h"
#include "guikit/controls/knob.h"
#include "guikit/controls/peak_meter.h"
#include "guikit/controls/point_plane.h"
#include "guikit/controls/static.h"
#include "guikit/controls/unibutton.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using guikit_test::TempFolder;

// RECT has no equality operator, so rectangles are compared as text in the order left, top, right,
// bottom. A failure then prints both sides readably, for example "0 396 100 421".
std::string Str(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

// A tiny 24-bit picture large enough for every built-in placement.
std::string Picture() {
  // Built-in placements reach far down the picture, one of them to row 729, so the height has to
  // stay above the lowest placement that a test paints or reads.
  constexpr int kWidth = 100, kHeight = 820;
  // Rows of a BMP are padded to a multiple of four bytes. Here 100 * 3 = 300 and (300 + 3) / 4 * 4
  // = 300, so there is no padding, but the formula stays right if the width changes. The pixel
  // data is 300 * 820 = 246000 bytes.
  const int rowBytes = (kWidth * 3 + 3) / 4 * 4;
  return guikit_test::Bmp40(kWidth, kHeight, 24, 0, "", std::string(size_t(rowBytes) * kHeight, '\x40'));
}

// Gives a test a real parent dialog with one Static item and a folder to load from. Factories are
// locals of the test bodies, so they are gone before the fixture's dialog is destroyed.
class CreateCtrlTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Registration has to come before CreateIndirect, because creating a dialog needs the window
    // class of its items, here "Static", to be known already.
    RegisterStandardControls();
    ui::dlg::DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 200;
    t.cy = 100;
    t.items.push_back(ui::dlg::DialogItem{});
    t.items.back().id = kItem;
    t.items.back().className = "Static";
    t.items.back().style = WS_CHILD | WS_VISIBLE;
    t.items.back().cx = 40;
    t.items.back().cy = 10;
    // A fatal assertion in SetUp keeps the test body from running, so the tests may use dialog_
    // without checking its handle.
    ASSERT_TRUE(dialog_.CreateIndirect(t));
    // The tests append bare file names to this text and compare the result with reported paths, so
    // it has to end in a separator.
    folder_ = files_.Path("");
  }
  // Writes the same picture under each name. Tests therefore tell pictures apart by file name or
  // by address, not by content.
  void WritePictures(std::initializer_list<const char*> names) {
    for (const char* name : names) files_.Write(name, Picture());
  }
  // The effect dialogs' way: their section, the style file, pictures of
  // their own, flags without the message box.
  BOOL Load(CQV_CreateCtrl* factory, const char* ini, UINT flags = 0x04, const char* section = "Vel-Dynamics",
            const char* pressed = "v8_style_dynamics_down.bmp") {
    // With a null ini nothing is written and the factory gets an empty style file name. A file
    // from an earlier call stays on disk in that case, which the test of repeated loads relies on.
    if (ini) files_.Write("v8_style.ini", ini);
    return factory->LoadStyle(section, &dialog_, flags, ini ? "v8_style.ini" : "", folder_.c_str(),
                              "v8_style_dynamics.bmp", pressed, nullptr, nullptr);
  }
  // The first three are the controls' default, pressed and disabled pictures under their built-in
  // names; the last two are the dialog's own, which Load passes by name.
  void WriteAll() {
    WritePictures({"v8_style_default.bmp", "v8_style_default_down.bmp", "v8_style_default_dis.bmp",
                   "v8_style_dynamics.bmp", "v8_style_dynamics_down.bmp"});
  }

  // A template that makes its control at the top-left corner.
  template <class T>
  static T* Created(T* tmpl) {
    // Plain assignment replaces whatever options the record started with, so a record should go
    // through here before further option bits are added. The same pointer is returned, which lets
    // the call sit inside a creator's argument list.
    tmpl->options = 0x2;
    tmpl->style = WS_CHILD | WS_VISIBLE;
    tmpl->rect = RECT{0, 0, 40, 40};
    return tmpl;
  }

  // One control of every kind, ids 2001 to 2009 (the combo box's button
  // 2106), each made through its creator.
  struct Made {
    CQV_ComboBox* combo;
    CQV_PeakMeterCtrl* meter;
  };
  Made MakeEveryKind(CQV_CreateCtrl* factory) {
    // The templates are locals of this function while the windows live on after it, so a control
    // has to take what it needs from its template during the creator call.
    QVColorFrameInitData f;
    QVStaticInitData s;
    QVButtonInitData b;
    QVFaderInitData fa;
    QVEditInitData e;
    QVComboBoxInitData c;
    QVPeakMeterInitData m;
    QVKnobInitData k;
    QVPointFieldInitData p;
    EXPECT_NE(factory->CreateColorFrame("A", nullptr, 2001, 1, 0, 0, 0, Created(&f)), nullptr);
    EXPECT_NE(factory->CreateStatic("B", nullptr, 2002, 1, 0, 0, 0, Created(&s)), nullptr);
    EXPECT_NE(factory->CreateUniButton("C", nullptr, 2003, 2, 0, 0, 0, Created(&b)), nullptr);
    EXPECT_NE(factory->CreateFader("D", nullptr, 2004, 3, 0, 0, 0, Created(&fa)), nullptr);
    EXPECT_NE(factory->CreateEdit("E", nullptr, 2005, 2, 0, 0, 0, Created(&e)), nullptr);
    // The combo box and the meter are returned unchecked, unlike the other kinds. Braced
    // initialisers run from left to right, so the combo box is made before the meter.
    const Made made{factory->CreateComboBox("F", nullptr, 2006, 2106, 1, 0, 0, 0, Created(&c)),
                    factory->CreatePeakMeter("G", nullptr, 2007, 1, 0, 0, 0, Created(&m))};
    EXPECT_NE(factory->CreateKnob("H", nullptr, 2008, 1, 0, 0, 0, Created(&k)), nullptr);
    EXPECT_NE(factory->CreatePointField("I", nullptr, 2009, 1, 0, 0, 0, Created(&p)), nullptr);
    return made;
  }

  // Lies well apart from the ids 2000 and up that the tests give to created windows, so looking up
  // one of those by id cannot find the template's item instead.
  static constexpr UINT kItem = 1001;
  // Members are destroyed in reverse order of declaration: the dialog goes first, then the
  // folder's name, then the folder object.
  TempFolder files_;
  std::string folder_;
  CQV_BeautyDialog dialog_;
};

// A key is looked up in the named section, then in [VelStyleDefault], then in the built-in table,
// and an empty value counts as missing. So button_default_placement, empty in the section, becomes
// 1 2 3 4 from the fallback; edit_default_placement, empty there and absent from the fallback,
// takes the built-in 0 396 100 421; and peak_default_count stays 7 although the fallback says 9.
// For colours, 300 keeps its low byte: 300 - 256 = 44.
TEST_F(CreateCtrlTest, StyleValuesComeFromTheSectionThenTheFallbackThenTheBuiltInDefault) {
  WriteAll();
  CQV_CreateCtrl factory;
  ASSERT_TRUE(Load(&factory,
                   "[Vel-Dynamics]\n"
                   "dialog_bkgcolor=300 0 0\n"
                   "button_default_placement=\n"
                   "edit_default_placement=\n"
                   "fader_big_margins=10 20\n"
                   "frame_groupbox_margins=1 2 3 4\n"
                   "peak_default_count=7\n"
                   "[VelStyleDefault]\n"
                   "button_default_placement=1 2 3 4\n"
                   "peak_default_count=9\n"
                   "knob_default_placement=5, 6, 7, 8\n"));
  // A reference into the factory rather than a copy, so it must not be used after the factory is
  // gone.
  const QVStyleValues& v = factory.Values();
  // Both sides are text so that rectangles, colours, counts and fonts fit one table and one loop.
  struct Case {
    const char* what;
    std::string got, want;
  } cases[] = {
      {"low byte of each colour number", std::to_string(v.dialog_bkgcolor), std::to_string(RGB(44, 0, 0))},
      {"empty value falls back", Str(v.button_default_placement), "1 2 3 4"},
      {"empty everywhere takes the built-in", Str(v.edit_default_placement), "0 396 100 421"},
      {"two numbers leave right and bottom 0", Str(v.fader_big_margins), "10 20 0 0"},
      {"the misspelt key is the one read", Str(v.frame_groubox_margins), "5 20 5 6"},
      {"the section wins over the fallback", std::to_string(v.peak_default_count), "7"},
      {"commas read as blanks", Str(v.knob_default_placement), "5 6 7 8"},
      {"built-in commas read as blanks", Str(v.button_default_focussize), "10 5 0 0"},
      {"negative built-ins", std::to_string(v.peak_default_highlevel) + " " + std::to_string(v.peak_default_lowlevel) +
                                 " " + std::to_string(v.peak_default_range),
       "-10 -60 -60"},
      {"peak pairs", std::to_string(v.peakMaxColours[0].position) + " " + std::to_string(v.peakMaxColours[1].position),
       "150 114"},
      {"font face and style", std::string(v.button_default.lfFaceName) + " " +
                                  std::to_string(v.button_default.lfHeight) + " " +
                                  std::to_string(v.button_default.lfWeight),
       "Arial 14 700"},
      {"four-number styles draw without antialiasing", std::to_string(int(v.static_defaultsmall.lfQuality)),
       std::to_string(int(NONANTIALIASED_QUALITY))},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label tells
  // which rule failed.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(v.peakMaxColours[0].colour, RGB(173, 255, 145));
}

// Numbers are limited to the range -32767 to 32767 as they are read. That covers the ends of the
// 32-bit range and numbers too long for it: -2147483648 becomes -32767 and 99999999999 becomes
// 32767, while -500 passes unchanged.
TEST_F(CreateCtrlTest, HugeNumbersOfADamagedStyleFileAreHeldToPixelsAndEveryControlStillPaints) {
  WriteAll();
  CQV_CreateCtrl factory;
  ASSERT_TRUE(Load(&factory,
                   "[Vel-Dynamics]\n"
                   "button_default_focusborder=-2147483648 99999999999 -500 2147483647\n"
                   "button_default_margins=-2147483648 -2147483648 2147483647 2147483647\n"
                   "fader_big_margins=99999999999 0 -99999999999 0\n"
                   "edit_default_framemargins=2147483647 2147483647 2147483647 2147483647\n"
                   "knob_default_placement=500 400 -3 -7\n"
                   "peak_default_count=2\n"
                   "peak_default_thickness=99999999999\n"
                   "peak_default_distance=2147483647\n"
                   "peak_default_lowlevel=-99999999999\n"));
  const QVStyleValues& v = factory.Values();
  EXPECT_EQ(Str(v.button_default_focusborder), "-32767 32767 -500 32767");
  EXPECT_EQ(Str(v.fader_big_margins), "32767 0 -32767 0");
  // Only the size of each number is limited. A rectangle whose right and bottom lie before its
  // left and top is kept as written, so drawing code has to cope with a negative width, here -3 -
  // 500 = -503.
  EXPECT_EQ(Str(v.knob_default_placement), "500 400 -3 -7");
  EXPECT_EQ(v.peak_default_thickness, 32767);
  EXPECT_EQ(v.peak_default_lowlevel, -32767);
  // The limits matter once the values reach the drawing arithmetic, so the controls are made and
  // painted for real. UpdateWindow has the dialog paint at once, and pumping lets messages still
  // waiting be handled. No expectation follows: the test passes by getting through the painting.
  MakeEveryKind(&factory);
  dialog_.Invalidate(TRUE);
  dialog_.UpdateWindow();
  ui::testing::Pump();
}

// The pictures do not depend on a style file: the default one still loads under its built-in name,
// as its width of 100, the width that Picture() gives it, shows.
TEST_F(CreateCtrlTest, WithoutAStyleFileEveryValueIsItsBuiltInDefault) {
  WriteAll();
  CQV_CreateCtrl factory;
  ASSERT_TRUE(Load(&factory, nullptr));
  EXPECT_EQ(factory.Values().dialog_bkgcolor, RGB(222, 225, 230));
  EXPECT_EQ(Str(factory.Values().fader_vgraph_thbplacement), "60 679 70 729");
  EXPECT_EQ(factory.StyleBitmap(QVCC_DIB_DEFAULT).Width(), 100);
}

// A factory loaded again reads only what the new load names: without a
// style file the built-in values, with the system profile the file as it
// is now, never the reader of the earlier load.
TEST_F(CreateCtrlTest, ALoadAgainNeverReadsThroughTheEarlierLoadsReader) {
  WriteAll();
  CQV_CreateCtrl factory;
  ASSERT_TRUE(Load(&factory, "[Vel-Dynamics]\ndialog_bkgcolor=1 2 3\n"));
  ASSERT_EQ(factory.Values().dialog_bkgcolor, RGB(1, 2, 3));
  // The ini of the first load is still in the folder with 1 2 3 in it. Getting the built-in colour
  // proves that neither that file nor a reader kept from the first load was consulted.
  ASSERT_TRUE(Load(&factory, nullptr));
  EXPECT_EQ(factory.Values().dialog_bkgcolor, RGB(222, 225, 230)) << "no style file: the built-in value";
  // Loads through a style file once more so that the next load follows one that had a reader.
  // These steps use ASSERT because the step after them means nothing if they fail.
  ASSERT_TRUE(Load(&factory, "[Vel-Dynamics]\ndialog_bkgcolor=4 5 6\n"));
  ASSERT_EQ(factory.Values().dialog_bkgcolor, RGB(4, 5, 6));
  // Load rewrites the file before it calls LoadStyle, so 4 5 6 here would mean that the earlier
  // reader was still in use, and 7 8 9 means that the file was read anew.
  ASSERT_TRUE(Load(&factory, "[Vel-Dynamics]\ndialog_bkgcolor=7 8 9\n", 0x04 | QVCC_SYSTEM_PROFILE));
  EXPECT_EQ(factory.Values().dialog_bkgcolor, RGB(7, 8, 9)) << "the file as it is now";
}

// The controls' default picture and the dialog's own picture are required whatever else is given.
// The controls' pressed picture becomes required when the dialog names a pressed picture of its
// own: rows three and four both lack v8_style_default_down.bmp, yet only the one that names a
// dialog pressed picture fails.
TEST_F(CreateCtrlTest, RequiredPicturesFailWithTheirTestNameAndOptionalOnesDoNot) {
  struct Case {
    const char* what;
    std::initializer_list<const char*> present;
    const char* dialogPressed;
    bool ok;
    std::string report;  // after the folder
  } cases[] = {
      {"all there", {"v8_style_default.bmp", "v8_style_default_down.bmp", "v8_style_default_dis.bmp",
                     "v8_style_dynamics.bmp", "v8_style_dynamics_down.bmp"}, "v8_style_dynamics_down.bmp", true, ""},
      {"control default missing", {"v8_style_dynamics.bmp"}, "", false, "v8_style_default.bmp!"},
      {"pressed missing, dialog has no pressed picture",
       {"v8_style_default.bmp", "v8_style_default_dis.bmp", "v8_style_dynamics.bmp"}, "", true, ""},
      {"pressed missing is named by the dialog's pressed picture",
       {"v8_style_default.bmp", "v8_style_default_dis.bmp", "v8_style_dynamics.bmp", "v8_style_dynamics_down.bmp"},
       "v8_style_dynamics_down.bmp", false, "v8_style_dynamics_down.bmp!"},
      {"dialog picture missing", {"v8_style_default.bmp", "v8_style_default_down.bmp", "v8_style_default_dis.bmp"},
       "", false, "v8_style_dynamics.bmp!"},
  };
  for (const Case& c : cases) {
    // Each row gets a folder of its own, as a picture left by an earlier row would hide the
    // absence that the row is about. That is also why LoadStyle is called directly: the Load
    // helper is tied to the fixture's folder.
    TempFolder files;
    for (const char* name : c.present) files.Write(name, Picture());
    const std::string folder = files.Path("");
    CQV_CreateCtrl factory;
    const BOOL ok = factory.LoadStyle("Vel-Dynamics", &dialog_, 0x04, "", folder.c_str(), "v8_style_dynamics.bmp",
                                      c.dialogPressed, nullptr, nullptr);
    EXPECT_EQ(ok != FALSE, c.ok) << c.what;
    if (!c.ok) {
      // The report is a fixed prefix, the full folder, the file name and an exclamation mark. It
      // is checked on failing rows only.
      EXPECT_EQ(factory.LastReport(), "Dialog bitmap missing: " + folder + c.report) << c.what;
    }
  }
}

// What counts is whether a path climbs out of the folder, not whether it contains dots.
// "own/../../outside.bmp" goes down one level and up two, ending one above the folder.
// "..inside.bmp" merely starts with two dots and is an ordinary file name. Both slash directions
// have to be recognised.
TEST_F(CreateCtrlTest, AStylePictureNamedOutsideTheBitmapsFolderIsNotRead) {
  struct Case {
    const char* value;
    bool ok;
  } cases[] = {
      {"../outside.bmp", false},
      {"..\\outside.bmp", false},
      {"own/../../outside.bmp", false},
      {"own/inside.bmp", true},
      {"..inside.bmp", true},
  };
  for (const Case& c : cases) {
    TempFolder files;
    // The picture outside really exists, so a load that followed the path would find it. A refusal
    // therefore comes from the rule and not from a missing file.
    files.Write("outside.bmp", Picture());
    // v8_style_default.bmp is left out on purpose. The load cannot succeed through the built-in
    // name, so success means that the picture named in the ini was read.
    for (const char* name : {"skin/own/inside.bmp", "skin/..inside.bmp", "skin/v8_style_default_down.bmp",
                             "skin/v8_style_default_dis.bmp", "skin/v8_style_dynamics.bmp"})
      files.Write(name, Picture());
    files.Write("skin/v8_style.ini", std::string("[Vel-Dynamics]\nbitmap_default=") + c.value + "\n");
    const std::string folder = files.Path("skin/");
    CQV_CreateCtrl factory;
    // The dialog names no pressed picture here, so the outcome does not depend on the controls'
    // pressed one.
    const BOOL ok = factory.LoadStyle("Vel-Dynamics", &dialog_, 0x04, "v8_style.ini", folder.c_str(),
                                      "v8_style_dynamics.bmp", nullptr, nullptr, nullptr);
    EXPECT_EQ(ok != FALSE, c.ok) << c.value;
    if (!c.ok) {
      EXPECT_EQ(factory.LastReport(), "Dialog bitmap missing: " + folder + "v8_style_default.bmp!") << c.value;
    }
  }
}

// Both pictures end up as the same file by different routes. The dialog's name comes from
// LoadStyle's argument, as bitmap_dialog_default in the fallback section is passed over; the
// controls' name comes from bitmap_default in that same section. Reading the dialog key there
// would give nowhere.bmp, which does not exist.
TEST_F(CreateCtrlTest, DialogPictureKeysAreNeverTakenFromTheFallbackSection) {
  WriteAll();
  CQV_CreateCtrl factory;
  ASSERT_TRUE(Load(&factory,
                   "[VelStyleDefault]\nbitmap_dialog_default=nowhere.bmp\nbitmap_default=v8_style_dynamics.bmp\n"));
  EXPECT_EQ(factory.StyleBitmap(QVCC_DIB_DIALOG_DEFAULT).GetFileName(), folder_ + "v8_style_dynamics.bmp");
  EXPECT_EQ(factory.StyleBitmap(QVCC_DIB_DEFAULT).GetFileName(), folder_ + "v8_style_dynamics.bmp");
}

// A template without the create option attaches the control to the dialog's existing item, while
// one with it makes a new window. The ini key that holds a placement is the control's own
// identifier, here IDC_FAD_RATIO. It replaces the template's rectangle when the load flags include
// 0x2 (0x06 = 0x04 + 0x02) or 0x80 (0x84 = 0x04 + 0x80); with 0x04 alone the template's 0 0 30 100
// stands.
TEST_F(CreateCtrlTest, CreatorsSubclassOrCreateAndOverridePlacementOnlyWhenAsked) {
  WriteAll();
  const char* ini = "[Vel-Dynamics]\nIDC_FAD_RATIO=10 20 60 40\n";
  struct Case {
    const char* what;
    UINT flags;
    UINT options;  // of the template
    bool created;  // a window of its own rather than the dialog's item
    std::string rect;
  } cases[] = {
      {"subclasses the item", 0x04, 0, false, ""},
      {"a create template is not subclassed", 0x04, QVF_OPT_CREATE, true, ""},
      {"the key is not read without its flags", 0x04, QVF_OPT_CREATE, true, "0 0 30 100"},
      {"override with 0x2", 0x06, QVF_OPT_CREATE, true, "10 20 60 40"},
      {"override with 0x80", 0x84, QVF_OPT_CREATE, true, "10 20 60 40"},
  };
  for (const Case& c : cases) {
    CQV_CreateCtrl factory;
    ASSERT_TRUE(Load(&factory, ini, c.flags));
    QVFaderInitData tmpl;
    tmpl.options = c.options;
    tmpl.rect = RECT{0, 0, 30, 100};
    tmpl.style = WS_CHILD | WS_VISIBLE;
    // Id 2000 is not in the dialog template, so finding a window under it proves that one was
    // created. Subclassing needs the id of an item that is already there.
    const UINT id = c.created ? 2000 : kItem;
    CQV_Fader* fader = factory.CreateFader("IDC_FAD_RATIO", nullptr, id, 1, 0, 0, 0, &tmpl);
    ASSERT_NE(fader, nullptr) << c.what;
    EXPECT_EQ(fader->IdentName(), "IDC_FAD_RATIO");
    EXPECT_EQ(fader->GetSafeHwnd(), ::GetDlgItem(dialog_.GetSafeHwnd(), int(id))) << c.what;
    if (!c.rect.empty()) {
      RECT r;
      fader->GetWindowRect(&r);
      // GetWindowRect gives screen coordinates, while templates and ini placements are relative to
      // the dialog's client area, so the rectangle is converted before comparing.
      dialog_.ScreenToClient(&r);
      EXPECT_EQ(Str(r), c.rect) << c.what;
    }
    // Frees id 2000 for the next row, so the lookup by id cannot return the previous row's window.
    // In the first row this destroys the template's own item, so a second subclassing row would
    // need a new dialog.
    fader->DestroyWindow();
  }
}

// A load with the extra bit 0x01 (0x05 = 0x04 + 0x01) still succeeds, but the factory then makes
// nothing: the creator returns null and both style calls return false. Callers have to handle
// these results even after a successful load.
TEST_F(CreateCtrlTest, CreatorsRefuseADisabledFactoryAndAParentThatCannotOwnControls) {
  WriteAll();
  CQV_CreateCtrl disabled;
  ASSERT_TRUE(Load(&disabled, nullptr, 0x05));
  EXPECT_EQ(disabled.CreateKnob("IDC_KNOB", nullptr, kItem, 1, 0, 0, 0, nullptr), nullptr);
  CQV_ColorFrame frame;
  EXPECT_FALSE(disabled.SetupEditFrame(&frame));
  EXPECT_FALSE(disabled.ApplyDialogStyle(&dialog_, QVBDLG_VELDEFAULT_FLAGS));

  // A plain window instead of the dialog class. The load accepts it as parent; the difference
  // shows when a control has to be made.
  CWnd plain;
  ASSERT_TRUE(plain.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  CQV_CreateCtrl factory;
  ASSERT_TRUE(factory.LoadStyle("Vel-Dynamics", &plain, 0x04, "", folder_.c_str(), "v8_style_dynamics.bmp", "",
                                nullptr, nullptr));
  EXPECT_EQ(factory.CreateKnob("IDC_KNOB", nullptr, kItem, 1, 0, 0, 0, nullptr), nullptr);
  // Passing an object of the caller's own leaves its lifetime with the caller, so the parent need
  // not take ownership. The creator then returns that same address. Without such an object the
  // call above is refused.
  CQV_Knob own;
  QVKnobInitData tmpl;
  tmpl.options = QVK_OPT_CREATE;
  tmpl.style = WS_CHILD;
  EXPECT_EQ(factory.CreateKnob("IDC_KNOB", &own, 3000, 1, 0, 0, 0, &tmpl), &own);
  // Destroying a window also destroys its children, so the knob's window goes here while its
  // object is still in scope.
  plain.DestroyWindow();
}

TEST_F(CreateCtrlTest, LooksOfTheVariants) {
  WriteAll();
  CQV_CreateCtrl factory;
  ASSERT_TRUE(Load(&factory, nullptr));
  const QVStyleValues& v = factory.Values();

  QVFaderInitData fader;
  // A record that arrives with a generic mode keeps both the mode and its margins. The look still
  // fills in the rest, such as the background's placement.
  fader.genericMode = QVF_GENERIC_GENERATE;
  fader.genericMargins = RECT{1, 2, 3, 4};
  EXPECT_EQ(factory.FillFaderInit(1, &fader), 1);
  EXPECT_EQ(fader.genericMode, QVF_GENERIC_GENERATE) << "a template's generic mode keeps its margins";
  EXPECT_EQ(Str(fader.genericMargins), "1 2 3 4");
  EXPECT_EQ(Str(fader.background.section), Str(v.fader_big_bkgplacement));
  // The graph faders have one thumb placement that serves the normal, default and disabled states,
  // so these records repeat it instead of leaving the other two empty.
  for (int variant : {4, 5}) {
    QVFaderInitData graph;
    ASSERT_EQ(factory.FillFaderInit(variant, &graph), 1);
    EXPECT_EQ(Str(graph.thumbAtDefault.section), Str(graph.thumb.section)) << variant;
    EXPECT_EQ(Str(graph.thumbDisabled.section), Str(graph.thumb.section)) << variant;
    EXPECT_TRUE(graph.options & QVF_OPT_THUMBMARGINS);
  }
  QVFaderInitData plain;
  factory.FillFaderInit(2, &plain);
  EXPECT_EQ(plain.genericMode, QVF_GENERIC_HORIZONTAL);
  EXPECT_EQ(plain.flags, UINT(QVF_HORIZONTAL));

  // An unknown look returns 0 and adds no options, but the flag that keeps the window text out is
  // set all the same. Code that gets 0 back cannot assume that the record is unchanged.
  QVStaticInitData unknown;
  unknown.options = 0;
  EXPECT_EQ(factory.FillStaticInit(9, &unknown), 0);
  EXPECT_EQ(unknown.flags, UINT(QVS_DONT_SET_HWND_TEXT));
  EXPECT_EQ(unknown.options, 0u);

  // The two caption looks share their width and have no flags; the text colour is what tells the
  // active one from the other.
  for (int variant : {5, 6}) {
    QVColorFrameInitData caption;
    ASSERT_EQ(factory.FillColorFrameInit(variant, &caption), 1);
    EXPECT_EQ(caption.captionWidth, 20) << variant;
    EXPECT_EQ(caption.flags, 0u) << variant;
    EXPECT_EQ(caption.textColour, variant == 5 ? v.frame_groupbox_textcolor : v.frame_groupboxactive_textcolor);
  }
  QVColorFrameInitData vline;
  factory.FillColorFrameInit(11, &vline);
  EXPECT_EQ(vline.graphicMode, QVCOLF_GRAPHIC_VTILE);
  EXPECT_EQ(vline.flags, UINT(QVCOLF_FLG_AS_LINE));

  QVPeakMeterInitData meter;
  QVKnobInitData knob;
  // The refused fills come first because the checks that options stay 0 need records that no look
  // has filled yet. The same meter record is then filled with its one known look.
  EXPECT_EQ(factory.FillPeakMeterInit(2, &meter), 0);
  EXPECT_EQ(factory.FillKnobInit(2, &knob), 0);
  EXPECT_EQ(meter.options, 0u);
  EXPECT_EQ(knob.options, 0u);
  EXPECT_EQ(factory.FillPeakMeterInit(1, &meter), 1);
  EXPECT_EQ(meter.range, -60.0f);
  EXPECT_EQ(meter.maxColourCount, 2);

  // The radio looks 10 and 11 take the blue check box's margins like the rest of this range; there
  // is no separate expectation for them.
  for (int variant = 6; variant <= 11; ++variant) {
    QVButtonInitData check;
    ASSERT_EQ(factory.FillUniButtonInit(variant, &check), 1);
    EXPECT_EQ(Str(check.genericBorders), Str(v.checkbox_blue_margins)) << variant;
    EXPECT_EQ(check.textColours[1], check.textColours[0]) << "plain colour set";
  }
  QVButtonInitData copy;
  // The copy look toggles the window-text bit instead of setting it. Starting with the bit set, it
  // ends up cleared; starting from zero flags, as in the table test of the button looks, it ends
  // up set. Whoever fills such a record must therefore know what its flags held before.
  copy.flags = QVB_GETTEXT;
  factory.FillUniButtonInit(15, &copy);
  EXPECT_EQ(copy.flags & QVB_GETTEXT, 0u);
  EXPECT_EQ(copy.options & (QVB_OPT_SETFONT | QVB_OPT_TEXTCOLOR), 0u);
  EXPECT_TRUE(copy.options & QVB_OPT_BORDERSTYLE);
  // The graph arrow look has no focus frame, so the border style option stays clear, in contrast
  // to the copy look above.
  QVButtonInitData left;
  factory.FillUniButtonInit(17, &left);
  EXPECT_EQ(left.options & QVB_OPT_BORDERSTYLE, 0u);
}

// Every look of a colour frame with the built-in style: its flags, its
// options, the frame picture's placement and margins, the interior
// picture's placement and slice mode, and its colours.
// The eighteen button looks, each row as the style table gives it: the
// placement, the flags (the window-text bit toggled for the picture
// buttons), the extended flags, and which of margins, font and colours,
// text offset and focus frame (with its colour) it sets.
TEST_F(CreateCtrlTest, EachButtonLookSetsItsRowOfTheTable) {
  WriteAll();
  CQV_CreateCtrl factory;
  // The red part of a colour names its source: 1 to 3 are the focus colours of the three prefixes,
  // and 11, 12 and 13 are one prefix's normal, pressed and disabled text, with 21 and 31 starting
  // the same run for the other two. The font height 9 marks the small font against the built-in
  // 14.
  ASSERT_TRUE(Load(&factory, "[Vel-Dynamics]\nbutton_subline_focuscolor=1 0 0\nbutton_default_focuscolor=2 0 0\n"
                             "button_graph_focuscolor=3 0 0\nbutton_defaultsmall_fontstyle=9 400 0 0\n"
                             "button_subline_textcolor=11 0 0\nbutton_subline_downtextcolor=12 0 0\n"
                             "button_subline_distextcolor=13 0 0\nbutton_default_textcolor=21 0 0\n"
                             "button_default_downtextcolor=22 0 0\nbutton_default_distextcolor=23 0 0\n"
                             "button_graph_textcolor=31 0 0\nbutton_graph_downtextcolor=32 0 0\n"
                             "button_graph_distextcolor=33 0 0\nbutton_default_focusborder=4 3 2 1\n"));
  const QVStyleValues& v = factory.Values();
  // The flag sets shared by several rows: the plain generic look, the check boxes and radios, and
  // the picture buttons. kNc goes into the extended flags, which are a separate field.
  constexpr UINT kG = QVB_GENERIC_GRAPHICS, kCheck = QVB_STATUS | QVB_TEXT_LEFT | QVB_GENERIC_GRAPHICS;
  constexpr UINT kIcon = QVB_GETTEXT | QVB_BITMAP_SIZE, kNc = QVB_XFLG_NCBORDER;
  const COLORREF sub = RGB(1, 0, 0), def = RGB(2, 0, 0), gra = RGB(3, 0, 0);
  // Placements are held as pointers into the style values, so the table follows the built-in
  // numbers instead of repeating them.
  const struct {
    int variant;
    const RECT* placement;
    UINT flags, xflags;
    bool margins, font, offset, focus;
    COLORREF focusColour;
  } rows[] = {
      {1, &v.button_subline_placement, kG, 0, true, true, false, true, sub},
      {2, &v.button_default_placement, kG, kNc, true, true, false, true, def},
      {3, &v.button_defaultsmall_placement, kG, kNc, true, true, false, true, def},
      {4, &v.button_reset_placement, kG, kNc, true, true, false, true, def},
      {5, &v.button_graph_placement, kG, kNc, true, true, false, true, gra},
      {6, &v.checkbox_blue_placement, kCheck, 0, true, true, true, true, def},
      {7, &v.checkbox_red_placement, kCheck, 0, true, true, true, true, def},
      {8, &v.checkbox_graph_placement, kCheck, 0, true, true, true, true, gra},
      {9, &v.checkbox_subline_placement, kCheck, 0, true, true, true, true, sub},
      {10, &v.radio_blue_placement, kCheck, 0, true, true, true, true, def},
      {11, &v.radio_graph_placement, kCheck, 0, true, true, true, true, gra},
      {12, &v.button_setupa_placement, QVB_STATUS, 0, false, true, false, true, def},
      {13, &v.button_setupb_placement, QVB_STATUS, 0, false, true, false, true, def},
      {14, &v.button_setupc_placement, QVB_STATUS, 0, false, true, false, true, def},
      {15, &v.button_copy_placement, kIcon, kNc, false, false, false, true, def},
      {16, &v.button_paste_placement, kIcon, kNc, false, false, false, true, def},
      {17, &v.button_graphleft_placement, kIcon | QVB_PRESS_BUTTON | QVB_NO_FOCUSFRAME, 0, false, false, false,
       false, 0},
      {18, &v.button_graphright_placement, kIcon | QVB_PRESS_BUTTON | QVB_NO_FOCUSFRAME, 0, false, false, false,
       false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.variant);
    QVButtonInitData init;
    // The three fields start at zero because the flags are compared for equality. The window-text
    // bit is toggled, so any other start would give the picture buttons a different result.
    init.options = 0;
    init.flags = 0;
    init.xflags = 0;
    ASSERT_EQ(factory.FillUniButtonInit(r.variant, &init), 1);
    EXPECT_EQ(Str(init.section), Str(*r.placement));
    EXPECT_EQ(init.flags, r.flags);
    EXPECT_EQ(init.xflags, r.xflags);
    EXPECT_TRUE(init.options & QVB_OPT_INIT);
    EXPECT_EQ((init.options & QVB_OPT_PREGENERIC) != 0, r.margins);
    EXPECT_EQ((init.options & QVB_OPT_SETFONT) != 0, r.font);
    EXPECT_EQ((init.options & QVB_OPT_TEXTCOLOR) != 0, r.font) << "font and colours come together";
    EXPECT_EQ((init.options & QVB_OPT_TEXTOFFSET) != 0, r.offset);
    EXPECT_EQ((init.options & QVB_OPT_BORDERSTYLE) != 0, r.focus);
    // Rows without a focus frame carry 0 as a filler for the colour, so it is compared only where
    // the look sets a frame.
    if (r.focus) {
      EXPECT_EQ(init.borderColour, r.focusColour);
    }
  }
  // Which font, which prefix's colours (the check boxes and radios in the
  // plain set: the text colour also when pressed) and whether the focus
  // frame has the default focus border or none.
  const struct {
    int variant;
    int fontHeight;  // 0: no font
    int set;         // the red of the prefix's text colour: 11 sub-line, 21 default, 31 graph; 0 none
    bool plain, focusBorder;
  } looks[] = {
      {1, 14, 11, false, false}, {2, 14, 21, false, true},  {3, 9, 21, false, true},   {4, 9, 21, false, true},
      {5, 14, 31, false, true},  {6, 14, 21, true, false},  {7, 14, 21, true, false},  {8, 14, 31, true, false},
      {9, 14, 11, true, false},  {10, 14, 21, true, true},  {11, 14, 31, true, false}, {12, 14, 21, false, false},
      {13, 14, 21, false, false}, {14, 14, 21, false, false}, {15, 0, 0, false, true},  {16, 0, 0, false, true},
  };
  for (const auto& l : looks) {
    SCOPED_TRACE(l.variant);
    QVButtonInitData init;
    init.options = 0;
    ASSERT_EQ(factory.FillUniButtonInit(l.variant, &init), 1);
    if (l.fontHeight != 0) {
      EXPECT_EQ(init.font.lfHeight, l.fontHeight);
    }
    if (l.set != 0) {
      const COLORREF text = RGB(l.set, 0, 0), down = RGB(l.set + 1, 0, 0), dis = RGB(l.set + 2, 0, 0);
      // Index 1 is the pressed colour and index 4 the disabled one; the others use the normal text
      // colour. Look 2 with set 21 expects reds 21, 22, 21, 21, 23, while look 6, in the plain
      // set, expects 21, 21, 21, 21, 23.
      const COLORREF want[5] = {text, l.plain ? text : down, text, text, dis};
      for (int i = 0; i < 5; ++i) EXPECT_EQ(init.textColours[i], want[i]) << "colour " << i;
    }
    // Looks without the default border are expected to have four zeros, not a border left unset,
    // so the margins are compared for every row.
    const RECT border = l.focusBorder ? RECT{4, 3, 2, 1} : RECT{};
    EXPECT_EQ(Str(init.borderStyle.margins), Str(border));
  }
  QVButtonInitData none;
  // Looks are numbered from 1 to 18, and the numbers just outside both ends are refused with 0.
  EXPECT_EQ(factory.FillUniButtonInit(0, &none), 0);
  EXPECT_EQ(factory.FillUniButtonInit(19, &none), 0);
}

// The five fader looks, each row as the style table gives it: flags, the
// generic mode and margins (kept when the record has its own mode), the four
// pictures' placements, and the graph faders' thumb margins.
TEST_F(CreateCtrlTest, EachFaderLookSetsItsRowOfTheTable) {
  WriteAll();
  CQV_CreateCtrl factory;
  ASSERT_TRUE(Load(&factory, nullptr));
  const QVStyleValues& v = factory.Values();
  // Mode 3 is the horizontal one and goes with QVF_HORIZONTAL; the vertical looks have mode 1 and
  // no flags. The graph rows name the thumb placement three times because the default and disabled
  // states reuse it.
  const struct {
    int variant;
    UINT flags;
    int mode;
    const RECT *margins, *background, *thumb, *atDefault, *disabled;
    bool thumbMargins;
  } rows[] = {
      {1, 0, 1, &v.fader_big_margins, &v.fader_big_bkgplacement, &v.fader_big_thbplacement, &v.fader_big_defplacement,
       &v.fader_big_displacement, false},
      {2, QVF_HORIZONTAL, 3, &v.fader_hsmall_margins, &v.fader_hsmall_bkgplacement, &v.fader_hsmall_thbplacement,
       &v.fader_hsmall_defplacement, &v.fader_hsmall_displacement, false},
      {3, 0, 1, &v.fader_small_margins, &v.fader_small_bkgplacement, &v.fader_small_thbplacement,
       &v.fader_small_defplacement, &v.fader_small_displacement, false},
      {4, QVF_HORIZONTAL, 3, &v.fader_hgraph_margins, &v.fader_hgraph_bkgplacement, &v.fader_hgraph_thbplacement,
       &v.fader_hgraph_thbplacement, &v.fader_hgraph_thbplacement, true},
      {5, 0, 1, &v.fader_vgraph_margins, &v.fader_vgraph_bkgplacement, &v.fader_vgraph_thbplacement,
       &v.fader_vgraph_thbplacement, &v.fader_vgraph_thbplacement, true},
  };
  const UINT pictures = QVF_OPT_BKGDIB | QVF_OPT_THUMBDIB | QVF_OPT_THUMBDEF | QVF_OPT_THUMBDIS;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.variant);
    QVFaderInitData init;
    ASSERT_EQ(factory.FillFaderInit(r.variant, &init), 1);
    EXPECT_EQ(init.flags, r.flags);
    EXPECT_EQ(init.genericMode, r.mode);
    EXPECT_EQ(Str(init.genericMargins), Str(*r.margins));
    // The mask picks out the bits that all five looks must have. The thumb margins bit differs
    // between looks and is checked separately, so it is left out of this comparison.
    EXPECT_EQ(init.options & (QVF_OPT_PREGENERIC | QVF_OPT_INIT | pictures),
              UINT(QVF_OPT_PREGENERIC | QVF_OPT_INIT | pictures));
    EXPECT_EQ(Str(init.background.section), Str(*r.background));
    EXPECT_EQ(Str(init.thumb.section), Str(*r.thumb));
    EXPECT_EQ(Str(init.thumbAtDefault.section), Str(*r.atDefault));
    EXPECT_EQ(Str(init.thumbDisabled.section), Str(*r.disabled));
    EXPECT_EQ((init.options & QVF_OPT_THUMBMARGINS) != 0, r.thumbMargins);
    if (r.thumbMargins) {
      EXPECT_EQ(Str(init.thumbMargins), Str(v.fader_graph_thumbmargins));
    }
    // The second record brings mode 5 and its own margins, and both must survive whichever look is
    // applied. The first record keeps its starting mode, so there the look supplies these fields.
    QVFaderInitData own;
    own.genericMode = 5;
    own.genericMargins = RECT{1, 2, 3, 4};
    ASSERT_EQ(factory.FillFaderInit(r.variant, &own), 1);
    EXPECT_EQ(own.genericMode, 5);
    EXPECT_EQ(Str(own.genericMargins), "1 2 3 4");
  }
  QVFaderInitData none;
  EXPECT_EQ(factory.FillFaderInit(0, &none), 0);
  EXPECT_EQ(factory.FillFaderInit(6, &none), 0);
}

// The two edit looks: both take the colours, the owner-drawn border, the
// active border (its edge the first two numbers) and the font from their
// keys; the second adds the float input and the level bar with its keys.
TEST_F(CreateCtrlTest, EachEditLookTakesItsColoursBorderAndLevelBar) {
  WriteAll();
  CQV_CreateCtrl factory;
  ASSERT_TRUE(Load(&factory, "[Vel-Dynamics]\nedit_default_bkgcolor=1 0 0\nedit_default_textcolor=2 0 0\n"
                             "dialog_bkgcolor=3 0 0\nedit_default_activeborderindent=1 2 3 4\n"
                             "edit_default_activeborderedge=5 6 7 8\nedit_default_activeborderwidth=9\n"
                             "edit_default_activebordercolor=4 0 0\nedit_default_levelcolor=5 0 0\n"
                             "edit_default_levelbkgcolor=6 0 0\nedit_default_leveloffset=11\n"
                             "edit_default_levelwidth=12\n"));
  // The options common to both looks. They are compared for equality further down, so an option
  // added to an edit look has to be added here too.
  const UINT both = QVE_OPT_INIT | QVE_OPT_CUSTOMCOLORS | QVE_OPT_COLORFRAME | QVE_OPT_ACTIVEBORDER |
                    QVE_OPT_FONTINDIRECT;
  for (const int variant : {1, 2}) {
    SCOPED_TRACE(variant);
    QVEditInitData init;
    init.options = 0;
    init.flags = 0;
    ASSERT_EQ(factory.FillEditInit(variant, &init), 1);
    // The second look is the first plus the level bar, so one loop covers both, and the extra bits
    // and fields hang on this one condition.
    const bool level = variant == 2;
    EXPECT_EQ(init.options, both | (level ? UINT(QVE_OPT_LEVELDISPLAY) : 0u));
    EXPECT_EQ(init.flags, UINT(QVE_BORDER_OWNERDRAWN) | (level ? UINT(QVE_FLOAT_EDIT | QVE_LEVELDISPLAY) : 0u));
    EXPECT_EQ(init.backgroundColour, RGB(1, 0, 0));
    EXPECT_EQ(init.textColour, RGB(2, 0, 0));
    // The surround takes the dialog's background colour and has no edit key of its own, so
    // changing dialog_bkgcolor also changes the edit controls.
    EXPECT_EQ(init.surroundColour, RGB(3, 0, 0));
    EXPECT_EQ(Str(init.activeBorder.indent), "1 2 3 4");
    EXPECT_EQ(init.activeBorder.edgeX, 5);
    EXPECT_EQ(init.activeBorder.edgeY, 6);
    EXPECT_EQ(init.activeBorder.width, 9);
    EXPECT_EQ(init.activeBorder.colour, RGB(4, 0, 0));
    EXPECT_STREQ(init.font.lfFaceName, factory.Values().edit_default.lfFaceName);
    // The first look does not offer the level bar, so the contents of its level fields are not
    // part of what the test promises.
    if (level) {
      EXPECT_EQ(init.level.colour, RGB(5, 0, 0));
      EXPECT_EQ(init.level.background, RGB(6, 0, 0));
      EXPECT_EQ(init.level.offset, 11);
      EXPECT_EQ(init.level.width, 12);
    }
  }
  QVEditInitData none;
  EXPECT_EQ(factory.FillEditInit(0, &none), 0);
  EXPECT_EQ(factory.FillEditInit(3, &none), 0);
}

// The two combo looks: each its box and button placements, both the
// button look with the drop button's flags, the menu and text colours, the
// font and the buttons' focus frame.
TEST_F(CreateCtrlTest, EachComboLookTakesItsPlacementsColoursAndFrame) {
  WriteAll();
  CQV_CreateCtrl factory;
  // The focus frame has no combo key: its colour comes from button_default_focuscolor, so
  // restyling the buttons also changes the combo boxes.
  ASSERT_TRUE(Load(&factory, "[Vel-Dynamics]\ncombo_default_menucolor=1 0 0\ncombo_default_menuselcolor=2 0 0\n"
                             "combo_default_textcolor=3 0 0\ncombo_default_seltextcolor=4 0 0\n"
                             "button_default_focuscolor=5 0 0\ncombo_default_placement=1 1 2 2\n"
                             "combo_default_buttonplacement=3 3 4 4\ncombo_preset_placement=5 5 6 6\n"
                             "combo_preset_buttonplacement=7 7 8 8\n"));
  const struct {
    int variant;
    const char *box, *button;
  } rows[] = {{1, "1 1 2 2", "3 3 4 4"}, {2, "5 5 6 6", "7 7 8 8"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.variant);
    QVComboBoxInitData init;
    ASSERT_EQ(factory.FillComboBoxInit(r.variant, &init), 1);
    EXPECT_EQ(init.options, UINT(QVCB_OPT_INIT | QVCB_OPT_MENUCOLOR | QVCB_OPT_TEXTCOLOR | QVCB_OPT_CHANGEFONT |
                                 QVCB_OPT_BORDERSTYLE));
    EXPECT_EQ(Str(init.boxSection), r.box);
    EXPECT_EQ(Str(init.buttonSection), r.button);
    EXPECT_EQ(init.flags, UINT(QVCB_STYLE_OTHER));
    EXPECT_EQ(init.buttonFlags, 0xE8100008u);
    EXPECT_EQ(init.buttonXflags, 0x3u);
    EXPECT_EQ(init.menuColour, RGB(1, 0, 0));
    EXPECT_EQ(init.menuSelectedColour, RGB(2, 0, 0));
    EXPECT_EQ(init.textColour, RGB(3, 0, 0));
    EXPECT_EQ(init.selectedTextColour, RGB(4, 0, 0));
    EXPECT_EQ(init.borderColour, RGB(5, 0, 0));
    EXPECT_NE(init.pictures[0], nullptr);
    EXPECT_NE(init.pictures[1], nullptr);
    // The box needs two different pictures. The same pointer twice would pass the null checks
    // above but lose the second state.
    EXPECT_NE(init.pictures[0], init.pictures[1]);
  }
  QVComboBoxInitData none;
  EXPECT_EQ(factory.FillComboBoxInit(0, &none), 0);
  EXPECT_EQ(factory.FillComboBoxInit(3, &none), 0);
}

// The meter and knob looks take every value from its key: the meter its
// range, placement, bars, scale, peak mark and both zone colours, the knob
// its placement; each has its one variant.
TEST_F(CreateCtrlTest, TheMeterAndKnobLooksTakeEachValueFromItsKey) {
  WriteAll();
  CQV_CreateCtrl factory;
  ASSERT_TRUE(Load(&factory, "[Vel-Dynamics]\npeak_default_range=-48\npeak_default_placement=1 2 3 4\n"
                             "peak_default_count=2\npeak_default_thickness=5\npeak_default_distance=6\n"
                             "peak_default_offset=7\npeak_default_headbuffer=8\npeak_default_highpos=9\n"
                             "peak_default_lowpos=10\npeak_default_highlevel=-11\npeak_default_lowlevel=-12\n"
                             "peak_default_maxcolor=13 0 0\npeak_default_maxthickness=14\npeak_default_maxgap=15\n"
                             "knob_default_placement=16 17 18 19\n"));
  QVPeakMeterInitData m;
  m.options = 0;
  ASSERT_EQ(factory.FillPeakMeterInit(1, &m), 1);
  EXPECT_EQ(m.options,
            UINT(QVPM_OPT_INIT | QVPM_OPT_SETBARS | QVPM_OPT_HIGHLOWPOS | QVPM_OPT_MAXCOLOR | QVPM_OPT_MAXCOLORS));
  // Everything is widened to long so that integers, colours and the floating-point range share one
  // table. The range of -48 is a whole number and the colours use 24 bits, so nothing is lost.
  const struct {
    const char* what;
    long got, want;
  } fields[] = {{"range", long(m.range), -48},          {"count", m.barCount, 2},
                {"thickness", m.barThickness, 5},       {"distance", m.barDistance, 6},
                {"offset", m.barOffset, 7},             {"head buffer", m.headBuffer, 8},
                {"high position", m.highPos, 9},        {"low position", m.lowPos, 10},
                {"high level", m.highLevel, -11},       {"low level", m.lowLevel, -12},
                {"mark colour", long(m.maxColour), long(RGB(13, 0, 0))},
                {"mark thickness", m.maxThickness, 14}, {"mark gap", m.maxGap, 15},
                {"zone colours", m.maxColourCount, 2}};
  for (const auto& f : fields) EXPECT_EQ(f.got, f.want) << f.what;
  EXPECT_EQ(Str(m.section), "1 2 3 4");
  // The record points at the factory's own array instead of a copy. It is therefore usable only
  // while the factory lives, and a meter that needs the pairs for longer has to copy them.
  EXPECT_EQ(m.maxColours, factory.Values().peakMaxColours);
  // The unlit and lit states must come from different pictures, or the meter's level could not be
  // seen.
  EXPECT_NE(m.off, m.lit);
  QVKnobInitData k;
  ASSERT_EQ(factory.FillKnobInit(1, &k), 1);
  EXPECT_EQ(k.options, UINT(QVK_OPT_INIT));
  EXPECT_EQ(Str(k.section), "16 17 18 19");
  EXPECT_NE(k.picture, nullptr);
  for (const int other : {0, 2}) {
    QVPeakMeterInitData none;
    QVKnobInitData noKnob;
    EXPECT_EQ(factory.FillPeakMeterInit(other, &none), 0) << other;
    EXPECT_EQ(factory.FillKnobInit(other, &noKnob), 0) << other;
  }
}

// The four static looks: each its height, text, background and active
// colours and font, from the style's keys; every look, known or not, keeps
// the window text out.
TEST_F(CreateCtrlTest, EachStaticLookTakesItsHeightColoursAndFont) {
  WriteAll();
  CQV_CreateCtrl factory;
  // Looks 3 and 4 have no static keys for their colours. They borrow the graph button's text, the
  // sub-line button's pressed text and the graph frame's interior, so changes to those keys reach
  // the static texts as well.
  ASSERT_TRUE(Load(&factory,
                   "[Vel-Dynamics]\nstatic_default_textcolor=1 0 0\nstatic_defaultsmall_textcolor=2 0 0\n"
                   "static_default_activetextcolor=3 0 0\nbutton_graph_textcolor=4 0 0\n"
                   "button_subline_downtextcolor=5 0 0\ndialog_bkgcolor=6 0 0\nframe_graph_interiorcolor=7 0 0\n"));
  const QVStyleValues& v = factory.Values();
  const struct {
    int variant;
    int height;
    COLORREF text, background, active;
    const LOGFONT* font;
  } looks[] = {{1, 11, RGB(1, 0, 0), RGB(6, 0, 0), RGB(3, 0, 0), &v.static_default},
               {2, 10, RGB(2, 0, 0), RGB(6, 0, 0), RGB(3, 0, 0), &v.static_defaultsmall},
               {3, 11, RGB(4, 0, 0), RGB(7, 0, 0), RGB(5, 0, 0), &v.static_default},
               {4, 10, RGB(4, 0, 0), RGB(7, 0, 0), RGB(5, 0, 0), &v.static_defaultsmall}};
  // A check on the test itself: if the two built-in fonts agreed in both face and height, the font
  // comparisons below would pass even with the two swapped.
  ASSERT_NE(std::string(v.static_default.lfFaceName) + std::to_string(v.static_default.lfHeight),
            std::string(v.static_defaultsmall.lfFaceName) + std::to_string(v.static_defaultsmall.lfHeight));
  for (const auto& l : looks) {
    SCOPED_TRACE(l.variant);
    QVStaticInitData init;
    init.options = 0;
    ASSERT_EQ(factory.FillStaticInit(l.variant, &init), 1);
    EXPECT_EQ(init.options, UINT(QVS_OPT_INIT | QVS_OPT_BKGCOLOR | QVS_OPT_SETFONT | QVS_OPT_ACTIVECOLOR));
    // Only this one bit is compared, as the record may hold other flags from before the fill.
    EXPECT_EQ(init.flags & QVS_DONT_SET_HWND_TEXT, UINT(QVS_DONT_SET_HWND_TEXT));
    EXPECT_EQ(init.fontHeight, l.height);
    EXPECT_EQ(init.colour, l.text);
    EXPECT_EQ(init.backgroundColour, l.background);
    EXPECT_EQ(init.activeColour, l.active);
    EXPECT_STREQ(init.font.lfFaceName, l.font->lfFaceName);
    EXPECT_EQ(init.font.lfHeight, l.font->lfHeight);
  }
  // The numbers on both sides of the range 1 to 4 give 0 and leave the options alone, but the text
  // flag is still set.
  for (const int unknown : {0, 5}) {
    QVStaticInitData init;
    init.options = 0;
    EXPECT_EQ(factory.FillStaticInit(unknown, &init), 0) << unknown;
    EXPECT_EQ(init.options, 0u);
    EXPECT_EQ(init.flags, UINT(QVS_DONT_SET_HWND_TEXT));
  }
}

TEST_F(CreateCtrlTest, EveryColourFrameLookTakesItsPlacementsMarginsAndColours) {
  WriteAll();
  CQV_CreateCtrl factory;
  ASSERT_TRUE(Load(&factory, nullptr));
  // With no style file loaded these are the built-in colours: normal text, active text and
  // interior.
  const COLORREF text = RGB(80, 96, 124), active = RGB(6, 13, 39), interior = RGB(5, 7, 12);
  constexpr UINT G = QVCOLF_FLG_GRAPHIC, S = QVCOLF_FLG_SOLID, L = QVCOLF_FLG_AS_LINE;
  struct Case {
    int variant;
    UINT flags;
    const char* graphics;  // placement, or nullptr for none
    const char* margins;
    const char* interior;  // placement, or nullptr for none
    unsigned short mode;
    COLORREF background;  // kNone: none
    COLORREF text;        // kNone: no font
    int captionWidth;     // -1: none
  };
  // A value that RGB cannot produce, since RGB leaves the top byte zero and this sets every bit.
  // It can therefore mean "none" without clashing with a real colour such as black.
  constexpr COLORREF kNone = COLORREF(-1);
  // In look 3 the interior, 50 471 51 501, is a column one pixel wide cut from the frame's own
  // picture area, 0 471 100 501. The two line looks differ in shape: look 10 tiles a piece 19 wide
  // and 2 high horizontally, look 11 a piece 2 wide and 24 high vertically.
  const Case cases[] = {
      {1, G, "0 421 100 471", "5 20 5 6", nullptr, 0, kNone, text, -1},
      {2, G | S, "0 576 100 626", "5 20 5 6", nullptr, 0, interior, text, -1},
      {3, G | S, "0 471 100 501", "2 1 2 2", "50 471 51 501", 3, kNone, kNone, -1},
      {4, S, nullptr, nullptr, "0 501 100 531", 3, kNone, kNone, -1},
      {5, 0, nullptr, nullptr, nullptr, 0, kNone, text, 20},
      {6, 0, nullptr, nullptr, nullptr, 0, kNone, active, 20},
      {7, G, "0 531 100 536", "2 1 2 1", nullptr, 0, kNone, kNone, -1},
      {8, G | S, "0 536 100 576", "8 8 8 8", nullptr, 0, interior, kNone, -1},
      {9, G | S, "75 682 100 707", "5 5 5 5", nullptr, 0, interior, kNone, -1},
      {10, L, nullptr, nullptr, "68 156 87 158", QVCOLF_GRAPHIC_HTILE, kNone, kNone, -1},
      {11, L, nullptr, nullptr, "66 156 68 180", QVCOLF_GRAPHIC_VTILE, kNone, kNone, -1},
  };
  // The frames draw from the controls' default picture, not the dialog's. Comparing addresses also
  // shows that the record refers to the factory's picture instead of a copy.
  const CQV_DIB* picture = &factory.StyleBitmap(QVCC_DIB_DEFAULT);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    QVColorFrameInitData r;
    ASSERT_EQ(factory.FillColorFrameInit(c.variant, &r), 1);
    EXPECT_TRUE(r.options & QVCOLF_OPT_SETFLAGS);
    EXPECT_EQ(r.flags, c.flags);
    // Compared in both directions: the option must be set when the row has a placement and clear
    // when it has none. The same pattern repeats for interior, background, font and caption width.
    EXPECT_EQ((r.options & QVCOLF_OPT_GRAPHICS) != 0, c.graphics != nullptr);
    if (c.graphics) {
      EXPECT_EQ(Str(r.graphics.section), c.graphics);
      EXPECT_EQ(Str(r.margins), c.margins);
      EXPECT_EQ(r.graphics.picture, picture);
    }
    EXPECT_EQ((r.options & QVCOLF_OPT_GRAPHIC) != 0, c.interior != nullptr);
    if (c.interior) {
      EXPECT_EQ(Str(r.graphic.section), c.interior);
      EXPECT_EQ(r.graphicMode, c.mode);
      EXPECT_EQ(r.graphic.picture, picture);
    }
    EXPECT_EQ((r.options & QVCOLF_OPT_BKGCOLOR) != 0, c.background != kNone);
    if (c.background != kNone) {
      EXPECT_EQ(r.backgroundColour, c.background);
    }
    EXPECT_EQ((r.options & QVCOLF_OPT_SETFONT) != 0, c.text != kNone);
    if (c.text != kNone) {
      EXPECT_EQ(r.textColour, c.text);
      EXPECT_STREQ(r.font.lfFaceName, "Arial");
      EXPECT_EQ(r.font.lfWeight, 700);
    }
    EXPECT_EQ((r.options & QVCOLF_OPT_CAPTIONWIDTH) != 0, c.captionWidth >= 0);
    // -1 marks a look without a caption width, so a width of 0 in a new row would still be
    // checked.
    if (c.captionWidth >= 0) {
      EXPECT_EQ(r.captionWidth, c.captionWidth);
    }
  }
  // One record goes through both refused numbers, so its options staying 0 covers the two calls
  // together.
  QVColorFrameInitData untouched;
  EXPECT_EQ(factory.FillColorFrameInit(0, &untouched), 0);
  EXPECT_EQ(factory.FillColorFrameInit(12, &untouched), 0);
  EXPECT_EQ(untouched.options, 0u);
}

TEST_F(CreateCtrlTest, EditFrameAndDialogStyleComeFromTheStyle) {
  WriteAll();
  CQV_CreateCtrl factory;
  // The colour stands in the fallback section alone, so its arrival in the dialog shows that
  // applying the style uses the resolved values and not just the dialog's own section.
  ASSERT_TRUE(Load(&factory, "[VelStyleDefault]\ndialog_bkgcolor=1 2 3\n"));
  ASSERT_TRUE(factory.ApplyDialogStyle(&dialog_, QVBDLG_VELDEFAULT_FLAGS));
  EXPECT_EQ(dialog_.GetBackgroundColor(), RGB(1, 2, 3));
  EXPECT_EQ(dialog_.GetBeautyFlags(), QVBDLG_VELDEFAULT_FLAGS);
  // The frame has no window yet: the setup works on the object alone, so it can be done before the
  // frame is created. The placement it receives is the built-in edit_default_placement.
  CQV_ColorFrame frame;
  ASSERT_TRUE(factory.SetupEditFrame(&frame));
  EXPECT_EQ(frame.GetFlags(), 0x50u);
  EXPECT_EQ(Str(frame.Graphics().section), "0 396 100 421");
  EXPECT_EQ(Str(frame.Margins()), "4 4 4 4");
}

TEST_F(CreateCtrlTest, EveryKindIsMadeAndOwnedByTheDialog) {
  WriteAll();
  CQV_CreateCtrl factory;
  ASSERT_TRUE(Load(&factory, nullptr));
  const Made made = MakeEveryKind(&factory);
  ASSERT_NE(made.combo, nullptr);
  // The drop button is a window of its own with its own id, and it is looked up as a child of the
  // dialog, not of the combo box.
  EXPECT_EQ(made.combo->Look().buttonId, 2106u);
  EXPECT_EQ(made.combo->Look().buttonFlags, QVCB_DEFAULT_BUTTONFLAGS);
  ASSERT_NE(made.combo->GetDropButton(), nullptr) << "the button-and-menu look";
  EXPECT_EQ(made.combo->GetDropButton()->GetSafeHwnd(), ::GetDlgItem(dialog_.GetSafeHwnd(), 2106));
  ASSERT_NE(made.meter, nullptr);
  EXPECT_EQ(made.meter->Zones().size(), 3u) << "the meter keeps its own copy of the pairs";
  // Covers the nine ids given to MakeEveryKind, including the two controls that it returns
  // unchecked. The drop button's 2106 lies outside this range and is checked above.
  for (UINT id = 2001; id <= 2009; ++id) EXPECT_NE(::GetDlgItem(dialog_.GetSafeHwnd(), int(id)), nullptr) << id;
}

}  // namespace
}  // namespace rx
