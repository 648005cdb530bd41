/*
 * Sorts project, response and destination into layouts by their first two tracks, then picks the
 * list of passes for that pair of layouts. A pass handles one channel: where to read and write it,
 * and which response channel it is folded with.
 */
#include "effects/convolution/channel_pairs.h"

#include "engine/core/lists.h"

namespace rx::conv {

namespace {

enum class Layout { kNone, kMono, kTwoMono, kStereo };

Layout LayoutOf(const ProjektInfo* p, SampleInfo** first, SampleInfo** second) {
  *first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  *second = *first ? ListNextAs(*first) : nullptr;
  if (!*first) return Layout::kNone;
  if ((*first)->si_Channels == 2) return Layout::kStereo;
  // A mono track followed by a stereo one counts as kMono; the second track then takes no part.
  if (*second && (*second)->si_Channels != 2) return Layout::kTwoMono;
  return Layout::kMono;
}

}  // namespace

// si_Size counts the values of both channels: 10 values of a stereo track are 5 frames.
int64_t TrackFrames(const SampleInfo* s) { return s->si_Channels == 2 ? s->si_Size / 2 : s->si_Size; }

std::vector<ChannelPass> PairChannels(ProjektInfo* project, ProjektInfo* response, ProjektInfo* destination) {
  SampleInfo *p0, *p1, *r0, *r1, *d0, *d1;
  const Layout pl = LayoutOf(project, &p0, &p1), rl = LayoutOf(response, &r0, &r1);
  // A pass has one stride and offset for reading and writing alike, so the two layouts must agree.
  if (LayoutOf(destination, &d0, &d1) != pl) return {};
  using L = Layout;
  if (pl == L::kMono && rl == L::kMono) return {{p0, d0, 1, 0, r0, 1, 0}};
  if (pl == L::kTwoMono && rl == L::kTwoMono) return {{p0, d0, 1, 0, r0, 1, 0}, {p1, d1, 1, 0, r1, 1, 0}};
  if (pl == L::kStereo && rl == L::kStereo) return {{p0, d0, 2, 0, r0, 2, 0}, {p0, d0, 2, 1, r0, 2, 1}};
  if (pl == L::kTwoMono && rl == L::kMono) return {{p0, d0, 1, 0, r0, 1, 0}, {p1, d1, 1, 0, r0, 1, 0}};
  if (pl == L::kStereo && rl == L::kMono) return {{p0, d0, 2, 0, r0, 1, 0}, {p0, d0, 2, 1, r0, 1, 0}};
  // A mono project takes only the first channel of a two-channel response, here and in the stereo
  // case below.
  if (pl == L::kMono && rl == L::kTwoMono) return {{p0, d0, 1, 0, r0, 1, 0}};
  if (pl == L::kMono && rl == L::kStereo) return {{p0, d0, 1, 0, r0, 2, 0}};
  if (pl == L::kTwoMono && rl == L::kStereo) return {{p0, d0, 1, 0, r0, 2, 0}, {p1, d1, 1, 0, r0, 2, 1}};
  if (pl == L::kStereo && rl == L::kTwoMono) return {{p0, d0, 2, 0, r0, 1, 0}, {p0, d0, 2, 1, r1, 1, 0}};
  // Reached when the project or the response has no track, since the nine other pairs are handled
  // above.
  return {};
}

}  // namespace rx::conv
