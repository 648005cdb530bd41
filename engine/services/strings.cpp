#include "engine/services/strings.h"

#include <cstring>
#include <mutex>

#include "engine/core/failure.h"

#if __has_include("platform/base/strings.h")
#include "platform/base/strings.h"
#define RX_HAVE_STRING_TABLE 1
#endif

namespace rx {

namespace {

constexpr size_t kResStringBufferSize = 2048;

// The table text of an id; empty when the id has none.
std::string TableText(int id) {
#ifdef RX_HAVE_STRING_TABLE
  if (rx::platform::HasStringTableText(id)) return rx::platform::StringTableText(id);
  return {};
#else
  // Until the string table is there only the program title is known.
  if (id == 179) return "%v";
  return {};
#endif
}

void ReplaceProductTitle(std::string& text) {
#ifdef RX_HAVE_STRING_TABLE
  text = rx::platform::ExpandProgramName(std::move(text));
#else
  size_t pos = 0;
  while ((pos = text.find("%v", pos)) != std::string::npos) {
    text.replace(pos, 2, kProductTitle);
    pos += std::strlen(kProductTitle);
  }
#endif
}

}  // namespace

std::string ResString(int id, const char* defaultText) {
  std::string text = TableText(id);
  if (text.empty()) return defaultText ? std::string(defaultText) : std::string();
  ReplaceProductTitle(text);
  return text;
}

const char* LoadResString(int id, const char* defaultText) {
  // One buffer per thread, so that the playback and disk threads never
  // overwrite a text the user-interface thread is still using.
  thread_local char buffer[kResStringBufferSize];
  const std::string text = ResString(id, defaultText);
  size_t n = text.size();
  if (n >= kResStringBufferSize) {
    n = kResStringBufferSize - 1;
    // Do not cut a UTF-8 sequence in half.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return buffer;
}

std::string GetProductName() {
  static std::mutex lock;
  static std::string name;
  std::lock_guard<std::mutex> guard(lock);
  if (name.empty()) name = ResString(179, nullptr);
  return name;
}

std::string GetAppTitle() { return ResString(0xE000, kProductTitle); }

std::string AlreadyExistsText(const std::string& path) {
  std::string text = ResString(607, "The project\n%s\nalready exists!\nOverwrite?");
  // Put in by hand rather than as a format: a table text is no format of
  // ours, and a path is never cut to a buffer.
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
  return text;
}

std::string OverwriteCaption() { return ResString(333, "Overwrite"); }
std::string CancelCaption() { return ResString(21368, "Cancel"); }

std::string WithProductName(std::string text, const char* fallback) {
  size_t pos = text.find("%v");
  size_t len = 2;
  if (pos == std::string::npos && fallback != nullptr) {
    pos = text.find(fallback);
    len = std::strlen(fallback);
  }
  if (pos != std::string::npos) text.replace(pos, len, GetProductName());
  return text;
}

namespace {
void ShowText(int id, const char* text) { ShowMessageText(ResString(id, text).c_str(), 0x10); }
}  // namespace

void ShowNeedsRangeMessage() { ShowText(21266, "This function needs a marked Field!"); }
void ShowCannotOpenProjektMessage() { ShowText(21240, "cannot open new project!"); }
void ShowNoClipMessage() { ShowText(21268, "No clip available!"); }
void ShowClipEmptyMessage() { ShowText(21269, "The clip is empty!"); }

}  // namespace rx
