#include "shell/services/fx_progress_window.h"

#include <memory>
#include <string>

#include "engine/edit/fx_engine.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/app.h"
#include "shell/services/abort_window.h"

namespace rx {
namespace {

// One run at a time has the window.
std::unique_ptr<CAbortWindow>& Window() {
  static std::unique_ptr<CAbortWindow> window;
  return window;
}

std::string Text(int textId) {
  std::string text;
  if (!ui::dlg::LoadStringResource(static_cast<UINT>(textId), &text)) text = "Calculating Audio Effect.....";
  return text;
}

}  // namespace

void InstallFxProgressWindow() {
  SetFxProgressWindowHooks({[](int textId) {
                              Window().reset();
                              // It takes the focus, so that Esc reaches its Cancel.
                              Window() = std::make_unique<CAbortWindow>(Text(textId), true, AfxGetMainWnd());
                              // Over the middle of the program's window, where the user looks.
                              if (Window()->IsOpen() && AfxGetMainWnd() != nullptr) Window()->CenterWindow();
                            },
                            [] { Window().reset(); }});
}

void RemoveFxProgressWindow() {
  SetFxProgressWindowHooks({});
  Window().reset();
}

}  // namespace rx
