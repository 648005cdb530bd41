// The stored-form slots of the effect base: every effect reads and writes its
// "AFXE" record through these, so an effect with data of its own overrides
// one slot and keeps the rest of the format.
#include "effects/framework/audio_effect.h"
#include "effects/stored/stored_chains.h"

using rx::projectfile::RiffChunk;
using rx::projectfile::RiffWriter;

bool CAudioEffect::ReadRiff(const RiffChunk& afxe, const uint32_t* header, const TAFXStreamInfo* stream) {
  return rx::effects::ReadStoredRecord(this, afxe, header, stream);
}

bool CAudioEffect::ReadParameterChunk(std::string_view data) { return rx::effects::ReadStoredParameter(this, data); }

bool CAudioEffect::ReadUserData(const RiffChunk& fxul) { return rx::effects::ReadStoredUserData(this, fxul); }

bool CAudioEffect::WriteRiff(RiffWriter* writer, bool storeSecond) {
  return rx::effects::WriteStoredRecord(writer, this, storeSecond);
}

bool CAudioEffect::WriteParameters(RiffWriter* writer, bool storeSecond) {
  return rx::effects::WriteStoredData(writer, this, storeSecond);
}

bool CAudioEffect::WriteParameter(RiffWriter* writer, int index) {
  return rx::effects::WriteStoredParameter(writer, this, index);
}

bool CAudioEffect::WriteBufferParameter(RiffWriter* writer, CAudioParameterBuffer* buffer, bool storeSecond) {
  return rx::effects::WriteStoredBuffer(writer, this, buffer, storeSecond);
}

bool CAudioEffect::WriteUserData(RiffWriter* writer, const void* data, int32_t length, int32_t id, int32_t kind) {
  return rx::effects::WriteStoredUserData(writer, data, length, id, kind);
}
