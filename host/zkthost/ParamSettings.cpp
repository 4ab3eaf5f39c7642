#include "ParamSettings.h"

#include "CommandValues.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace zkthost {

namespace {

// One value of a --set for the parameter; a clamped value is said on err.
bool TakeValue(PF_ParamDef& def, const std::string& text, std::ostream& err) {
    std::string error, note;
    if (!SetParamValue(def, text, error, note)) {
        err << "zkt-host: " << error << "\n";
        return false;
    }
    if (!note.empty())
        err << "zkt-host: " << note << "\n";
    return true;
}

} // namespace

int32_t FindParam(ParamTimeline& params, const std::string& name, bool layersOnly) {
    std::string wanted = LowerText(name);
    long nth = 1;
    const size_t hash = wanted.rfind('#');
    if (hash != std::string::npos && hash > 0 && hash + 1 < wanted.size()) {
        char* end = nullptr;
        const long n = std::strtol(wanted.c_str() + hash + 1, &end, 10);
        if (end && *end == '\0' && n >= 1) {
            nth = n;
            wanted.resize(hash);
        }
    }
    for (int32_t i = 1; i < params.Count(); ++i)
        if ((!layersOnly || params.Definition(i).param_type == PF_Param_LAYER) &&
            LowerText(params.Definition(i).name) == wanted && --nth == 0)
            return i;
    return -1;
}

bool ApplyParamSetting(EffectInstance& instance, const std::string& assignment, std::ostream& err,
                       int32_t& changed) {
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        err << "zkt-host: --set takes NAME=VALUE, not " << assignment << "\n";
        return false;
    }
    const std::string value = assignment.substr(eq + 1);
    ParamTimeline& params = instance.Params();
    const int32_t index = FindParam(params, assignment.substr(0, eq), false);
    if (index < 0) {
        err << "zkt-host: the effect has no parameter " << assignment.substr(0, eq) << "\n";
        return false;
    }
    const PF_ParamDef& declared = params.Definition(index);
    const int32_t step = instance.Options().timeStep > 0 ? instance.Options().timeStep : 1;
    if (value.find('@') == std::string::npos) {
        PF_ParamDef def = declared;
        if (!TakeValue(def, value, err))
            return false;
        params.Definition(index) = def;
    } else {
        const char separator = value.find(';') != std::string::npos ? ';' : ',';
        size_t start = 0;
        while (start <= value.size()) {
            const size_t end = value.find(separator, start);
            std::string key = value.substr(start, end - start);
            size_t at = key.rfind('@');
            // Colours and points have commas of their own: join up to the '@'.
            size_t next = end;
            while (at == std::string::npos && next != std::string::npos) {
                const size_t more = value.find(separator, next + 1);
                key = value.substr(start, more - start);
                at = key.rfind('@');
                next = more;
            }
            errno = 0;
            char* tail = nullptr;
            const long long frame =
                at == std::string::npos ? 0 : std::strtoll(key.c_str() + at + 1, &tail, 10);
            int32_t time = 0;
            if (at == std::string::npos || !tail || *tail || tail == key.c_str() + at + 1) {
                err << "zkt-host: bad keyframe " << key << " for " << declared.name
                    << ": VALUE@FRAME expected\n";
                return false;
            }
            if (errno == ERANGE || !FrameTime(frame, step, time)) {
                err << "zkt-host: keyframe " << key << " for " << declared.name
                    << ": the frame's time does not fit the host's 32-bit time (frames up to "
                    << std::numeric_limits<int32_t>::max() / step << ")\n";
                return false;
            }
            PF_ParamDef def = declared;
            if (!TakeValue(def, key.substr(0, at), err))
                return false;
            params.SetKeyframe(index, time, def);
            if (next == std::string::npos)
                break;
            start = next + 1;
        }
    }
    changed = index;
    return true;
}

} // namespace zkthost
