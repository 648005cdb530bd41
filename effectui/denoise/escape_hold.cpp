#include "effectui/denoise/escape_hold.h"

#include <chrono>
#include <thread>

#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

void HoldEscapeUntilReleased(int limitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  // The release only arrives through the window system's events, so the
  // wait must pump them; the operation pump drops the input it sees.
  while ((GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0 && std::chrono::steady_clock::now() < until) {
    (void)rx::ui::win::PumpForOperation(nullptr, nullptr, 0);
    if ((GetAsyncKeyState(VK_ESCAPE) & 0x8000) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
