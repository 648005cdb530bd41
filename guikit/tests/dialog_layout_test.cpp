// A program dialog's layout file: which control sections count, where the
// controls the dialog registered go, and the loads that fail.
#include <gtest/gtest.h>

#include <string>

#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/framework/skin_data.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// The id under which the fixture puts its template into the program module.
constexpr UINT kTemplate = 29902;

class LayoutDialog : public CBeautyDialog {
 public:
  LayoutDialog() : CBeautyDialog(kTemplate, nullptr) {}
};

// Each test writes layout files into its own folder, loads one into a live dialog and reads back
// the layout records and the real window rectangles. The dialog starts with a button (200) and a
// static text (300) from the template.
class DialogLayoutTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ui::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.caption = "From the template";
    t.cx = 200;
    t.cy = 100;
    t.items.push_back({"Button", 200, "Go", 10, 10, 60, 14, BS_PUSHBUTTON | WS_VISIBLE});
    t.items.push_back({"Static", 300, "Text", 10, 30, 100, 20, WS_VISIBLE});
    // The program module outlives a test, so the first test adds the template and later ones find
    // it there.
    if (ui::dlg::ProgramModule().FindDialog(kTemplate) == nullptr) ui::dlg::ProgramModule().AddDialog(kTemplate, t);
    ASSERT_TRUE(dialog_.Create(kTemplate, nullptr));
    // Ties the section name in a layout file to a control id. It has to come before the load,
    // which leaves sections of unregistered names without a window.
    ASSERT_TRUE(dialog_.RegisterControl("IDC_GO", 200, nullptr, nullptr));
    ASSERT_TRUE(dialog_.RegisterControl("IDC_TEXT", 300, nullptr, nullptr));
    // Layouts are looked up below this folder plus the sub-folder given to the load, here
    // bitmaps/qvgui.4.0/.
    SetSkinFolder(folder_.Path("bitmaps"));
    // The looks the layouts name: typed controls take theirs from here.
    folder_.Write("bitmaps/qvgui.4.0/skin_looks.ini",
                  "[Dlg]\r\ncontrolClass = CQV_BeautyDialog\r\n[T]\r\ncontrolClass = CQV_Static\r\n"
                  "[B]\r\ncontrolClass = CQV_UniButton\r\n[Btn]\r\ncontrolClass = CQV_UniButton\r\n");
  }
  void TearDown() override {
    // The setting does not belong to the fixture and would otherwise still point at this test's
    // folder.
    SetSkinFolder("");
    WindowTest::TearDown();
  }
  // GetWindowRect answers in screen coordinates. Layout positions are relative to the dialog's
  // client area, so the rectangle is converted before it is compared.
  RECT ChildRect(int id) const {
    RECT r;
    dialog_.GetDlgItem(id)->GetWindowRect(&r);
    dialog_.ScreenToClient(&r);
    return r;
  }
  guikit_test::TempFolder folder_;
  LayoutDialog dialog_;
};

// A subclass section counts without a position but not without a template; a created control needs
// a position, as NoPlace and Made show. [Dialog] and [ALIGNMENT3], which has only an x, leave no
// record at all.
TEST_F(DialogLayoutTest, SectionsCountByTheirRules) {
  folder_.Write("bitmaps/qvgui.4.0/Rules.ini",
                "; sections in file order\r\n"
                "[Dialog]\r\ncontrolTemplateFile = skin_looks.ini\r\ntemplate = Dlg\r\ntext = \"Laid out\"\r\n"
                "[IDC_GO]\r\ncreate = subclass\r\ntype = unknown\r\ntemplate = Btn\r\n"
                "[Upper]\r\ncreate = Create\r\ntype = unknown\r\ntemplate = Btn\r\n"
                "[NoPlace]\r\ncreate = create\r\ntype = CQV_Static\r\ntemplate = T\r\nstyle = WS_CHILD\r\n"
                "[Made]\r\ncreate = create\r\ntype = CQV_Static\r\ntemplate = T\r\nposition = 1,2,3,4\r\n"
                "style = WS_CHILD | WS_VISIBLE\r\n"
                "[NoTemplate]\r\ncreate = subclass\r\ntype = unknown\r\ntemplate =\r\n"
                "[ALIGNMENT3]\r\nx = 1\r\n[ALIGNMENT0]\r\ncreate = subclass\r\ntype = unknown\r\ntemplate = B\r\n"
                "[alignment1]\r\ncreate = subclass\r\ntype = unknown\r\ntemplate = B\r\n");
  ASSERT_TRUE(dialog_.LoadDesignerLayout("Rules.ini", TRUE, "qvgui.4.0/"));
  const struct {
    const char* name;
    bool valid;
  } expected[] = {{"IDC_GO", true},      {"Upper", false},     {"NoPlace", false},  {"Made", true},
                  {"NoTemplate", false}, {"ALIGNMENT0", true}, {"alignment1", true}};
  const auto& records = dialog_.LayoutControls();
  // Sections that fail the rules stay in the list marked invalid, so records and expectations run
  // in step in file order. The size is asserted first because the loop indexes expected by the
  // record number.
  ASSERT_EQ(records.size(), std::size(expected));
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(records[i].name, expected[i].name);
    EXPECT_EQ(records[i].valid, expected[i].valid);
  }
  EXPECT_EQ(records[3].style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
  // Record 3 is Made with position 1,2,3,4. The numbers are left, top, right and bottom, so right
  // is 3; read as a width it would be 1 + 3 = 4.
  EXPECT_EQ(records[3].position.right, 3);
  char caption[64] = {};
  dialog_.GetWindowText(caption, sizeof caption);
  // The quotes in the file are not part of the text, and it replaces the template's caption.
  EXPECT_STREQ(caption, "Laid out");
}

TEST_F(DialogLayoutTest, RegisteredControlsTakeTheirPlaceAndText) {
  // The section is [dialog] here and [Dialog] in the rules test, and its numbers are parted by
  // blanks where the controls use commas: both spellings are read.
  folder_.Write("bitmaps/qvgui.4.0/Place.ini",
                "[dialog]\r\ncontrolTemplateFile = skin_looks.ini\r\ntemplate = Dlg\r\nposition = 0 0 300 200\r\n"
                "[IDC_TEXT]\r\ncreate = subclass\r\ntype = CQV_Static\r\ntemplate = T\r\n"
                "position = 20, 40, 120, 60\r\ntext = \"Placed\"\r\n"
                "[IDC_GO]\r\ncreate = subclass\r\ntype = unknown\r\ntemplate = B\r\nposition = 5, 5\r\n"
                "[IDC_UNKNOWN]\r\ncreate = subclass\r\ntype = unknown\r\ntemplate = B\r\nposition = 1,1,9,9\r\n");
  // Taken before the load, because the template's dialog units make the button's pixel rectangle
  // depend on the font.
  const RECT before = ChildRect(200);
  ASSERT_TRUE(dialog_.LoadDesignerLayout("Place.ini", TRUE, "qvgui.4.0/"));
  const RECT text = ChildRect(300);
  EXPECT_EQ(text.left, 20);
  EXPECT_EQ(text.top, 40);
  EXPECT_EQ(text.right, 120);
  EXPECT_EQ(text.bottom, 60);
  char buffer[32] = {};
  dialog_.GetDlgItem(300)->GetWindowText(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Placed");
  // "5, 5" is an empty rectangle: the button stays.
  const RECT go = ChildRect(200);
  EXPECT_EQ(go.left, before.left);
  EXPECT_EQ(go.right, before.right);
  const auto& records = dialog_.LayoutControls();
  // The dialog's own section is not counted, and the order is the file's: IDC_TEXT is record 0
  // although IDC_GO was registered first.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].hwnd, dialog_.GetDlgItem(300)->GetSafeHwnd());
  EXPECT_EQ(records[2].hwnd, nullptr);  // not registered: not placed
  RECT w;
  // The position 0 0 300 200 is checked against the visible window rectangle, not the one
  // GetWindowRect gives.
  dialog_.GetVisibleWindowRect(&w);
  EXPECT_EQ(w.right - w.left, 300);
  EXPECT_EQ(w.bottom - w.top, 200);
}

TEST_F(DialogLayoutTest, AFailedLoadEndsTheDialogOnlyWhenAsked) {
  // The file itself can be read, but it names looks.ini, which is never written, so its load must
  // fail as well.
  folder_.Write("bitmaps/qvgui.4.0/Templates.ini", "[dialog]\r\ncontrolTemplateFile = looks.ini\r\n");
  const struct {
    const char* file;
    // In turn: no file name, a file that does not exist, a file whose looks are missing, and a
    // sub-folder that does not hold the file.
    const char* subFolder;
  } failing[] = {{"", "qvgui.4.0/"},
                 {"Missing.ini", "qvgui.4.0/"},
                 {"Templates.ini", "qvgui.4.0/"},
                 {"Templates.ini", "elsewhere/"}};
  for (const auto& f : failing) {
    SCOPED_TRACE(f.file);
    // With FALSE the dialog survives, which is also what lets the loop go on using it.
    EXPECT_FALSE(dialog_.LoadDesignerLayout(f.file, FALSE, f.subFolder));
    EXPECT_TRUE(::IsWindow(dialog_.GetSafeHwnd()));
  }
  EXPECT_FALSE(dialog_.LoadDesignerLayout("Missing.ini", TRUE, "qvgui.4.0/"));
  // The dialog may be destroyed or merely hidden; only one that still exists and is still visible
  // fails.
  EXPECT_FALSE(::IsWindow(dialog_.GetSafeHwnd()) && ::IsWindowVisible(dialog_.GetSafeHwnd()));
}

TEST_F(DialogLayoutTest, RectanglesBeyondWindowCoordinatesAreLeftAlone) {
  // A damaged file's rectangles: their width overflows an int, or they
  // lie beyond the 16-bit range window sizes travel in. Neither the dialog
  // nor the control takes them; a rectangle at the range's edge still goes.
  const RECT dialogBefore = [&] {
    RECT w;
    dialog_.GetWindowRect(&w);
    return w;
  }();
  const RECT textBefore = ChildRect(300);
  // The first is 2147483647 + 2147483648 = 4294967295 wide, too much for an int. The next two have
  // a valid width but edges far beyond 32767, the fourth has a top below -32768, and the last
  // misses the range by one.
  const char* damaged[] = {"-2147483648 0 2147483647 10", "0 0 2147483647 2147483647", "0 0 100000 100000",
                           "0 -40000 10 10", "0 0 32768 20"};
  for (const char* p : damaged) {
    SCOPED_TRACE(p);
    folder_.Write("bitmaps/qvgui.4.0/Huge.ini", std::string("[dialog]\r\ncontrolTemplateFile = skin_looks.ini\r\ntemplate = Dlg\r\nposition = ") + p +
                                                    "\r\n[IDC_TEXT]\r\ncreate = subclass\r\ntype = CQV_Static\r\n"
                                                    "template = T\r\nposition = " +
                                                    p + "\r\n");
    // The load itself succeeds: a bad position is dropped on its own and does not condemn the
    // file.
    ASSERT_TRUE(dialog_.LoadDesignerLayout("Huge.ini", FALSE, "qvgui.4.0/"));
    RECT w;
    dialog_.GetWindowRect(&w);
    EXPECT_EQ(w.right - w.left, dialogBefore.right - dialogBefore.left);
    EXPECT_EQ(w.bottom - w.top, dialogBefore.bottom - dialogBefore.top);
    const RECT t = ChildRect(300);
    EXPECT_EQ(t.left, textBefore.left);
    EXPECT_EQ(t.right, textBefore.right);
    EXPECT_EQ(t.bottom, textBefore.bottom);
  }
  // Both edges are the last allowed values. The width is 65535, more than 32767, so the limit
  // applies to the edges and not to the width.
  folder_.Write("bitmaps/qvgui.4.0/Edge.ini",
                "[dialog]\r\ncontrolTemplateFile = skin_looks.ini\r\n[IDC_TEXT]\r\ncreate = subclass\r\ntype = CQV_Static\r\ntemplate = T\r\n"
                "position = -32768 0 32767 20\r\n");
  ASSERT_TRUE(dialog_.LoadDesignerLayout("Edge.ini", FALSE, "qvgui.4.0/"));
  const RECT edge = ChildRect(300);
  EXPECT_EQ(edge.left, -32768);
  EXPECT_EQ(edge.right, 32767);
}

}  // namespace
}  // namespace rx
