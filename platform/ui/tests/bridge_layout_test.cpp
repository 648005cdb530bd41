#include <gtest/gtest.h>

#include "platform/ui/bridge/dialog_layout.h"
#include "platform/ui/bridge/msgbox_flags.h"

namespace rx::ui {
namespace {

struct BoxCase {
  uint32_t flags;
  std::vector<int> buttons;
  int defaultButton;
  int closeButton;
  MessageBoxIcon icon;
};

TEST(BridgeLayout, MessageBoxFlagsChooseButtonsDefaultCloseAndIcon) {
  const BoxCase cases[] = {
      {MB_OK, {IDOK}, IDOK, IDOK, MessageBoxIcon::kNone},
      {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}, IDOK, IDCANCEL, MessageBoxIcon::kQuestion},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL, MessageBoxIcon::kNone},
      {MB_ABORTRETRYIGNORE | MB_ICONHAND, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, IDABORT,
       MessageBoxIcon::kError},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, IDABORT,
       MessageBoxIcon::kNone},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDNO, IDCANCEL,
       MessageBoxIcon::kWarning},
      {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES, IDNO, MessageBoxIcon::kQuestion},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, IDNO, MessageBoxIcon::kNone},
      {MB_RETRYCANCEL | MB_ICONASTERISK, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL,
       MessageBoxIcon::kInformation},
      // A default button beyond the buttons falls back to the first.
      {MB_OK | MB_DEFBUTTON4, {IDOK}, IDOK, IDOK, MessageBoxIcon::kNone},
      {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, IDNO, MessageBoxIcon::kNone},
      // Unknown button sets and icons degrade to a plain OK box.
      {0xB | 0x70, {IDOK}, IDOK, IDOK, MessageBoxIcon::kNone},
      // Modality bits change nothing.
      {MB_YESNO | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND, {IDYES, IDNO}, IDYES, IDNO,
       MessageBoxIcon::kNone},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
    const MessageBoxLayout layout = LayoutMessageBox(c.flags);
    EXPECT_EQ(layout.buttons, c.buttons);
    EXPECT_EQ(layout.defaultButton, c.defaultButton);
    EXPECT_EQ(layout.closeButton, c.closeButton);
    EXPECT_EQ(layout.icon, c.icon);
    for (int id : layout.buttons) EXPECT_FALSE(MessageBoxButtonText(id).empty()) << id;
  }
  EXPECT_EQ(MessageBoxButtonText(99), "");
}

TEST(BridgeLayout, RequesterButtonOrderAndCancel) {
  EXPECT_EQ(LayoutRequester(2).order, (std::vector<int>{0, 1}));
  EXPECT_EQ(LayoutRequester(2).cancelIndex, 1);
  // OK, the third caption, then cancel (the second caption) at the right.
  EXPECT_EQ(LayoutRequester(3).order, (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(LayoutRequester(3).cancelIndex, 1);
  EXPECT_EQ(LayoutRequester(4).order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(LayoutRequester(4).cancelIndex, 3);
  for (int n : {-1, 0, 1, 5}) {
    EXPECT_TRUE(LayoutRequester(n).order.empty()) << n;
  }
  EXPECT_EQ(RequesterShowAgainText(kRequesterShowAgainBox), "Don't show this message again");
  EXPECT_EQ(RequesterShowAgainText(kRequesterShowAgainBox | kRequesterTip), "Don't show this tip again");
}

TEST(BridgeLayout, FileFilterConversion) {
  struct Case {
    const char* filter;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"", {}},
      {"||", {}},
      {"Wave files|*.wav||", {"Wave files (*.wav)"}},
      {"Wave files|*.wav|Projects|*.vip;*.hdp||",
       {"Wave files (*.wav)", "Projects (*.vip *.hdp)"}},
      // The list in the name is not repeated; its ';' never reaches the dialog.
      {"Audio (*.wav;*.aif)|*.wav;*.aif||", {"Audio (*.wav *.aif)"}},
      {"All files (*.*)|*.*||", {"All files (*)"}},
      // Brackets that are not a pattern list stay part of the name.
      {"MPEG (Layer 3)|*.mp3||", {"MPEG (Layer 3) (*.mp3)"}},
      // Without the closing bars, with blanks around the parts, with repeats.
      {" Text | *.txt ; *.TXT ", {"Text (*.txt *.TXT)"}},
      {"Any|*.*;*||", {"Any (*)"}},
      // A name without patterns matches everything.
      {"Everything", {"Everything (*)"}},
      {"Everything|||", {"Everything (*)"}},
      // An empty name ends the list; what follows is ignored.
      {"|*.edl||", {}},
      {"A|*.a||B|*.b||", {"A (*.a)"}},
      // A name that is only its pattern list.
      {"(*.edl)|*.edl||", {"*.edl (*.edl)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(ConvertFileFilter(c.filter), c.expected);
  }
}

}  // namespace
}  // namespace rx::ui
