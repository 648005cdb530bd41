#include "shell/document/doc_commands.h"

#include <cstdio>

#include "effectui/rack/rack_commands.h"
#include "effectui/services/effect_dialog_commands.h"
#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/object_queries.h"
#include "engine/mixing/surround_commands.h"
#include "engine/project/projects.h"
#include "engine/project/undo.h"
#include "engine/services/project_engine.h"
#include "io/cd/cd_commands.h"
#include "io/formats/format_commands.h"
#include "io/online/online_commands.h"
#include "io/plugins/plugin_commands.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/document/doc_command_table.h"
#include "shell/document/popup_commands.h"
#include "shell/document/vel4_doc.h"
#include "shell/objecteditor/object_editor_commands.h"
#include "shell/services/project_shell.h"
#include "shell/services/project_view.h"
#include "shell/services/settings_flags.h"
#include "shell/services/wave_undo.h"
#include "shell/undo/undo_dialogs.h"
#include "shell/view/markers.h"
#include "shell/view/section.h"
#include "shell/wizards/wizard_commands.h"

namespace rx {

namespace {

bool IsWave(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektWave; }
bool IsVirtual(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
bool IsWaveEdit(const ProjektInfo* p) { return IsVirtual(p) && (p->pi_Flags & kPiWaveView) != 0; }
bool IsPlainVirtual(const ProjektInfo* p) { return IsVirtual(p) && !IsWaveEdit(p); }
bool IsWriteProtected(const ProjektInfo* p) {
  return IsWave(p) && (p->pi_FileFlags & kSiDisk) != 0 && (p->pi_Flags & kPiReadOnlyData) != 0 &&
         (p->pi_StateFlags & kPiStateMayBeWritable) == 0;
}
bool HasLength(const ProjektInfo* p) { return p != nullptr && p->pi_Length > 0; }

// The project flag of an arrangement whose crossfade is being edited.
constexpr uint32_t kPiCrossfadeEditing = 0x20000;
// "UndoFlags" bit 0: undo of arrangements on.
bool ArrangementUndoOn() { return (GetWaveUndoSettings().undoFlags & 0x1) != 0; }

// The items that show the monitoring of the other program's recording
// modes; this program never offers them.
bool IsForeignMonitoringItem(uint32_t id) {
  return id == 39697 || id == 39699 || id == 39700 || id == 39719 || id == 42324;
}

// The rules of the rows marked special that this document decides; the
// others stay as the framework leaves them (enabled).
bool SpecialRule(ProjektInfo* p, uint32_t id, CCmdUI* ui) {
  auto check = [ui](bool on) {
    if (ui != nullptr) ui->SetCheck(on ? 1 : 0);
  };
  if (IsForeignMonitoringItem(id)) return false;
  switch (id) {
    case 32968:  // undo
      if (IsWave(p)) return CanUndoRangeStep(p) != 0;
      if (IsVirtual(p)) {
        return ArrangementUndoOn() && p->pi_UndoPosition + 1 < p->pi_UndoCount &&
               (p->pi_Flags & kPiCrossfadeEditing) == 0;
      }
      return false;
    case 32969:  // redo
      if (IsWave(p)) return CanRedoRangeStep(p) != 0;
      if (IsVirtual(p)) return ArrangementUndoOn() && p->pi_UndoPosition > 0;
      return true;
    case 32787: case 32788: case 32789:
      check(p != nullptr && p->pi_Displays == static_cast<int32_t>(id - 32786));
      return true;
    case 32781:
      check(p != nullptr && p->pi_RangeInfo.ri_Left == 0 && p->pi_RangeInfo.ri_Right == p->pi_Length);
      return true;
    case 32782:
      check(p != nullptr && p->pi_RangeInfo.ri_Left == 0 && p->pi_RangeInfo.ri_Right == 0);
      return true;
    case 32783:
      check(p != nullptr && p->pi_RangeInfo.ri_Left == p->pi_Length && p->pi_RangeInfo.ri_Right == p->pi_Length);
      return true;
    default:
      break;
  }
  return true;
}

bool RuleAllows(ProjektInfo* p, const DocCommandRow& row, uint32_t id, CCmdUI* ui) {
  if (IsForeignMonitoringItem(id)) return false;
  switch (row.rule) {
    case DocRule::kAlways: case DocRule::kNoAction: return true;
    case DocRule::kSpecial: return SpecialRule(p, id, ui);
    case DocRule::kDisabled: return false;
    case DocRule::kProcessable:
      return !IsRecordingRunning() &&
             ((IsWave(p) && HasLength(p) && !IsWriteProtected(p) && (p->pi_FileFlags & (0x8 | 0x8000)) == 0) ||
              (IsPlainVirtual(p) && HasLength(p) && CountSelectedObjects(p, 1, 1) > 0) ||
              (IsWaveEdit(p) && HasLength(p)));
    case DocRule::kObjectProcessable:
      return !IsRecordingRunning() && HasLength(p) &&
             ((IsWave(p) && !IsWriteProtected(p)) || (IsVirtual(p) && CountProcessableSelectedObjects(p) > 0));
    case DocRule::kObjectsSelected: return IsPlainVirtual(p) && CountSelectedObjects(p, 0, 0) > 0;
    case DocRule::kVirtualRangeMarked:
      return IsPlainVirtual(p) && p->pi_RangeInfo.ri_Left != p->pi_RangeInfo.ri_Right;
    case DocRule::kVirtual: return IsVirtual(p);
    case DocRule::kVirtualNotWaveEdit: case DocRule::kPlainVirtual: return IsPlainVirtual(p);
    case DocRule::kWaveEditable: return IsWave(p) && HasLength(p) && !IsWriteProtected(p);
    case DocRule::kWaveEditableOrWaveEdit:
      return (IsWave(p) && HasLength(p) && !IsWriteProtected(p)) || IsWaveEdit(p);
    case DocRule::kNotWave: return p != nullptr && !IsWave(p) && !IsWaveEdit(p);
    case DocRule::kNotWriteProtected: return p != nullptr && !IsWriteProtected(p);
    case DocRule::kCrossfadeEditing: return p != nullptr && (p->pi_Flags & kPiCrossfadeEditing) != 0;
  }
  return true;
}

// The command of an area this version does not have: its own entry refuses.
int RunInArea(ProjektInfo* p, DocArea area, uint32_t id) {
  const int i = static_cast<int>(id);
  switch (area) {
    case DocArea::kEffectDialogs: return RunEffectDialogCommand(p, i);
    case DocArea::kEffectRack: return RunRackCommand(p, i);
    case DocArea::kPlugins: return RunPluginCommand(p, i);
    case DocArea::kSurround: return RunSurroundCommand(p, i);
    case DocArea::kObjectEditor: return RunObjectEditorCommand(p, i);
    case DocArea::kFormats: return RunFormatCommand(p, i);
    case DocArea::kCd: return RunCdCommand(p, i);
    case DocArea::kWizards: return RunWizardCommand(p, i);
    case DocArea::kOnline: return RunOnlineCommand(p, i);
    case DocArea::kNone: break;
  }
  return 0;
}

void Refresh(ProjektInfo* p, int changedLayout) {
  if (changedLayout) (void)RefreshProjectWindow(p, 0);
  else RedrawArrangement(p);
}

// "Das Arrangement hat eine Länge von ..." counts CD seconds (44100 per
// second) whatever the project's rate: the figures are for a CD.
void ShowArrangementLength(ProjektInfo* p) {
  const int64_t length = GetVipEndPosition(p, 0);
  char text[256];
  std::snprintf(text, sizeof text,
                "Das Arrangement hat eine L\xC3\xA4nge von %lld Samples, das entspricht %lld Sekunden, "
                "entspricht %lld Minuten",
                static_cast<long long>(length), static_cast<long long>(length / 44100),
                static_cast<long long>(length / 2646000));
  ShowMessageText(text, 0x40);
}

// Handlers of the document's own commands; 0 = the id has none here.
int RunOwnCommand(ProjektInfo* p, uint32_t id) {
  switch (id) {
    case 32968: Refresh(p, UndoProjektStep(p, 0)); return 1;
    case 32969: Refresh(p, RedoProjektStep(p)); return 1;
    case 33046:
      if (!IsVirtual(p)) return 0;
      DeleteAllUndoSnapshots(p);
      return 1;
    case 33383:
      if (!IsVirtual(p)) return 0;
      ShowUndoHistory(p);
      return 1;
    case 32775: ShowWholeProject(p, true, true); return 1;
    case 32768: SectionToStart(p); return 1;
    case 32778: SectionToEnd(p); return 1;
    case 32769: SectionPageLeft(p, false); return 1;
    case 32770: SectionPageLeft(p, true); return 1;
    case 32777: SectionPageRight(p, false); return 1;
    case 32776: SectionPageRight(p, true); return 1;
    case 32773: RangeAsSection(p); return 1;
    case 32771: ZoomOneSamplePerPixel(p); return 1;
    case 32772: ZoomIn(p, 0); return 1;
    case 32774: ZoomOut(p, 0); return 1;
    case 32794: ZoomInVertical(p); return 1;
    case 32978: JumpToMarker(p, false, true); return 1;
    case 32979: JumpToMarker(p, false, false); return 1;
    case 33807: JumpToMarker(p, true, true); return 1;
    case 33808: JumpToMarker(p, true, false); return 1;
    case 32976: case 33805:
      if (!IsVirtual(p)) return 0;
      JumpToObjectEdge(p, id == 33805, true);
      return 1;
    case 32977: case 33806:
      if (!IsVirtual(p)) return 0;
      JumpToObjectEdge(p, id == 33806, false);
      return 1;
    case 33764: ShowArrangementLength(p); return 1;
    case 57603: return SaveProjektCommand(p);
    case 57604: return SaveProjektAs(p, 1, nullptr, nullptr, 0, 0);
    default: break;
  }
  if (id >= 33026 && id <= 33035) {
    (void)SetMarker(p, static_cast<int>(id - 33025), p->pi_RangeInfo.ri_Left);
    return 1;
  }
  if (id >= kPopupCommandFirst && id <= kPopupCommandLast) return RunPopupCommand(p, id);
  return -1;
}

}  // namespace

bool UpdateDocCommand(ProjektInfo* project, const DocCommandRow& row, uint32_t id, CCmdUI* ui) {
  // While "Flags" bit 0x80 is clear every command with a handler stays enabled.
  if (!SettingsFlag(1, kFlagsEnablingRules) && !IsForeignMonitoringItem(id)) return true;
  return RuleAllows(project, row, id, ui);
}

int RunDocCommand(ProjektInfo* project, const DocCommandRow& row, uint32_t id) {
  if (project == nullptr || !UpdateDocCommand(project, row, id, nullptr)) return 0;
  if (row.rule == DocRule::kNoAction) return 1;
  if (row.area != DocArea::kNone) return RunInArea(project, row.area, id);
  const int r = RunOwnCommand(project, id);
  return r < 0 ? 0 : r;
}

bool IsDocCommandPending(uint32_t id) {
  const DocCommandRow* row = FindDocCommand(id);
  if (row == nullptr || row->rule == DocRule::kNoAction || row->area != DocArea::kNone) return false;
  if (id >= 33026 && id <= 33035) return false;
  if (id >= kPopupCommandFirst && id <= kPopupCommandLast) return false;
  switch (id) {
    case 32968: case 32969: case 33046: case 33383: case 32775: case 32768: case 32778: case 32769:
    case 32770: case 32777: case 32776: case 32773: case 32771: case 32772: case 32774: case 32794:
    case 32978: case 32979: case 33807: case 33808: case 32976: case 33805: case 32977: case 33806:
    case 33764: case 57603: case 57604:
      return false;
    default:
      return true;
  }
}

}  // namespace rx
