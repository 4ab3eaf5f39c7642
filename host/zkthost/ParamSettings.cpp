#include "ParamSettings.h"

#include "CommandValues.h"
#include "NearNames.h"

#include "zktport/ShownText.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <utility>

namespace zkthost {

namespace {

// One value of a --set for the parameter, at a keyframe ("@1003") or
// none; a clamped value is a warning on err that names both.
bool TakeValue(PF_ParamDef& def, const std::string& text, const std::string& key,
               std::ostream& err) {
    std::string error, note;
    if (!SetParamValue(def, text, error, note)) {
        err << "zkt-host: " << error << "\n";
        return false;
    }
    if (!note.empty())
        err << "zkt-host: warning: " << zktport::ShownText(def.name) << key << ": " << note << "\n";
    return true;
}

// One --set as given (its place among them) and as applied: the parameter
// its name reached and the frames of its keyframes.
struct GivenSetting {
    size_t place = 0;
    std::string assignment;
    std::string name;
    ParamSetting setting;
    std::vector<int64_t> frames;
};

// Two --sets of one parameter would leave it the last one's value (keyframes
// win over a value without a frame): only keyframes at other frames combine.
bool EachGivenOnce(const ParamTimeline& params, std::vector<GivenSetting> given,
                   std::ostream& err) {
    std::sort(given.begin(), given.end(),
              [](const GivenSetting& a, const GivenSetting& b) { return a.place < b.place; });
    for (size_t b = 0; b < given.size(); ++b) {
        const GivenSetting& later = given[b];
        const std::string name = params.Definition(later.setting.index).name;
        const std::vector<int64_t>& keys = later.frames;
        for (size_t k = 0; k < keys.size(); ++k)
            if (std::find(keys.begin(), keys.begin() + ptrdiff_t(k), keys[k]) !=
                keys.begin() + ptrdiff_t(k)) {
                err << "zkt-host: --set " << later.assignment << " keys " << name << " at frame "
                    << keys[k] << " twice; give each keyframe once\n";
                return false;
            }
        for (size_t a = 0; a < b; ++a) {
            const GivenSetting& earlier = given[a];
            if (earlier.setting.index != later.setting.index)
                continue;
            const std::string both =
                "zkt-host: --set " + earlier.assignment + " and --set " + later.assignment;
            if (earlier.frames.empty() || keys.empty()) {
                err << both << " both set " << name
                    << "; give each parameter once (keyframes of one parameter may come in "
                       "several --sets, at other frames)\n";
                return false;
            }
            for (int64_t frame : keys)
                if (std::find(earlier.frames.begin(), earlier.frames.end(), frame) !=
                    earlier.frames.end()) {
                    err << both << " both key " << name << " at frame " << frame
                        << "; give each keyframe once\n";
                    return false;
                }
        }
    }
    return true;
}

} // namespace

int32_t FindParam(const ParamTimeline& params, const std::string& name, bool layersOnly) {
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
    auto knownAs = [&](int32_t i, bool now) {
        if (now)
            return LowerText(params.Definition(i).name) == wanted;
        for (const std::string& known : params.Names(i))
            if (LowerText(known) == wanted)
                return true;
        return false;
    };
    // The names the parameters carry now come first: a name another
    // parameter carried before (a mode's label since changed) yields to it.
    for (bool now : {true, false}) {
        long left = nth;
        for (int32_t i = 1; i < params.Count(); ++i) {
            const int32_t type = params.Definition(i).param_type;
            if (type == PF_Param_GROUP_START || type == PF_Param_GROUP_END)
                continue;
            if ((!layersOnly || type == PF_Param_LAYER) && knownAs(i, now) && --left == 0)
                return i;
        }
    }
    return -1;
}

std::vector<std::string> ParamNames(const ParamTimeline& params, bool layersOnly) {
    std::vector<std::string> names;
    for (int32_t i = 1; i < params.Count(); ++i) {
        const int32_t type = params.Definition(i).param_type;
        if (type != PF_Param_GROUP_START && type != PF_Param_GROUP_END &&
            (!layersOnly || type == PF_Param_LAYER))
            names.push_back(params.Definition(i).name);
    }
    return names;
}

bool ResolveParamSetting(const ParamTimeline& params, const std::string& assignment,
                         ParamSetting& setting, std::ostream& err) {
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        err << "zkt-host: --set takes NAME=VALUE, not " << assignment << "\n";
        return false;
    }
    setting.value = assignment.substr(eq + 1);
    setting.index = FindParam(params, assignment.substr(0, eq), false);
    if (setting.index < 0 && params.Count() > 0) {
        // Parameter 0 is the input: params lists it as "Input layer".
        const std::string wanted = LowerText(assignment.substr(0, eq));
        bool input = wanted == "input layer";
        for (const std::string& known : params.Names(0))
            input = input || (!known.empty() && LowerText(known) == wanted);
        if (input) {
            err << "zkt-host: " << assignment.substr(0, eq)
                << " is the effect's input layer: give its image with -i\n";
            return false;
        }
    }
    if (setting.index < 0) {
        err << "zkt-host: the effect has no parameter " << assignment.substr(0, eq)
            << DidYouMean(assignment.substr(0, eq), ParamNames(params, false)) << "\n";
        return false;
    }
    return true;
}

bool ApplyParamSetting(EffectInstance& instance, const std::string& assignment, std::ostream& err,
                       int32_t& changed) {
    ParamSetting setting;
    if (!ResolveParamSetting(instance.Params(), assignment, setting, err) ||
        !ApplyParamValue(instance, setting, err))
        return false;
    changed = setting.index;
    return true;
}

bool ApplyParamSettings(EffectInstance& instance, const std::vector<std::string>& assignments,
                        std::ostream& err, PF_Err& status) {
    status = 0;
    for (const std::string& assignment : assignments) {
        const size_t eq = assignment.find('=');
        if (eq == std::string::npos || eq == 0) {
            err << "zkt-host: --set takes NAME=VALUE, not " << assignment << "\n";
            return false;
        }
    }
    // Names the parameters carry before any value is applied come first; a
    // name that only supervision gives (a mode's label) is looked up again
    // once the others have been applied, so the order of the --sets never
    // matters.
    std::vector<size_t> pending;
    for (size_t place = 0; place < assignments.size(); ++place)
        pending.push_back(place);
    std::vector<int32_t> applied;
    // Each name with the parameter its value went to, and every value as
    // it was before, to give back to a parameter a name has left.
    std::vector<GivenSetting> done;
    std::vector<PF_ParamDef> before;
    std::vector<bool> keyed;
    for (int32_t i = 0; i < instance.Params().Count(); ++i) {
        before.push_back(instance.Params().Definition(i));
        keyed.push_back(instance.Params().HasKeyframes(i));
    }
    auto changed = [&]() {
        status = instance.Send(PF_Cmd_USER_CHANGED_PARAM);
        if (!status)
            status = instance.Send(PF_Cmd_UPDATE_PARAMS_UI);
        return status != 0;
    };
    // A control disabled once every value is in (greyed out to the user)
    // keeps its value, and the user is told it may not be used.
    auto warnDisabled = [&]() {
        for (size_t k = 0; k < applied.size(); ++k) {
            const int32_t i = applied[k];
            if (std::find(applied.begin(), applied.begin() + ptrdiff_t(k), i) ==
                    applied.begin() + ptrdiff_t(k) &&
                (instance.Params().Definition(i).ui_flags & PF_PUI_DISABLED))
                err << "zkt-host: " << zktport::ShownText(instance.Params().Definition(i).name)
                    << " is disabled at these settings: its value is taken, but the effect "
                       "may not use it\n";
        }
    };
    while (!pending.empty()) {
        const size_t round = done.size();
        std::vector<size_t> later;
        for (size_t place : pending) {
            const std::string& assignment = assignments[place];
            const size_t eq = assignment.find('=');
            GivenSetting given{place, assignment, assignment.substr(0, eq), ParamSetting(), {}};
            given.setting.index = FindParam(instance.Params(), given.name, false);
            given.setting.value = assignment.substr(eq + 1);
            if (given.setting.index < 0)
                later.push_back(place);
            else
                done.push_back(given);
        }
        if (done.size() == round) {
            ParamSetting setting;
            return ResolveParamSetting(instance.Params(), assignments[later.front()], setting, err);
        }
        for (size_t k = round; k < done.size(); ++k) {
            if (!ApplyParamValue(instance, done[k].setting, err, &done[k].frames))
                return false;
            applied.push_back(done[k].setting.index);
            if (changed())
                return true;
        }
        pending = std::move(later);
    }
    // A name given before the --set that renamed the controls went to the
    // parameter carrying it then: once all values are in, each name goes to
    // the parameter carrying it now, and the one it reached first gets its
    // value back. Renames answer renames, so this stops after a few rounds.
    for (int round = 0; round < 4; ++round) {
        bool moved = false;
        for (GivenSetting& given : done) {
            ParamSetting& setting = given.setting;
            const int32_t now = FindParam(instance.Params(), given.name, false);
            const int32_t was = setting.index;
            if (now < 0 || now == was)
                continue;
            moved = true;
            setting.index = now;
            if (!ApplyParamValue(instance, setting, err))
                return false;
            applied.push_back(now);
            if (changed())
                return true;
            const bool kept = std::any_of(done.begin(), done.end(), [&](const GivenSetting& d) {
                return d.setting.index == was;
            });
            ParamTimeline& params = instance.Params();
            if (kept || size_t(was) >= before.size() ||
                params.Definition(was).param_type == PF_Param_ARBITRARY_DATA)
                continue;
            params.Definition(was).u = before[size_t(was)].u;
            if (!keyed[size_t(was)])
                params.ClearKeyframes(was);
            applied.erase(std::remove(applied.begin(), applied.end(), was), applied.end());
            if (changed())
                return true;
        }
        if (!moved)
            break;
    }
    if (!EachGivenOnce(instance.Params(), done, err))
        return false;
    warnDisabled();
    return true;
}

bool ApplyParamValue(EffectInstance& instance, const ParamSetting& setting, std::ostream& err,
                     std::vector<int64_t>* frames) {
    const std::string& value = setting.value;
    const int32_t index = setting.index;
    ParamTimeline& params = instance.Params();
    const PF_ParamDef& declared = params.Definition(index);
    const int32_t step = instance.Options().timeStep > 0 ? instance.Options().timeStep : 1;
    if (value.find('@') == std::string::npos) {
        PF_ParamDef def = declared;
        if (!TakeValue(def, value, std::string(), err))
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
                err << "zkt-host: bad keyframe " << key << " for "
                    << zktport::ShownText(declared.name) << ": VALUE@FRAME expected\n";
                return false;
            }
            // Frames are numbered as the clip's files: its first is time 0.
            if (errno == ERANGE || !FrameTime(frame - instance.Options().firstFrame, step, time)) {
                err << "zkt-host: keyframe " << key << " for " << zktport::ShownText(declared.name)
                    << ": the frame's time does not fit the host's 32-bit time (frames up to "
                    << std::numeric_limits<int32_t>::max() / step << ")\n";
                return false;
            }
            PF_ParamDef def = declared;
            if (!TakeValue(def, key.substr(0, at), "@" + std::to_string(frame), err))
                return false;
            params.SetKeyframe(index, time, def);
            if (frames)
                frames->push_back(frame);
            if (next == std::string::npos)
                break;
            start = next + 1;
        }
    }
    return true;
}

} // namespace zkthost
