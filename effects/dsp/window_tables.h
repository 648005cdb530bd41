#pragma once
// Window shapes of the visualisation's FFT analyser (its kinds 0 to 3).
// Pure functions, any thread; a negative n writes nothing.

// n values: rising from 0 to 1 over the first half, falling towards 0 at
// the end; entry n is left as it was.
void FillTriangleWindow(float* table, int n);
// n + 1 values each (the table holds n + 1), symmetric: value n equals
// value 0.
void FillBlackmanWindow(float* table, int n);
void FillHannWindow(float* table, int n);
void FillHammingWindow(float* table, int n);
