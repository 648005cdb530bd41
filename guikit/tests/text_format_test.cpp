/*
 * Checks how text formats are owned, chosen and drawn. A set keeps texts by line id and formats by
 * line id and state; it draws each line with the format of the requested state, or else with that
 * of state 0, and its clone is a deep copy. A recording format takes the place of real drawing, so
 * the order and rectangle of the draws can be compared as strings. The remaining tests use the
 * real format on a memory device context, a control that needs a set before it takes texts, and
 * the free functions that supply control defaults.
 */
#include "guikit/controls/text_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guikit/controls/control_defaults.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Records what it was asked to draw; counts its own deletions.
class Spy : public IQVTextFormat {
 public:
  // Neither pointer is owned: the log must outlive the spy and its clones, and the counter may be
  // null.
  Spy(std::vector<std::string>* log, std::string name, int* deleted)
      : log_(log), name_(std::move(name)), deleted_(deleted) {}
  ~Spy() override {
    if (deleted_) ++*deleted_;
  }
  // An entry reads like "p1:one@5". If two lines shared one rectangle, the 100 added here would
  // show up as "@105" in the second entry.
  int Draw(CDC*, const CString* text, RECT* rect) override {
    log_->push_back(name_ + ":" + std::string(text->GetString()) + "@" + std::to_string(rect->left));
    rect->left += 100;  // a format may change its own copy
    return 1;
  }
  // The caller owns the copy. The added mark tells it from its source in the log, and the null
  // counter keeps its deletion out of the count.
  IQVTextFormat* Clone() const override { return new Spy(log_, name_ + "'", nullptr); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
  int* deleted_;
};

class TextFormatTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    HDC memory = CreateCompatibleDC(nullptr);
    dc_.Attach(memory);
  }
  void TearDown() override {
    // Detaching first makes the wrapper give up the handle, so it isn't left holding a deleted
    // one.
    DeleteDC(dc_.Detach());
    WindowTest::TearDown();
  }
  CDC dc_;
  std::vector<std::string> log_;
};

TEST_F(TextFormatTest, LinesDrawWithTheirStatesFormatOrTheDefault) {
  CQVMultipleTextFormat set;
  const RECT rect{5, 0, 50, 20};
  // An empty set counts as success, since there is nothing to draw; a missing context is a failure
  // even then.
  EXPECT_TRUE(set.Draw(&dc_, &rect, 0));  // empty set
  EXPECT_FALSE(set.Draw(nullptr, &rect, 0));
  int deleted = 0;
  EXPECT_TRUE(set.SetText(2, "two"));
  // State 0 holds the line's default format. The set takes over the pointer and deletes it on
  // replacement, so it must come from new.
  EXPECT_TRUE(set.SetTextFormat(2, 0, new Spy(&log_, "d2", &deleted)));
  EXPECT_TRUE(set.SetTextFormat(1, 2, new Spy(&log_, "p1", &deleted)));
  EXPECT_TRUE(set.SetText(1, "one"));
  EXPECT_TRUE(set.SetText(3, "three"));  // no format: never drawn
  EXPECT_FALSE(set.SetTextFormat(4, 0, nullptr));
  EXPECT_FALSE(set.SetText(4, nullptr));

  set.Draw(&dc_, &rect, 2);
  EXPECT_EQ(log_, (std::vector<std::string>{"p1:one@5", "d2:two@5"}));  // ascending ids, each from rect
  log_.clear();
  set.Draw(&dc_, &rect, 3);
  EXPECT_EQ(log_, (std::vector<std::string>{"d2:two@5"}));  // line 1 has no default format
  EXPECT_EQ(rect.left, 5);

  // Same line and state, so only d2 is deleted; p1 lives on and the count is 1, not 2.
  EXPECT_TRUE(set.SetTextFormat(2, 0, new Spy(&log_, "d2b", &deleted)));
  EXPECT_EQ(deleted, 1);  // the replaced format is gone

  std::unique_ptr<IQVMultipleTextFormat> copy(set.Clone());
  log_.clear();
  copy->Draw(&dc_, &rect, 2);
  EXPECT_EQ(log_, (std::vector<std::string>{"p1':one@5", "d2b':two@5"}));
  set.SetText(1, "changed");
  log_.clear();
  copy->Draw(&dc_, &rect, 2);
  EXPECT_EQ(log_.front(), "p1':one@5");  // the clone is independent
}

TEST_F(TextFormatTest, AFormatDrawsInsideItsInsetWithItsOwnFont) {
  CQVTextFormat format;
  EXPECT_EQ(format.GetDrawFlags(), 0x8025u);
  format.SetInset(RECT{2, 3, 4, 5});
  format.SetColor(RGB(1, 2, 3));
  RECT r{0, 0, 100, 50};
  const CString text("abc");
  // Draw narrows the caller's rectangle by the inset: left 0 + 2, top 0 + 3, right 100 - 4 = 96,
  // bottom 50 - 5 = 45.
  format.Draw(&dc_, &text, &r);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 3);
  EXPECT_EQ(r.right, 96);
  EXPECT_EQ(r.bottom, 45);
  EXPECT_TRUE(format.HasFont());
  EXPECT_EQ(format.Draw(nullptr, &text, &r), 0);
  std::unique_ptr<IQVTextFormat> copy(format.Clone());
  auto* typed = static_cast<CQVTextFormat*>(copy.get());
  EXPECT_EQ(typed->GetColor(), RGB(1, 2, 3));
  EXPECT_TRUE(typed->HasFont());  // its own font, made from the copied description

  CQVMultipleTextFormatControl control;
  EXPECT_FALSE(control.SetText(1, "x"));
  CQVMultipleTextFormat source;
  source.SetTextFormat(1, 0, new CQVTextFormat);
  // Until a set has been given the control refuses texts, as the call above shows; a null set is
  // refused too.
  EXPECT_TRUE(control.SetMultipleTextFormat(&source));
  EXPECT_TRUE(control.SetText(1, "x"));
  EXPECT_FALSE(control.SetMultipleTextFormat(nullptr));
}

TEST(ControlDefaults, ReportingFontAndEditDefaults) {
  // Each call returns the previous setting, so the first answer needs reporting to be off at the
  // start. The last call switches it off again.
  EXPECT_FALSE(QVSetMouseMoveReporting(TRUE));
  EXPECT_TRUE(QVSetMouseMoveReporting(TRUE));
  EXPECT_TRUE(QVSetMouseMoveReporting(FALSE));
  LOGFONT f;
  // Two fields start at 7 so that the zeros expected below prove they were overwritten.
  f.lfWidth = f.lfEscapement = 7;  // the whole record is replaced
  QVGetDefaultFont(&f);
  const struct {
    const char* field;
    long got, want;
  } fields[] = {
      {"height", f.lfHeight, 10},           {"width", f.lfWidth, 0},
      {"escapement", f.lfEscapement, 0},    {"orientation", f.lfOrientation, 0},
      {"weight", f.lfWeight, 400},          {"italic", f.lfItalic, 0},
      {"underline", f.lfUnderline, 0},      {"strike out", f.lfStrikeOut, 0},
      {"character set", f.lfCharSet, 0},   {"output precision", f.lfOutPrecision, 0},
      {"clip precision", f.lfClipPrecision, 0}, {"quality", f.lfQuality, 4},
      {"pitch and family", f.lfPitchAndFamily, 0},
  };
  for (const auto& row : fields) EXPECT_EQ(row.got, row.want) << row.field;
  EXPECT_STREQ(f.lfFaceName, "Arial");
  QVGetDefaultFont(nullptr);
  const QVEditDefaults& d = QVGetEditDefaults();
  EXPECT_EQ(d.background, GetSysColor(COLOR_BTNFACE));
  // RGB leaves the top byte 0, so this value can't be mistaken for a colour made with it.
  EXPECT_EQ(d.secondBackground, 0xFFFFFFFFu);
  EXPECT_EQ(d.cursors[0], -1);
  QVSetEditDefaultCursors(207, 466, 467);
  EXPECT_EQ(QVGetEditDefaults().cursors[2], 467);
  // The cursors outlast the test, and the check above expects -1 at its start, so they are put
  // back.
  QVSetEditDefaultCursors(-1, -1, -1);
}

}  // namespace
}  // namespace rx
