#pragma once
// Spectral effect families and the 0..240 control scale of the rack's
// sliders, knobs and graph points.
#include <cstdint>

#include "effects/framework/audio_effect.h"

constexpr int kControlPositions = 240;

bool IsCompoundDenoiserId(AudioEffectId id);
bool IsDenoiserId(AudioEffectId id);
bool IsDehisserId(AudioEffectId id);
bool IsFftFilterId(AudioEffectId id);
bool IsSpectralMemberId(AudioEffectId id);
// 200..202 -> 203, 350..352 -> 353, 360..362 -> 363, anything else 3.
AudioEffectId GetCompoundIdOfMember(AudioEffectId id);
// The member of the same family for a compound id; 3 for any other id.
AudioEffectId GetDenoiserIdOfCompound(AudioEffectId id);
AudioEffectId GetDehisserIdOfCompound(AudioEffectId id);
AudioEffectId GetFftFilterIdOfCompound(AudioEffectId id);
bool IsTempoPitchOrResampleId(AudioEffectId id);
bool IsTempoPitchContainerId(AudioEffectId id);

int32_t GetMainParameterId(CAudioEffect* effect);
int32_t GetLevelParameterId(CAudioEffect* effect);

// Control position of a parameter, -1 without effect or range; the name is
// copied into `name` (nameSize bytes) when given.
int GetParameterSliderPosition(CAudioEffect* effect, int32_t id, char* name = nullptr, int nameSize = 64);
// 1 when set, 0 when the parameter has no range, 3 for the no-effect effect.
int SetParameterFromSliderPosition(CAudioEffect* effect, int32_t id, int position, bool notify = true,
                                   bool clamp = true);
int GetSliderPositionForValue(float value, CAudioEffect* effect, int32_t id);
const int32_t* SetGraphPointFromSliderPosition(CAudioEffect* effect, int point, int position);
int GetGraphPointSliderPosition(CAudioEffect* effect, int point, char* name = nullptr, int nameSize = 64);

double LogSliderToValue(int position, double minimum, double maximum);
int ValueToLogSlider(double value, double minimum, double maximum);
// Piecewise-linear map through two tables that end where the x table stops
// rising (a smaller entry, by convention -1). Without tables the value is
// returned unchanged.
double MapByTable(double value, const double* xTable, const double* yTable);
