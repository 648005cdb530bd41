#pragma once
// A project window's document: whether its window may close (the transport,
// the arrangements that use it, the save question), the checks and menu
// rules its commands share, and the saves of its project. All on the
// user-interface thread.
#include <cstdint>
#include <string>

#include "engine/core/records.h"
#include "engine/recording/record_transport.h"
#include "platform/ui/win/docview.h"

class CCmdUI;

namespace rx {

struct ProjektInfo;

// String-table texts of the close question and the saves.
inline constexpr int kTextChangedNotSaved = 21280;  // "The project \n%s\nwas changed and not saved!..."
inline constexpr int kTextSaveProject = 21281;
inline constexpr int kTextDoNotSave = 21282;
// "Cancel" is kTextCancel (21368) of the recording transport.
inline constexpr int kTextReadOnlyProject = 21369;
inline constexpr int kTextOnlyWaveProjects = 21254;
inline constexpr int kTextWriteProtectedSources = 605;
inline constexpr int kTitleSaveProjectAs = 21293;
inline constexpr int kFilterWave = 21265;
inline constexpr int kFilterRamWave = 21263;
inline constexpr int kFilterVip = 21429;
inline constexpr int kFilterMp3 = 672;

// "Flags" bit that switches the enabling rules on (the settings set it at
// start); while it is clear every command with a handler stays enabled.
inline constexpr uint32_t kFlagsEnablingRules = 0x80;
// A wave project written whole as a wave file rather than as a project file.
inline constexpr uint32_t kPiSaveAsWaveFile = 0x100;
// State bits of a project window's project. Closing is the bit the overview
// worker and the disk cache already skip a project by. Destroyed has a bit
// of its own: 0x4000 already asks the sample files to write extra chunks
// and a temporary project to delete its files, and 0x40000000 marks the
// effects' sample projects, which their clean-up closes; none of that may
// befall a wave project that stays open for an arrangement after its
// window closed.
inline constexpr uint32_t kPiStateClosing = kPiStateDeleting;
inline constexpr uint32_t kPiStateDestroyed = 0x80000000u;
// The user may make a read-only project writable (its files reopen for writing).
inline constexpr uint32_t kPiStateMayBeWritable = 0x8000000u;

// The question 21280 with the project's file name in it: asked before a
// project's unsaved changes could be lost or must be saved first.
std::string ChangedNotSavedText(const ProjektInfo* project);

// ---- saves ------------------------------------------------------------------------------
// Rewrites a hard-disk wave project's header after a destructive edit. 1
// when it was written (the changed count is then 0); 0 for no project, a
// failed write, and for every project that is not a hard-disk wave project
// (nothing of theirs was saved).
[[nodiscard]] int SaveHDProjektHeaderNow(ProjektInfo* project);
// Installs SaveHDProjektHeaderNow as the handler of QuickSaveHDProjekt, which
// the destructive edits call. Start-up, before any project opens.
void InstallDocumentSaves();

// Saves the project to its own file. TRUE on success (changed count 0,
// undo snapshots marked changed, recent-file entry when asked).
[[nodiscard]] int SaveProjekt(ProjektInfo* project, int ask, int addToRecentFiles, uint32_t writerOption);
// "Save": Save As for a project without a file of its own, else SaveProjekt.
[[nodiscard]] int SaveProjektCommand(ProjektInfo* project);
// "Save As": the new file is written first (through a temporary file); only
// when it is complete does the project take the new name and its side
// files follow. FALSE on cancel or failure with the project unchanged.
[[nodiscard]] int SaveProjektAs(ProjektInfo* project, int addToRecentFiles, const char* proposedName,
                                const char* suffix, int saveCopy, uint32_t writerOption);

// ---- closing ----------------------------------------------------------------------------
// Whether the project's window may close now: playback of it stops and the
// window stays, a wave project an open arrangement plays from is hidden, a
// recording into it stops, a changed project asks to be saved (its clips,
// "Undo" and "Preview" never ask; hard-disk projects save their header when
// destroyed). Null or a project no longer open: TRUE.
[[nodiscard]] int CanCloseProjektWindow(ProjektInfo* project);

// ---- checks before an operation (each tells the user why it refuses) ---------------------
[[nodiscard]] int CheckWaveProjektWritable(ProjektInfo* project, int allowVirtualWave);
[[nodiscard]] int CheckProjektWritable(ProjektInfo* project, int showMessage, int refuseVirtual);
[[nodiscard]] int CheckObjectSourcesWritable(ProjektInfo* project);
// Selected objects of an arrangement (0 for other kinds).
[[nodiscard]] int CountSelectedObjects(const ProjektInfo* project, int skipMode8Sources, int onlyWithSource);
// Objects (selected or not) whose source has sample-mode bit 8.
[[nodiscard]] int CountObjectsOfMode8Sources(const ProjektInfo* project);
// Selected objects a destructive process can change; 0 when any selected
// one cannot (no source, a source of mode 8 or 0x8000, a one-track source
// whose sample is not two-channel).
[[nodiscard]] int CountProcessableSelectedObjects(const ProjektInfo* project);

// ---- enabling rules of the menu items ---------------------------------------------------
// Each does nothing while "Flags" bit 0x80 is clear.
void EnableIfWaveProjektEditable(const ProjektInfo* project, CCmdUI* cmdUI, int option);
void EnableIfNotWriteProtected(const ProjektInfo* project, CCmdUI* cmdUI);
void EnableIfWaveProjektHasContent(const ProjektInfo* project, CCmdUI* cmdUI, int option);
// Destructive processing: no recording, and a wave project with content
// that is neither write protected nor of mode 8 / 0x8000, an arrangement
// with a selected object of a usable source, or a wave-file edit with content.
void EnableIfProcessable(const ProjektInfo* project, CCmdUI* cmdUI);
// Processing of an object's channels: a two-channel source is needed.
void EnableIfObjectProcessable(const ProjektInfo* project, CCmdUI* cmdUI);
// Paste: the clip of the project's kind has content and the project is
// neither the clip nor read-only.
void EnableIfClipUsable(const ProjektInfo* project, CCmdUI* cmdUI);
void EnableIfObjectsSelected(const ProjektInfo* project, CCmdUI* cmdUI);
void EnableIfVirtualProjekt(const ProjektInfo* project, CCmdUI* cmdUI, int option);
void EnableIfVirtualRangeMarked(const ProjektInfo* project, CCmdUI* cmdUI);

// The document of one project window: it owns its project from the moment
// it is bound to it.
class CVel4Doc : public CDocument {
  DECLARE_DYNCREATE(CVel4Doc)
 public:
  CVel4Doc() = default;
  ~CVel4Doc() override;

  ProjektInfo* Projekt() const { return project_; }
  // Binds the project the new-project command made (ownership moves here).
  void AttachProjekt(ProjektInfo* project) { project_ = project; }
  // The child frame; the template writes it right after making the frame.
  CFrameWnd* Frame() const { return frame_; }
  void SetFrame(CFrameWnd* frame) { frame_ = frame; }

  BOOL OnNewDocument() override;
  BOOL OnSaveDocument(const char*) override { return TRUE; }
  BOOL CanCloseFrame(CFrameWnd* frame) override;
  // While recording, the commands the recording filter refuses are
  // swallowed; then the message map, then the document's command table
  // (doc_command_table.h): a command whose rule disables it does nothing.
  BOOL OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Null until the main frame hands every project window the menu made
  // again (SetProjectWindowMenus); the frame owns it, not the document.
  HMENU GetDefaultMenu() override { return defaultMenu_; }
  void SetDefaultMenu(HMENU menu) { defaultMenu_ = menu; }

 private:
  // The destructor's release of an open project (stop, delete, tell peers).
  static void ReleaseProject(ProjektInfo* project);
  ProjektInfo* project_ = nullptr;
  CFrameWnd* frame_ = nullptr;
  HMENU defaultMenu_ = nullptr;
};

}  // namespace rx
