// Any bytes as the body of a frame from another program: decoded without
// reading past the bytes, and a decoded frame written again reads back the
// same (what one program sends, the other reads as sent).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/ipcframe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace ipc = rx::platform::ipc;
  const std::string body(reinterpret_cast<const char*>(data), size);
  ipc::Frame f;
  if (!ipc::DecodeFrame(body, &f)) return 0;
  const std::string again = ipc::EncodeFrame(f);
  ipc::Frame g;
  if (again.size() < 4 || !ipc::DecodeFrame(again.substr(4), &g)) std::abort();
  if (g.kind != f.kind || g.target != f.target || g.message != f.message || g.name != f.name ||
      g.wParam != f.wParam || g.lParam != f.lParam || g.bits != f.bits || g.text != f.text ||
      g.result != f.result || g.delivered != f.delivered)
    std::abort();
  return 0;
}
