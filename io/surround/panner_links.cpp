/*
 * Spreads a change in one surround set-up to what is tied to it: its own second source point, its
 * link group, or the project's other tracks. CopySurroundSetup does the field copying for both
 * kinds of link and is told by a bit mask what to take, so each link differs only in its mask and
 * in where it looks for set-ups. Those copies run inside EditSurroundSetup, while
 * FollowSecondSource writes straight into the set-up it is given.
 */
#include "io/surround/panner_links.h"

#include <algorithm>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/setup_publish.h"
#include "engine/mixing/track_mix.h"
#include "io/surround/panner_window.h"
#include "io/surround/surround_gains.h"

namespace rx {

namespace {

// Copies the whole object byte by byte, so an array field such as sourceX brings both source
// points under its single bit. T must be a type that may be copied as raw bytes.
template <typename T>
void CopyIf(uint32_t mask, uint32_t bit, T& to, const T& from) {
  if ((mask & bit) != 0) std::memcpy(&to, &from, sizeof(T));
}

}  // namespace

SurroundSetup* CopySurroundSetup(SurroundSetup* dst, const SurroundSetup& src, uint32_t mask) {
  // A set-up copied onto itself is left alone, as memcpy must not be given overlapping ranges.
  if (dst == nullptr || dst == &src) return dst;
  CopyIf(mask, kCopySourceX, dst->sourceX, src.sourceX);
  CopyIf(mask, kCopySourceY, dst->sourceY, src.sourceY);
  CopyIf(mask, kCopyFadeOffset, dst->fadeOffset, src.fadeOffset);
  CopyIf(mask, kCopyCurve, dst->fadeCurvePara, src.fadeCurvePara);
  CopyIf(mask, kCopyFadeLength, dst->fadeLength, src.fadeLength);
  CopyIf(mask, kCopyAutoLength, dst->autoLength, src.autoLength);
  CopyIf(mask, kCopySigmaLevel, dst->sigmaConstLevel, src.sigmaConstLevel);
  CopyIf(mask, kCopySigmaFlag, dst->sigmaConstFlag, src.sigmaConstFlag);
  CopyIf(mask, kCopyLfeVolume, dst->lfeVolume, src.lfeVolume);
  CopyIf(mask, kCopyLfeOn, dst->lfeOn, src.lfeOn);
  if ((mask & kCopyTrackFlags) != 0) {
    // `keep` holds the bits dst retains. With kLinkGroupMask it is kSurroundLfeOnly, so a track
    // sent to the LFE alone stays so whatever src says; with kCopyLfeOnlyToo it is 0 and src's
    // word replaces dst's entirely.
    const int32_t keep = (mask & kCopyLfeOnlyToo) != 0 ? 0 : kSurroundLfeOnly;
    dst->trackFlags = (src.trackFlags & ~keep) | (dst->trackFlags & keep);
  }
  CopyIf(mask, kCopyEditFlags, dst->editFlags, src.editFlags);
  CopyIf(mask, kCopyMatrix, dst->matrixVolume, src.matrixVolume);
  CopyIf(mask, kCopyDelays, dst->speakerDelay, src.speakerDelay);
  CopyIf(mask, kCopyLevels, dst->speakerLevel, src.speakerLevel);
  CopyIf(mask, kCopyResultDb, dst->resultDb, src.resultDb);
  CopyIf(mask, kCopySourceMode, dst->sourceMode, src.sourceMode);
  CopyIf(mask, kCopyPannerMode, dst->pannerMode, src.pannerMode);
  CopyIf(mask, kCopyParallel, dst->parallelVectorX, src.parallelVectorX);
  CopyIf(mask, kCopyParallel, dst->parallelVectorY, src.parallelVectorY);
  CopyIf(mask, kCopyCentre, dst->centerLevel, src.centerLevel);
  CopyIf(mask, kCopyChannelFlags, dst->channelFlags, src.channelFlags);
  CopyIf(mask, kCopyPanLaw, dst->panLawLevel, src.panLawLevel);
  return dst;
}

bool FollowSecondSource(SurroundSetup* setup, int follower, int swap) {
  if (setup == nullptr) return true;
  // Any non-zero result counts as point 1, which keeps both indices within 0 .. 1.
  const int f = (swap != 0 ? 1 - follower : follower) != 0 ? 1 : 0;
  const int o = 1 - f;
  int32_t& x = setup->sourceX[f];
  int32_t& y = setup->sourceY[f];
  const int32_t ox = setup->sourceX[o], oy = setup->sourceY[o];
  switch (setup->sourceMode) {
    case 1: x = ox, y = kFieldHeight - oy; break;
    case 2: x = kFieldWidth - ox, y = oy; break;
    case 3: x = kFieldWidth - ox, y = kFieldHeight - oy; break;
    case 4: {
      // The vector is kept in point coordinates, Y counted from the bottom.
      const int vx = static_cast<int>(setup->parallelVectorX), vy = static_cast<int>(setup->parallelVectorY);
      // Point 1 less point 0 is (vx, -vy) whichever of them follows. With the vector (30, 10) and
      // point 0 at (100, 100), point 1 goes to (130, 90); with point 1 leading from there, point 0
      // returns to (100, 100).
      if (f == 1) x = ox + vx, y = oy - vy;
      else x = ox - vx, y = oy + vy;
      break;
    }
    default: break;
  }
  return true;
}

void SetLinkGroup(ProjektInfo* project, SampleInfo* track, SurroundSetup* setup, int group) {
  if (setup == nullptr) return;
  // Group 0 means no group: the search below is skipped and the set-up keeps its values.
  group = std::clamp(group, 0, 16);
  if (group > 0 && project != nullptr) {
    const bool surround = track != nullptr && (track->si_MixFlags & kTrackSurround) != 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
      if (surround) {
        SurroundSetup* other = GetTrackSurroundSetup(t);
        // The search does not stop at a match: each member found overwrites the same fields, so
        // the last one in list order wins.
        if (other != nullptr && other != setup && other->linkGroup == group)
          EditSurroundSetup(setup, [&](SurroundSetup& s) { CopySurroundSetup(&s, *other, kLinkGroupMask); });
      } else {
        for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
          SurroundSetup* other = o->ple_Surround;
          if (other != nullptr && other != setup && other->linkGroup == group)
            EditSurroundSetup(setup, [&](SurroundSetup& s) { CopySurroundSetup(&s, *other, kLinkGroupMask); });
        }
      }
    }
  }
  // CopySurroundSetup never touches linkGroup, so the membership is written here, also when no
  // other member was found.
  EditSurroundSetup(setup, [&](SurroundSetup& s) { s.linkGroup = group; });
}

int CopySetupToAllTracks(ProjektInfo* project, SampleInfo* from) {
  SurroundSetup* source = GetTrackSurroundSetup(from);
  if (project == nullptr || source == nullptr) return 0;
  int reached = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    if (t == from) continue;
    SurroundSetup* to = GetTrackSurroundSetup(t);
    if (to == nullptr) continue;
    // The other track plays on: it takes the copy whole.
    EditSurroundSetup(to, [&](SurroundSetup& s) { CopySurroundSetup(&s, *source, kAllTracksMask); });
    // The mask leaves each track its own source points and matrix, so gains are computed per track
    // after its copy.
    ComputeSurroundGains(project, to, 0, 2, nullptr);
    ++reached;
  }
  // Their open panners show what they were given.
  int index = 0;
  // Counts the tracks before `from`: the third track gives 2.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && t != from; t = ListNextAs(t))
    ++index;
  if (reached > 0) RefreshTrackPanners(0, index, project);
  return reached;
}

int CopyToAllTracksIfLinked(ProjektInfo* project, SampleInfo* from) {
  const SpeakerLayout* layout = FindSpeakerLayout(project);
  if (project == nullptr || layout == nullptr || layout->linkAllTracks != 1) return 0;
  return CopySetupToAllTracks(project, from);
}

}  // namespace rx
