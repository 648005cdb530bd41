#pragma once
// Counting loud bursts in a difference signal, for the automatic choice of
// cleaning parameters. Not on the audio thread: the marker list grows.
#include <cstdint>
#include <vector>

struct BurstStatistics {
  int32_t cleared[4] = {};   // cleared at the start of every count
  int32_t burstCount = 0;
  int32_t scannedTotal = 0;  // samples scanned, over all calls
  // Burst lengths under 10, 20, 30, 50, 70, 100 and from 100 on.
  int32_t histogram[7] = {};
  int32_t positionOffset = 0;  // added to every marker
  float sensitivity = 50.0f;   // 0 .. 100
  std::vector<int32_t>* markers = nullptr;
};

// The level above which a sample is loud: with a marker list from the
// sensitivity (100 gives 4000, 0 gives 10000), else 3.
float LoudBurstThreshold(const BurstStatistics& stats);

// Scans count samples of each channel for bursts that end after more than
// 100 quiet samples: their number and lengths go into stats, their centres
// into the marker list when there is one. Without a list the first and
// last 100 samples are left out. Nothing without both channels and stats;
// a burst still open at the end of a channel is not counted.
void CountLoudBursts(const float* channel1, const float* channel2, int32_t count, BurstStatistics* stats);
