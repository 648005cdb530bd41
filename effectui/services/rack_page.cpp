#include "effectui/services/rack_page.h"

#include <atomic>

namespace rx {

namespace {
std::atomic<PlayListEntry*> pageObject{nullptr};
}  // namespace

PlayListEntry* GetAudioFXPageObject(int /*flags*/) { return pageObject.load(); }
void ClearAudioFXObjectPage() { pageObject.store(nullptr); }
void SetAudioFXPageObject(PlayListEntry* object) { pageObject.store(object); }

}  // namespace rx
