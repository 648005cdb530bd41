#pragma once
// Services the effect rack and the mixer share: reading a number typed into
// a value field, moving the linked band controls of the advanced multiband
// dynamics together, and the text of an effect's latency.
#include <cstddef>
#include <cstdint>

class CAudioEffect;

// Reads a decimal number, ignoring characters that are not part of one; a
// control character fails the whole text. False when no digit was found.
bool ParseDecimalText(const char* text, float* value);

// Moves one of the linked band controls 110, 111, 112 of the advanced
// multiband dynamics; with linking on (forced or its parameter 13) the
// other two follow by the same difference. False for other effects and
// controls.
bool SetLinkedBandPositions(CAudioEffect* effect, int32_t control, int position, bool forceLink);

// " smpl" after the latency in samples, "-----" for none (below 0) and
// "???" while it is unknown (-4).
void FormatLatencyText(int32_t latency, char* text, size_t size);
