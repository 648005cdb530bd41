#pragma once
// The object page of the effect rack, as far as the project model needs it.
namespace rx {

struct PlayListEntry;

// The object shown on the rack's object page (null when none).
PlayListEntry* GetAudioFXPageObject(int flags);
// Empties the object page.
void ClearAudioFXObjectPage();
// The rack shows an object on its object page.
void SetAudioFXPageObject(PlayListEntry* object);

}  // namespace rx
