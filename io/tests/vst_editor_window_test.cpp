// A plug-in's editor window: the plug-in draws into an X11 window of its
// rectangle's size, gets its idle time from the window's timer, and its
// editor is closed with the window, when the user closes it and when the
// plug-in goes. The tests run against an X server of their own when none is
// at hand.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "io/vst/vst_editor_window.h"
#include "io/vst/vst_parameter_view.h"
#include "io/vst/vst_preset_files.h"
#include "io/vst/vst_plugin.h"
#include "platform/base/userbridge.h"
#include "platform/ui/native/native_child.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/messages.h"
#include "vst_test_plugins.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

namespace ut = ui::testing;
using testing::Ask;
using testing::Probe;
using testing::VstTestPlugin;

// An X server for the whole suite: the one DISPLAY names, else a virtual
// one started here (and stopped after).
class XServer {
 public:
  // The function-local static starts the server at most once, on the first call, and ends it at
  // process exit. A failed start is remembered too: later calls return false without trying again.
  static bool Ensure() {
    static XServer server;
    return server.ok_;
  }

 private:
  XServer() {
    // An empty DISPLAY counts as unset. When a display is taken over here, pid_ stays -1, so the
    // destructor leaves that server alone.
    if (const char* d = std::getenv("DISPLAY"); d != nullptr && *d != '\0') {
      ok_ = true;
      return;
    }
    // Taking the number from the process id keeps test processes running side by side apart unless
    // their ids agree modulo 500. Process 1234 gets 300 + 234, display ":534".
    const int number = 300 + static_cast<int>(::getpid() % 500);
    const std::string name = ":" + std::to_string(number);
    pid_ = ::fork();
    // The child becomes the server. The exit below is reached only when exec fails, and _exit is
    // used so that the child does not run the parent's exit handlers or flush its copied output
    // buffers.
    if (pid_ == 0) {
      ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The server's socket file is the sign that it is up; DISPLAY is set only once that file
    // exists.
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    // A hundred polls 50 ms apart give the server about five seconds. A failed fork leaves pid_ at
    // -1 and skips the loop, and in either failure ok_ stays false and the suite skips its tests.
    for (int i = 0; i < 100 && pid_ > 0; ++i) {
      if (std::filesystem::exists(socket)) {
        ::setenv("DISPLAY", name.c_str(), 1);
        ok_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Runs when the static is destroyed at exit. Waiting after the signal reaps the child, so no
  // zombie process remains.
  ~XServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid_ = -1;
  bool ok_ = false;
};

// Each test runs with a scripted bridge in place of the process's user bridge, so what the host
// would tell the user is recorded in bridge_ and can be read through Told().
class VstEditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once, and gtest then leaves out the test body.
    if (!XServer::Ensure()) GTEST_SKIP() << "no X server";
    ut::ResetEnvironment();
    previous_ = platform::SetUserBridge(&bridge_);
    bridge_.SetUiThreadToCurrent();
    bridge_.SetHasMainWindow(true);
  }
  void TearDown() override {
    // Windows go first, while the scripted bridge is still installed, so that a message raised by
    // their closing does not reach the previous bridge. bridge_ itself is destroyed only after
    // TearDown.
    ut::DestroyAllWindows();
    platform::SetUserBridge(previous_);
  }
  // The caller owns the plug-in and deletes it. A failed load is reported by an EXPECT, which does
  // not stop the test, so a pointer comes back in that case as well.
  VSTPlugin* Load(const char* variant) {
    auto* p = new VSTPlugin;
    EXPECT_EQ(p->Load(VstTestPlugin(variant)), kVstLoadOk);
    return p;
  }
  // Joins the recorded messages, each followed by "|". An empty string therefore means that the
  // user was told nothing, which several tests check.
  [[nodiscard]] std::string Told() const {
    std::string out;
    for (const auto& q : bridge_.Questions()) out += q.text + "|";
    return out;
  }
  platform::ScriptedUserBridge bridge_;
  platform::UserBridge* previous_ = nullptr;
};

TEST_F(VstEditorWindow, TheEditorGetsAWindowOfItsSize) {
  const struct {
    const char* variant;
    int width, height;
  } cases[] = {
      {"editor", 240, 120},
      {"editorzero", 100, 20},  // a plug-in that reports no size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    VSTPlugin* p = Load(c.variant);
    ASSERT_TRUE(ShowVstEditor(p, " - Master")) << Told();
    const HWND frame = VstEditorFrame(p);
    ASSERT_NE(frame, nullptr);
    char title[128] = {};
    GetWindowText(frame, title, sizeof title);
    EXPECT_EQ(std::string(title), p->GetName() + " - Master");
    EXPECT_EQ(Ask(*p, Probe::kEditorOpens), 1);
    // The same window is checked from both sides: the id the host reports must be the parent the
    // plug-in was handed when its editor opened.
    const uintptr_t native = VstEditorNativeWindow(p);
    EXPECT_NE(native, 0u);
    EXPECT_EQ(static_cast<uintptr_t>(Ask(*p, Probe::kEditorParent)), native) << "the plug-in got our X11 window";
    int w = 0, h = 0;
    // The size is read twice, from the X11 window here and from the host's view below, because the
    // two could differ if only one of them were resized.
    ASSERT_TRUE(ui::NativeChildSize(native, &w, &h));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    RECT view{};
    GetClientRect(VstEditorView(p), &view);
    EXPECT_EQ(view.right, c.width);
    EXPECT_EQ(view.bottom, c.height);
    // Showing it again brings the same window forward.
    EXPECT_TRUE(ShowVstEditor(p, " - Master"));
    EXPECT_EQ(VstEditorFrame(p), frame);
    // The count stays at 1, so the second call found the open window and did not open the
    // plug-in's editor again.
    EXPECT_EQ(Ask(*p, Probe::kEditorOpens), 1);
    delete p;
  }
  EXPECT_EQ(Told(), "");
}

TEST_F(VstEditorWindow, TheEditorIdlesEvery30MsWhileItsWindowLives) {
  VSTPlugin* p = Load("editor");
  ASSERT_TRUE(ShowVstEditor(p, ""));
  const intptr_t before = Ask(*p, Probe::kEditorIdles);
  // 300 ms at one idle every 30 ms makes 10 calls. The bounds 9 and 11 leave room for one tick at
  // either edge of the interval.
  ut::Advance(300);
  EXPECT_GE(Ask(*p, Probe::kEditorIdles) - before, 9);
  EXPECT_LE(Ask(*p, Probe::kEditorIdles) - before, 11);
  CloseVstEditor(p);
  EXPECT_EQ(VstEditorFrame(p), nullptr);
  EXPECT_EQ(Ask(*p, Probe::kEditorCloses), 1);
  // The new baseline is read after the close, so idles from the open window do not count. Any
  // change over the next 300 ms would mean that the timer outlived the window.
  const intptr_t after = Ask(*p, Probe::kEditorIdles);
  ut::Advance(300);
  EXPECT_EQ(Ask(*p, Probe::kEditorIdles), after) << "no idle after the window is gone";
  delete p;
}

TEST_F(VstEditorWindow, TheEditorClosesWithItsWindowAndWithThePlugin) {
  // The module is held here so that its count of closed editors can be
  // read after its plug-ins are gone.
  void* module = dlopen(VstTestPlugin("editor").c_str(), RTLD_NOW);
  ASSERT_NE(module, nullptr);
  // The count is read through a function of the module, not through Ask, because in the second
  // case the plug-in object no longer exists when the count is wanted.
  auto closes = reinterpret_cast<int (*)()>(dlsym(module, "rx_test_editor_closes"));
  ASSERT_NE(closes, nullptr);
  const struct {
    const char* how;
    // The lambdas in the table capture nothing and so convert to plain function pointers, which
    // also lets the loop tell the cases apart by comparing them.
    void (*close)(VSTPlugin*);
  } cases[] = {
      {"the user closes the window", [](VSTPlugin* p) { SendMessage(VstEditorFrame(p), WM_CLOSE, 0, 0); }},
      {"the plug-in goes", [](VSTPlugin* p) { delete p; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    VSTPlugin* p = Load("editor");
    ASSERT_TRUE(ShowVstEditor(p, ""));
    // Both handles are fetched before the close: afterwards the plug-in may be deleted and could
    // not be asked for them.
    const HWND frame = VstEditorFrame(p);
    const uintptr_t native = VstEditorNativeWindow(p);
    // The module stays loaded across both cases and its count keeps growing, so each case compares
    // with its own starting value.
    const int before = closes();
    c.close(p);
    EXPECT_EQ(closes(), before + 1) << "effEditClose once";
    EXPECT_FALSE(IsWindow(frame));
    int w = 0, h = 0;
    EXPECT_FALSE(ui::NativeChildSize(native, &w, &h)) << "no X11 window left behind";
    // Only the first case leaves the plug-in alive, so it is questioned and deleted here. In the
    // second case close() has already deleted p, and touching it again would be a use after free.
    if (c.close != cases[1].close) {
      EXPECT_EQ(VstEditorFrame(p), nullptr);
      EXPECT_EQ(p->Flags() & kVstPluginEditorOpen, 0u);
      delete p;
    }
  }
  // The closes pointer leads into this module, so the handle is released only after the last count
  // has been read.
  dlclose(module);
}

TEST_F(VstEditorWindow, APluginWithoutAWorkingEditorIsTold) {
  const struct {
    const char* variant;
    const char* told;
    // The expected number of open attempts. It is 1 for a refusing plug-in: the host did ask it to
    // open, and the failure came from its answer.
    int opens;
  } cases[] = {
      {"editorrefuses", "could not open its editor", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    // Messages gather in the bridge for the whole test; clearing them keeps a case from passing on
    // an earlier case's text.
    bridge_.ClearQuestions();
    VSTPlugin* p = Load(c.variant);
    EXPECT_FALSE(ShowVstEditor(p, ""));
    EXPECT_EQ(VstEditorFrame(p), nullptr) << "no window left open";
    EXPECT_NE(Told().find(c.told), std::string::npos) << Told();
    EXPECT_EQ(Ask(*p, Probe::kEditorOpens), c.opens);
    delete p;
  }
}

TEST_F(VstEditorWindow, APluginsSizeRequestResizesItsWindow) {
  VSTPlugin* p = Load("editor");
  ASSERT_TRUE(ShowVstEditor(p, ""));
  // The plug-in asks through the host's callback, as from its editor.
  (void)testing::HostCallFromPlugin(*p, vst2::audioMasterSizeWindow, 320, 200);
  // The request passes 320 as the width and 200 as the height. Both the host's view and the X11
  // window inside it must follow, or the plug-in would draw into an area of the wrong size.
  RECT view{};
  GetClientRect(VstEditorView(p), &view);
  EXPECT_EQ(view.right, 320);
  EXPECT_EQ(view.bottom, 200);
  int w = 0, h = 0;
  ASSERT_TRUE(ui::NativeChildSize(VstEditorNativeWindow(p), &w, &h));
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  delete p;
}


// The stream-buffer iterators copy the bytes raw, without skipping white space. A file that cannot
// be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces an existing file. The stream is closed when the function returns, so the bytes are
// there for whoever opens the path next.
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A client rectangle starts at 0,0, so its right and bottom are the width and the height.
std::string ClientSize(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return std::to_string(r.right) + " x " + std::to_string(r.bottom);
}

std::string MenuState(HWND frame, UINT id) {
  const UINT state = GetMenuState(GetMenu(frame), id, MF_BYCOMMAND);
  return std::string((state & MF_GRAYED) ? "grayed" : "enabled") + ((state & MF_CHECKED) ? " checked" : "");
}

// The buffer starts zeroed, so a message that writes nothing into it yields an empty string.
std::string ComboLine(HWND view, int id, int line) {
  char text[128] = {};
  (void)SendDlgItemMessage(view, id, CB_GETLBTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text));
  return text;
}

// What a user does to a fader with the keys: Home, then Page Down n times.
void FaderKeys(HWND fader, int pagesDown) {
  (void)SendMessage(fader, WM_KEYDOWN, VK_HOME, 0);
  (void)SendMessage(fader, WM_KEYUP, VK_HOME, 0);
  // Each press is a full key down and up. In the Gain test five pages end at 0.5, position 100 of
  // 200, so one page is 20 positions.
  for (int i = 0; i < pagesDown; ++i) {
    (void)SendMessage(fader, WM_KEYDOWN, VK_NEXT, 0);
    (void)SendMessage(fader, WM_KEYUP, VK_NEXT, 0);
  }
}

TEST_F(VstEditorWindow, APluginWithoutAnEditorOpensInTheParameterView) {
  VSTPlugin* p = Load("gain");
  // Set before the window opens, so that the first fader must take its position from the plug-in:
  // 1.0 * 200 is the 200 expected below.
  ASSERT_TRUE(p->SetParameter(0, 1.0f));
  ASSERT_TRUE(ShowVstEditor(p, " - Master")) << Told();
  EXPECT_EQ(Told(), "");
  const HWND frame = VstEditorFrame(p);
  const HWND view = VstEditorParameterView(p);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(VstEditorView(p), nullptr) << "no editor host for a plug-in without an editor";
  EXPECT_TRUE(IsWindowVisible(view));
  EXPECT_EQ(ClientSize(view), "590 x 250");
  EXPECT_EQ(MenuState(frame, kVstEditorCmdPluginDialog), "grayed");
  EXPECT_EQ(MenuState(frame, kVstEditorCmdParameterDialog), "enabled checked");
  for (UINT id : {kVstEditorCmdLoadPatch, kVstEditorCmdSavePatch, kVstEditorCmdLoadBank, kVstEditorCmdSaveBank}) {
    EXPECT_EQ(MenuState(frame, id), "enabled") << id;
  }
  // Every fader's list offers none and the plug-in's four parameters;
  // faders 0..3 show them, 4..7 have none.
  const int first = kVstParameterFirstChoice;
  EXPECT_EQ(SendDlgItemMessage(view, first, CB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(ComboLine(view, first, 0) + "|" + ComboLine(view, first, 1) + "|" + ComboLine(view, first, 4),
            "None|01: Gain|04: Fault");
  EXPECT_EQ(SendDlgItemMessage(view, first + 2, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(SendDlgItemMessage(view, first + 5, CB_GETCURSEL, 0, 0), 0) << "a map entry past the parameters";
  EXPECT_EQ(SendDlgItemMessage(view, kVstParameterFirstFader, TBM_GETPOS, 0, 0), 200);
  EXPECT_EQ(GetDlgItemString(view, kVstParameterFirstText), p->GetParameterText(0));
  EXPECT_EQ(GetDlgItemString(view, kVstParameterFirstText + 5), "");
  // The Gain fader moved by the keys sets the parameter in steps of 0.005
  // and its text follows.
  FaderKeys(GetDlgItem(view, kVstParameterFirstFader), 5);
  EXPECT_FLOAT_EQ(p->GetParameter(0), 0.5f);
  EXPECT_EQ(GetDlgItemString(view, kVstParameterFirstText), p->GetParameterText(0));
  EXPECT_NE(p->GetParameterText(0).find("0.500"), std::string::npos) << p->GetParameterText(0);
  // A fader without a parameter moves nothing.
  const float mix = p->GetParameter(2);
  FaderKeys(GetDlgItem(view, kVstParameterFirstFader + 6), 3);
  EXPECT_FLOAT_EQ(p->GetParameter(2), mix);
  // Randomize refreshes the faders to what the plug-in now holds.
  (void)SendMessage(frame, WM_COMMAND, kVstEditorCmdRandomize, 0);
  // The random value is not known beforehand, so the expected position is worked out from the
  // plug-in. It is cut, not rounded: 0.504 * 200 = 100.8 gives 100.
  EXPECT_EQ(SendDlgItemMessage(view, kVstParameterFirstFader + 1, TBM_GETPOS, 0, 0),
            static_cast<LRESULT>(std::trunc(p->GetParameter(1) * 200)));
  delete p;
}

TEST_F(VstEditorWindow, AnEditorsWindowSwitchesBetweenItsViews) {
  VSTPlugin* p = Load("editor");
  ASSERT_TRUE(ShowVstEditor(p, ""));
  const HWND frame = VstEditorFrame(p);
  RECT outer{};
  GetWindowRect(frame, &outer);
  EXPECT_TRUE(IsWindowVisible(VstEditorView(p)));
  EXPECT_FALSE(IsWindowVisible(VstEditorParameterView(p)));
  EXPECT_EQ(MenuState(frame, kVstEditorCmdPluginDialog), "enabled checked");
  EXPECT_EQ(MenuState(frame, kVstEditorCmdParameterDialog), "enabled");
  (void)SendMessage(frame, WM_COMMAND, kVstEditorCmdParameterDialog, 0);
  EXPECT_FALSE(IsWindowVisible(VstEditorView(p)));
  EXPECT_TRUE(IsWindowVisible(VstEditorParameterView(p)));
  EXPECT_EQ(MenuState(frame, kVstEditorCmdParameterDialog), "enabled checked");
  RECT wide{};
  GetWindowRect(frame, &wide);
  // Borders are the same in both measurements and cancel out, so the frame must grow by exactly
  // the difference of the two views, 350.
  EXPECT_EQ((wide.right - wide.left) - (outer.right - outer.left), 590 - 240) << "the frame fits the view";
  // A size the plug-in asks for while its editor is hidden changes nothing.
  (void)testing::HostCallFromPlugin(*p, vst2::audioMasterSizeWindow, 320, 200);
  EXPECT_EQ(ClientSize(VstEditorParameterView(p)), "590 x 250");
  (void)SendMessage(frame, WM_COMMAND, kVstEditorCmdPluginDialog, 0);
  EXPECT_TRUE(IsWindowVisible(VstEditorView(p)));
  // The editor returns at its own 240 x 120, so the 320 x 200 asked for while it was hidden was
  // not kept for later either.
  EXPECT_EQ(ClientSize(VstEditorView(p)), "240 x 120");
  RECT back{};
  GetWindowRect(frame, &back);
  EXPECT_EQ(back.right - back.left, outer.right - outer.left);
  delete p;
}

// Needs no window or plug-in: the mapping is a function of the old map and the choice. With Shift
// the chosen parameter goes to fader k and the following ones to the faders after it, with -1 for
// none.
TEST(VstParameterView, AChosenParameterAndShiftMapTheFaders) {
  const VstFaderMap identity{0, 1, 2, 3, 4, 5, 6, 7};
  const struct {
    const char* name;
    // k is the fader counted from 0 and selection the line in its list, where 0 is "None".
    // Selection 5 thus means parameter 4. With 8 parameters and Shift, faders 0 to 3 get 4 to 7
    // and the rest get -1.
    int k, selection;
    int32_t parameters;
    bool shift;
    VstFaderMap expected;
  } cases[] = {
      {"parameter 5 on the first fader", 0, 5, 20, false, {4, 1, 2, 3, 4, 5, 6, 7}},
      {"parameter 5 with Shift: 5..12", 0, 5, 20, true, {4, 5, 6, 7, 8, 9, 10, 11}},
      {"past the last parameter: none", 0, 5, 8, true, {4, 5, 6, 7, -1, -1, -1, -1}},
      {"None with Shift clears the rest", 3, 0, 20, true, {0, 1, 2, -1, -1, -1, -1, -1}},
      {"the last fader", 7, 1, 20, true, {0, 1, 2, 3, 4, 5, 6, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseVstFaderParameter(identity, c.k, c.selection, c.parameters, c.shift), c.expected) << c.name;
  }
}

// The file dialogs answered in place of the user: each with the next path
// queued, every question remembered as "title|filter|name".
class FileAnswers {
 public:
  FileAnswers() {
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      // The question is recorded before the queue is looked at, so a cancelled dialog appears in
      // Asked() as well.
      asked_ += q.text + "|" + q.filter + "|" + q.initialName + "\n";
      // An empty queue plays the user who cancels: 0 is returned and no path is handed back.
      // Otherwise 1 accepts the dialog with the path placed in q.paths.
      if (paths_.empty()) return 0;
      q.paths = {paths_.front()};
      paths_.erase(paths_.begin());
      return 1;
    });
  }
  // The installed answerer holds this object's address, so it has to be removed before the object
  // is gone.
  ~FileAnswers() { ui::SetDialogAnswerer({}); }
  // A copy would not be the object the answerer points to, and destroying it would remove the
  // answerer while the first object still needs it.
  FileAnswers(const FileAnswers&) = delete;
  FileAnswers& operator=(const FileAnswers&) = delete;
  void Queue(const std::filesystem::path& path) { paths_.push_back(path.string()); }
  [[nodiscard]] const std::string& Asked() const { return asked_; }

 private:
  std::vector<std::string> paths_;
  std::string asked_;
};

TEST_F(VstEditorWindow, PatchesAndBanksGoThroughTheWindowsMenu) {
  // mkdtemp replaces the X's in place, so name holds the real folder only after the call; dir is
  // made from it afterwards for that reason.
  std::string name = rx::ScratchFolder() + "/rx_vst_editor_XXXXXX";
  ASSERT_NE(mkdtemp(name.data()), nullptr);
  const std::filesystem::path dir = name;
  FileAnswers files;
  VSTPlugin* p = Load("gain");
  ASSERT_TRUE(ShowVstEditor(p, ""));
  const HWND frame = VstEditorFrame(p);
  ASSERT_TRUE(p->SetParameter(0, 0.25f));
  // Saved under the name the user typed, with the extension forced.
  files.Queue(dir / "mine.txt");
  (void)SendMessage(frame, WM_COMMAND, kVstEditorCmdSavePatch, 0);
  // The typed ".txt" is replaced, not kept in front of the new extension. The bank below, typed
  // without an extension, simply gains ".fxb".
  const std::filesystem::path patch = dir / "mine.fxp";
  ASSERT_TRUE(std::filesystem::exists(patch)) << Told();
  EXPECT_EQ(ReadBytes(patch), VstPresetFileBytes(*p, VstPresetKind::kProgram));
  files.Queue(dir / "all");
  (void)SendMessage(frame, WM_COMMAND, kVstEditorCmdSaveBank, 0);
  ASSERT_TRUE(std::filesystem::exists(dir / "all.fxb"));
  // A bank header of 156 bytes, then three programs, each a 56-byte header and four 4-byte
  // parameters: 156 + 3 * 72 = 372.
  EXPECT_EQ(ReadBytes(dir / "all.fxb").size(), 156u + 3u * (56u + 16u));
  // Loaded back, the patch sets the parameter and the fader shows it.
  ASSERT_TRUE(p->SetParameter(0, 0.9f));
  files.Queue(patch);
  (void)SendMessage(frame, WM_COMMAND, kVstEditorCmdLoadPatch, 0);
  EXPECT_FLOAT_EQ(p->GetParameter(0), 0.25f);
  // 0.25 * 200 = 50. The value was changed to 0.9 before the load, so a fader left unrefreshed
  // would not pass.
  EXPECT_EQ(SendDlgItemMessage(VstEditorParameterView(p), kVstParameterFirstFader, TBM_GETPOS, 0, 0), 50);
  EXPECT_EQ(p->GetProgramName(p->GetProgram()), "mine") << "the program is named after the file";
  // A damaged patch is refused and said so; the value stays.
  std::vector<uint8_t> bytes = ReadBytes(patch);
  // The whole patch has 56 + 16 = 72 bytes. Cut to 60, it still holds the first parameter's 0.25,
  // so the 0.75 expected below shows that a short file is not applied even in part.
  bytes.resize(60);
  WriteBytes(dir / "cut.fxp", bytes);
  ASSERT_TRUE(p->SetParameter(0, 0.75f));
  files.Queue(dir / "cut.fxp");
  (void)SendMessage(frame, WM_COMMAND, kVstEditorCmdLoadPatch, 0);
  EXPECT_FLOAT_EQ(p->GetParameter(0), 0.75f);
  EXPECT_NE(Told().find("could not be read as a patch"), std::string::npos) << Told();
  // Cancelled, nothing happens.
  (void)SendMessage(frame, WM_COMMAND, kVstEditorCmdLoadBank, 0);
  // The queue is empty by now, so the dialog for the bank was cancelled.
  EXPECT_FLOAT_EQ(p->GetParameter(0), 0.75f);
  // Saving proposes the current program's name ("Unity" at first).
  EXPECT_EQ(files.Asked(),
            "save patch|VST Presets|*.fxp|All|*.*|||Unity.fxp\n"
            "Save bank|VST Banks|*.fxb|All|*.*|||Unity.fxb\n"
            "Load patch|VST Presets|*.fxp|All|*.*|||\n"
            "Load patch|VST Presets|*.fxp|All|*.*|||\n"
            "Load bank|VST Banks|*.fxb|All|*.*|||\n");
  delete p;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The space bar in a plug-in's window plays or stops, once per press and
// not in an edit field; the window's own other key-downs and those of the
// editor's view go no further, the parameter view's controls keep theirs,
// and keys of other windows pass by.
TEST_F(VstEditorWindow, TheSpaceBarInAPluginsWindowPlaysOrStops) {
  int toggles = 0;
  // The action refers to the local counter, so it is replaced by an empty one before this test
  // returns.
  SetVstEditorSpaceAction([&] { ++toggles; });
  // Two plug-ins are needed: this one shows only the parameter view with its faders, lists and
  // text fields, the other one has an editor view.
  VSTPlugin* plain = Load("gain");
  VSTPlugin* drawn = Load("editor");
  ASSERT_TRUE(ShowVstEditor(plain, "")) << Told();
  ASSERT_TRUE(ShowVstEditor(drawn, "")) << Told();
  const HWND params = VstEditorParameterView(plain);
  ASSERT_NE(params, nullptr);
  ASSERT_NE(VstEditorView(drawn), nullptr);
  const HWND other = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  enum Target { kFrame, kFader, kChoice, kValueField, kEditorView, kOther };
  const auto window = [&](Target t) -> HWND {
    switch (t) {
      case kFrame: return VstEditorFrame(plain);
      case kFader: return GetDlgItem(params, kVstParameterFirstFader);
      case kChoice: return GetDlgItem(params, kVstParameterFirstChoice);
      case kValueField: return GetDlgItem(params, kVstParameterFirstText);
      case kEditorView: return VstEditorView(drawn);
      case kOther: return other;
    }
    return nullptr;
  };
  // Bit 30 of a key message's lParam says that the key was already down, which marks an
  // auto-repeat. Such a space is still taken, but it must not toggle playback again.
  constexpr LPARAM kRepeat = 0x40000000;
  const struct {
    const char* name;
    Target target;
    UINT message;
    WPARAM key;
    LPARAM lParam;
    // Whether the key goes no further. It is separate from the toggle count: a letter on the frame
    // is taken with no toggle, while a space in a value field is left for the field.
    bool taken;
    int toggles;
  } cases[] = {
      {"space on the frame", kFrame, WM_KEYDOWN, VK_SPACE, 0, true, 1},
      {"space on a fader", kFader, WM_KEYDOWN, VK_SPACE, 0, true, 1},
      {"space auto-repeated", kFader, WM_KEYDOWN, VK_SPACE, kRepeat, true, 0},
      {"space typed as a character", kChoice, WM_CHAR, ' ', 0, true, 1},
      {"space in the editor's view", kEditorView, WM_KEYDOWN, VK_SPACE, 0, true, 1},
      {"space in a value field", kValueField, WM_KEYDOWN, VK_SPACE, 0, false, 0},
      {"space in another window", kOther, WM_KEYDOWN, VK_SPACE, 0, false, 0},
      {"a letter on the frame", kFrame, WM_KEYDOWN, 'A', 0, true, 0},
      {"a letter in the editor's view", kEditorView, WM_KEYDOWN, 'A', 0, true, 0},
      {"an arrow on a fader", kFader, WM_KEYDOWN, VK_RIGHT, 0, false, 0},
      {"a character on the frame", kFrame, WM_CHAR, 'a', 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND target = window(c.target);
    ASSERT_NE(target, nullptr);
    MSG msg{};
    msg.hwnd = target;
    msg.message = c.message;
    msg.wParam = c.key;
    msg.lParam = c.lParam;
    const int before = toggles;
    // The message is handed straight to the filter and never dispatched, so the result shows the
    // filter's decision alone and not what a control does with the key.
    EXPECT_EQ(TakeVstEditorKey(msg), c.taken);
    EXPECT_EQ(toggles - before, c.toggles);
  }
  SetVstEditorSpaceAction({});
  DestroyWindow(other);
  delete plain;
  delete drawn;
}

}  // namespace
}  // namespace rx
