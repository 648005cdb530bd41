#pragma once
// The tooltip of a project window, the least the views ask of it: tools
// (rectangles with a text id and a kind) found under the mouse, flags, the
// object being described, a text shown at a point and cancelled. Present
// puts the text up in the toolkit's tip window at the pointer (made on the
// first text, owned by the attached window) or takes it down. User-interface
// thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/wintypes.h"

namespace rx {

class CQV_ToolTip;

class CToolTip {
 public:
  CToolTip();
  ~CToolTip();
  CToolTip(const CToolTip&) = delete;
  CToolTip& operator=(const CToolTip&) = delete;
  struct Tool {
    RECT rect;
    int textId;
    int type;
    intptr_t extra;
  };
  void Attach(HWND window) { window_ = window; }
  [[nodiscard]] HWND Window() const { return window_; }
  // The tool's index.
  int AddTool(const RECT& rect, int textId, int type, intptr_t extra);
  void RemoveAllTools() { tools_.clear(); }
  void SetFlags(uint32_t value, uint32_t mask) { flags_ = (flags_ & ~mask) | (value & mask); }
  [[nodiscard]] uint32_t Flags() const { return flags_; }
  void SetObject(const void* object, int textId) {
    object_ = object;
    objectTextId_ = textId;
  }
  // The tool under the point (-1 none); it becomes the current one.
  int OnMouseMove(POINT point);
  // A text at (x, y) (-1, -1: at the mouse); null hides it.
  void ShowText(const char* text, int x, int y);
  // Cancel also takes the tip window down.
  void Cancel();
  // The tip window follows the text set since: up with a text that changed,
  // down without one. Nothing without an attached window.
  void Present();
  [[nodiscard]] bool IsTipWindowUp() const { return !presented_.empty(); }
  [[nodiscard]] const std::string& ShownText() const { return shown_; }
  [[nodiscard]] int CurrentTool() const { return current_; }
  [[nodiscard]] const Tool& ToolAt(int index) const { return tools_.at(static_cast<size_t>(index)); }
  [[nodiscard]] int ToolCount() const { return static_cast<int>(tools_.size()); }

 private:
  HWND window_ = nullptr;
  std::vector<Tool> tools_;
  uint32_t flags_ = 0;
  const void* object_ = nullptr;
  int objectTextId_ = 0;
  int current_ = -1;
  std::string shown_;
  POINT at_{};
  std::unique_ptr<CQV_ToolTip> popup_;
  std::string presented_;
};

}  // namespace rx
