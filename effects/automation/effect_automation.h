#pragma once
// Parameter automation: the parts of an object's lanes and of a project's
// click markers that the next block needs, copied into the fill context of
// the effect fed by that object or project, and the queries that effects
// make against them while they process.
#include <cstdint>

struct TAFXFillContext;
struct TAFXAutomationQuery;

namespace rx {
struct RubberBand;
struct RubberListEntry;
struct PlayListEntry;
struct ProjektInfo;
struct MarkerListEntry;
}  // namespace rx

// minimum + (v / 32768 + 0.5) x (maximum - minimum).
float MapAutomationValue(float v, float minimum, float maximum);
// The lane's value for the query (see the query's fields); the fallback is
// the query's default.
float EvaluateAutomationLane(rx::RubberBand* lane, TAFXAutomationQuery* query, int64_t endBound);
rx::RubberListEntry* AppendAutomationPoint(rx::RubberBand* lane, int64_t position, float value, uint32_t flags,
                                           uint32_t word1, double word2, int64_t lowest);
int CountClickMarkers(rx::MarkerListEntry* first, int count, const TAFXAutomationQuery* query);

// Called by the fill routines of object and project sources.
bool StartFillAutomation(TAFXFillContext* context, double startOffset, double speedRatio, double thirdValue);
void SetFillAutomationPosition(TAFXFillContext* context, double startOffset);
bool SetFillWindow(TAFXFillContext* context, rx::PlayListEntry* object, int64_t start, int32_t length);
int FeedObjectAutomation(TAFXFillContext* context, rx::PlayListEntry* object, int64_t start, int32_t length);
int CollectClickMarkers(TAFXFillContext* context, rx::ProjektInfo* project, int64_t start, int32_t length);

// The name of a click marker, compared exactly.
inline constexpr const char* kClickMarkerName = "C";
