#include "platform/ui/program_start.h"

#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstring>

#include "platform/base/folders.h"
#include "platform/base/strings.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/win/environment.h"

#ifndef RX_VERSION
#define RX_VERSION "0.1.0"
#endif

namespace rx::ui {

int RunProgram(const ProgramInfo& info, int argc, char** argv) {
  QApplication app(argc, argv);
  rx::ui::InstallQtUserBridge();
  QApplication::setApplicationName(info.name);
  rx::platform::SetProgramName(info.name);
  QApplication::setApplicationVersion(RX_VERSION);
  if (!rx::platform::EnsureSettingsFolder()) {
    std::fprintf(stderr, "%s: cannot create the settings folder %s\n", info.name,
                 rx::platform::SettingsFolder().c_str());
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", info.name, RX_VERSION);
      return 0;
    }
  }
  QMainWindow window;
  window.setWindowTitle(info.title);
  window.resize(1024, 700);
  window.show();
  return rx::ui::win::RunMainLoop();
}

}  // namespace rx::ui
