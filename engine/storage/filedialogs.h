#pragma once
// The file dialogs of the sample-file layer. They are shown by the shell's
// file dialog (shell/services/storage_filedialog.h), which asks through the
// user bridge when no window can be shown.
#include <cstdint>
#include <string>
#include <vector>

namespace rx {

// The title of the dialog that picks wave projects to delete; with it the
// OK button reads "Delete".
inline constexpr int kDeleteProjectsTitleId = 21261;

// The flags of ShowFileDialog.
inline constexpr uint32_t kFileDialogSave = 0x1;
inline constexpr uint32_t kFileDialogMultiSelect = 0x2;
inline constexpr uint32_t kFileDialogDumpBox = 0x4;
inline constexpr uint32_t kFileDialogFormatImport = 0x8;
// With kFileDialogSave: the dialog asks before a chosen file that exists is
// replaced, for a caller that does not ask that itself. Without it a save
// dialog takes any name and the caller asks.
inline constexpr uint32_t kFileDialogAskReplace = 0x100;

// The full path last chosen in a file dialog.
std::string& LastPathBuffer();
// The filter (1 the first of the list) that the dialogs share: the next one
// starts with it, and each chosen file keeps the one it was chosen under.
void SetFileDialogFilterIndex(unsigned index);
[[nodiscard]] unsigned FileDialogFilterIndex();

// Shows the program's file dialog. `filter` is a text, or a string id when
// filterId is above 0 (ids below 65537). On OK the folder and the file name
// are split into their in/out arguments, the folder becomes the newest
// recent folder, the full path goes to *result (or the last-path buffer
// when result is null) and 1 is returned; Cancel gives 0. In quiet mode
// nothing is shown and 1 is returned. flags: 0x1 save dialog, 0x2
// multi-select, 0x4 the "Import as dump" box (its state is bit 0x4 of
// *inOutFlags, in and out), 0x8 the format import dialog (*inOutFlags = 0),
// kFileDialogAskReplace the dialog's own question before replacing.
int ShowFileDialog(int titleId, std::string& folder, std::string& fileName,
                   const std::string& filter, int filterId, uint32_t flags, uint32_t* inOutFlags,
                   std::string* result);
// The same with every chosen path (several with multi-select); in quiet
// mode 1 without any path.
int ShowFileDialogPaths(int titleId, std::string& folder, std::string& fileName,
                        const std::string& filter, int filterId, uint32_t flags,
                        uint32_t* inOutFlags, std::vector<std::string>* paths);
// The same into a caller's buffer; false for a null buffer.
bool ShowFileDialogTo(std::string* result, int titleId, std::string& folder,
                      std::string& fileName, int filterId, uint32_t flags);
// With a literal filter; the path goes to the last-path buffer.
int ShowFileDialogFilter(int titleId, std::string& folder, std::string& fileName,
                         const std::string& filter);
// The open dialog used with preview; the path goes to the last-path buffer.
int ShowOpenFileDialogPreview(int titleId, std::string& folder, std::string& fileName,
                              int filterId);

// "Delete Wave Project(s)...": the user picks project files, confirms, and
// each project (closed first when open, after asking) is deleted with its
// sample, part and peak files. Stops at a project that stays open. The
// number of projects whose files were all deleted.
int DeleteWaveProjectsDialog(int titleId, std::string& folder, int filterId);

}  // namespace rx
