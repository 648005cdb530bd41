#include "effectui/services/visualisation_windows.h"

namespace rx {

void StoreVisualisationWindowRects(BOOL) {}
void ReleaseVisualisationBuffers() {}

}  // namespace rx
