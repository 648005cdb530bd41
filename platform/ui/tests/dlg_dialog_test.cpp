// Dialog templates, dialog units, the dialog manager, modal dialogs and the
// framework dialog with data exchange.
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/cdialog.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/visibility.h"
#include "platform/ui/win/window_internal.h"

namespace {

using rx::ui::dlg::DialogItem;
using rx::ui::dlg::DialogTemplate;
using namespace rx::ui::testing;

constexpr int kEdit = 1001;
constexpr int kCombo = 1002;
constexpr int kList = 1003;
constexpr int kRadioA = 1010;
constexpr int kRadioB = 1011;
constexpr int kRadioC = 1012;
constexpr int kLabel = 1020;

RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  POINT tl{r.left, r.top};
  POINT br{r.right, r.bottom};
  ScreenToClient(dialog, &tl);
  ScreenToClient(dialog, &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

// Edit, three radio buttons in a group, a labelled list and combo box, and
// OK / Cancel; OK is the default push button.
DialogTemplate FormTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.caption = "Form";
  t.cx = 200;
  t.cy = 120;
  t.fontFace = "MS Sans Serif";
  t.pointSize = 8;
  t.items = {
      {"Edit", kEdit, "", 10, 20, 100, 12, WS_VISIBLE | WS_TABSTOP | WS_GROUP},
      {"Button", kRadioA, "&Alpha", 10, 40, 50, 10, 0x9 | WS_VISIBLE | WS_TABSTOP | WS_GROUP},
      {"Button", kRadioB, "&Beta", 10, 52, 50, 10, 0x9 | WS_VISIBLE},
      {"Button", kRadioC, "&Gamma", 10, 64, 50, 10, 0x9 | WS_VISIBLE},
      {"Static", kLabel, "&List:", 120, 5, 40, 8, WS_VISIBLE | WS_GROUP},
      {"ListBox", kList, "", 120, 15, 70, 40, WS_VISIBLE | WS_TABSTOP | WS_BORDER},
      {"ComboBox", kCombo, "", 120, 60, 70, 60, 0x3 | WS_VISIBLE | WS_TABSTOP | WS_GROUP},
      {"Button", IDOK, "OK", 40, 100, 50, 14, 0x1 | WS_VISIBLE | WS_TABSTOP | WS_GROUP},
      {"Button", IDCANCEL, "Cancel", 100, 100, 50, 14, WS_VISIBLE | WS_TABSTOP},
  };
  return t;
}

struct Recorder {
  std::vector<int> commands;
  std::vector<UINT> order;  // WM_SETFONT / WM_INITDIALOG as the dialog saw them
  int endOn = 0;            // a command that ends the dialog with its id
};

INT_PTR RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* rec = static_cast<Recorder*>(GetProp(hwnd, "test.recorder"));
  if (msg == WM_INITDIALOG) {
    rec = reinterpret_cast<Recorder*>(lParam);
    SetProp(hwnd, "test.recorder", rec);
    rec->order.push_back(WM_INITDIALOG);
    return TRUE;
  }
  if (msg == WM_COMMAND && rec && HIWORD(wParam) == 0) {
    rec->commands.push_back(LOWORD(wParam));
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(hwnd, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

class DialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    rx::ui::SetDialogAnswerer({});
  }
  void TearDown() override {
    rx::ui::SetDialogAnswerer({});
    WindowTest::TearDown();
  }
  // Recorders live as long as the fixture: dialogs outlive the test body.
  Recorder& NewRecorder() { return recorders_.emplace_back(); }
  std::deque<Recorder> recorders_;

  HWND Modeless(const DialogTemplate& t, Recorder* rec) {
    DialogTemplate shown = t;
    shown.style |= WS_VISIBLE;
    HWND d = CreateDialogIndirectParam(nullptr, &shown, nullptr, &RecordingProc,
                                       reinterpret_cast<LPARAM>(rec));
    if (d) SetActiveWindow(d);
    Pump();
    return d;
  }
};

TEST(DialogUnits, PinnedBaseUnitsAndRounding) {
  struct Case {
    const char* face;
    int points;
    LONG cx;
    LONG cy;
  };
  const Case cases[] = {
      {"MS Sans Serif", 8, 6, 13}, {"ms sans serif", 8, 6, 13}, {"", 0, 6, 13},
      {"Tahoma", 8, 6, 13},        {"MS Sans Serif", 16, 12, 26}, {"Unknown Face", 8, 6, 13},
      {"Segoe UI", 9, 7, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
    const SIZE s = rx::ui::dlg::BaseUnitsFor(c.face, c.points);
    EXPECT_EQ(s.cx, c.cx);
    EXPECT_EQ(s.cy, c.cy);
  }
  const RECT px = rx::ui::dlg::DialogUnitsToPixels(RECT{10, 20, 110, 32}, SIZE{6, 13});
  EXPECT_EQ(px.left, 15);
  EXPECT_EQ(px.top, 33);  // 32.5 rounds up
  EXPECT_EQ(px.right, 165);
  EXPECT_EQ(px.bottom, 52);
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(6, 13));
}

// The fonts the program's templates use: text drawn in them averages what
// the base units say, so labels laid out in dialog units fit.
struct TemplateFont {
  const char* face;
  int points;
};
constexpr TemplateFont kTemplateFonts[] = {{"MS Sans Serif", 8}, {"MS Sans Serif", 7}, {"MS Shell Dlg", 8}};

TEST(DialogUnits, TheTemplateFontsAverageTheirBaseUnits) {
  HDC screen = GetDC(nullptr);
  for (const TemplateFont& f : kTemplateFonts) {
    SCOPED_TRACE(std::string(f.face) + " " + std::to_string(f.points));
    LOGFONT lf;
    lf.lfHeight = -((f.points * 96 + 36) / 72);
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", f.face);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(screen, font);
    SIZE az{};
    GetTextExtentPoint32(screen, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &az);
    TEXTMETRIC tm{};
    GetTextMetrics(screen, &tm);
    const SIZE base = rx::ui::dlg::BaseUnitsFor(f.face, f.points);
    EXPECT_EQ((az.cx / 26 + 1) / 2, base.cx) << "A-z run " << az.cx;
    EXPECT_LE(tm.tmHeight, base.cy);
    SelectObject(screen, old);
    DeleteObject(font);
  }
  ReleaseDC(nullptr, screen);
}

// Labels laid out as the templates do, four dialog units a character and
// two lines tall: text that ran wider than its static would wrap onto the
// second line.
TEST_F(DialogTest, TemplateLabelsFitTheirStaticsAtEveryTemplateFont) {
  const char* const labels[] = {"Sample rate:", "Noise reduction (dB):", "Apply to all tracks",
                                "Fade in length", "Output level", "Remove clicks and crackle",
                                "Write CD-Text", "Keep the original file"};
  for (const TemplateFont& f : kTemplateFonts) {
    SCOPED_TRACE(std::string(f.face) + " " + std::to_string(f.points));
    DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    t.cx = 140;
    t.cy = 8 + 18 * static_cast<int>(std::size(labels));
    t.fontFace = f.face;
    t.pointSize = f.points;
    int y = 4, id = 2000;
    for (const char* label : labels) {
      const short cx = static_cast<short>(4 * std::strlen(label));
      t.items.push_back({"Static", id++, label, 4, static_cast<short>(y), cx, 16, WS_VISIBLE});
      y += 18;
    }
    Recorder& rec = NewRecorder();
    HWND d = Modeless(t, &rec);
    ASSERT_NE(d, nullptr);
    const QImage shot = Snapshot(d);
    SaveSnapshot(shot, std::string("labels-") + f.face + "-" + std::to_string(f.points));
    HDC dc = GetDC(d);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(d, WM_GETFONT, 0, 0)));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    for (int i = 0; i < static_cast<int>(std::size(labels)); ++i) {
      SCOPED_TRACE(labels[i]);
      const RECT r = ChildRect(d, 2000 + i);
      SIZE s{};
      GetTextExtentPoint32(dc, labels[i], static_cast<int>(std::strlen(labels[i])), &s);
      EXPECT_LE(s.cx, r.right - r.left);
      const QRect ink = InkBox(shot, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), RGB(0, 0, 0));
      ASSERT_FALSE(ink.isEmpty());
      EXPECT_LT(ink.bottom(), r.top + tm.tmHeight) << "the label wrapped";
    }
    SelectObject(dc, old);
    ReleaseDC(d, dc);
    DestroyWindow(d);
  }
}

// A group box comes before the controls it frames, so it is the topmost of
// them: what lies inside it shows through (its labels, radios and fields),
// with the frame's own edge and text drawn, whatever the box's size or font.
TEST_F(DialogTest, ControlsInsideAGroupBoxMadeBeforeThemShowThroughIt) {
  struct Case {
    const char* face;
    int points;
    short cx, cy;
  } cases[] = {{"MS Sans Serif", 8, 120, 60}, {"Tahoma", 12, 180, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    t.cx = static_cast<short>(c.cx + 20);
    t.cy = static_cast<short>(c.cy + 20);
    t.fontFace = c.face;
    t.pointSize = c.points;
    t.items.push_back({"Button", 0, "Group", 4, 4, c.cx, c.cy, BS_GROUPBOX | WS_VISIBLE});
    t.items.push_back({"Static", 2001, "Inside", 10, 20, 40, 10, WS_VISIBLE});
    t.items.push_back({"Button", 2002, "Radio", 10, 34, 40, 10, 0x9 | WS_VISIBLE});
    Recorder& rec = NewRecorder();
    HWND d = Modeless(t, &rec);
    ASSERT_NE(d, nullptr);
    const QImage shot = Snapshot(d);
    SaveSnapshot(shot, std::string("group-") + c.face);
    for (int id : {2001, 2002}) {
      const RECT r = ChildRect(d, id);
      EXPECT_FALSE(InkBox(shot, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), RGB(0, 0, 0)).isEmpty())
          << "control " << id << " is covered";
    }
    // The box's text still shows at its top left.
    RECT box{};
    GetWindowRect(GetWindow(d, GW_CHILD), &box);
    POINT at{box.left, box.top};
    ScreenToClient(d, &at);
    EXPECT_FALSE(InkBox(shot, QRect(at.x + 8, at.y, 40, 14), RGB(0, 0, 0)).isEmpty()) << "no group text";
    DestroyWindow(d);
  }
}

TEST_F(DialogTest, TemplateItemsLandAtThePixelRectanglesOfThePinnedUnits) {
  Recorder& rec = NewRecorder();
  HWND d = Modeless(FormTemplate(), &rec);
  ASSERT_NE(d, nullptr);
  struct Case {
    int id;
    RECT px;  // (x * 6 / 4, y * 13 / 8), rounded
  };
  const Case cases[] = {
      {kEdit, {15, 33, 165, 52}},
      {IDOK, {60, 163, 135, 185}},
      {kList, {180, 24, 285, 89}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const RECT r = ChildRect(d, c.id);
    EXPECT_EQ(r.left, c.px.left);
    EXPECT_EQ(r.top, c.px.top);
    EXPECT_EQ(r.right, c.px.right);
    EXPECT_EQ(r.bottom, c.px.bottom);
  }
  // A combo box's template height is that of its drop-down list; its left,
  // top and width still follow the units.
  const RECT combo = ChildRect(d, kCombo);
  EXPECT_EQ(combo.left, 180);
  EXPECT_EQ(combo.top, 98);
  EXPECT_EQ(combo.right, 285);
  // The client area is the template size.
  RECT client{};
  GetClientRect(d, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 195);
  RECT mapped{0, 0, 4, 8};
  EXPECT_TRUE(MapDialogRect(d, &mapped));
  EXPECT_EQ(mapped.right, 6);
  EXPECT_EQ(mapped.bottom, 13);
  // Every child got the dialog font before WM_INITDIALOG.
  const LRESULT font = SendMessage(d, WM_GETFONT, 0, 0);
  EXPECT_NE(font, 0);
  for (int id : {kEdit, kList, kCombo, IDOK}) EXPECT_EQ(SendDlgItemMessage(d, id, WM_GETFONT, 0, 0), font);
  EXPECT_EQ(rec.order, std::vector<UINT>{WM_INITDIALOG});
  // WM_INITDIALOG answered TRUE: the first tab stop has the focus.
  EXPECT_EQ(GetFocus(), GetDlgItem(d, kEdit));
}

TEST_F(DialogTest, AFontHandedToTheDialogOutlivesIt) {
  Recorder& rec = NewRecorder();
  HWND d = Modeless(FormTemplate(), &rec);
  ASSERT_NE(d, nullptr);
  HFONT own = reinterpret_cast<HFONT>(SendMessage(d, WM_GETFONT, 0, 0));
  LOGFONT lf;
  lf.lfHeight = -20;
  HFONT mine = CreateFontIndirect(&lf);
  SendMessage(d, WM_SETFONT, reinterpret_cast<WPARAM>(mine), FALSE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(d, WM_GETFONT, 0, 0)), mine);
  EXPECT_EQ(GetObject(reinterpret_cast<HGDIOBJ>(own), sizeof lf, &lf), 0) << "the dialog's own font is freed";
  DestroyWindow(d);
  EXPECT_NE(GetObject(reinterpret_cast<HGDIOBJ>(mine), sizeof lf, &lf), 0) << "the caller's font is kept";
  DeleteObject(mine);
}

TEST_F(DialogTest, UnknownControlClassFailsTheDialogUnlessAllowed) {
  DialogTemplate t = FormTemplate();
  t.items.push_back({"NoSuchClass", 2000, "", 0, 0, 10, 10, WS_VISIBLE});
  Recorder& rec = NewRecorder();
  EXPECT_EQ(CreateDialogIndirectParam(nullptr, &t, nullptr, &RecordingProc, reinterpret_cast<LPARAM>(&rec)),
            nullptr);
  EXPECT_TRUE(rec.order.empty());
  t.style |= DS_NOFAILCREATE;
  HWND d = CreateDialogIndirectParam(nullptr, &t, nullptr, &RecordingProc, reinterpret_cast<LPARAM>(&rec));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetDlgItem(d, 2000), nullptr);
}

TEST_F(DialogTest, TabArrowsMnemonicsAndTheDefaultButton) {
  Recorder& rec = NewRecorder();
  HWND d = Modeless(FormTemplate(), &rec);
  ASSERT_NE(d, nullptr);
  auto item = [d](int id) { return GetDlgItem(d, id); };
  ASSERT_EQ(GetFocus(), item(kEdit));

  // Tab visits one stop per group member with WS_TABSTOP, in template order.
  const int forward[] = {kRadioA, kList, kCombo, IDOK, IDCANCEL, kEdit};
  for (int id : forward) {
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), item(id)) << "Tab to " << id;
  }
  Key(VK_TAB, kShift);
  EXPECT_EQ(GetFocus(), item(IDCANCEL));

  // Arrows move within the radio group and wrap; automatic radios follow.
  SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(kRadioA)), 1);
  EXPECT_EQ(GetFocus(), item(kRadioA));
  Key(VK_DOWN);
  EXPECT_EQ(GetFocus(), item(kRadioB));
  EXPECT_EQ(IsDlgButtonChecked(d, kRadioB), 1u);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadioA), 0u);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(GetFocus(), item(kRadioA));
  Key(VK_UP);
  EXPECT_EQ(GetFocus(), item(kRadioC));

  // A push button with the focus looks default; elsewhere the default is OK.
  const DWORD kTypeMask = 0xF;
  SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDCANCEL)), 1);
  EXPECT_EQ(GetWindowLong(item(IDCANCEL), GWL_STYLE) & kTypeMask, 1);
  EXPECT_EQ(GetWindowLong(item(IDOK), GWL_STYLE) & kTypeMask, 0);
  SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(kEdit)), 1);
  EXPECT_EQ(GetWindowLong(item(IDOK), GWL_STYLE) & kTypeMask, 1);
  EXPECT_EQ(GetWindowLong(item(IDCANCEL), GWL_STYLE) & kTypeMask, 0);
  EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));

  // Alt+G chooses Gamma; a label's mnemonic moves to the control after it.
  Key('G', kAlt);
  EXPECT_EQ(GetFocus(), item(kRadioC));
  EXPECT_EQ(IsDlgButtonChecked(d, kRadioC), 1u);
  Key('L', kAlt);
  EXPECT_EQ(GetFocus(), item(kList));

  // Enter on a non-button presses the default; on a push button that one.
  rec.commands.clear();
  SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(kEdit)), 1);
  SetDlgItemText(d, kEdit, "x");
  Key(VK_RETURN);
  ASSERT_FALSE(rec.commands.empty());
  EXPECT_EQ(rec.commands.back(), IDOK);
}

TEST_F(DialogTest, ModalDialogEndsWithOkOnEnterAndCancelOnEscape) {
  struct Case {
    int key;
    INT_PTR expected;
  };
  for (const Case c : {Case{VK_RETURN, IDOK}, Case{VK_ESCAPE, IDCANCEL}}) {
    HWND seen = nullptr;
    HWND focusAtStart = nullptr;
    OnModalLoop([&](HWND h) {
      seen = h;
      focusAtStart = GetFocus();
      Key(c.key);
    });
    Recorder& rec = NewRecorder();
    const DialogTemplate t = FormTemplate();
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, nullptr, &RecordingProc, reinterpret_cast<LPARAM>(&rec)),
              c.expected);
    EXPECT_EQ(guard().loopsStarted(), 1);
    EXPECT_FALSE(IsWindow(seen)) << "the modal dialog is destroyed afterwards";
    EXPECT_NE(focusAtStart, nullptr);
  }
}

TEST_F(DialogTest, ClosingADialogIsCancel) {
  OnModalLoop([](HWND h) { SendMessage(h, WM_CLOSE, 0, 0); });
  Recorder& rec = NewRecorder();
  const DialogTemplate t = FormTemplate();
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, nullptr, &RecordingProc, reinterpret_cast<LPARAM>(&rec)),
            IDCANCEL);
}

// ---- Resources --------------------------------------------------------------------

TEST_F(DialogTest, ModuleStackFindsTheLanguageModuleFirst) {
  using rx::ui::dlg::ProgramModule;
  using rx::ui::dlg::ResourceModule;
  DialogTemplate english = FormTemplate();
  english.caption = "Form";
  ProgramModule().AddDialog(7100, english);
  ProgramModule().AddDialogInit(7100, {{kCombo, 0x0143, "first"}, {kCombo, 0x0143, "second"},
                                       {kList, 0x0180, "row"}});
  ProgramModule().AddString(7101, "Program text");
  {
    ResourceModule german("deu");
    DialogTemplate translated = english;
    translated.caption = "Formular";
    german.AddDialog(7100, translated);
    int bad = -1;
    EXPECT_EQ(german.AddStringTable("# comment\n7101\tDeutscher\\nText\nnonsense\n\n7102\tNur deutsch\n",
                                    &bad),
              2);
    EXPECT_EQ(bad, 1);
    AfxSetResourceHandle(german.handle());

    HINSTANCE from = nullptr;
    const DialogTemplate* found = rx::ui::dlg::FindDialogTemplate(7100, &from);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->caption, "Formular");
    EXPECT_EQ(from, german.handle());
    char buf[64];
    EXPECT_EQ(LoadString(nullptr, 7101, buf, sizeof buf), 14);
    EXPECT_STREQ(buf, "Deutscher\nText");
    EXPECT_EQ(LoadString(nullptr, 179, buf, sizeof buf), 8);  // the program's string table
    EXPECT_STREQ(buf, "restorix");
    EXPECT_EQ(LoadString(AfxGetInstanceHandle(), 7102, buf, sizeof buf), 0);
    CString s;
    EXPECT_TRUE(s.LoadString(7102));
    EXPECT_EQ(s, "Nur deutsch");

    // Created by id: the translated caption with the program's init data.
    Recorder& rec = NewRecorder();
    HWND d = CreateDialogParam(nullptr, 7100, nullptr, &RecordingProc, reinterpret_cast<LPARAM>(&rec));
    ASSERT_NE(d, nullptr);
    char caption[32];
    GetWindowText(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "Formular");
    EXPECT_EQ(SendDlgItemMessage(d, kCombo, 0x0146 /* CB_GETCOUNT */, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessage(d, kList, 0x018B /* LB_GETCOUNT */, 0, 0), 1);
    DestroyWindow(d);
    AfxSetResourceHandle(nullptr);
  }
  // The language module is gone: the program's template answers.
  const DialogTemplate* found = rx::ui::dlg::FindDialogTemplate(7100);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->caption, "Form");
  char buf[8];
  EXPECT_EQ(LoadString(nullptr, 7101, buf, sizeof buf), 7);  // cut to the buffer
  EXPECT_STREQ(buf, "Program");
}

TEST_F(DialogTest, SubstitutedFontChangesTheUnits) {
  const DialogTemplate big = rx::ui::dlg::WithFont(FormTemplate(), "MS Sans Serif", 16);
  Recorder& rec = NewRecorder();
  HWND d = Modeless(big, &rec);
  ASSERT_NE(d, nullptr);
  const RECT r = ChildRect(d, kEdit);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 65);
}

// ---- Framework dialog and data exchange -------------------------------------------

class RangeDialog : public CDialog {
 public:
  int value = 3;
  int inits = 0;
  std::string name = "start";

 protected:
  BOOL OnInitDialog() override {
    ++inits;
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kEdit, value);
    DDV_MinMaxInt(dx, value, 1, 10);
  }
};

TEST_F(DialogTest, DataExchangeRefusesOutOfRangeValuesAndKeepsTheFocus) {
  std::vector<std::string> messages;
  rx::ui::SetDialogAnswerer([&](const rx::ui::DialogQuestion& q) -> std::optional<int> {
    messages.push_back(q.text);
    return IDOK;
  });
  RangeDialog dlg;
  dlg.InitModalIndirect(FormTemplate());
  std::string shown;
  bool openAfterRefusal = false;
  bool focusOnEditAfterRange = false;
  bool focusOnEditAfterText = false;
  OnModalLoop([&](HWND h) {
    HWND edit = GetDlgItem(h, kEdit);
    shown = GetDlgItemString(h, kEdit);
    SetWindowText(edit, "42");
    SendMessage(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, kRadioA)), 1);
    Key(VK_RETURN);
    openAfterRefusal = IsWindowVisible(h) != FALSE;
    focusOnEditAfterRange = GetFocus() == edit;
    SendMessage(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, kRadioA)), 1);
    SetWindowText(edit, "4x");
    Key(VK_RETURN);
    focusOnEditAfterText = GetFocus() == edit;
    SetWindowText(edit, " 7 ");
    Key(VK_RETURN);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shown, "3");
  EXPECT_EQ(dlg.inits, 1);
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_TRUE(focusOnEditAfterRange);
  EXPECT_TRUE(focusOnEditAfterText);
  EXPECT_EQ(messages, (std::vector<std::string>{"Please enter an integer between 1 and 10.",
                                                "Please enter an integer."}));
  EXPECT_EQ(dlg.value, 7);
}

// The limit DDV_MaxChars sets while loading holds typing only, so a value
// that came in too long is still refused when it goes back out; a negative
// number is no UINT.
class NameDialog : public CDialog {
 public:
  CString name = "A name far too long";
  UINT count = 1;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kEdit, name);
    DDV_MaxChars(dx, name, 8);
    DDX_Text(dx, kCombo + 100, count);
  }
};

TEST_F(DialogTest, DataExchangeRefusesTooLongTextsAndNegativeUnsigned) {
  std::vector<std::string> messages;
  rx::ui::SetDialogAnswerer([&](const rx::ui::DialogQuestion& q) -> std::optional<int> {
    messages.push_back(q.text);
    return IDOK;
  });
  NameDialog dlg;
  DialogTemplate t = FormTemplate();
  t.items.push_back({"Edit", kCombo + 100, "", 10, 80, 40, 12, WS_VISIBLE | WS_TABSTOP});
  dlg.InitModalIndirect(t);
  std::string shown;
  OnModalLoop([&](HWND h) {
    shown = GetDlgItemString(h, kEdit);
    Key(VK_RETURN);
    SetDlgItemText(h, kEdit, "Short");
    SetDlgItemText(h, kCombo + 100, "-5");
    Key(VK_RETURN);
    SetDlgItemText(h, kCombo + 100, "5");
    Key(VK_RETURN);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shown, "A name far too long");
  EXPECT_EQ(messages, (std::vector<std::string>{"Please enter no more than 8 characters.",
                                                "Please enter a positive integer."}));
  EXPECT_EQ(std::string(dlg.name.GetString()), "Short");
  EXPECT_EQ(dlg.count, 5u);
}

HBRUSH g_dialogBrush = nullptr;
int g_dialogColourAsks = 0;
INT_PTR ColouredProc(HWND, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_CTLCOLORDLG) {
    ++g_dialogColourAsks;
    (void)lParam;
    return reinterpret_cast<INT_PTR>(g_dialogBrush);
  }
  return FALSE;
}

// A dialog is asked for its background brush before it is drawn.
TEST_F(DialogTest, TheDialogIsAskedForItsBackground) {
  g_dialogBrush = CreateSolidBrush(RGB(10, 200, 30));
  g_dialogColourAsks = 0;
  DialogTemplate t = FormTemplate();
  t.style |= WS_VISIBLE;
  HWND d = CreateDialogIndirectParam(nullptr, &t, nullptr, &ColouredProc, 0);
  ASSERT_NE(d, nullptr);
  const QImage shot = Snapshot(d);
  EXPECT_GE(g_dialogColourAsks, 1);
  POINT origin{0, 0};
  ClientToScreen(d, &origin);
  RECT wr{};
  GetWindowRect(d, &wr);
  EXPECT_EQ(PixelAt(shot, origin.x - wr.left + 2, origin.y - wr.top + 2), RGB(10, 200, 30));
  DestroyWindow(d);
  DeleteObject(g_dialogBrush);
  g_dialogBrush = nullptr;
}

// A dialog that paints its own face in WM_ERASEBKGND shows that face, in a
// dialog procedure as in a framework dialog's window procedure; one that
// leaves the message alone shows the brush WM_CTLCOLORDLG gives, or the
// system face without one.
HBRUSH g_eraseBrush = nullptr;
int g_erases = 0;
INT_PTR ErasingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_ERASEBKGND) {
    ++g_erases;
    RECT rc{};
    GetClientRect(hwnd, &rc);
    FillRect(reinterpret_cast<HDC>(wParam), &rc, g_eraseBrush);
    SetDlgMsgResult(hwnd, TRUE);
    return TRUE;
  }
  return FALSE;
}

class ErasingDialog : public CDialog {
 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_ERASEBKGND) {
      ++g_erases;
      RECT rc{};
      GetClientRect(&rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, g_eraseBrush);
      return TRUE;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
  }
};

TEST_F(DialogTest, ADialogThatErasesItsFaceShowsIt) {
  const COLORREF own = RGB(30, 60, 200);
  g_eraseBrush = CreateSolidBrush(own);
  constexpr int kGroup = 1030;
  // The face a dialog shows at a client point free of controls, and in the
  // middle of its group box, which draws only its edge and caption.
  auto FaceOf = [](HWND d) {
    const QImage shot = Snapshot(d);
    RECT wr{};
    GetWindowRect(d, &wr);
    const RECT g = ChildRect(d, kGroup);
    std::pair<COLORREF, COLORREF> faces;
    COLORREF* out[2] = {&faces.first, &faces.second};
    const POINT points[2] = {{4, 4}, {(g.left + g.right) / 2, (g.top + g.bottom) / 2 + 4}};
    for (int i = 0; i < 2; ++i) {
      POINT at = points[i];
      ClientToScreen(d, &at);
      *out[i] = PixelAt(shot, at.x - wr.left, at.y - wr.top);
    }
    return faces;
  };
  struct Case {
    const char* name;
    bool framework, modal;
    DLGPROC proc;
    COLORREF face;
  } cases[] = {
      {"procedure, modeless", false, false, &ErasingProc, own},
      {"procedure, modal", false, true, &ErasingProc, own},
      {"framework, modal", true, true, nullptr, own},
      {"its colour answered", false, false, &ColouredProc, RGB(10, 200, 30)},
      {"no handler", false, false, &RecordingProc, GetSysColor(COLOR_3DFACE)},
  };
  g_dialogBrush = CreateSolidBrush(RGB(10, 200, 30));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_erases = 0;
    std::pair<COLORREF, COLORREF> seen{CLR_INVALID, CLR_INVALID};
    DialogTemplate t = FormTemplate();
    t.items.push_back({"Button", kGroup, "Group", 5, 85, 30, 28, BS_GROUPBOX | WS_VISIBLE});
    if (!c.modal) {
      t.style |= WS_VISIBLE;
      Recorder& rec = NewRecorder();
      HWND d = CreateDialogIndirectParam(nullptr, &t, nullptr, c.proc, reinterpret_cast<LPARAM>(&rec));
      ASSERT_NE(d, nullptr);
      seen = FaceOf(d);
      DestroyWindow(d);
    } else {
      OnModalLoop([&](HWND h) {
        seen = FaceOf(h);
        EndDialog(h, IDCANCEL);
      });
      if (c.framework) {
        ErasingDialog dlg;
        dlg.InitModalIndirect(t);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
      } else {
        EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, nullptr, c.proc, 0), IDCANCEL);
      }
    }
    EXPECT_EQ(seen.first, c.face);
    EXPECT_EQ(seen.second, c.face) << "inside the group box";
    if (c.face == own) {
      EXPECT_GE(g_erases, 1);
    }
  }
  DeleteObject(g_eraseBrush);
  g_eraseBrush = nullptr;
  DeleteObject(g_dialogBrush);
  g_dialogBrush = nullptr;
}

// A face that differs at every client point, so that a face drawn a pixel
// off shows: painted point by point, or with a brush of a picture that
// differs at every point of its 8 x 8 tile.
COLORREF PatternAt(int x, int y) { return RGB((x * 7) & 0xFF, (y * 11) & 0xFF, 90); }
COLORREF TileAt(int x, int y) { return RGB(((x & 7) * 30) + 10, ((y & 7) * 30) + 10, 200); }
HBRUSH g_tileBrush = nullptr;
INT_PTR PatternProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_ERASEBKGND) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    RECT box{};
    GetClipBox(dc, &box);
    if (g_tileBrush != nullptr) {
      FillRect(dc, &box, g_tileBrush);
    } else {
      for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) SetPixelV(dc, x, y, PatternAt(x, y));
    }
    SetDlgMsgResult(hwnd, TRUE);
    return TRUE;
  }
  return FALSE;
}

// Under a control that draws nothing inside itself the dialog's face
// shows exactly where it lies on the dialog, also under a control with a
// border or an edge, whose inside starts further in than its window; and
// after the control was moved, whether or not it was resized too.
TEST_F(DialogTest, TheFaceUnderAControlLiesWhereItIsOnTheDialog) {
  constexpr int kGroup = 1030;
  uint32_t tile[64];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const COLORREF c = TileAt(x, y);
      tile[8 * y + x] = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
  HBITMAP tilePicture = CreateBitmap(8, 8, 1, 32, tile);
  struct Case {
    const char* name;
    DWORD style, exStyle;
    int dx, dy, grow;  // a move (and resize) after the first paint
    bool tiled;
  } cases[] = {
      {"no border", 0, 0, 0, 0, 0, false},
      {"border", WS_BORDER, 0, 0, 0, 0, false},
      {"client edge", 0, WS_EX_CLIENTEDGE, 0, 0, 0, false},
      {"border and client edge", WS_BORDER, WS_EX_CLIENTEDGE, 0, 0, 0, false},
      {"border, tiled brush", WS_BORDER, 0, 0, 0, 0, true},
      {"client edge, tiled brush", 0, WS_EX_CLIENTEDGE, 0, 0, 0, true},
      {"border, moved", WS_BORDER, 0, 13, 7, 0, false},
      {"no border, moved", 0, 0, -9, 5, 0, false},
      {"client edge, moved a pixel, tiled brush", 0, WS_EX_CLIENTEDGE, 1, 1, 0, true},
      {"border, moved and resized", WS_BORDER, 0, -11, -6, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_tileBrush = c.tiled ? CreatePatternBrush(tilePicture) : nullptr;
    const auto expected = [&c](int x, int y) { return c.tiled ? TileAt(x, y) : PatternAt(x, y); };
    DialogTemplate t = FormTemplate();
    t.style |= WS_VISIBLE;
    t.items.push_back({"Button", kGroup, "", 62, 36, 52, 40, BS_GROUPBOX | WS_VISIBLE | c.style});
    t.items.back().exStyle = c.exStyle;
    Recorder& rec = NewRecorder();
    HWND d = CreateDialogIndirectParam(nullptr, &t, nullptr, &PatternProc, reinterpret_cast<LPARAM>(&rec));
    ASSERT_NE(d, nullptr);
    Pump();
    HWND group = GetDlgItem(d, kGroup);
    ASSERT_NE(group, nullptr);
    if (c.dx != 0 || c.dy != 0 || c.grow != 0) {
      const RECT r = ChildRect(d, kGroup);
      MoveWindow(group, r.left + c.dx, r.top + c.dy, r.right - r.left + c.grow, r.bottom - r.top + c.grow, TRUE);
      Pump();
    }
    const QImage shot = Snapshot(d);
    RECT wr{};
    GetWindowRect(d, &wr);
    // The middle of the group box, away from its edge line.
    RECT inside{};
    GetClientRect(group, &inside);
    int wrong = 0;
    std::string first;
    for (int y = inside.bottom / 3; y < inside.bottom * 2 / 3; ++y) {
      for (int x = 8; x < inside.right - 8; ++x) {
        POINT at{x, y};
        ClientToScreen(group, &at);
        POINT face = at;
        ScreenToClient(d, &face);
        const COLORREF seen = PixelAt(shot, at.x - wr.left, at.y - wr.top);
        if (seen == expected(face.x, face.y)) continue;
        if (wrong++ == 0) {
          char text[96];
          std::snprintf(text, sizeof text, "at (%d, %d) %06lx, not %06lx", int(face.x), int(face.y),
                        static_cast<unsigned long>(seen), static_cast<unsigned long>(expected(face.x, face.y)));
          first = text;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << first;
    DestroyWindow(d);
    if (g_tileBrush != nullptr) DeleteObject(g_tileBrush);
    g_tileBrush = nullptr;
  }
  DeleteObject(tilePicture);
}

// A control the template leaves hidden stays off the screen when its
// dialog shows, until it is shown itself; the shown ones show.
TEST_F(DialogTest, AControlMadeHiddenStaysOffTheScreenWhenItsDialogShows) {
  constexpr int kHidden = 1040;
  DialogTemplate t = FormTemplate();
  t.items.push_back({"Static", kHidden, "Hidden", 10, 85, 60, 10, 0});
  Recorder& rec = NewRecorder();
  DialogTemplate hidden = t;
  HWND d = CreateDialogIndirectParam(nullptr, &hidden, nullptr, &RecordingProc, reinterpret_cast<LPARAM>(&rec));
  ASSERT_NE(d, nullptr);
  ShowWindow(d, SW_SHOW);
  Pump();
  const auto onScreen = [&](int id) { return rx::ui::win::Find(GetDlgItem(d, id))->widget->isVisible(); };
  EXPECT_TRUE(rx::ui::win::Find(d)->widget->isVisible());
  EXPECT_TRUE(onScreen(kEdit));
  EXPECT_FALSE(onScreen(kHidden));
  const struct {
    int cmd;
    bool shown;
  } steps[] = {{SW_SHOW, true}, {SW_HIDE, false}, {SW_SHOWNA, true}};
  for (const auto& s : steps) {
    ShowWindow(GetDlgItem(d, kHidden), s.cmd);
    Pump();
    EXPECT_EQ(onScreen(kHidden), s.shown) << s.cmd;
    EXPECT_EQ(IsWindowVisible(GetDlgItem(d, kHidden)) != FALSE, s.shown) << s.cmd;
  }
  DestroyWindow(d);
}

// Redraw turned back on makes a window visible, a hidden one too: what
// IsWindowVisible answers is then on the screen, and ShowWindow still hides
// and shows it.
TEST_F(DialogTest, RedrawTurnedOnShowsWhatItCallsVisible) {
  constexpr int kHidden = 1040;
  DialogTemplate t = FormTemplate();
  t.items.push_back({"Static", kHidden, "Hidden", 10, 85, 60, 10, 0});
  const struct {
    int id;
    std::vector<WPARAM> redraws;
  } cases[] = {{kHidden, {FALSE, TRUE}}, {kHidden, {TRUE}}, {kEdit, {FALSE, TRUE}}, {kEdit, {TRUE}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    SCOPED_TRACE(c.redraws.size());
    Recorder& rec = NewRecorder();
    DialogTemplate copy = t;
    HWND d = CreateDialogIndirectParam(nullptr, &copy, nullptr, &RecordingProc, reinterpret_cast<LPARAM>(&rec));
    ASSERT_NE(d, nullptr);
    ShowWindow(d, SW_SHOW);
    Pump();
    HWND item = GetDlgItem(d, c.id);
    for (WPARAM on : c.redraws) SendMessage(item, WM_SETREDRAW, on, 0);
    Pump();
    EXPECT_NE(IsWindowVisible(item), FALSE);
    EXPECT_EQ(ScreenDisagreements(d), std::vector<HWND>{});
    for (int cmd : {SW_HIDE, SW_SHOW}) {
      ShowWindow(item, cmd);
      Pump();
      EXPECT_EQ(ScreenDisagreements(d), std::vector<HWND>{}) << cmd;
    }
    DestroyWindow(d);
  }
}

// IsDialogMessage takes every message meant for the dialog: navigation keys
// it handles itself, the rest it translates and dispatches (once). Other
// windows' messages it leaves alone.
TEST_F(DialogTest, IsDialogMessageDispatchesWhatItDoesNotNavigateBy) {
  Recorder& rec = NewRecorder();
  HWND d = Modeless(FormTemplate(), &rec);
  ASSERT_NE(d, nullptr);
  HWND edit = GetDlgItem(d, kEdit);
  SetFocus(edit);
  MessageSpy spy(edit);
  MSG ch{edit, WM_CHAR, 'a', 1, 0, {}};
  EXPECT_TRUE(IsDialogMessage(d, &ch));
  EXPECT_EQ(spy.Count(WM_CHAR), 1);
  EXPECT_EQ(GetDlgItemString(d, kEdit), "a");
  MSG user{edit, WM_USER + 7, 0, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessage(d, &user));
  EXPECT_EQ(spy.Count(WM_USER + 7), 1);
  MSG tab{edit, WM_KEYDOWN, VK_TAB, 1, 0, {}};
  EXPECT_TRUE(IsDialogMessage(d, &tab));
  EXPECT_EQ(spy.Count(WM_KEYDOWN), 0) << "navigation is not dispatched";
  EXPECT_NE(GetFocus(), edit);

  HWND other = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr,
                              nullptr);
  MessageSpy otherSpy(other);
  MSG elsewhere{other, WM_USER + 7, 0, 0, 0, {}};
  EXPECT_FALSE(IsDialogMessage(d, &elsewhere));
  EXPECT_EQ(otherSpy.Count(WM_USER + 7), 0);
  DestroyWindow(other);
  DestroyWindow(d);
}

TEST_F(DialogTest, CDialogModelessCreateAndNextDlgCtrl) {
  RangeDialog dlg;
  DialogTemplate t = FormTemplate();
  t.style |= WS_VISIBLE;
  ASSERT_TRUE(dlg.CreateIndirect(t));
  SetActiveWindow(dlg.GetSafeHwnd());
  EXPECT_EQ(dlg.inits, 1);
  EXPECT_EQ(GetDlgItemString(dlg.GetSafeHwnd(), kEdit), "3");
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg.GetSafeHwnd(), kEdit));
  dlg.NextDlgCtrl();
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg.GetSafeHwnd(), kRadioA));
  dlg.PrevDlgCtrl();
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg.GetSafeHwnd(), kEdit));
  // Keys reach the dialog manager through the framework object's filter.
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg.GetSafeHwnd(), kRadioA));
  // OK on a modeless dialog validates and hides it.
  SetDlgItemText(dlg.GetSafeHwnd(), kEdit, "9");
  Key(VK_RETURN);
  EXPECT_EQ(dlg.value, 9);
  EXPECT_FALSE(IsWindowVisible(dlg.GetSafeHwnd()));
}

// A modal dialog that does not place itself while it initialises appears
// centred over the window it was opened from; one that places itself (a
// stored position) stays there; a modeless one keeps its template place.
class PlacedDialog : public CDialog {
 public:
  bool moveTo = false;
  POINT target{};
  RECT seen{};

 protected:
  BOOL OnInitDialog() override {
    if (moveTo) SetWindowPos(nullptr, target.x, target.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return CDialog::OnInitDialog();
  }
};

LRESULT PlainOwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(h, msg, wp, lp); }

TEST_F(DialogTest, AModalDialogThatDoesNotPlaceItselfIsCentredOverItsOwner) {
  WNDCLASS wc{};
  wc.lpfnWndProc = PlainOwnerProc;
  wc.lpszClassName = "PlacementOwner";
  RegisterClass(&wc);
  HWND ownerWindow = CreateWindowEx(0, "PlacementOwner", "owner", WS_POPUP | WS_VISIBLE, 100, 80, 600, 400,
                                    nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(ownerWindow, nullptr);
  CWnd* owner = CWnd::FromHandle(ownerWindow);
  DialogTemplate t = FormTemplate();
  t.x = 5;
  t.y = 7;
  struct Case {
    const char* what;
    bool modal;
    bool moves;
  } cases[] = {{"modal, unplaced", true, false}, {"modal, placing itself", true, true},
               {"modeless, unplaced", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlacedDialog dlg;
    dlg.moveTo = c.moves;
    dlg.target = POINT{11, 13};
    RECT r{};
    if (c.modal) {
      dlg.InitModalIndirect(t, owner);
      OnModalLoop([&](HWND h) {
        GetWindowRect(h, &r);
        Key(VK_ESCAPE);
      });
      EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    } else {
      ASSERT_TRUE(dlg.CreateIndirect(t, owner));
      GetWindowRect(dlg.GetSafeHwnd(), &r);
    }
    const int w = r.right - r.left, h = r.bottom - r.top;
    ASSERT_GT(w, 0);
    if (c.moves) {
      EXPECT_EQ(r.left, 11);
      EXPECT_EQ(r.top, 13);
    } else if (c.modal) {
      EXPECT_EQ(r.left, 100 + 300 - w / 2);
      EXPECT_EQ(r.top, 80 + 200 - h / 2);
    } else {
      // Template places count from the owner's client origin.
      POINT origin{0, 0};
      ClientToScreen(ownerWindow, &origin);
      const SIZE units = rx::ui::dlg::BaseUnitsFor(t.fontFace, t.pointSize);
      EXPECT_EQ(r.left, origin.x + rx::ui::dlg::DialogUnitsToPixels(RECT{5, 7, 5, 7}, units).left);
    }
  }
  DestroyWindow(ownerWindow);
}

// ---- Message boxes and requesters as layer dialogs -----------------------------------

TEST_F(DialogTest, MessageBoxIsALayerDialogWithTheFlagsButtons) {
  std::string text;
  std::vector<std::string> captions;
  OnModalLoop([&](HWND h) {
    text = GetDlgItemString(h, rx::ui::dlg::kMessageTextId);
    for (int id : {IDYES, IDNO, IDCANCEL}) captions.push_back(GetDlgItemString(h, id));
    EXPECT_EQ(GetFocus(), GetDlgItem(h, IDNO)) << "MB_DEFBUTTON2 has the focus";
    Key(VK_RETURN);
  });
  EXPECT_EQ(rx::ui::dlg::LayerMessageBox(nullptr, "Save A&B?", "t", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION),
            IDNO);
  EXPECT_EQ(text, "Save A&B?");
  EXPECT_EQ(captions, (std::vector<std::string>{"&Yes", "&No", ""}));

  // Mnemonics press buttons; Esc answers the close button (No for yes/no).
  OnModalLoop([&](HWND) { Key('Y', kAlt); });
  EXPECT_EQ(rx::ui::dlg::LayerMessageBox(nullptr, "Sure?", "", MB_YESNO), IDYES);
  OnModalLoop([&](HWND) { Key(VK_ESCAPE); });
  EXPECT_EQ(rx::ui::dlg::LayerMessageBox(nullptr, "Sure?", "", MB_YESNO), IDNO);
  OnModalLoop([&](HWND) { Key(VK_ESCAPE); });
  EXPECT_EQ(rx::ui::dlg::LayerMessageBox(nullptr, "Go on?", "", MB_OKCANCEL), IDCANCEL);
}

// A requester's captions can be whole phrases ("RAM-Wave-project"): every
// button of the row is wide enough for its caption in the box's own font,
// short captions keep the standard width, and the row stays inside the box.
TEST_F(DialogTest, RequesterButtonsAreWideEnoughForTheirCaptions) {
  struct Case {
    std::vector<std::string> captions;
    bool standardWidth;
  };
  const Case cases[] = {
      {{"ZU-Veru-project", "RAM-Wave-project"}, false},
      {{"Yes", "No"}, true},
      {{"Install later!", "No Plug-Ins needed!"}, false},
      {{"Replace", "Cancel", "&Rename all the files"}, false},
      {{"OK", "Cancel"}, true},
      // A caption that is missing (a string the table lacks) or only a
      // mnemonic's '&': the box still opens, its buttons at the standard width.
      {{"Yes", ""}, true},
      {{"&", ""}, true},
  };
  int standard = 0;
  std::vector<int> wide;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.captions.front());
    rx::platform::RequesterRequest r;
    r.buttons = static_cast<int>(c.captions.size());
    r.text = "Which project type?";
    r.captions = c.captions;
    std::vector<int> widths;
    OnModalLoop([&](HWND h) {
      RECT box{};
      GetClientRect(h, &box);
      HDC dc = GetDC(h);
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0)));
      for (int i = 0; i < r.buttons; ++i) {
        const RECT b = ChildRect(h, rx::ui::dlg::kRequesterButtonBase + i);
        std::string shown;
        for (char ch : c.captions[static_cast<size_t>(i)])
          if (ch != '&') shown += ch;
        SIZE s{};
        GetTextExtentPoint32(dc, shown.c_str(), static_cast<int>(shown.size()), &s);
        EXPECT_LE(s.cx + 6, b.right - b.left) << shown;
        EXPECT_GE(b.left, box.left);
        EXPECT_LE(b.right, box.right);
        widths.push_back(b.right - b.left);
      }
      SelectObject(dc, old);
      ReleaseDC(h, dc);
      Key(VK_RETURN);
    });
    EXPECT_EQ(rx::ui::dlg::LayerRequester(nullptr, r), 0);
    ASSERT_EQ(widths.size(), c.captions.size());
    for (int w : widths) EXPECT_EQ(w, widths.front()) << "one width for the row";
    if (c.standardWidth) {
      if (standard == 0) standard = widths.front();
      EXPECT_EQ(widths.front(), standard) << "short captions keep the standard width";
    } else {
      wide.push_back(widths.front());
    }
  }
  ASSERT_GT(standard, 0);
  for (int w : wide) EXPECT_GT(w, standard);
}

TEST_F(DialogTest, RequesterReportsTheCaptionIndexAndTheTick) {
  rx::platform::RequesterRequest r;
  r.buttons = 3;
  r.text = "Replace the file?";
  r.captions = {"Replace", "Cancel", "Rename"};
  r.showAgainBox = true;
  OnModalLoop([&](HWND h) {
    EXPECT_EQ(GetFocus(), GetDlgItem(h, rx::ui::dlg::kRequesterButtonBase)) << "the first caption";
    CheckDlgButton(h, rx::ui::dlg::kShowAgainId, 1);
    Key(VK_ESCAPE);
  });
  EXPECT_EQ(rx::ui::dlg::LayerRequester(nullptr, r), 1);
  EXPECT_TRUE(r.showAgainChecked);

  // A two-button requester ignores an Esc still held from before it opened.
  rx::platform::RequesterRequest two;
  two.buttons = 2;
  two.text = "Stop?";
  two.captions = {"Yes", "No"};
  rx::ui::win::SetKeyDown(VK_ESCAPE, true);
  bool survivedRepeat = false;
  OnModalLoop([&](HWND h) {
    KeyDown(VK_ESCAPE);
    survivedRepeat = IsWindow(h) && IsWindowVisible(h);
    KeyUp(VK_ESCAPE);
    Key(VK_ESCAPE);
  });
  EXPECT_EQ(rx::ui::dlg::LayerRequester(nullptr, two), 1);
  EXPECT_TRUE(survivedRepeat);
  EXPECT_FALSE(two.showAgainChecked);
}

}  // namespace
