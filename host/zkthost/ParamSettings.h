// Parameter values as text, the way zkt-host's --set takes them, for the
// program and for tests that drive an instance in-process.
#pragma once

#include "EffectInstance.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace zkthost {

// NAME=VALUE, or NAME=VALUE@FRAME;VALUE@FRAME... for keyframes (';' or ','
// between keys when the value itself has no comma), on the instance's
// timeline. changed is the parameter's index; a message goes to err when
// the name or a value is bad, and a note when a value was clamped.
// The index of the parameter NAME (any case; "NAME#N" the N-th of that
// name, for effects whose groups repeat a label), among layer parameters
// only when layersOnly; -1 when there is none.
int32_t FindParam(ParamTimeline& params, const std::string& name, bool layersOnly);

bool ApplyParamSetting(EffectInstance& instance, const std::string& assignment, std::ostream& err,
                       int32_t& changed);

} // namespace zkthost
