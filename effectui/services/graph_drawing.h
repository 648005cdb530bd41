#pragma once
// Draws the graphs that effects compute (the goniometers of the stereo
// effects) on the drawing layer: the device context an effect's DrawGraphic
// is given is an HDC.

// User-interface thread, at start.
void InstallGraphDrawing();
