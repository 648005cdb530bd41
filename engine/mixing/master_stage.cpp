#include "engine/mixing/master_stage.h"

namespace rx {

int RunMasterEffectStage(AudioOutUnit*, MixJob*, void*, void*, float*, int64_t, int32_t, int32_t, int) { return 0; }
int MasterStageFill(TAFXFillContext*) { return 0; }

}  // namespace rx
