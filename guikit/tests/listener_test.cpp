/*
 * Checks how a CQV_BeautyDialogDesigner passes its seventeen notifications to registered listeners
 * and how it keeps its table of named controls. The fixture turns a number into the matching
 * designer call and a recorder turns the arriving callback back into a number, so the tests
 * compare plain lists of integers. Both sides must use the same numbering. A hook in the recorder
 * lets a test raise notifications or change the registrations while a broadcast is still running.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "guikit/framework/designer.h"

namespace rx {
namespace {

// Records which of the seventeen notifications arrived, by number.
class Recorder : public CQV_BeautyDialogDesignerListener {
 public:
  std::vector<int> got;
  std::function<void(int)> during;  // runs inside a notification
  bool queryAnswer = true;
  bool messageAnswer = false;

  // The number is stored before the hook runs, so whatever the hook raises is listed after the
  // notification that caused it. An unset hook is skipped, because calling an empty std::function
  // throws.
  void Hit(int n) {
    got.push_back(n);
    if (during) during(n);
  }
  void OnDialogSize(CQV_Sender*, UINT, int, int) override { Hit(1); }
  void OnDesignerContext(CQV_Sender*, int) override { Hit(2); }
  void OnDialogSectionRead(CQV_Sender*, std::string*, CQVIniFileReader*) override { Hit(3); }
  void OnTemplateSetsOpened(CQV_Sender*, CQVIniFileReader*, CQVControlTemplateCacheEntry*,
                            CQVControlTemplateCacheEntry*) override {
    Hit(4);
  }
  void OnCreateUnknownControl(CQV_Sender*, std::string, RECT, bool, CWnd**) override { Hit(5); }
  void OnInitUnknownControl(CQV_Sender*, std::string, std::string, RECT, bool, void*, int*,
                            CQVControlTemplateCacheEntry*) override {
    Hit(6);
  }
  void OnReleaseUnknownControl(CQV_Sender*, std::string, RECT, bool) override { Hit(7); }
  bool OnQueryControlType(CQV_Sender*, std::string) override {
    Hit(8);
    return queryAnswer;
  }
  void OnControlSectionRead(CQV_Sender*, DesignerControlRecord*, CQVIniFileReader*) override { Hit(9); }
  void OnInitUniButton(CQV_Sender*, QVButtonInitData*, int*, std::string*) override { Hit(10); }
  void OnInitStatic(CQV_Sender*, QVStaticInitData*, int*, std::string*) override { Hit(11); }
  void OnInitEdit(CQV_Sender*, QVEditInitData*, int*, std::string*) override { Hit(12); }
  void OnInitFader(CQV_Sender*, QVFaderInitData*, int*, std::string*) override { Hit(13); }
  void OnLayoutLoaded(CQV_Sender*, CQVIniFileReader*) override { Hit(14); }
  void OnDialogTextChanged(CQV_Sender*, CWnd*) override { Hit(15); }
  void OnDialogActivate(CQV_Sender*, CWnd*, UINT, CWnd*, BOOL) override { Hit(16); }
  bool OnDialogMessage(CQV_Sender*, LRESULT*, UINT, WPARAM, LPARAM) override {
    Hit(17);
    return messageAnswer;
  }
};

class OtherListener : public CQV_Listener {};

class DesignerNotifications : public ::testing::Test {
 protected:
  // Raises notification n (1..17); the answer of 8 and 17, true otherwise.
  bool Fire(int n) {
    // The recorders ignore their arguments, so null pointers and empty values are enough; a
    // listener that reads them would need real objects here.
    CQV_Sender* s = designer_.Sender();
    RECT r{};
    int id = 0;
    std::string name;
    LRESULT result = 0;
    switch (n) {
      case 1: designer_.DialogSize(s, 0, 1, 2); break;
      case 2: designer_.DesignerContext(s, 0); break;
      case 3: designer_.DialogSectionRead(s, &name, nullptr); break;
      case 4: designer_.TemplateSetsOpened(s, nullptr, nullptr, nullptr); break;
      case 5: designer_.CreateUnknownControl(s, "x", r, true, nullptr); break;
      case 6: designer_.InitUnknownControl(s, "x", "t", r, true, nullptr, &id, nullptr); break;
      case 7: designer_.ReleaseUnknownControl(s, "x", r, true); break;
      case 8: return designer_.QueryControlType(s, "button");
      case 9: designer_.ControlSectionRead(s, nullptr, nullptr); break;
      case 10: designer_.InitUniButton(s, nullptr, &id, &name); break;
      case 11: designer_.InitStatic(s, nullptr, &id, &name); break;
      case 12: designer_.InitEdit(s, nullptr, &id, &name); break;
      case 13: designer_.InitFader(s, nullptr, &id, &name); break;
      case 14: designer_.LayoutLoaded(s, nullptr); break;
      case 15: designer_.DialogTextChanged(s, nullptr); break;
      case 16: designer_.DialogActivate(s, nullptr, 1, nullptr, FALSE); break;
      case 17: return designer_.DialogMessage(s, &result, 0x10, 0, 0);
    }
    return true;
  }
  void FireAll() {
    for (int n = 1; n <= 17; ++n) Fire(n);
  }
  CQV_BeautyDialogDesigner designer_;
};

TEST_F(DesignerNotifications, MasksSelectNotificationsAndZeroTakesAll) {
  Recorder all, query, button;
  designer_.AddListener(&all, 0);
  // The mask bits do not follow the numbering used here: 0x20 selects notification 8 and 0x40
  // selects 10.
  designer_.AddListener(&query, 0x20);
  designer_.AddListener(&button, 0x40);
  FireAll();
  EXPECT_EQ(all.got, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(query.got, std::vector<int>{8});
  EXPECT_EQ(button.got, std::vector<int>{10});
}

TEST_F(DesignerNotifications, AnswersWithoutListenersAndAcrossListeners) {
  // With nobody registered a control type query is answered yes and a dialog message counts as not
  // handled.
  EXPECT_TRUE(Fire(8));
  EXPECT_FALSE(Fire(17));
  Recorder no, never, handled;
  no.queryAnswer = false;
  handled.messageAnswer = true;
  designer_.AddListener(&no, 0);
  designer_.AddListener(&never, 0);
  EXPECT_FALSE(Fire(8));
  EXPECT_TRUE(never.got.empty());  // the first "no" ends the walk
  EXPECT_FALSE(Fire(17));
  designer_.RemoveListener(&no);
  designer_.AddListener(&handled, 0);
  // With `no` gone both remaining listeners agree to the query. For the message `never` still
  // answers false and `handled`, registered after it, answers true: one true is enough.
  EXPECT_TRUE(Fire(8));
  EXPECT_TRUE(Fire(17));
  OtherListener other;
  designer_.AddListener(&other, 0);  // another interface: skipped by the cast
  EXPECT_TRUE(Fire(17));
}

TEST_F(DesignerNotifications, ANotificationNeverReentersItself) {
  Recorder r;
  // If the inner 5 were let through, this hook would raise 5 again from inside itself without end.
  r.during = [&](int n) {
    if (n == 5) {
      Fire(5);  // dropped
      Fire(7);  // goes through
      EXPECT_TRUE(Fire(8));
    }
  };
  designer_.AddListener(&r, 0);
  Fire(5);
  EXPECT_EQ(r.got, (std::vector<int>{5, 7, 8}));
  r.got.clear();
  Fire(5);  // the busy bit was cleared
  // The hook is still set and raises 7 and 8 again, so only the first number is compared.
  EXPECT_EQ(r.got.front(), 5);
}

TEST_F(DesignerNotifications, RegistrationAndRemovalDuringABroadcast) {
  Recorder a, b, c, late;
  EXPECT_EQ(designer_.AddListener(&a, 0), 1);
  EXPECT_EQ(designer_.AddListener(&b, 0), 2);
  // A new listener gets the count after it was added, a known one its position from zero, here 0.
  // Had the mask become 0x40, which selects 10, the Fire(1) below would miss `a`.
  EXPECT_EQ(designer_.AddListener(&a, 0x40), 0);  // already there: its position, mask kept
  EXPECT_EQ(designer_.AddListener(&c, 0), 3);
  // a removes itself: b and c are each still called once.
  a.during = [&](int) { designer_.RemoveListener(&a); };
  // When `a` goes, b moves from position 1 to 0; a walk that simply stepped on to position 1 would
  // skip b.
  Fire(1);
  EXPECT_EQ(a.got.size(), 1u);
  EXPECT_EQ(b.got.size(), 1u);
  EXPECT_EQ(c.got.size(), 1u);
  // b removes c, which is behind it, and adds `late`, which is reached.
  b.during = [&](int) {
    designer_.RemoveListener(&c);
    designer_.AddListener(&late, 0);
  };
  Fire(2);
  // Still the one call from Fire(1): c was removed before its turn came.
  EXPECT_EQ(c.got.size(), 1u);
  EXPECT_EQ(late.got, std::vector<int>{2});
  EXPECT_FALSE(designer_.RemoveListener(&c));
  EXPECT_EQ(designer_.Count(), 2u);
}

TEST(DesignerRegistry, NamesAreExactAndUnique) {
  CQV_BeautyDialogDesigner d;
  EXPECT_TRUE(d.RegisterControl("IDOK", 1, nullptr, nullptr));
  // Two names may share an id, but a name can be registered only once.
  EXPECT_TRUE(d.RegisterControl("IDC_SAME", 1, nullptr, nullptr));
  EXPECT_FALSE(d.RegisterControl("IDOK", 5, nullptr, nullptr));
  // GetControlId answers -1 for an unknown name, so -1 cannot serve as an id.
  EXPECT_FALSE(d.RegisterControl("IDC_NONE", -1, nullptr, nullptr));
  EXPECT_EQ(d.GetControlId("IDOK"), 1);
  EXPECT_EQ(d.GetControlId("idok"), -1);
  EXPECT_STREQ(d.GetControlName(1), "IDOK");
  EXPECT_EQ(d.GetControlName(7), nullptr);
  // Name and id must both match; a wrong id leaves the entry in place for the next call to remove.
  EXPECT_FALSE(d.UnregisterControl("IDOK", 2));
  EXPECT_TRUE(d.UnregisterControl("IDOK", 1));
  EXPECT_STREQ(d.GetControlName(1), "IDC_SAME");
  EXPECT_EQ(d.GetControlWnd("IDC_SAME"), nullptr);
  EXPECT_EQ(d.GetControlParent("IDC_SAME"), nullptr);
  EXPECT_FALSE(d.ReleaseLayout());
}

}  // namespace
}  // namespace rx
