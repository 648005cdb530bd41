#pragma once
// The two plug-in strips at the end of the effect and object sections of
// the effect section window ("DirectX" and "DirectX2"): each shows and
// controls one plug-in insert slot of the page's scope (the master of the
// project page, the shown object of the object page) with an on/off
// toggle, a name button that opens the insert menu and an edit button
// that opens the plug-in's editor. On the master, two preselected built-in
// plug-ins are inserted on demand the first time a strip is used.
//
// The slots, their plug-ins and the insert menu are the plug-in host's:
// the strips reach it through PluginSlotHost, which the host fills in.
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "guikit/legacy/jn_unibutton.h"
#include "platform/ui/win/winapi.h"

namespace rx {

struct ProjektInfo;
struct PlayListEntry;
struct SampleInfo;
class CDIB;

// Options of a preselected plug-in's insert: leave it switched off unless
// it is the slot being switched, closed unless it is the one being edited.
inline constexpr uint32_t kPreselectedInsertOff = 0x80000;
inline constexpr uint32_t kPreselectedInsertNoEditor = 0x40000;
// Menu kinds of the shared command ids 34600..36399.
inline constexpr int kObjectSlotMenuKind = 26;
inline constexpr int kMasterSlotMenuKind = 28;
inline constexpr int kSlotMenuKindBetween = 17;

struct PluginSlotState {
  bool exists = false;
  bool bypassed = false;
  std::string name;  // empty when the slot holds no plug-in
};

// What the strips ask of the plug-in host; an empty hook does nothing
// (slots then count as empty).
struct PluginSlotHost {
  std::function<void()> ensurePluginList;
  // The object (when given) has a plug-in chain or slot table; without an
  // object, the master has its first chain or its slot table.
  std::function<bool(ProjektInfo*, PlayListEntry* object)> scopeHasPlugins;
  std::function<PluginSlotState(ProjektInfo*, PlayListEntry* object, int slot)> slotState;
  // Toggles the slot's bypass (switching on also clears the object's mute).
  std::function<void(ProjektInfo*, PlayListEntry* object, int slot)> toggleSlot;
  std::function<void(ProjektInfo*, PlayListEntry* object, int slot)> openEditor;
  // The insert menu at the name button's right and bottom edge (style
  // 16389 for an object slot, 16386 for the master's).
  std::function<void(ProjektInfo*, PlayListEntry* object, POINT at, int style, int slot, const std::string& name)>
      showInsertMenu;
  // The insert menu shown and answered at once: the command chosen (0
  // none), which goes to insertFromMenu as a choice of the menu does. Used
  // in place of showInsertMenu when set.
  std::function<UINT(ProjektInfo*, PlayListEntry* object, POINT at, int style, int slot, const std::string& name)>
      chooseFromInsertMenu;
  std::function<void(ProjektInfo*, SampleInfo* track, PlayListEntry* object, UINT command, int slot)>
      insertFromMenu;
  // The name of entry `index` of the host's list of built-in plug-ins.
  std::function<std::string(int index)> builtInName;
  // Inserts built-in plug-in `index` into the master; true on success.
  std::function<bool(ProjektInfo*, int index, uint32_t options)> insertBuiltIn;
  std::function<void(int kind)> setMenuKind;
  std::function<void()> stopPlayback;
  std::function<bool(ProjektInfo*, PlayListEntry*)> objectHasActiveEffects;
  std::function<void(ProjektInfo*, int mode)> refreshProjectWindow;
};
PluginSlotHost& GetPluginSlotHost();

// The master's preselected plug-ins that are set, inserted (each cleared
// once in); `switched` and `edited` name the preselection (0 or 1) the
// user switched or edits, -1 none. True when any was inserted.
bool InsertPreselectedPlugins(ProjektInfo* project, int switched, int edited);

class PluginStripControls {
 public:
  enum : int {
    kFirstOnOff = 40750,
    kFirstName = 40752,
    kFirstEdit = 40754,
    kSecondOnOff = 40679,
    kSecondName = 40681,
    kSecondEdit = 40683,
  };
  struct Scope {
    ProjektInfo* project = nullptr;
    PlayListEntry* object = nullptr;  // the object page's object
    bool objectPage = false;
  };

  void Create(CWnd* page, const char* section, const CDIB* off, const CDIB* on, const CDIB* highlight,
              const POINT* offset);
  void SetScope(const Scope& scope) { scope_ = scope; }

  void UpdatePluginStrips();
  void OnPluginSlotSwitch(int slot);
  void ShowPluginSlotMenu(int slot);
  void EditPluginSlot(int slot);
  // A choice of the insert menu (command ids 34600..36399 of kinds 17, 26, 28).
  void InsertPluginFromMenu(UINT command);
  // WM_COMMAND of the strip buttons; false for other ids.
  bool OnCommand(int id, UINT code);
  // The slot a pending insert menu belongs to (-1 none).
  [[nodiscard]] int PendingSlot() const { return pendingSlot_; }

  JN_UniButton onOff[2], name[2], edit[2];

 private:
  [[nodiscard]] PlayListEntry* Object() const { return scope_.objectPage ? scope_.object : nullptr; }
  [[nodiscard]] bool SlotOn(int slot) const;
  void Toggle(int slot, bool wanted);

  CWnd* page_ = nullptr;
  Scope scope_;
  int pendingSlot_ = -1;
};

}  // namespace rx
