// What the light zoom and the light rays renderer share around their light
// maps: showing the noise map in place of the light, and reading the angular
// variance's settings from the keyframe.
#pragma once

#include "ZktConfig.h"
#include "render/noise/GeometricVariance.h"

ZKT_BEGIN_NAMESPACE

class BaseRenderer;
class NoiseProcessMap;
class PixWorld;

// The noise map shown as grey: signed values lifted by 0x800 first, the
// levels scaled by |strength| x 16.
void ShowNoiseMap(NoiseProcessMap& noise, bool signedNoise, float strength,
                  const PixWorld& destination);

// The angular variance's amounts, values, start step and rotation from the
// keyframe (0x5E0042 to 0x5E0048); its kind is the caller's.
void ReadVarianceSettings(const BaseRenderer& keys, AngularVarianceDataBlock& block);

ZKT_END_NAMESPACE
