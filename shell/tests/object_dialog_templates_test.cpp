// The dialogs that open on the selected objects or from another dialog's
// button rather than from a menu item of their own: each comes up with its
// caption and the controls it is known by, lined up as the other dialogs
// are (a control a unit off its column or row shows at once on screen).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/edit/arr_objects.h"
#include "engine/edit/wave_undo.h"
#include "engine/tests/edit_object_util.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/environment.h"
#include "shell/editdialogs/cd_text_dialog.h"
#include "shell/editdialogs/normalise_window.h"
#include "shell/editdialogs/strip_silence_dialog.h"
#include "shell/editdialogs/toc_dialog.h"
#include "shell/objecteditor/lock_options.h"
#include "shell/objecteditor/move_objects_dialog.h"
#include "shell/objecteditor/move_steps_dialog.h"
#include "shell/objecteditor/object_name_dialog.h"
#include "shell/objecteditor/object_pan_dialog.h"
#include "shell/objecteditor/repeated_copy.h"
#include "shell/objecteditor/take_manager.h"
#include "shell/services/aux_devices_dialog.h"
#include "shell/services/record_status_dialogs.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/arrangement_command_fixture.h"
#include "shell/tests/template_layout.h"
#include "shell/undo/undo_dialogs.h"

namespace rx {
namespace {

using template_checks::ListedControl;

// A view that paints nothing. CView leaves OnDraw pure virtual, so a class that can be created has
// to override it, and the empty body keeps drawing code out of the dialog test.
class QuietView : public CView {
  DECLARE_DYNCREATE(QuietView)
 public:
  void OnDraw(CDC*) override {}
};
// Pairs with DECLARE_DYNCREATE in the class. The fixture hands over RUNTIME_CLASS(QuietView), a
// runtime class and not an object, and MFC can create a view from that only when both macros are
// there.
IMPLEMENT_DYNCREATE(QuietView, CView)

class ObjectDialogTemplates : public ArrangementCommandTest {
 protected:
  ObjectDialogTemplates() : ArrangementCommandTest(RUNTIME_CLASS(QuietView)) {}
  void SetUp() override {
    ArrangementCommandTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so without this check the
    // lines below would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    // The whole settings are copied before any dialog command runs, and TearDown writes this copy
    // back.
    settings_ = Settings();
    wave_ = Ramp("templatesrc", 3 * 44100);
    vip_ = Windowed(Arrangement("templates", 2, 44100, 20 * 44100));
    // The object lies on track 0 from sample 44100 for 44100 samples, which is from 1 s to 2 s at
    // 44100 Hz. That is well inside the 3 s source and the 20 s arrangement.
    object_ = edittest::PlaceObject(vip_, wave_, 0, 44100, 0, 44100, true);
    ASSERT_NE(object_, nullptr);
  }
  void TearDown() override {
    // Repeats the clearing done in the loop, for a test that is left early by an exception out of
    // an opener. The hook refers to a local of the loop body and must not outlive it.
    ui::win::SetModalLoopHook({});
    // The settings are global to the program, so whatever a command changed here would otherwise
    // reach the tests that follow.
    Settings() = settings_;
    ArrangementCommandTest::TearDown();
  }

 public:  // for the table's openers
  ProgramSettings settings_;
  ProjektInfo* wave_ = nullptr;
  // Public because the openers reach it through a plain ObjectDialogTemplates reference. The test
  // body is a class derived from the fixture, and C++ does not let a derived class use protected
  // members through a reference to its base.
  ProjektInfo* vip_ = nullptr;
  PlayListEntry* object_ = nullptr;
};

// Runs each command up to its modal loop, cancels it there, then checks the template with the
// row's id. Caption, size and controls are read from that template, not from the live window. A
// new dialog needs only a new row, whose opener must reach a modal loop.
TEST_F(ObjectDialogTemplates, EachComesUpWithItsCaptionAndControlsLinedUp) {
  struct Case {
    UINT id;
    // Gets the fixture as an argument, so the lambdas capture nothing. Results are cast away
    // because every dialog is cancelled.
    std::function<void(ObjectDialogTemplates&)> open;
    const char* caption;
    // Only the normalization row, 2161, gives a size: 374 by 151.
    short cx, cy;  // 0: any size
    // Control ids have meaning only within their own dialog: 101 is an edit field in 121 but a
    // push button in 2107 and 2158.
    std::vector<ListedControl> controls;
  };
  // Shared by 121, 133 and 1686. Rows whose buttons are worded differently, such as "&OK" and
  // "C&ancel" in 2158, list their own.
  const std::vector<ListedControl> okBreakHelp = {{1, "push", "OK"}, {2, "push", "Break"}, {57670, "push", "&Help"}};
  // Takes the first list by value and appends to that copy, so okBreakHelp stays unchanged for the
  // next row. For 121, one edit field and the three buttons give four entries.
  auto with = [](std::vector<ListedControl> a, const std::vector<ListedControl>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {121, [](ObjectDialogTemplates& t) { (void)RenameSelectedObjects(t.vip_); }, "Name for Object(s)...", 0, 0,
       with({{101, "edit", nullptr}}, okBreakHelp)},
      {133, [](ObjectDialogTemplates&) { (void)ShowUndoOptions(); }, "Undo options", 0, 0,
       with({{175, "check", "Undo Active"}, {177, "edit", nullptr}, {176, "check", "Undo Active"},
             {178, "edit", nullptr},
             {179, "check", "Always make temporary Undo-files for RAM-Wave projects as ZU-Veru projects"}},
            okBreakHelp)},
      {162, [](ObjectDialogTemplates& t) { (void)CopySelectedObjectsRepeatedly(t.vip_); }, "Objects multiple Copy",
       0, 0,
       {{205, "edit", nullptr}, {206, "edit", nullptr}, {207, "edit", nullptr}, {689, "edit", nullptr},
        {213, "edit", nullptr}, {214, "edit", nullptr}, {215, "edit", nullptr}, {688, "edit", nullptr},
        {263, "edit", nullptr}, {264, "check", "Group new objects"}}},
      {170, [](ObjectDialogTemplates&) { (void)EditLockOptions(); }, "Options for fixing objects", 0, 0,
       {{277, "check", nullptr}, {278, "check", nullptr}, {280, "check", nullptr}, {281, "check", nullptr}}},
      {306, [](ObjectDialogTemplates& t) { (void)EditMoveSteps(t.vip_); }, "step width for object /Cross-fade Editing",
       0, 0,
       {{4177, "static", "Step"}, {205, "combobox", nullptr}, {206, "edit", nullptr}, {207, "edit", nullptr},
        {689, "edit", nullptr}, {208, "edit", nullptr}, {209, "edit", nullptr}, {210, "edit", nullptr},
        {212, "edit", nullptr}}},
      {1552, [](ObjectDialogTemplates& t) { (void)MoveObjectsTo(t.vip_); }, "Shift objects to...", 0, 0,
       {{205, "edit", nullptr}, {206, "edit", nullptr}, {207, "edit", nullptr}, {689, "edit", nullptr}}},
      {1686, [](ObjectDialogTemplates&) { (void)ShowAuxDevices(); }, "AUX Play Devices", 0, 0,
       with({{462, "combobox", nullptr}, {463, "combobox", nullptr}}, okBreakHelp)},
      {2107, [](ObjectDialogTemplates& t) { (void)ShowTakeManager(t.vip_); }, "Take-Manager", 0, 0,
       {{496, "syslistview32", nullptr}, {497, "check", "only same files"}, {498, "check", "only same tracks"},
        {499, "check", "only same time"}, {3, "push", "Replace!"}, {4, "push", nullptr}, {95, "push", nullptr},
        {101, "push", nullptr}, {4243, "check", nullptr}}},
      {2158, [](ObjectDialogTemplates& t) { (void)RunObjectPanSettings(t.vip_, t.object_); },
       "Object Editor - Pan Settings", 0, 0,
       {{485, "edit", nullptr}, {486, "edit", nullptr}, {160, "radio", nullptr}, {161, "radio", nullptr},
        {162, "radio", nullptr}, {163, "radio", nullptr}, {1170, "frame", "Pan Modus"}, {109, "check", "L<->R"},
        {1071, "push", "Reset"}, {101, "push", "&Play / Stop"}, {1, "push", "&OK"}, {2, "push", "C&ancel"},
        {57670, "push", "&Help"}}},
      {2161, [](ObjectDialogTemplates& t) { (void)RunNormaliseSettingsDialog(t.vip_, t.object_, 30000.0); },
       "Normalization", 374, 151,
       {{127, "edit", nullptr}, {466, "edit", nullptr}, {249, "edit", nullptr}, {3811, "static", "0.00"},
        {124, "push", "&100%"}, {128, "push", "&95%"}, {125, "push", "&50%"}, {129, "push", "&200%"},
        {3812, "radio", nullptr}, {3813, "radio", nullptr},
        {3814, "radio", "Independent normalization of all objects"},
        {3815, "radio", "Unified normalization of all objects"}, {3819, "radio", "Normalize selected object only"},
        {302, "check", nullptr}, {4054, "check", nullptr},
        {4246, "push", "Start loudness adaption\n(RMS Normalization)"}, {1, "push", "&OK"}, {2, "push", "&Cancel"},
        {57670, "push", "&Help"}}},
      {710, [](ObjectDialogTemplates& t) { (void)RunStripSilenceCommand(t.vip_); }, nullptr, 0, 0,
       {{277, "edit", nullptr}, {278, "edit", nullptr}, {102, "edit", nullptr}, {578, "check", nullptr}}},
      {490, [](ObjectDialogTemplates& t) { (void)RunCdTextEditor(t.vip_, 0, nullptr); }, nullptr, 0, 0,
       {{279, "listbox", nullptr}, {631, "static", "Disc / Album"}, {114, "push", nullptr}, {630, "push", nullptr},
        {117, "push", nullptr}, {118, "push", nullptr}, {1, "push", nullptr}}},
      {1553, [](ObjectDialogTemplates& t) { ShowTocDialog(t.vip_, nullptr); }, nullptr, 0, 0,
       {{4045, "richedit20a", nullptr}, {4048, "check", nullptr}, {1035, "check", nullptr}, {4047, "check", nullptr},
        {4234, "radio", nullptr}, {4235, "radio", nullptr}, {4046, "push", nullptr}}},
      // One check box a format: 192000, 96000, 88200, 48000, 44100, 32000
      // and 22050 Hz in 16, 24 and 32 bits.
      {145, [](ObjectDialogTemplates&) { (void)ShowWaveInCaps(0); }, "Record capabilities", 0, 0,
       {{3908, "check", nullptr}, {3911, "check", nullptr}, {3915, "check", nullptr},
        {3909, "check", nullptr}, {3912, "check", nullptr}, {3916, "check", nullptr},
        {3907, "check", nullptr}, {3913, "check", nullptr}, {3917, "check", nullptr},
        {3910, "check", nullptr}, {3914, "check", nullptr}, {3918, "check", nullptr},
        {133, "check", nullptr},  {134, "check", nullptr},  {137, "check", nullptr},
        {138, "check", nullptr},  {139, "check", nullptr},  {140, "check", nullptr},
        {141, "check", nullptr},  {142, "check", nullptr},  {143, "check", nullptr},
        {39135, "push", "Level control..."}}},
  };
  for (const Case& c : cases) {
    // Adds the dialog id to every failure message, as all rows run through the same checks.
    SCOPED_TRACE(c.id);
    bool opened = false;
    // Runs with the window of the dialog while the command is still inside its modal loop. Without
    // the cancel sent from here, c.open would wait for a user and the test would hang.
    ui::win::SetModalLoopHook([&](HWND h) {
      // The cancel is sent once a row; further calls of the hook do nothing.
      if (opened) return;
      opened = true;
      ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    c.open(*this);
    // Cleared before the checks, since the ASSERT below can leave the function while the hook
    // still refers to this row's flag.
    ui::win::SetModalLoopHook({});
    // An EXPECT, so the template is still checked when the command returned without opening
    // anything.
    EXPECT_TRUE(opened);
    const ui::dlg::DialogTemplate* t = ui::dlg::FindDialogTemplate(c.id);
    // The pointer is dereferenced next, so this has to be an ASSERT. It ends the whole test, and
    // the rows after it are not run.
    ASSERT_NE(t, nullptr);
    // The faults come back as text, so comparing with an empty string prints what is wrong in the
    // failure message.
    EXPECT_EQ(template_checks::TemplateFaults(*t, c.caption, c.cx, c.cy, c.controls), "");
  }
}

}  // namespace
}  // namespace rx
