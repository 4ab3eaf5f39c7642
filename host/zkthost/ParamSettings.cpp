#include "ParamSettings.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zkthost {

std::string LowerCase(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool SetParamValue(PF_ParamDef& def, const std::string& text) {
    auto number = [&](const std::string& t, double& v) {
        char* end = nullptr;
        v = std::strtod(t.c_str(), &end);
        return end && *end == '\0' && end != t.c_str();
    };
    auto fixed = [](double v) { return PF_Fixed(std::lround(v * 65536.0)); };
    double v = 0;
    switch (def.param_type) {
    case PF_Param_FIX_SLIDER:
        if (!number(text, v))
            return false;
        def.u.fd.value = fixed(v);
        return true;
    case PF_Param_SLIDER:
        if (!number(text, v))
            return false;
        def.u.sd.value = int32_t(std::lround(v));
        return true;
    case PF_Param_FLOAT_SLIDER:
        if (!number(text, v))
            return false;
        def.u.fs.value = v;
        return true;
    case PF_Param_ANGLE:
        if (!number(text, v))
            return false;
        def.u.ad.value = fixed(v);
        return true;
    case PF_Param_CHECKBOX:
        if (text == "on" || text == "true")
            v = 1;
        else if (text == "off" || text == "false")
            v = 0;
        else if (!number(text, v))
            return false;
        def.u.bd.value = v != 0;
        return true;
    case PF_Param_POPUP: {
        if (number(text, v)) {
            if (v < 1 || v > def.u.pd.num_choices)
                return false;
            def.u.pd.value = int32_t(v);
            return true;
        }
        std::string items = def.u.pd.namesptr ? def.u.pd.namesptr : "";
        int32_t choice = 1;
        size_t start = 0;
        for (;;) {
            const size_t bar = items.find('|', start);
            if (LowerCase(items.substr(start, bar - start)) == LowerCase(text)) {
                def.u.pd.value = choice;
                return true;
            }
            if (bar == std::string::npos)
                return false;
            start = bar + 1;
            ++choice;
        }
    }
    case PF_Param_COLOR: {
        int r = 0, g = 0, b = 0;
        char tail = 0;
        if (std::sscanf(text.c_str(), "%d,%d,%d%c", &r, &g, &b, &tail) != 3 || r < 0 || r > 255 ||
            g < 0 || g > 255 || b < 0 || b > 255)
            return false;
        def.u.cd.value = PF_Pixel{255, uint8_t(r), uint8_t(g), uint8_t(b)};
        return true;
    }
    case PF_Param_POINT: {
        double x = 0, y = 0;
        char tail = 0;
        if (std::sscanf(text.c_str(), "%lf,%lf%c", &x, &y, &tail) != 2)
            return false;
        def.u.td.x_value = fixed(x);
        def.u.td.y_value = fixed(y);
        return true;
    }
    default:
        return false;
    }
}

bool ApplyParamSetting(EffectInstance& instance, const std::string& assignment, std::ostream& err,
                       int32_t& changed) {
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        err << "zkt-host: --set takes NAME=VALUE, not " << assignment << "\n";
        return false;
    }
    const std::string name = LowerCase(assignment.substr(0, eq));
    const std::string value = assignment.substr(eq + 1);
    ParamTimeline& params = instance.Params();
    int32_t index = -1;
    for (int32_t i = 1; i < params.Count(); ++i)
        if (LowerCase(params.Definition(i).name) == name) {
            index = i;
            break;
        }
    if (index < 0) {
        err << "zkt-host: the effect has no parameter " << assignment.substr(0, eq) << "\n";
        return false;
    }
    const int32_t step = instance.Options().timeStep > 0 ? instance.Options().timeStep : 1;
    if (value.find('@') == std::string::npos) {
        PF_ParamDef def = params.Definition(index);
        if (!SetParamValue(def, value)) {
            err << "zkt-host: bad value " << value << " for " << params.Definition(index).name
                << "\n";
            return false;
        }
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
            char* tail = nullptr;
            const long frame =
                at == std::string::npos ? 0 : std::strtol(key.c_str() + at + 1, &tail, 10);
            PF_ParamDef def = params.Definition(index);
            if (at == std::string::npos || !tail || *tail ||
                !SetParamValue(def, key.substr(0, at))) {
                err << "zkt-host: bad keyframe " << key << " for " << params.Definition(index).name
                    << "\n";
                return false;
            }
            params.SetKeyframe(index, int32_t(frame) * step, def);
            if (next == std::string::npos)
                break;
            start = next + 1;
        }
    }
    changed = index;
    return true;
}

} // namespace zkthost
