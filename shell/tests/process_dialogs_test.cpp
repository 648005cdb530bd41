// The processing commands that have a dialog reach it from their menu
// command before they change anything: the fade, the normalise and the DC
// offset dialogs open on a marked range; Cancel leaves the samples as they
// were, OK processes the range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/edit/normalise.h"
#include "engine/edit/range_settings.h"
#include "engine/project/overview.h"
#include "shell/tests/menu_dialog_fixture.h"

namespace rx {
namespace {

class ProcessDialogsTest : public MenuDialogTest {
 protected:
  // A wave whose values stand well off zero, with a range marked.
  ProjektInfo* OffZero(const char* name) {
    ProjektInfo* p = Windowed(Ramp(name, 20000));
    SampleInfo* s = GetProjektSample(p, 0);
    std::vector<int16_t> v(static_cast<size_t>(s->si_Size));
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(3000 + static_cast<int>(i % 100));
    EXPECT_TRUE(WriteSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size()) * 2));
    BuildAllPeaks(p, 0, p->pi_Length, nullptr);
    SetRange(p, 1000, 9000);
    return p;
  }
};

TEST_F(ProcessDialogsTest, FadeNormaliseAndDcOffsetOpenTheirDialogFirst) {
  const struct {
    uint32_t id;
    const char* dialog;
  } cases[] = {{32872, "Fade-In/Out"}, {32873, "Normalization"}, {33197, "Remove DC offset"}};
  const FadeLevels fade = GetFadeLevels();
  GetFadeLevels() = {50, 50};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    ProjektInfo* p = OffZero(c.dialog);
    const std::vector<int16_t> before = Values(p);
    std::string caption;
    const auto answer = [&](int button) {
      return [&caption, button](HWND h) {
        char text[128] = {};
        ::GetWindowText(h, text, sizeof text);
        caption = text;
        ::SendMessage(h, WM_COMMAND, button, 0);
      };
    };
    EXPECT_TRUE(SendAnswered(c.id, answer(IDCANCEL)));
    EXPECT_EQ(caption, c.dialog);
    EXPECT_EQ(Values(p), before) << "cancelled";
    caption.clear();
    EXPECT_TRUE(SendAnswered(c.id, answer(IDOK)));
    EXPECT_EQ(caption, c.dialog);
    const std::vector<int16_t> after = Values(p);
    EXPECT_NE(std::vector<int16_t>(after.begin() + 1000, after.begin() + 9000),
              std::vector<int16_t>(before.begin() + 1000, before.begin() + 9000))
        << "the range was processed";
    EXPECT_EQ(std::vector<int16_t>(after.begin(), after.begin() + 1000),
              std::vector<int16_t>(before.begin(), before.begin() + 1000))
        << "outside the range nothing changed";
  }
  GetFadeLevels() = fade;
  GetNormaliseSettings() = NormaliseSettings{};
}

}  // namespace
}  // namespace rx
