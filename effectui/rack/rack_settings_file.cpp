#include "effectui/rack/rack_settings_file.h"

#include <filesystem>
#include <string>
#include <utility>

#include "effects/chains/chain_core.h"
#include "effects/services/object_fx.h"
#include "effects/services/project_chains.h"
#include "effects/services/projfile_effects.h"
#include "effects/stored/stored_chains.h"
#include "effectui/rack/audio_fx_page.h"
#include "engine/core/locks.h"
#include "engine/mixing/effect_slots.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/mix_state.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "io/plugins/plugin_chunks.h"
#include "engine/mixing/plugin_release.h"
#include "platform/base/files.h"
#include "platform/base/userbridge.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/app.h"

namespace rx {

namespace {

using projectfile::RiffChunk;
using projectfile::RiffReader;
using projectfile::RiffWriter;

constexpr const char* kCleaningFilter = "Cleaning FX Files (*.cfx)|*.cfx;|All  Files (*.*)|*.*||";
constexpr const char* kMasteringFilter = "Mastering FX Files (*.mfx,*.ofx)|*.mfx;*.ofx|All Files (*.*)|*.*||";

constexpr ChainFileKind kKinds[] = {
    {1, "DazavuzaVI", "cfx", 20037, kCleaningFilter, 20046, "Save Project Cleaning FX", 20042,
     "Load Project Cleaning FX"},
    {2, "MasteringFX", "mfx", 20038, kMasteringFilter, 20044, "Save Project Mastering FX", 20040,
     "Load Project Mastering FX"},
    {17, "DazavuzaVI", "cfx", 20037, kCleaningFilter, 20045, "Save Object Cleaning FX", 20041,
     "Load Object Cleaning FX"},
    {18, "MasteringFX", "ofx", 20038, kMasteringFilter, 20043, "Save Object Mastering FX", 20039,
     "Load Object Mastering FX"},
};

// The target chain holder of a scope: the object's first chain, else the
// master chain.
CAudioEffect** TargetHolder(ProjektInfo* project, PlayListEntry* object) {
  if (object != nullptr) {
    int32_t count = 0;
    CAudioEffect** chains = effects::GetObjectAudioFXChains(object, &count);
    return chains != nullptr && count > 0 ? chains : nullptr;
  }
  return effects::GetMasterFxChain(project, false);
}

// The file dialog in the kind's sub-folder; false on Cancel.
bool AskPath(const ChainFileKind& kind, bool save, std::string* path) {
  std::string folder = GetPresetFolder(kind.subFolder);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string name = std::string("*.") + kind.extension;
  const std::string filter = ResString(kind.filterId, kind.filter);
  return ShowFileDialog(save ? kind.saveTitleId : kind.loadTitleId, folder, name, filter, 0,
                        save ? kFileDialogSave | kFileDialogAskReplace : 0u, nullptr, path) == 1 &&
         !path->empty();
}

// Every chunk of the tree lies whole inside its list. The chain reader
// drops a member it cannot read and goes on, so a cut or a wrong size
// would otherwise load half a chain and lose the plug-ins after the break.
bool TreeIsWhole(std::string_view data) {
  RiffReader r(data);
  RiffChunk c;
  while (r.Next(&c))
    if (c.IsList() && !TreeIsWhole(c.data)) return false;
  return !r.Truncated();
}

// The user chose a file and gets nothing from it: say so, as the chain and
// the plug-ins stay as they were.
void TellNotLoaded(const std::string& path) {
  const std::string text = "The effect settings could not be loaded from \"" + path +
                           "\": the file is damaged or holds no effect chain. Nothing was changed.";
  (void)platform::GetUserBridge().MessageBox(text, "", MB_OK | MB_ICONWARNING);
}

// Settings of an older file that the load could not put to work: said
// once, after the rest was applied.
void TellUpgradeLosses(const effects::LoadedChainUpgrade& upgrade, int filterMode) {
  std::string text;
  if (upgrade.leftOver > 0)
    text = "Some denoiser, dehisser or FFT filter settings of this older effect settings file have no place in the "
           "current effects and were not loaded.";
  if (upgrade.filterMoved && filterMode == 1) {
    if (!text.empty()) text += "\n\n";
    text += "The FFT filter of this older cleaning effects file belongs to the mastering effects now and was not "
            "loaded. Load the file as mastering effects settings to use it.";
  }
  if (!text.empty()) (void)platform::GetUserBridge().MessageBox(text, "", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

const ChainFileKind* FindChainFileKind(int type) {
  for (const ChainFileKind& k : kKinds)
    if (k.type == type) return &k;
  return nullptr;
}

std::string BuildChainFileBytes(CAudioEffect* chain, const std::vector<std::string>* pluginChunks, int scope) {
  RiffWriter w;
  w.BeginForm("CAUF");
  CAudioEffect* chains[1] = {chain};
  bool ok = chain == nullptr || effects::WriteEffectChainsRiff(&w, chains, 1, false);
  // The plug-in part follows whatever became of the chain data.
  ok = WritePluginChunks(&w, pluginChunks, scope) && ok;
  ok = w.End() && ok;
  if (!ok || !w.Ok()) return {};
  return w.Take();
}

bool ReadChainFileBytes(std::string_view bytes, const TAFXStreamInfo* stream, CAudioEffect** chain,
                        std::vector<std::string>* vstChunks) {
  if (chain != nullptr) *chain = nullptr;
  RiffChunk form;
  if (!projectfile::ParseForm(bytes, "CAUF", &form) || !TreeIsWhole(form.data)) return false;
  RiffReader r(form.data);
  RiffChunk c;
  CAudioEffect* read = nullptr;
  std::vector<std::string> vst;
  bool first = true;
  while (r.Next(&c)) {
    if (first) {
      first = false;
      CAudioEffect* chains[1] = {nullptr};
      const int damaged = effects::DamagedRecordsRead();
      if (c.IsList("AUFX") && effects::ReadEffectChainsRiff(c, chains, 1, stream)) read = chains[0];
      // A chain file is the user's whole set-up: one damaged member would
      // load as a set-up without it, so the file is refused instead.
      if (effects::DamagedRecordsRead() != damaged) {
        if (read != nullptr) read->Release();
        return false;
      }
      continue;
    }
    if (c.Is("vstx")) vst.emplace_back(c.whole);
  }
  if (chain != nullptr) {
    *chain = read;
  } else if (read != nullptr) {
    read->Release();
  }
  if (vstChunks != nullptr) *vstChunks = std::move(vst);
  return true;
}

void SaveAudioFXChainFile(ProjektInfo* project, PlayListEntry* object, int type) {
  const ChainFileKind* kind = FindChainFileKind(type);
  MasterMixState* master = GetMasterMixState(project, false);
  if (kind == nullptr || master == nullptr) return;
  std::string path;
  if (!AskPath(*kind, true, &path)) return;
  ChangeFileExtension(path, std::string(".") + kind->extension, true);
  std::string bytes;
  if (object != nullptr) {
    int32_t count = 0;
    CAudioEffect** chains = effects::GetObjectAudioFXChains(object, &count);
    // An object keeps no DirectX bytes; its plug-ins are those of its table.
    const std::vector<std::string> plugins =
        VstSlotTableChunks(static_cast<const PluginSlotTable*>(object->ple_PluginSlots));
    bytes = BuildChainFileBytes(chains != nullptr && count > 0 ? chains[0] : nullptr, &plugins, kPluginScopeObject);
  } else {
    // The master's table is what plays; without one, the plug-ins a
    // project brought are still only its stored chunks and go out as they
    // came in.
    const std::vector<std::string> plugins =
        PluginChunksToWrite(&master->pluginChunks, master->dxChain, &master->missingVstChunks);
    CAudioEffect** holder = effects::GetMasterFxChain(project, false);
    bytes = BuildChainFileBytes(holder != nullptr ? *holder : nullptr, &plugins, kPluginScopeMaster);
  }
  if (bytes.empty()) return;
  (void)platform::WriteFileAtomically(path, bytes);
}

void* LoadAudioFXChainFile(ProjektInfo* project, PlayListEntry* object, int type, const char* name) {
  const ChainFileKind* kind = FindChainFileKind(type);
  if (project == nullptr || kind == nullptr) return nullptr;
  MasterMixState* master = GetMasterMixState(project, false);
  if (object == nullptr && master == nullptr) return nullptr;
  const int filterMode = (type & 0xF) == kChainFileCleaning ? 1 : 6;
  TAFXStreamInfo stream{};
  if (object != nullptr) InitEffectStreamInfoObject(&stream, project);
  else InitEffectStreamInfoOffline(&stream, project);
  CAudioEffect** target = TargetHolder(project, object);
  if (target == nullptr || *target == nullptr) return nullptr;
  std::string path, bytes;
  if (name != nullptr) {
    // Names come from the menu of the preset folder: nothing outside it.
    const std::string n = name;
    if (n.empty() || n[0] == '/' || n[0] == '\\' || n.find("..") != std::string::npos) return nullptr;
    path = GetPresetFolder("") + name + "." + kind->extension;
    for (char& ch : path) ch = ch == '\\' ? '/' : ch;
    if (!platform::ReadWholeFile(path, bytes)) {
      TellNotLoaded(path);
      return nullptr;
    }
  } else {
    if (!AskPath(*kind, false, &path)) return nullptr;
    if (!platform::ReadWholeFile(path, bytes)) {
      ChangeFileExtension(path, std::string(".") + kind->extension, true);
      if (!platform::ReadWholeFile(path, bytes)) {
        TellNotLoaded(path);
        return nullptr;
      }
    }
  }
  CAudioEffect* loaded = nullptr;
  std::vector<std::string> vst;
  if (!ReadChainFileBytes(bytes, &stream, &loaded, &vst) || loaded == nullptr) {
    TellNotLoaded(path);
    return nullptr;
  }
  // Only now, with a chain read, do the scope's plug-ins give way to the
  // file's.
  if (object != nullptr) {
    ReleaseOwnedSlotTable(&object->ple_PluginSlots, 14);
    (void)LoadVstChunksIntoSlots(path.c_str(), vst, &object->ple_PluginSlots);
  } else {
    // The master's table is the one the mix runs; the stored chunks stay
    // beside it as the bytes the project and the next chain file write.
    void* gone = nullptr;
    {
      PlayLock lock;
      gone = std::exchange(master->dxChain, nullptr);
    }
    ReleaseOwnedSlotTable(&gone, 14);
    ReplaceStoredVstChunks(&master->pluginChunks, vst);
    master->missingVstChunks.clear();
    (void)LoadVstChunksIntoSlots(path.c_str(), vst, &master->dxChain, &master->missingVstChunks);
  }
  const effects::LoadedChainUpgrade upgrade =
      effects::UpgradeLoadedChain(loaded, object != nullptr ? effects::kChainKindObject : effects::kChainKindMaster);
  TakeAudioFXUndoStep();
  (void)effects::ApplyRestorationIdList(loaded, filterMode);
  if (auto* chain = dynamic_cast<CAudioEffChain*>(*target)) {
    PlayLock lock;
    (void)chain->ReplaceMatchingFrom(loaded);
    // Compounds the cleaning filter makes, and the copies put in place, come
    // with an older denoiser and FFT filter at their defaults; left
    // unretired, the next load would move those defaults over a denoiser
    // the user switched off. Only the compounds a cleaning file replaces.
    if (filterMode == 1) {
      for (const AudioEffectId id : {203, 353})
        if (CAudioEffect* compound = chain->FindEffect(id, 8)) effects::RetireOlderSpectralMembers(compound);
    }
  }
  loaded->Release();
  TellUpgradeLosses(upgrade, filterMode);
  return nullptr;
}

// ---- page commands ----------------------------------------------------------------------

void LoadChainFileForPage(int family, int index, const char* name) {
  CAudioFXPage* page = FindAudioFXPage(index);
  AudioFXRackState& s = GetAudioFXRackState();
  if (page == nullptr || !page->HasChain() || s.project == nullptr) return;
  PlayListEntry* object = page->IsObjectPage() ? page->GetObject(false) : nullptr;
  (void)LoadAudioFXChainFile(s.project, object, family + (object != nullptr ? 17 : 1), name);
  page->SetChain(page->ChainHolder(), 0);
  page->SetChainUntouched(false);
}

void SaveChainFileForPage(int family, int index) {
  CAudioFXPage* page = FindAudioFXPage(index);
  AudioFXRackState& s = GetAudioFXRackState();
  if (page == nullptr || !page->HasChain() || s.project == nullptr) return;
  PlayListEntry* object = page->IsObjectPage() ? page->GetObject(false) : nullptr;
  SaveAudioFXChainFile(s.project, object, family + (object != nullptr ? 17 : 1));
}

void OpenRackForPage(int family, int index) {
  CAudioFXPage* page = FindAudioFXPage(index);
  if (page == nullptr || !page->HasChain()) return;
  const int rackKind = family == 0 ? 1 : (page->IsObjectPage() ? 2 : 6);
  CAudioEffect** holder = page->ChainHolder();
  (void)OpenEffectRack(GetAudioFXRackState().project, nullptr, page->GetObject(false), false, rackKind, holder);
  page->SetChain(holder, 0);
  page->SetChainUntouched(false);
}

void ResetPageChain(int index) {
  CAudioFXPage* page = FindAudioFXPage(index);
  AudioFXRackState& s = GetAudioFXRackState();
  ProjektInfo* project = s.project;
  if (page == nullptr || !page->HasChain() || project == nullptr) return;
  if (!page->IsObjectPage()) {
    page->SetChain(nullptr, -1);
    effects::DeleteMasterAudioFXChain(project);
    (void)effects::EnsureMasterAudioFXChain(project);
    ShowAudioFXPage(project, nullptr, 2, 1, -1);
    return;
  }
  PlayListEntry* object = page->GetObject(false);
  if (object == nullptr) return;
  object->ple_Stretch = 1.0f;
  page->SetChain(nullptr, -1);
  DeleteObjectAudioFX(object);
  (void)effects::InitObjectAudioFX(project, object, nullptr, -1);
  ReleaseOwnedFilterGraph(&object->ple_FilterGraph, 1);
  ReleaseOwnedSlotTable(&object->ple_PluginSlots, 14);
  object->ple_Flags1 &= ~0x100u;
  ShowAudioFXPage(project, object, 2, 1, -1);
  page->SetChainUntouched(true);
}

namespace {

struct MenuFamily {
  const char* subFolder;
  const char* pattern;
  int kind;
};

MenuFamily FamilyOf(int family, const CAudioFXPage* page) {
  if (family == 0) return {"DazavuzaVI", "*.cfx", 12};
  return {"MasteringFX", page != nullptr && page->IsObjectPage() ? "*.ofx" : "*.mfx", 13};
}

}  // namespace

void AudioFXFileMenuCommand(int family, int index) {
  CAudioFXPage* page = FindAudioFXPage(-1);
  const MenuFamily f = FamilyOf(family, page);
  char name[261] = {};
  std::string chosen;
  if (BuildPresetMenu(nullptr, f.pattern, name, sizeof name, index, 1024, f.subFolder, nullptr) == 1) {
    chosen = std::string(f.subFolder) + "/" + name;
  } else if (BuildPresetMenu(nullptr, f.pattern, name, sizeof name, index, 1024, "", nullptr) == 1) {
    chosen = name;
  } else {
    return;
  }
  LoadChainFileForPage(family, -1, chosen.c_str());
}

void CAudioFXPage::ShowLoadSaveMenu(int family) {
  const MenuFamily f = FamilyOf(family, this);
  AudioFXRackState& s = GetAudioFXRackState();
  s.menuPage = IsObjectPage() ? 1 : 0;
  const struct {
    UINT id;
    const char* text;
  } items[2][4] = {{{33759, "Cleaning Wizard..."},
                    {39689, "Open cleaning effects rack...\tCtrl+E"},
                    {33774, "Save cleaning effects settings..."},
                    {33773, "Load cleaning effects settings..."}},
                   {{33760, "Mastering Wizard..."},
                    {39690, "Open mastering effects rack...\tCtrl+A"},
                    {33947, "Save mastering effects settings..."},
                    {33946, "Load mastering effects settings..."}}};
  const AudioFXPageAreaHooks& hooks = GetAudioFXPageAreaHooks();
  HMENU menu = ::CreatePopupMenu();
  for (const auto& item : items[family == 0 ? 0 : 1])
    if (hooks.isCommandVisible == nullptr || hooks.isCommandVisible(item.id))
      ::AppendMenu(menu, MF_STRING, item.id, item.text);
  ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  if (BuildPresetMenu(menu, f.pattern, nullptr, 0, 0, 1024, f.subFolder, nullptr) <= 0)
    (void)BuildPresetMenu(menu, f.pattern, nullptr, 0, 0, 1024, "", nullptr);
  if (hooks.setPopupCommandKind != nullptr) hooks.setPopupCommandKind(f.kind, 0);
  POINT at{};
  ::GetCursorPos(&at);
  const UINT button = (::GetKeyState(VK_LBUTTON) & 0x8000) != 0 ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON;
  CWnd* main = AfxGetMainWnd();
  ::TrackPopupMenu(menu, button, at.x, at.y, 0, main != nullptr ? main->m_hWnd : m_hWnd, nullptr);
  ::DestroyMenu(menu);
}

}  // namespace rx
