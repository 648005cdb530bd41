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
#include <filesystem>
#include <string>
#include <thread>

#include "io/vst/vst_editor_window.h"
#include "io/vst/vst_plugin.h"
#include "platform/base/userbridge.h"
#include "platform/ui/native/native_child.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "vst_test_plugins.h"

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
  static bool Ensure() {
    static XServer server;
    return server.ok_;
  }

 private:
  XServer() {
    if (const char* d = std::getenv("DISPLAY"); d != nullptr && *d != '\0') {
      ok_ = true;
      return;
    }
    const int number = 300 + static_cast<int>(::getpid() % 500);
    const std::string name = ":" + std::to_string(number);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 100 && pid_ > 0; ++i) {
      if (std::filesystem::exists(socket)) {
        ::setenv("DISPLAY", name.c_str(), 1);
        ok_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~XServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid_ = -1;
  bool ok_ = false;
};

class VstEditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Ensure()) GTEST_SKIP() << "no X server";
    ut::ResetEnvironment();
    previous_ = platform::SetUserBridge(&bridge_);
    bridge_.SetUiThreadToCurrent();
    bridge_.SetHasMainWindow(true);
  }
  void TearDown() override {
    ut::DestroyAllWindows();
    platform::SetUserBridge(previous_);
  }
  VSTPlugin* Load(const char* variant) {
    auto* p = new VSTPlugin;
    EXPECT_EQ(p->Load(VstTestPlugin(variant)), kVstLoadOk);
    return p;
  }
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
    const uintptr_t native = VstEditorNativeWindow(p);
    EXPECT_NE(native, 0u);
    EXPECT_EQ(static_cast<uintptr_t>(Ask(*p, Probe::kEditorParent)), native) << "the plug-in got our X11 window";
    int w = 0, h = 0;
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
    EXPECT_EQ(Ask(*p, Probe::kEditorOpens), 1);
    delete p;
  }
  EXPECT_EQ(Told(), "");
}

TEST_F(VstEditorWindow, TheEditorIdlesEvery30MsWhileItsWindowLives) {
  VSTPlugin* p = Load("editor");
  ASSERT_TRUE(ShowVstEditor(p, ""));
  const intptr_t before = Ask(*p, Probe::kEditorIdles);
  ut::Advance(300);
  EXPECT_GE(Ask(*p, Probe::kEditorIdles) - before, 9);
  EXPECT_LE(Ask(*p, Probe::kEditorIdles) - before, 11);
  CloseVstEditor(p);
  EXPECT_EQ(VstEditorFrame(p), nullptr);
  EXPECT_EQ(Ask(*p, Probe::kEditorCloses), 1);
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
  auto closes = reinterpret_cast<int (*)()>(dlsym(module, "rx_test_editor_closes"));
  ASSERT_NE(closes, nullptr);
  const struct {
    const char* how;
    void (*close)(VSTPlugin*);
  } cases[] = {
      {"the user closes the window", [](VSTPlugin* p) { SendMessage(VstEditorFrame(p), WM_CLOSE, 0, 0); }},
      {"the plug-in goes", [](VSTPlugin* p) { delete p; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    VSTPlugin* p = Load("editor");
    ASSERT_TRUE(ShowVstEditor(p, ""));
    const HWND frame = VstEditorFrame(p);
    const uintptr_t native = VstEditorNativeWindow(p);
    const int before = closes();
    c.close(p);
    EXPECT_EQ(closes(), before + 1) << "effEditClose once";
    EXPECT_FALSE(IsWindow(frame));
    int w = 0, h = 0;
    EXPECT_FALSE(ui::NativeChildSize(native, &w, &h)) << "no X11 window left behind";
    if (c.close != cases[1].close) {
      EXPECT_EQ(VstEditorFrame(p), nullptr);
      EXPECT_EQ(p->Flags() & kVstPluginEditorOpen, 0u);
      delete p;
    }
  }
  dlclose(module);
}

TEST_F(VstEditorWindow, APluginWithoutAWorkingEditorIsTold) {
  const struct {
    const char* variant;
    const char* told;
    int opens;
  } cases[] = {
      {"editorrefuses", "could not open its editor", 1},
      {"gain", "has no editor of its own", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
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

}  // namespace
}  // namespace rx
