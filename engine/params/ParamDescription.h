// An effect's dictionary: parameter ID to descriptor. A new dictionary holds
// the parameters that many effects and the engine's renderers share; effects
// add their own on top.
#pragma once

#include "ParamDescriptor.h"
#include "ZktConfig.h"

#include <cstdint>
#include <map>

ZKT_BEGIN_NAMESPACE

class ParamDescription {
public:
    using Map = std::map<int32_t, ParamDescriptor>;

    ParamDescription();

    // Describes an absent ID with the default descriptor.
    ParamDescriptor& operator[](int32_t id) { return fMap[id]; }
    bool exists(int32_t id) const { return fMap.count(id) != 0; }
    size_t count(int32_t id) const { return fMap.count(id); }

    const Map& GetMap() const { return fMap; }

private:
    Map fMap;
};

ZKT_END_NAMESPACE
