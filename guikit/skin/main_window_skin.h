#pragma once
// The main window's skin elements as the frame lays them out: the frame
// (71), caption (72), menu bar (73), caption button strip (74), minimise
// (78), close (79), maximise (98), the three step buttons (104-106), the
// bottom strip (107) and the news host (129). Until skin files give them,
// the built-in sizes below are the skin. Any thread: constant data.
namespace rx {

struct SkinElementSize {
  int width = 0, height = 0;
};
// The size of part `part` of element `id` of the main window skin; 0 x 0
// for an element this skin does not have.
[[nodiscard]] SkinElementSize GetMainSkinPart(int id, int part = 0);
[[nodiscard]] inline int GetSkinPartWidth(int id, int part = 0) { return GetMainSkinPart(id, part).width; }
[[nodiscard]] inline int GetSkinPartHeight(int id, int part = 0) { return GetMainSkinPart(id, part).height; }

// The caption's text colour, the menu bar's text and background colours
// (0x00BBGGRR).
inline constexpr unsigned kSkinCaptionText = 0xFFFFFF;
inline constexpr unsigned kSkinCaptionBack = 0x5A4A3C;
inline constexpr unsigned kSkinMenuBarText = 0x000000;
inline constexpr unsigned kSkinMenuBarBack = 0xD8D0C8;

}  // namespace rx
