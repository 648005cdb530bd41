#pragma once
// The file dialogs of the sample-file layer, asked through the user bridge.
#include <cstdint>
#include <string>

namespace rx {

// The full path last chosen in a file dialog.
std::string& LastPathBuffer();

// Shows the program's file dialog. `filter` is a text, or a string id when
// filterId is above 0 (ids below 65537). On OK the folder and the file name
// are split into their in/out arguments, the full path goes to *result (or
// the last-path buffer when result is null) and 1 is returned; Cancel gives
// 0. In quiet mode nothing is shown and 1 is returned. flags: 0x1 save
// dialog, 0x2 multi-select, 0x8 the format import dialog (*inOutFlags = 0).
int ShowFileDialog(int titleId, std::string& folder, std::string& fileName,
                   const std::string& filter, int filterId, uint32_t flags, uint32_t* inOutFlags,
                   std::string* result);
// The same into a caller's buffer; false for a null buffer.
bool ShowFileDialogTo(std::string* result, int titleId, std::string& folder,
                      std::string& fileName, int filterId, uint32_t flags);
// With a literal filter; the path goes to the last-path buffer.
int ShowFileDialogFilter(int titleId, std::string& folder, std::string& fileName,
                         const std::string& filter);
// The open dialog used with preview; the path goes to the last-path buffer.
int ShowOpenFileDialogPreview(int titleId, std::string& folder, std::string& fileName,
                              int filterId);

}  // namespace rx
