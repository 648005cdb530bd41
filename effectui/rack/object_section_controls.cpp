/*
 * Holds the object section of an effects page: it reads and sets the resample factor of one
 * play-list object and runs the section's buttons, fader, popup menu, slide and blink. The factor
 * is not stored here but derived from the object's stretch value, so the free functions convert
 * between stretch, table index, fader position and text, and the class redraws from the object
 * after a change. SetScope names the project and object that the later calls act on; without them
 * the editing calls do nothing. Control events arrive through OnCommand, OnFaderMoved and OnTimer,
 * whose results tell the page whether the event was the section's own. What lies outside the
 * section, such as playback state, the backup or redrawing the project window, is reached through
 * optional hooks that are tested before use.
 */
#include "effectui/rack/object_section_controls.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <vector>

#include "effects/services/chain_edit_copies.h"
#include "effects/services/object_fx.h"
#include "effects/services/project_chains.h"
#include "effects/tempo/object_tempo.h"
#include "effects/framework/rack_page.h"
#include "effectui/services/rack_transport.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/object_list_edit.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/edit/cd_text.h"
#include "engine/output/play_range.h"
#include "engine/playback/object_editor.h"
#include "engine/playback/object_positions.h"
#include "engine/services/project_checks.h"
#include "engine/services/project_engine.h"
#include "guikit/controls/menu.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/skin_controls.h"
#include "platform/base/strings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/messages.h"

namespace rx {

namespace {

// A row's place is its identity: the menu command is kFirstResampleFactorItem plus the index, and
// FillResampleFactorMenu sets its separators by index, so inserting or moving a row shifts both.
// Row 0 must stay the neutral factor, because it is the fallback for a bad index. A factor is the
// first number of the text over the second, for example 33 / 45 = 0.7333.
constexpr ResampleFactorEntry kFactors[kResampleFactorCount] = {
    {40330, "None", 1.0},
    {40331, "90%", 0.9},
    {40332, "110%", 1.1},
    {40333, "33 / 45", 0.73333335},
    {40334, "33 / 78", 0.42307693},
    {40335, "45 / 33", 1.3636364},
    {40336, "45 / 78", 0.5769231},
    {40337, "78 / 33", 2.3636363},
    {40338, "78 / 45", 1.7333333},
    {40339, "44. 1 kHz / 22", 2.0},
    {40340, "44.1 kHz / 32", 1.378125},
    {40341, "44.1 kHz / 48", 0.91875},
    {40342, "48  kHz   / 44.1", 1.0884354},
    {40343, "16 / 33", 0.4848485},
    {40344, "33 / 16", 2.0625},
};

// The entry's text in the current language, the table's text without one.
std::string EntryText(const ResampleFactorEntry& e) {
  return platform::HasStringTableText(e.stringId) ? platform::StringTableText(e.stringId) : std::string(e.text);
}

// The semitones of a factor and the even semitone value it lies around.
void SemitonesOf(double factor, double* t, double* k) {
  *t = 12.0 * std::log2(factor > 0.0 ? factor : 1.0);
  *k = std::trunc((*t + 1.0) * 0.5 + 1000.0) - 1000.0;
}

// Controls are made only where the skin has them, so a member may have no window; callers test
// this before they touch one.
bool Exists(const CWnd& w) { return w.GetSafeHwnd() != nullptr; }

}  // namespace

// An index out of range yields row 0, so the returned reference is valid for any argument.
const ResampleFactorEntry& ResampleFactorAt(int index) {
  return kFactors[index >= 0 && index < kResampleFactorCount ? index : 0];
}

double ResampleFactorOfIndex(int index) {
  return index >= 0 && index < kResampleFactorCount ? kFactors[index].factor : 1.0;
}

// The tolerance is needed because a factor read from an object went through a float stretch and a
// reciprocal, and rarely equals the table value exactly. The rows lie further apart than twice the
// tolerance, so at most one can match.
int MatchResampleFactor(double factor) {
  for (int i = 0; i < kResampleFactorCount; ++i)
    if (std::fabs(kFactors[i].factor - factor) < 0.001) return i;
  return -1;
}

// A factor from the table gets its name and any other gets three decimals: 0.9 finds the "90%"
// row, while 1.25 matches none and gives "1.250".
std::string ResampleFactorText(double factor) {
  const int at = MatchResampleFactor(factor);
  if (at >= 0) return EntryText(kFactors[at]);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", factor);
  return text;
}

// Factor and stretch are reciprocal: a stretch of 0.5 reads as factor 2.0. The negated comparison
// is deliberate, since it is also true for NaN; a missing object, a stretch below 0.1 and an
// infinite one all count as neutral.
double ObjectResampleFactor(const PlayListEntry* object) {
  if (!object || !(object->ple_Stretch >= 0.1f) || !std::isfinite(object->ple_Stretch)) return 1.0;
  return 1.0 / double(object->ple_Stretch);
}

void SetObjectResampleFactor(ProjektInfo* project, PlayListEntry* object, double factor) {
  if (!object) return;
  // This must come before the clamp, which would hand NaN through unchanged. Infinity becomes the
  // neutral 1.0 here instead of the upper limit, while zero and negative factors end at 0.1.
  if (!std::isfinite(factor)) factor = 1.0;
  factor = std::clamp(factor, 0.1, 10.0);
  object->ple_Flags2 |= 0x20;
  const double r = 1.0 / factor;
  // Speed and pitch move together: the object's tempo effect must play the
  // source r times as fast, not only the object's length shrink, or the
  // mix cuts the source short at its old speed and the pitch stays.
  // The length is this function's to change, once: the later objects of
  // the track follow the object's end by as much as it moved.
  (void)SetObjectTempoPitch(object, static_cast<float>(r), static_cast<float>(PitchRatioToSemitones(r)),
                            kTempoOptCreate | kTempoOptKeepLength);
  SetObjectStretchFactor(project, object, r, kStretchRippleTrack | 1);
}

int ResampleFaderPosOfFactor(double factor) {
  double t, k;
  SemitonesOf(factor, &t, &k);
  return static_cast<int>(std::clamp(std::trunc((t - 2.0 * k) * 0.5 * 240.0 + 120.0), 0.0, 240.0));
}

double ResampleFactorOfFader(double currentFactor, int position) {
  double t, k;
  SemitonesOf(currentFactor, &t, &k);
  return std::pow(2.0, (2.0 * k + (position - 120) * 0.0082987552) / 12.0);
}

// The menu is emptied and filled anew on each call, so the check mark follows the factor passed
// in. A factor that is not in the table leaves every item unchecked.
void FillResampleFactorMenu(CDynMenu* menu, double currentFactor) {
  if (!menu) return;
  menu->RemoveAll();
  (void)menu->CreateIfNeeded();
  const int current = MatchResampleFactor(currentFactor);
  for (int i = 0; i < kResampleFactorCount; ++i) {
    (void)menu->AppendMenu(MF_STRING | (i == current ? MF_CHECKED : 0), kFirstResampleFactorItem + UINT(i),
                           EntryText(kFactors[i]).c_str());
    // The separators follow the percentages, the 33, 45 and 78 pairs, and the kHz pairs.
    if (i == 2 || i == 8 || i == 12) (void)menu->AppendMenu(MF_SEPARATOR, 0, nullptr);
  }
}

// ---- Cancel ----------------------------------------------------------------------------

bool RestoreObjectFromBackup(ProjektInfo* project, PlayListEntry* object, const PlayListEntry* backup) {
  // An object cannot be its own backup: clearing it below would wipe the properties that are to be
  // copied back.
  if (!object || !backup || object == backup) return false;
  // Noted before anything changes, because the page is bound to the object again only after the
  // restore, once both locks are released.
  const bool shown = GetAudioFXPageObject(0) == object;
  int32_t count = 0;
  CAudioEffect** chains = effects::GetObjectAudioFXChains(object, &count);
  {
    // The refill mixes the object under PlayBufferLock, reading what the
    // restore frees and makes again (its name, lanes, extension): the
    // restore holds that lock as every object edit does, then PlayLock for
    // the chains.
    ObjectListEdit edit;
    PlayLock play(1);
    // The chains go back to what they were through their edit copies: the
    // chain objects stay the same, so the page's and the mix's references
    // stay good.
    if (chains && count > 0) effects::EndChainEditCopies(chains, count, false, 0, true);
    // The object stays where it stands now, not where it stood when the backup was taken, so its
    // start is saved before the clear.
    const int64_t start = object->ple_StartZeit;
    // What the object owns and the backup does not describe stays with it:
    // its chains (now reverted), plug-in slots, filter graph and video
    // link, and the references others hold on it.
    CAudioEffect** keptChains = object->ple_Effects;
    const int32_t keptCount = object->ple_EffectCount;
    void* keptSlots = object->ple_PluginSlots;
    void* keptGraph = object->ple_FilterGraph;
    VideoLink* keptVideo = object->ple_Video;
    const int32_t refs = object->ple_RefCount;
    // Emptying these fields keeps the clear and the later DeleteObjectAudioFX away from what they
    // pointed to. From here until they are put back, the locals hold the object's pointers, so no
    // return may come in between.
    object->ple_Effects = nullptr;
    object->ple_EffectCount = 0;
    object->ple_PluginSlots = nullptr;
    object->ple_FilterGraph = nullptr;
    object->ple_Video = nullptr;
    ClearPlayListEntry(object, kClearKeepNode);
    const int copied = CopyObjectProperties(project, object, backup, 0x204000);
    // The copy brings duplicates of the backup's chains; the reverted
    // originals take their place.
    DeleteObjectAudioFX(object);
    object->ple_Effects = keptChains;
    object->ple_EffectCount = keptCount;
    object->ple_PluginSlots = keptSlots;
    object->ple_FilterGraph = keptGraph;
    object->ple_Video = keptVideo;
    object->ple_RefCount = refs;
    // The copy brought the backup's start time along, and the shift undoes that. With the object
    // at 96000 and the backup at 48000 it moves by +48000, back to 96000.
    ShiftObject(object, start - backup->ple_StartZeit);
    (void)UpdateObjectDerivedPositions(object, 3, 0x20000);
    // A failed copy is reported only now, after the kept chains, slots, graph and video link are
    // back in the object.
    if (!copied) return false;
  }
  if (shown) SetAudioFXPageObject(object);
  return true;
}

std::string BuildObjectDescription(ProjektInfo* project, const PlayListEntry* object, bool detail,
                                   const std::function<std::string(ProjektInfo*, int64_t)>& formatPosition) {
  if (!project || !object) return {};
  const int rate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
  // The CD track is looked up four seconds after the object's start, or at its end if it is
  // shorter. An object that begins a little before a track mark thus counts to that track: at
  // 44100 Hz an object starting at 0 is looked up at 176400 and belongs to a track starting at
  // 100000.
  const int64_t at = std::min(object->ple_StartZeit + 4 * int64_t(rate), object->ple_EndZeit);
  // The CD track the object plays in: the last track start at or before it.
  const MarkerListEntry* track = nullptr;
  int number = 0;
  const std::vector<MarkerListEntry*> starts = CdTrackStarts(project);
  // Both assignments hang on the same condition through the comma. The last match wins, which is
  // the latest start as long as CdTrackStarts delivers them in order.
  for (size_t i = 0; i < starts.size(); ++i)
    if (starts[i]->ml_Position <= at) track = starts[i], number = int(i) + 1;
  std::string text;
  if (track) {
    if (track->ml_Name && track->ml_Name[0]) {
      text = track->ml_Name;
    } else {
      char name[32];
      std::snprintf(name, sizeof name, "Track_%d", number);
      text = name;
    }
  }
  // Its place among the objects of its track that begin in that CD track.
  const int64_t from = track ? track->ml_Position - rate / 10 : INT64_MIN;
  // Objects count from a tenth of a second before the track start, so one lying slightly ahead of
  // the mark is included. Without a CD track the limit is INT64_MIN and every earlier object of
  // the list counts.
  int before = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    bool mine = false;
    int count = 0;
    for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
      const PlayListEntry* o = ResolveEntry(e);
      if (o == object) {
        mine = true;
        break;
      }
      if (o->ple_StartZeit >= from) ++count;
    }
    // The count is taken over only from the track that holds the object; those of the other tracks
    // are dropped.
    if (mine) before = count;
  }
  // The first object of a CD track goes without a number, so the track name alone stands for it
  // and the next one is number 2. Without a track the number is the whole text and is shown from
  // 1.
  if (before > 0 || !track) {
    char n[16];
    std::snprintf(n, sizeof n, " %2d", before + 1);
    text += n;
  }
  if (!detail) return text;
  std::string start;
  if (formatPosition) {
    start = formatPosition(project, object->ple_StartZeit);
  } else {
    char s[32];
    std::snprintf(s, sizeof s, "%.3f s", double(object->ple_StartZeit) / rate);
    start = s;
  }
  std::string line = platform::HasStringTableText(862) ? platform::StringTableText(862)
                                                       : std::string("Current Start time of object: %s");
  // Some languages name the object first.
  const size_t first = line.find("%s");
  const bool two = first != std::string::npos && line.find("%s", first + 2) != std::string::npos;
  // Replaces the first "%s" still present, so with two of them the name must be filled in before
  // the start time. The translated text is not used as a printf format, and one without a
  // placeholder merely leaves the value out.
  auto fill = [&line](const std::string& value) {
    const size_t p = line.find("%s");
    if (p != std::string::npos) line.replace(p, 2, value);
  };
  if (two) fill(object->ple_Name ? object->ple_Name : "");
  fill(start);
  text += "\n\n" + line + "\n";
  const SampleInfo* source = object->ple_SI;
  const ProjektInfo* file = object->ple_PI;
  if (file) {
    // Only the part after the last slash or backslash is shown.
    std::string name = file->pi_Name;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    text += name;
  }
  if (source) {
    const char* channels = source->si_Channels == 1 || (source->si_Flags & kSiMono) ? "Mono"
                           : source->si_Channels == 2                              ? "Stereo"
                                                                                   : "L & R";
    char format[96];
    // What the source file stores, as its window's caption says it (a
    // 24-bit file or 32-bit integers are read into float samples).
    bool isFloat = source->si_Bits == 32;
    const int bits = file != nullptr ? GetStoredBitsPerSample(file, &isFloat) : source->si_Bits;
    if (bits > 31 && isFloat)
      std::snprintf(format, sizeof format, "\n%s 32 Bit (Float) %ld Hz ", channels, long(source->si_Rate));
    else
      std::snprintf(format, sizeof format, "\n%s %ld Bit %ld Hz ", channels, long(bits), long(source->si_Rate));
    text += format;
  }
  return text;
}

// The search goes by list entry, because an entry may resolve to a different object record than
// itself; the neighbour is resolved in the same way. The result is null at either end of the track
// and for an object that is in no list. Any direction not above zero means the previous one.
PlayListEntry* NeighbourObjectOnTrack(ProjektInfo* project, PlayListEntry* object, int direction) {
  if (!project || !object) return nullptr;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e)) {
      if (ResolveEntry(e) != object) continue;
      PlayListEntry* n = direction > 0 ? ListNextAs(e) : ListPrevAs(e);
      return n ? const_cast<PlayListEntry*>(ResolveEntry(n)) : nullptr;
    }
  }
  return nullptr;
}

// ---- the controls ----------------------------------------------------------------------------

namespace {

void MakeButton(JN_UniButton* b, const char* key, int id, int flags, const char* text, CWnd* page,
                const char* section, const CDIB* off, const CDIB* on, const CDIB* highlight, const POINT* offset) {
  // A control the skin does not define gets no window, and the later calls skip it.
  if (!SkinHasControl(section, key)) return;
  (void)CreateSkinUniButtonClientRect(b, key, id, flags, highlight, page, section, off, on, offset);
  if (text) b->SetText(text);
}

}  // namespace

void ObjectSectionControls::Create(CWnd* page, const char* section, const CDIB* off, const CDIB* on,
                                   const CDIB* highlight, const POINT* offset) {
  page_ = page;
  MakeButton(&description, "FXSectionDescriptionTxt", kDescription, JN_UniButton::kToggle, nullptr, page, section,
             off, on, highlight, offset);
  if (Exists(description)) {
    description.SetFontHeight(13);
    description.SetCheck(1);
  }
  constexpr int kTextButton = 0x1000002;
  MakeButton(&cancel, "CancelBtn", kCancelBtn, kTextButton, "Cancel", page, section, off, on, highlight, offset);
  MakeButton(&help, "HelpBtn", kHelpBtn, kTextButton, "?", page, section, off, on, highlight, offset);
  MakeButton(&reset, "ResetBtn", kResetBtn, kTextButton, "Reset", page, section, off, on, highlight, offset);
  MakeButton(&ok, "OkBtn", kOkBtn, kTextButton, "OK", page, section, off, on, highlight, offset);
  MakeButton(&close, "CloseBtn", kCloseBtn, 0, nullptr, page, section, off, on, highlight, offset);
  MakeButton(&next, "NextBtn", kNextBtn, 0, nullptr, page, section, off, on, highlight, offset);
  MakeButton(&previous, "PreviousBtn", kPreviousBtn, 0, nullptr, page, section, off, on, highlight, offset);
  MakeButton(&objectPlay, "ObjectPlay", kObjectPlay, JN_UniButton::kToggle, nullptr, page, section, off, on,
             highlight, offset);
  MakeButton(&resampleOnOff, "ResampleOnOffBtn", kResampleOnOff, JN_UniButton::kToggle, nullptr, page, section, off,
             on, highlight, offset);
  MakeButton(&resampleEdit, "ResampleEditBtn", kResampleEdit, 0, nullptr, page, section, off, on, highlight, offset);
  MakeButton(&resamplePresets, "ResamplePresetsBtn", kResamplePresets, 0, nullptr, page, section, off, on, highlight,
             offset);
  if (Exists(resamplePresets)) resamplePresets.SetFontHeight(12);
  if (SkinHasControl(section, "ResampleFader")) {
    RECT thumb{};
    // Size of the thumb when the skin has no "EffectThumb" rectangle. A rectangle that is empty or
    // reversed is raised to at least one pixel.
    int w = 10, h = 10;
    if (GetSkinRect(section, "EffectThumb", &thumb) == 1) {
      w = std::max<int>(1, thumb.right - thumb.left);
      h = std::max<int>(1, thumb.bottom - thumb.top);
    }
    // The range of 240 with 120 as the middle must agree with ResampleFaderPosOfFactor and
    // ResampleFactorOfFader, which have these numbers built in.
    CreateSkinFader(&resampleFader, "ResampleFader", kResampleFader, 240, 120, 120, w, h, JN_Fader::kHorizontal, page,
                    section, off, on, offset);
    // The window was shown before its pictures were set.
    if (Exists(resampleFader)) resampleFader.Invalidate(FALSE);
  }
  UpdateResampleDisplay(true);
}

void ObjectSectionControls::SetScope(ProjektInfo* project, PlayListEntry* object) {
  // blinkStart_ has three states: 0 is no blinking, negative means start at the next blink tick,
  // and positive is the tick count at which it began. Setting the same object again leaves a
  // running blink alone.
  if (object != object_) blinkStart_ = object ? -1 : 0;
  project_ = project;
  object_ = object;
  UpdateResampleDisplay(true);
}

// Leaves the controls as they are; each caller follows with UpdateResampleDisplay, since only the
// caller knows whether the fader may be moved.
void ObjectSectionControls::SetFactor(double factor) {
  if (!project_ || !object_) return;
  SetObjectResampleFactor(project_, object_, factor);
  if (hooks_.refreshProjectWindow) hooks_.refreshProjectWindow(project_, 1);
}

// The controls are set from the object's factor, not from what was clicked, so a factor that was
// clamped shows its real value.
void ObjectSectionControls::UpdateResampleDisplay(bool moveFader) {
  const double factor = ObjectResampleFactor(object_);
  if (Exists(resampleOnOff)) resampleOnOff.SetCheck(std::fabs(factor - 1.0) > 0.001 ? 1 : 0);
  if (moveFader && Exists(resampleFader)) resampleFader.SetPosQuiet(ResampleFaderPosOfFactor(factor));
  if (Exists(resamplePresets)) resamplePresets.SetText(ResampleFactorText(factor).c_str());
}

void ObjectSectionControls::ShowDescription(const std::string& text) {
  if (Exists(description)) description.SetText(text.c_str());
}

bool ObjectSectionControls::OnFaderMoved(int id, int position) {
  if (id != kResampleFader) return false;
  SetFactor(ResampleFactorOfFader(ObjectResampleFactor(object_), position));
  // The thumb must stay where the user holds it. Converting back truncates, so position 200 would
  // return as 199 and pull the thumb away during the drag.
  UpdateResampleDisplay(false);
  return true;
}

void ObjectSectionControls::ShowFactorMenu() {
  if (!Exists(resamplePresets) || !page_) return;
  RECT r{};
  resamplePresets.GetWindowRect(&r);
  CDynMenu& menu = PrepareFactorMenu();
  if (hooks_.setMenuKind) hooks_.setMenuKind(kResampleFactorMenuKind);
  (void)menu.TrackPopupMenu(TPM_RIGHTALIGN | TPM_TOPALIGN, r.left, r.bottom, page_);
}

CDynMenu& ObjectSectionControls::PrepareFactorMenu() {
  FillResampleFactorMenu(&factorMenu_, ObjectResampleFactor(object_));
  return factorMenu_;
}

bool ObjectSectionControls::OnMenuItemMessage(UINT msg, LPARAM lParam) {
  if (lParam == 0 || !factorMenu_.GetSafeHmenu()) return false;
  // A measure message carries no menu handle, so the item is recognised by its data pointer. A
  // draw message does name its menu, and there the handle is compared.
  if (msg == WM_MEASUREITEM) {
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (m->CtlType != ODT_MENU) return false;
    const int at = int(m->itemID) - int(kFirstResampleFactorItem);
    // Only entries of this filling: the shared ids also name other menus.
    if (at < 0 || at >= kResampleFactorCount ||
        factorMenu_.GetItemData(m->itemID, FALSE) != reinterpret_cast<const CQV_MenuItem*>(m->itemData))
      return false;
    factorMenu_.MeasureItem(m);
    return true;
  }
  if (msg == WM_DRAWITEM) {
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (d->CtlType != ODT_MENU || reinterpret_cast<HMENU>(d->hwndItem) != factorMenu_.GetSafeHmenu()) return false;
    factorMenu_.DrawItem(d);
    return true;
  }
  return false;
}

bool ObjectSectionControls::OnCommand(int id, UINT code) {
  // The menu items are tested by range before the buttons and without looking at the notification
  // code.
  if (id >= int(kFirstResampleFactorItem) && id < int(kFirstResampleFactorItem) + kResampleFactorCount) {
    SetFactor(ResampleFactorOfIndex(id - int(kFirstResampleFactorItem)));
    UpdateResampleDisplay(true);
    return true;
  }
  // The first switch only decides whether the id belongs to the section. Its other notifications
  // are thus reported as handled without any action, and foreign ids go back to the page.
  switch (id) {
    case kResampleOnOff:
    case kResampleEdit:
    case kResamplePresets:
    case kOkBtn:
    case kCloseBtn:
    case kCancelBtn:
    case kNextBtn:
    case kPreviousBtn:
    case kHelpBtn:
    case kShowObject:
    case kDescription:
    case kResetBtn:
    case kObjectPlay:
      break;
    default:
      return false;
  }
  if (code != BN_CLICKED) return true;
  switch (id) {
    case kResampleOnOff: {
      const double current = ObjectResampleFactor(object_);
      // The click toggles by the object's actual factor, not by the button's check state. At 1.1
      // it remembers 1.1 and sets 1.0, and the next click brings 1.1 back. SetScope does not
      // change the remembered factor.
      if (std::fabs(current - 1.0) >= 0.001) {
        rememberedFactor_ = current;
        SetFactor(1.0);
      } else {
        SetFactor(rememberedFactor_);
      }
      UpdateResampleDisplay(true);
      break;
    }
    case kResampleEdit:
      SetFactor(1.0);
      UpdateResampleDisplay(true);
      break;
    case kResamplePresets:
      ShowFactorMenu();
      break;
    case kOkBtn:
    case kCloseBtn:
      // The edits are kept before the slide starts, because the slide ends by closing the page.
      if (hooks_.keepEdits) hooks_.keepEdits();
      StartSlide(2);
      break;
    case kCancelBtn:
      Cancel();
      break;
    case kNextBtn:
      Step(1);
      break;
    case kPreviousBtn:
      Step(-1);
      break;
    case kHelpBtn:
      if (hooks_.help) hooks_.help(kHelpTopic);
      break;
    case kShowObject:
    case kDescription:
      ShowObject();
      break;
    case kResetBtn:
      if (hooks_.resetChain) hooks_.resetChain();
      break;
    default:
      break;
  }
  return true;
}

void ObjectSectionControls::Cancel() {
  if (!project_ || !object_) return;
  const PlayListEntry* backup = hooks_.backup ? hooks_.backup() : nullptr;
  // The length must be measured before the restore overwrites it. The restore keeps the start, so
  // the difference in length is exactly how far the end moves: 44100 now and 88200 restored gives
  // +44100 for the later objects.
  const int64_t edited = object_->ple_EndZeit - object_->ple_StartZeit;
  if (backup && RestoreObjectFromBackup(project_, object_, backup)) {
    // A resample factor moved the later objects of the track with the
    // object's end: they go back with its length.
    const int64_t back = (object_->ple_EndZeit - object_->ple_StartZeit) - edited;
    for (PlayListEntry* e = back != 0 ? ListNextAs(object_) : nullptr; e != nullptr; e = ListNextAs(e)) {
      if (e->ple_Kind != kEntryObject) continue;
      ShiftObject(e, back);
      e->ple_Changed = 1;
    }
  }
  UpdateResampleDisplay(true);
  // The page closes even when there was no backup or the restore failed.
  if (page_ && page_->GetSafeHwnd()) StartSlide(2);
}

void ObjectSectionControls::Step(int direction) {
  PlayListEntry* other = NeighbourObjectOnTrack(project_, object_, direction);
  if (!other) return;
  // Kept in a local because the bindObject hook may give this section a new scope; from here on
  // the code uses the locals, not project_ and object_.
  ProjektInfo* project = project_;
  if (hooks_.bindObject) hooks_.bindObject(project, other);
  // Only the object the page now shows stays selected.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t))
    for (PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e; e = ListNextAs(e))
      const_cast<PlayListEntry*>(ResolveEntry(e))->ple_Flags &= ~1u;
  other->ple_Flags |= 1u;
  // Blinking starts afresh for the new object at the next blink tick.
  blinkStart_ = -1;
  // While playback runs the cursor is left alone and only the view follows.
  if (!(hooks_.playing && hooks_.playing())) (void)SetCursorPosition(project, other->ple_StartZeit, 3, 0);
  if (hooks_.centreSection) hooks_.centreSection(project, other->ple_StartZeit, 0, 1);
  if (hooks_.refreshProjectWindow) hooks_.refreshProjectWindow(project, 3);
}

void ObjectSectionControls::ShowObject() {
  if (!project_ || !object_ || !hooks_.visibleSection) return;
  int64_t start = 0, end = 0;
  if (!hooks_.visibleSection(project_, &start, &end)) return;
  // An eighth of the view on each side counts as out of sight. With 0 to 80000 visible, an object
  // lying within 10000 to 70000 leaves the view unchanged, and one starting at 5000 is brought in.
  // An object longer than the inner part moves the view each time.
  const int64_t eighth = (end - start) / 8;
  if (object_->ple_StartZeit < start + eighth || object_->ple_EndZeit > end - eighth) {
    if (hooks_.centreSection) hooks_.centreSection(project_, object_->ple_StartZeit, 1, 0);
  }
}

void ObjectSectionControls::UpdateObjectPlayButton(ProjektInfo* playingProject, int64_t playPosition) {
  if (!Exists(objectPlay)) return;
  // The end is exclusive, so where two objects adjoin, the position on the border belongs to the
  // second alone.
  const bool plays = hooks_.playing && hooks_.playing() && playingProject && playingProject == project_ && object_ &&
                     playPosition >= object_->ple_StartZeit && playPosition < object_->ple_EndZeit;
  if (objectPlay.GetCheck() != (plays ? 1 : 0)) objectPlay.SetCheck(plays ? 1 : 0);
}

// Mode 1 opens the page from height 0; any other mode closes it from full height. The window
// region clips the page while its size stays unchanged, and the system owns the region after
// SetWindowRgn, so it is not deleted here.
void ObjectSectionControls::StartSlide(int mode) {
  if (!page_ || !page_->GetSafeHwnd()) return;
  RECT r{};
  page_->GetWindowRect(&r);
  const int height = r.bottom - r.top;
  slideMode_ = mode;
  slideHeight_ = mode == 1 ? 0 : height;
  (void)SetWindowRgn(page_->GetSafeHwnd(), CreateRectRgn(0, 0, r.right - r.left, slideHeight_), TRUE);
  page_->SetTimer(kSlideTimer, 1, nullptr);
}

bool ObjectSectionControls::OnTimer(UINT id) {
  if (id == kSlideTimer) {
    // Timer messages may still arrive after the slide has ended; mode 0 lets them pass without
    // effect.
    if (!page_ || !page_->GetSafeHwnd() || slideMode_ == 0) return true;
    RECT r{};
    page_->GetWindowRect(&r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Clamping to the full height or to 0 makes the last step land exactly on the limit, whatever
    // remainder the step size leaves.
    slideHeight_ = slideMode_ == 1 ? std::min(height, slideHeight_ + kSlideStep) : std::max(0, slideHeight_ - kSlideStep);
    const bool done = slideMode_ == 1 ? slideHeight_ >= height : slideHeight_ <= 0;
    // Fully shown, the page has no region of its own any more.
    (void)SetWindowRgn(page_->GetSafeHwnd(),
                       done && slideMode_ == 1 ? nullptr : CreateRectRgn(0, 0, width, slideHeight_), TRUE);
    if (done) {
      page_->KillTimer(kSlideTimer);
      // The mode is reset before the close is requested. WM_CLOSE is posted, not sent, so the page
      // is not closed from within its own timer handler.
      const int mode = slideMode_;
      slideMode_ = 0;
      if (mode == 2) page_->PostMessage(WM_CLOSE, 0, 0);
    }
    return true;
  }
  if (id != kBlinkTimer) return false;
  if (blinkStart_ == 0) return true;
  const uint32_t now = hooks_.nowMs ? hooks_.nowMs() : static_cast<uint32_t>(GetTickCount());
  // A tick count of 0 is stored as 1, because 0 would mean that no blink is running. The
  // conversion to int64_t keeps counts above 2^31 from turning negative, which would mean not yet
  // started.
  if (blinkStart_ < 0) blinkStart_ = int64_t(now == 0 ? 1 : now);
  // The unsigned 32-bit subtraction stays right when the tick count wraps: from 0xFFFFFF00 to
  // 0x100 gives 512 ms.
  if (now - static_cast<uint32_t>(blinkStart_) < kBlinkLengthMs) {
    // The blink phase is kept in the description button's check state and flips with each tick.
    // Without that button the mark is drawn with state 1 every time.
    const int state = Exists(description) && description.GetCheck() ? 0 : 1;
    if (Exists(description)) description.SetCheck(state);
    if (hooks_.drawEditorMark) hooks_.drawEditorMark(project_, object_, state);
  } else {
    if (Exists(description)) description.SetCheck(0);
    // State -1 is passed once, when the blink time is over; after that the test for 0 above ends
    // each tick early.
    if (hooks_.drawEditorMark) hooks_.drawEditorMark(project_, object_, -1);
    blinkStart_ = 0;
  }
  return true;
}

}  // namespace rx
