#pragma once
// The commands 34600 to 36399 stand for the items of the last popup list a
// project window showed; the list's kind says what they do (1 the undo
// steps, 2 the redo steps, ...). Before any popup they do nothing.
// User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;

inline constexpr uint32_t kPopupCommandFirst = 34600;
inline constexpr uint32_t kPopupCommandLast = 36399;

inline constexpr int kPopupNone = 0;
inline constexpr int kPopupUndoList = 1;
inline constexpr int kPopupRedoList = 2;

// The kind of the list whose items the commands now stand for.
[[nodiscard]] int PopupCommandKind();
void SetPopupCommandKind(int kind);

// Runs item `id` - 34600 of the current list on the project. 0 when the
// kind gives the item no action here (nothing changes), else 1.
int RunPopupCommand(ProjektInfo* project, uint32_t id);

}  // namespace rx
