/*
 * Converts the values of wave projects between integer words and 32-bit float, and joins two mono
 * projects into a stereo one. A command picks the project and the target resolution, and the
 * resulting memory widths choose the path: equal widths rewrite the tracks in place, different
 * widths fill a new project track by track. Both paths read, convert and write in runs, and
 * rescale the display once the values are done. A cancel travels through the shared
 * ProcessRunFlag, which has to be nonzero before an in-place conversion starts. The dialogs can be
 * replaced by functions held in file-level variables.
 */
#include "engine/import/convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/failure.h"
#include "engine/edit/range_commands.h"
#include "engine/import/loader.h"
#include "engine/import/sampledata.h"
#include "engine/periphery/waveview.h"
#include "engine/project/overview.h"
#include "engine/services/import_stereo.h"
#include "engine/services/import_waveundo.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "engine/project/ranges.h"
#include "engine/import/import_hooks.h"
#include "engine/project/project_shell.h"

namespace rx {
namespace {

// `count` is in values, not bytes. The loop runs upwards and reads each value before writing it,
// so the same buffer works for both sides as long as In and Out have the same size; a wider Out
// would overwrite values not yet read.
template <typename In, typename Out, typename F>
void Apply(const void* in, void* out, size_t count, F f) {
  // memcpy per value keeps this correct for in == out and for any alignment.
  const auto* src = static_cast<const uint8_t*>(in);
  auto* dst = static_cast<uint8_t*>(out);
  for (size_t i = 0; i < count; ++i) {
    In v;
    std::memcpy(&v, src + i * sizeof(In), sizeof(In));
    const Out o = f(v);
    std::memcpy(dst + i * sizeof(Out), &o, sizeof(Out));
  }
}

// A positive `by` multiplies instead of shifting. A negative one shifts right and rounds towards
// minus infinity: by -8, 255 gives 0 but -1 gives -1.
int32_t Shift(int32_t v, int32_t by) { return by >= 0 ? v * (1 << by) : v >> -by; }

// Cuts the fraction towards zero, then holds the result inside the target word. With scale 32768,
// 0.5 gives 16384, while 1.0 would give 32768, one too many for 16 bits, and is held at 32767.
float FloatTo(float v, double scale, double lo, double hi) {
  const double x = std::trunc(static_cast<double>(v) * scale);
  return static_cast<float>(std::clamp(x, lo, hi));
}

}  // namespace

// Leaves targetName and targetFolder null, so a caller that wants to avoid the file dialog has to
// set both afterwards.
BitConversion MakeBitConversion(int32_t sourceBits, int32_t targetBits) {
  BitConversion c;
  c.sourceBits = sourceBits;
  c.targetBits = targetBits;
  c.sourceWidth = GetBitWidth(sourceBits);
  c.targetWidth = GetBitWidth(targetBits);
  return c;
}

// The widths choose the branch; the bit difference `d` matters between integer words alone. From
// 16 to 12 bits d is -4 and 32767 becomes 2047; from 8 to 16 bits d is 8 and 127 becomes 32512, so
// full scale is not quite reached.
void ConvertValues(const void* in, void* out, size_t count, const BitConversion& c) {
  const int32_t d = c.targetBits - c.sourceBits;
  const int sw = c.sourceWidth, tw = c.targetWidth;
  if (sw == 1 && tw == 1) {
    Apply<int8_t, int8_t>(in, out, count, [&](int8_t v) { return static_cast<int8_t>(Shift(v, d)); });
  } else if (sw == 2 && tw == 2) {
    Apply<int16_t, int16_t>(in, out, count,
                            [&](int16_t v) { return static_cast<int16_t>(Shift(v, d)); });
  } else if (sw == 1 && tw == 2) {
    Apply<int8_t, int16_t>(in, out, count, [&](int8_t v) { return static_cast<int16_t>(Shift(v, d)); });
  } else if (sw == 2 && tw == 1) {
    Apply<int16_t, int8_t>(in, out, count, [&](int16_t v) { return static_cast<int8_t>(Shift(v, d)); });
  } else if (sw == 1 && tw == 4) {
    Apply<int8_t, float>(in, out, count, [](int8_t v) { return v / 128.0f; });
  } else if (sw == 2 && tw == 4) {
    Apply<int16_t, float>(in, out, count, [](int16_t v) { return v / 32768.0f; });
  } else if (sw == 4 && tw == 1) {
    Apply<float, int8_t>(in, out, count, [](float v) {
      return static_cast<int8_t>(FloatTo(v, 128.0, -128.0, 127.0));
    });
  } else if (sw == 4 && tw == 2) {
    Apply<float, int16_t>(in, out, count, [](float v) {
      return static_cast<int16_t>(FloatTo(v, 32768.0, -32768.0, 32767.0));
    });
  } else if (in != out) {
    // Float to float has nothing to convert. The copy is skipped for a shared buffer because
    // memcpy must not be given overlapping ranges.
    std::memcpy(out, in, count * 4);
  }
}

// Starts and count are in values, so an interleaved stereo frame counts as two. Source and target
// may be the same track: with equal starts and widths each run is written back over exactly the
// bytes it was read from.
int ConvertSampleRange(SampleInfo* source, SampleInfo* target, int64_t sourceStart,
                       int64_t targetStart, int64_t count, const BitConversion& c,
                       int progressIndex, int progressTotal) {
  if (source == nullptr || target == nullptr || source->si_Size == 0) return 0;
  // The run is cut to what both tracks hold from their starts on. A start beyond the end makes the
  // count negative, which the next line treats as nothing to do and reports as success.
  count = std::min({count, source->si_Size - sourceStart, target->si_Size - targetStart});
  if (count <= 0 || sourceStart < 0 || targetStart < 0) return 1;
  // The buffers and byte offsets below are computed from the widths in `c`; a track of another
  // width would be read and written at the wrong places.
  if (source->si_Width != c.sourceWidth || target->si_Width != c.targetWidth) {
    RX_INTERNAL_FAILURE("ConvertSampleRange: widths do not match the conversion");
    return 0;
  }
  ProjektInfo* sp = FindProjektOfSample(source);
  ProjektInfo* tp = FindProjektOfSample(target);
  // Changed pages are written out before the target's pages are dropped, or edits still held in
  // them would be lost. The second test avoids writing twice when both tracks belong to one
  // project.
  if (sp != nullptr) WriteAllPagesForProjekt(sp);
  if (tp != nullptr && tp != sp) WriteAllPagesForProjekt(tp);
  if (tp != nullptr) FreeAllPagesForProjekt(tp);
  constexpr int64_t kValues = 65536;
  std::vector<uint8_t> in(static_cast<size_t>(kValues * c.sourceWidth));
  std::vector<uint8_t> out(static_cast<size_t>(kValues * c.targetWidth));
  StartProgress(sourceStart, sourceStart + count, 21305, progressIndex, progressTotal, 0);
  bool ok = true;
  for (int64_t i = 0; i < count; i += kValues) {
    // The run has no cursor whose page steps would ask, so Esc is looked at
    // here, once per run.
    if (AbortAllowed.load() != 0 && AbortQuestionOpen.load() == 0) CheckUserAbort(nullptr);
    // A cancel leaves the loop with `ok` still true, so the result is 1 and the caller has to look
    // at ProcessRunFlag to tell it from a finished run.
    if (ProcessRunFlag.load() == 0) break;
    const int64_t n = std::min(kValues, count - i);
    // Values become bytes here: with 16-bit words the third run starts at value 131072, which is
    // byte 262144 from the start of the range.
    if (!ReadSampleValues(source, (sourceStart + i) * c.sourceWidth, in.data(), n * c.sourceWidth)) {
      ok = false;
      break;
    }
    ConvertValues(in.data(), out.data(), static_cast<size_t>(n), c);
    if (!WriteSampleValues(target, (targetStart + i) * c.targetWidth, out.data(),
                           n * c.targetWidth)) {
      ok = false;
      break;
    }
    SetProgress(sourceStart + i + n, true);
  }
  EndProgress();
  // This also happens after a cancel or an error, so that the peaks follow what the target now
  // holds. The pages go first, so that none from before the writing remains.
  if (tp != nullptr) {
    FreeAllPagesForProjekt(tp);
    BuildAllPeaks(tp, 0, tp->pi_Length);
  }
  return ok ? 1 : -1;
}

// Keeps the visible value range at the same relative height after the scale of the values has
// changed. Float counts as 24 bits here: from 16 bits to float the factor is 2^8, so a top of
// 32767 becomes 8388352. Calling it twice for one conversion would scale twice.
void RescaleProjektDisplay(ProjektInfo* project, const BitConversion& c) {
  if (project == nullptr) return;
  const int s = c.sourceBits == 32 ? 24 : c.sourceBits;
  const int t = c.targetBits == 32 ? 24 : c.targetBits;
  const double f = s < t ? std::ldexp(1.0, t - s) : 1.0 / std::ldexp(1.0, s - t);
  auto scaleInt = [&](int32_t& v) {
    v = s < t ? Shift(v, t - s) : Shift(v, -(s - t));
  };
  scaleInt(project->pi_RangeInfo.ri_Top);
  scaleInt(project->pi_RangeInfo.ri_Bottom);
  for (SampleInfo* x = ListFirstAs<SampleInfo>(&project->pi_Samples); x; x = ListNextAs(x)) {
    // The pane count comes from the project, but no more than three views are touched.
    for (int pane = 0; pane < project->pi_Displays && pane < 3; ++pane) {
      x->si_Views[pane].vm_ValueTop = static_cast<float>(x->si_Views[pane].vm_ValueTop * f);
      x->si_Views[pane].vm_ValueBottom = static_cast<float>(x->si_Views[pane].vm_ValueBottom * f);
    }
  }
}

bool MakeConvertedName(ProjektInfo* project, std::string* name, std::string* folder,
                       const BitConversion& c) {
  // Both name and folder are needed to skip the dialog. A folder alone serves as the place the
  // dialog starts from.
  if (c.targetName != nullptr && c.targetFolder != nullptr) {
    *name = c.targetName;
    *folder = c.targetFolder;
    return true;
  }
  // The suffix goes in front of the extension: "drum.rap" from 16 bits to float becomes
  // "drum_flt.rap", and to 8 bits "drum_8b.rap". Float made from anything but 16 bits gets "_32b".
  std::string base = project->pi_Name;
  const size_t dot = base.rfind('.');
  std::string ext = dot == std::string::npos ? "" : base.substr(dot);
  if (dot != std::string::npos) base.resize(dot);
  char suffix[16];
  if (c.targetBits == 32 && c.sourceBits == 16) std::snprintf(suffix, sizeof suffix, "_flt");
  else std::snprintf(suffix, sizeof suffix, "_%ldb", static_cast<long>(c.targetBits));
  *name = base + suffix + ext;
  *folder = c.targetFolder != nullptr ? c.targetFolder : project->pi_Folder;
  MakeUniqueProjektName(nullptr, *name, *folder, ".wav", true);
  std::string chosen;
  if (ShowFileDialog(21293, *folder, *name, "", 21265, kFileDialogSave | kFileDialogAskReplace, nullptr, &chosen) == 0)
    return false;
  // An empty answer keeps the proposed name and folder. Otherwise the path is split behind its
  // last slash, so the folder keeps its trailing slash, as in "/a/" and "b.rap"; without a slash
  // the proposed folder stays.
  if (!chosen.empty()) {
    const size_t slash = chosen.find_last_of('/');
    *folder = slash == std::string::npos ? *folder : chosen.substr(0, slash + 1);
    *name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  }
  return true;
}

// In place, the result is the same project and the caller must have taken the undo step already.
// Otherwise the source's samples stay as they are and a new project is returned.
ProjektInfo* ConvertProjektFormat(ProjektInfo* project, const BitConversion& c, int show) {
  if (project == nullptr || project->pi_Kind != kProjektWave) return nullptr;
  const int tracks = project->pi_Mode;
  AbortAllowedScope escAllowed;
  if (c.sourceWidth == c.targetWidth) {
    PauseWarningKind.store(3);
    int n = 0;
    bool failed = false;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples);
         s && ProcessRunFlag.load() != 0 && !failed; s = ListNextAs(s), ++n) {
      // The overview the conversion builds is bounded by the track's value
      // range: the new one, or the peaks would be those of the old.
      s->si_Bits = c.targetBits;
      GetSampleValueRange(c.targetBits, &s->si_MinValue, &s->si_MaxValue);
      // Source and target are the same track, so a failure leaves it converted up to the failed
      // run. The loop then stops and later tracks keep their old values.
      failed = ConvertSampleRange(s, s, 0, 0, s->si_Size, c, n, tracks) < 0;
    }
    ++project->pi_ChangeCount;
    RescaleProjektDisplay(project, c);
    PauseWarningKind.store(0);
    // The undo step taken before brings back what a failed write left half
    // converted.
    return failed ? nullptr : project;
  }
  // Set for the whole building of the new project; the scope object below clears it on every way
  // out, of which there are several.
  NoPauseWarning.store(1);
  struct WarningScope {
    ~WarningScope() { NoPauseWarning.store(0); }
  } warningScope;
  SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  NewProjectRequest req;
  req.kind = project->pi_Kind;
  req.length = project->pi_Length;
  req.bits = c.targetBits;
  req.flags = first != nullptr ? (first->si_Flags & 0x7FFFFF) : kSiRam;
  // The new project gets files of its own, never the source's.
  req.flags &= ~(kSiOpenExisting | kSiReader | kSiKeepTimeStamp);
  req.channels = tracks;
  req.rate = project->pi_Rate;
  req.show = show;
  req.tempo = 120.0;
  req.ticksPerQuarter = 384;
  std::string name, folder;
  if (!MakeConvertedName(project, &name, &folder, c)) return nullptr;
  // The chosen extension is replaced by one that fits the storage: "drum_8b.wav" becomes
  // "drum_8b.rap" for a project in memory and "drum_8b.HDP" for one on disk.
  const size_t dot = name.rfind('.');
  req.name = (dot == std::string::npos ? name : name.substr(0, dot)) +
             ((req.flags & kSiRam) ? ".rap" : ".HDP");
  req.folder = folder;
  ProjektInfo* p = SendNewProjectCommand(&req);
  GlobalNewProjekt = nullptr;
  GlobalNewProjektResult = nullptr;
  if (p == nullptr) {
    ShowMessageText("A new project cannot be opened.", 0);
    return nullptr;
  }
  p->pi_Displays = project->pi_Displays;
  // A stop left over from before would otherwise end the loop below at once and discard the new
  // project as cancelled.
  ProcessRunFlag.store(1);
  int n = 0;
  bool failed = false;
  SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
  // The two track lists are walked in step, and the loop ends with the shorter one.
  for (SampleInfo* s = first; s && t && ProcessRunFlag.load() != 0 && !failed;
       s = ListNextAs(s), t = ListNextAs(t), ++n) {
    failed = ConvertSampleRange(s, t, 0, 0, s->si_Size, c, n, tracks) < 0;
    // The views are copied still in the source's scale; the rescaling after the loop brings them
    // to the new one.
    std::memcpy(t->si_Views, s->si_Views, sizeof t->si_Views);
  }
  // A cancel, or a write that failed half way (a full disk), leaves a target
  // whose tail was never written: it goes with its files, and the source
  // keeps its change count, so that closing it still asks.
  if (failed || ProcessRunFlag.load() == 0) {
    MarkProjektFilesTemporary(p);
    CloseProjektAndFiles(p);
    return nullptr;
  }
  p->pi_Rate = project->pi_Rate;
  // Has to come before RescaleProjektDisplay, which changes the top and bottom inside this copy.
  p->pi_RangeInfo = project->pi_RangeInfo;
  for (int i = 0; i < 2; ++i) {
    CopyMarkersInRange(&project->pi_Markers[i], &p->pi_Markers[i], &p->pi_MarkerCount[i], 0,
                       project->pi_Length - 1);
  }
  CopyMarkersInRange(&project->pi_Ranges, &p->pi_Ranges, &p->pi_RangeCount, 0,
                     project->pi_Length - 1);
  RescaleProjektDisplay(p, c);
  p->pi_ChangeCount = project->pi_ChangeCount + 1;
  // A project on disk is saved at once and counts as unchanged. One in memory keeps a count above
  // the source's, so it counts as changed.
  if (!(p->pi_FileFlags & kSiRam)) {
    p->pi_ChangeCount = 0;
    QuickSaveHDProjekt(p);
  }
  // Reached on success alone: from here on the new project carries the source's changes.
  project->pi_ChangeCount = 0;
  return p;
}

// `name` and `folder` are kept as bare pointers during the conversion, so they must stay valid
// until this returns. A null project or one without tracks gives null.
ProjektInfo* ConvertTo16Or32Bit(ProjektInfo* project, int which, const char* name,
                                const char* folder, int show) {
  SampleInfo* first = project != nullptr ? ListFirstAs<SampleInfo>(&project->pi_Samples) : nullptr;
  if (first == nullptr) return nullptr;
  const int32_t target = which == 0 ? 16 : 32;
  if (first->si_Bits == target) return nullptr;
  BitConversion c = MakeBitConversion(first->si_Bits, target);
  c.targetName = name;
  c.targetFolder = folder;
  return ConvertProjektFormat(project, c, show);
}

// `sourceStart` and `count` are in mono values, `targetStart` in interleaved values, so the
// target's room is halved: 1500 free values take 750 mono ones. On a failed read or write the
// result is 0 and the runs already written stay.
int DuplicateToStereo(SampleInfo* mono, SampleInfo* stereo, int64_t sourceStart,
                      int64_t targetStart, int64_t count) {
  if (mono == nullptr || stereo == nullptr || mono->si_Width != stereo->si_Width) return 0;
  const int w = mono->si_Width;
  count = std::min({count, mono->si_Size - sourceStart, (stereo->si_Size - targetStart) / 2});
  constexpr int64_t kValues = 65536;
  std::vector<uint8_t> in(static_cast<size_t>(kValues * w)), out(static_cast<size_t>(kValues * w * 2));
  for (int64_t i = 0; i < count; i += kValues) {
    const int64_t n = std::min(kValues, count - i);
    if (!ReadSampleValues(mono, (sourceStart + i) * w, in.data(), n * w)) return 0;
    for (int64_t k = 0; k < n; ++k) {
      // Mono value k lands in slots 2k and 2k + 1, so value 3 fills slots 6 and 7. Copying bytes
      // of the given width serves integers and floats alike.
      std::memcpy(&out[static_cast<size_t>(2 * k * w)], &in[static_cast<size_t>(k * w)], static_cast<size_t>(w));
      std::memcpy(&out[static_cast<size_t>((2 * k + 1) * w)], &in[static_cast<size_t>(k * w)], static_cast<size_t>(w));
    }
    if (!WriteSampleValues(stereo, (targetStart + 2 * i) * w, out.data(), 2 * n * w)) return 0;
  }
  if (ProjektInfo* p = FindProjektOfSample(stereo)) BuildUpperPeakLevels(p, 0, 0, 0);
  return 1;
}

namespace {
ConvertBitsDialog g_convertDialog;
LinkProjectsDialog g_linkDialog;
std::function<void()> g_importCommand;
constexpr uint32_t kObjectSelected = 0x1;

// The wave project a command works on: the project itself, or the wave
// project that a view shows.
ProjektInfo* WaveOf(ProjektInfo* p) {
  if (p == nullptr) return nullptr;
  // The linked project is handed on as it stands, so callers test the result for null. An
  // arrangement that is no such view falls through to the next line and gives null.
  if (p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView)) return p->pi_LinkedWaveProjekt;
  return p->pi_Kind == kProjektWave ? p : nullptr;
}

// A single track can still hold interleaved stereo, so the track count alone does not decide; the
// stereo flag has to be clear as well.
bool IsMono(ProjektInfo* p) {
  SampleInfo* s = GetProjektSample(p, 0);
  return p != nullptr && p->pi_Kind == kProjektWave && p->pi_Mode == 1 && s != nullptr &&
         !(s->si_Flags & kSiStereo);
}

// What a view's objects play and where, to tell whether a render replaced
// them.
struct ObjectPlace {
  // Kept for comparison, never followed: after a render the object behind it may be gone.
  const PlayListEntry* entry;
  const ProjektInfo* source;
  int64_t start, end, offset;
  bool operator==(const ObjectPlace&) const = default;
};

// The places are listed in track order and object order, so comparing two lists also notices
// objects that were added, removed or moved to another track.
std::vector<ObjectPlace> ObjectPlaces(ProjektInfo* view) {
  std::vector<ObjectPlace> places;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&view->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
      places.push_back({o, o->ple_PI, o->ple_StartZeit, o->ple_EndZeit, o->ple_SourceOffset});
    }
  }
  return places;
}

}  // namespace

// An empty function brings the built-in window back.
void SetConvertBitsDialog(ConvertBitsDialog dialog) { g_convertDialog = std::move(dialog); }
void SetLinkProjectsDialog(LinkProjectsDialog dialog) { g_linkDialog = std::move(dialog); }
void SetLinkProjectsImportCommand(std::function<void()> command) {
  g_importCommand = std::move(command);
}

ProjektInfo* ConvertBitsCommand(ProjektInfo* project) {
  project = WaveOf(project);
  SampleInfo* first = GetProjektSample(project, 0);
  if (first == nullptr) return nullptr;
  const int target = g_convertDialog ? g_convertDialog(first->si_Bits)
                                     : AskConvertBitsDialog(first->si_Bits);
  // Accepts 1 to 16 bits and 32. Zero, a negative answer, which stands for cancel, and 17 to 31
  // end the command without a change.
  if (target < 0 || (target > 16 && target != 32) || target == 0) return nullptr;
  // Choosing the present resolution changes nothing and records nothing.
  if (target == first->si_Bits) return nullptr;
  const BitConversion c = MakeBitConversion(first->si_Bits, target);
  // The undo step is taken just for the in-place case, since a change of width writes into another
  // project. If the step cannot be made, nothing is converted.
  if (c.sourceWidth == c.targetWidth &&
      CreateUndoProjektForRange(project, 0, project->pi_Length, 44) == 0) {
    return nullptr;
  }
  // The in-place path tests this flag before its first track and does not set it itself.
  ProcessRunFlag.store(1);
  return ConvertProjektFormat(project, c, 1);
}

// Proposes a pair from the current project, lets the dialog settle it, then merges the two sides
// as they sound. Null when the dialog is cancelled, a side is invalid or a render fails.
ProjektInfo* LinkMonoProjekts(ProjektInfo* current) {
  ProjektInfo* left = nullptr;
  ProjektInfo* right = nullptr;
  if (ProjektInfo* w = WaveOf(current)) {
    if (IsMono(w)) left = w;
  } else if (current != nullptr && current->pi_Kind == kProjektVirtual) {
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&current->pi_Samples); t && !right; t = ListNextAs(t)) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        if (!(o->ple_Flags & kObjectSelected) || !IsMono(o->ple_PI)) continue;
        // The first selected mono object gives the left side and the next one that plays a
        // different project the right, so two objects cut from one recording do not fill both
        // sides.
        if (left == nullptr) {
          left = o->ple_PI;
        } else if (o->ple_PI != left) {
          right = o->ple_PI;
          // Leaves the object loop; the outer loop then ends through its test of `right`.
          break;
        }
      }
    }
  }
  // Both pointers are passed by reference and the dialog may replace them, which is why they are
  // checked after it and not before.
  const bool chosen = g_linkDialog ? g_linkDialog(left, right)
                                   : AskLinkProjectsDialog(left, right, g_importCommand);
  if (!chosen || left == nullptr || right == nullptr || !IsValidPhysicalPI(left) ||
      !IsValidPhysicalPI(right)) {
    return nullptr;
  }
  // A wave project shown by a view joins as the view sounds: the view is
  // rendered when its object does not simply play the whole wave project.
  struct Side {
    ProjektInfo* wave;
    int64_t start = 0;
    int64_t length = 0;
  };
  // Without a view the side is the whole wave project. With one it becomes the rendered source and
  // its range, so the start need not be 0.
  auto resolve = [](ProjektInfo* wave, Side* side) {
    side->wave = wave;
    side->length = wave->pi_Length;
    ProjektInfo* view = periphery::FindVipForWaveProjekt(wave);
    if (view == nullptr) return true;
    periphery::RenderedRange r;
    const uint32_t options =
        periphery::kRenderPartialObject | periphery::kRenderUnsaved | periphery::kRenderNoSplit;
    // Must be taken before the render, which may replace the very objects it lists.
    const std::vector<ObjectPlace> before = ObjectPlaces(view);
    const int rendered = periphery::RenderRangeToNewWave(view, options, &r, 0, view->pi_Length);
    // A render takes the place of the view's objects: the view's own step
    // lets Undo bring them back, as after its other edits on a render (also
    // when the render or the join then fails).
    if (ObjectPlaces(view) != before) {
      ++view->pi_ChangeCount;
      (void)CreateUndoProjekt(view, kEffectActionTextId, 0, 0, 0);
    }
    if (rendered != 1 || r.source == nullptr) return false;
    side->wave = r.source;
    side->start = r.start;
    side->length = r.end - r.start;
    return true;
  };
  Side l{left}, r{right};
  // The left side is resolved first; if it fails, the right view is not rendered at all.
  if (!resolve(left, &l) || !resolve(right, &r)) return nullptr;
  // The longer side loses its tail: lengths of 48000 and 44100 give 44100.
  const int64_t length = std::min(l.length, r.length);
  ProjektInfo* stereo = MergeMonoToStereo(l.wave, r.wave, l.start, r.start, length);
  // `current` is checked for validity before its fields are read, as the dialog and the renders
  // ran in between. A wave view or a plain wave project gets no object; the stereo project is
  // returned all the same.
  if (stereo != nullptr && current != nullptr && IsValidVip(current) &&
      current->pi_Kind == kProjektVirtual && !(current->pi_Flags & kPiWaveView)) {
    BuildVipObjectForLoadedFile(stereo, current, nullptr, 101, 0);
  }
  return stereo;
}

}  // namespace rx
