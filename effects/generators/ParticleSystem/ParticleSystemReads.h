// How the history loop reads a mirror: through the particle effects' shared
// reads, checked out at the step's frame (by its slot's host parameter) for
// the length of one read, and checked in also when the read throws.
#pragma once

#include "generators/common/ParticleControls.h"
#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

namespace AEParticleSystemsFilterNS {

using Checkout = effectframe::LocalCheckout;
using effectframe::CheckedAt;
using effectframe::ChoiceAt;
using effectframe::ColourAt;
using effectframe::PointAt;
using effectframe::ValueAt;

} // namespace AEParticleSystemsFilterNS

ZKT_END_NAMESPACE
