// Parameter values as text, the way zkt-host's --set takes them, for the
// program and for tests that drive an instance in-process.
#pragma once

#include "EffectInstance.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zkthost {

// The index of the parameter NAME (any case), looked up against every name
// each parameter has carried, its declared one first; "NAME#N" is the N-th
// parameter known by that name, for effects whose groups repeat a label.
// Group headings never match. Among layer parameters only when layersOnly;
// -1 when there is none.
int32_t FindParam(const ParamTimeline& params, const std::string& name, bool layersOnly);

// The names the parameters carry now, group headings left out; among
// layer parameters only when layersOnly.
std::vector<std::string> ParamNames(const ParamTimeline& params, bool layersOnly);

// One --set: the parameter it names and the value text.
struct ParamSetting {
    int32_t index = -1;
    std::string value;
};

// Splits NAME=VALUE and finds NAME; a message goes to err when it cannot.
bool ResolveParamSetting(const ParamTimeline& params, const std::string& assignment,
                         ParamSetting& setting, std::ostream& err);

// Sets the value, or keyframes for VALUE@FRAME;VALUE@FRAME... (';' or ','
// between keys when the value itself has no comma), on the instance's
// timeline; a message goes to err when a value is bad, and a note when a
// value was clamped. frames, when given, gets the frame of each keyframe.
bool ApplyParamValue(EffectInstance& instance, const ParamSetting& setting, std::ostream& err,
                     std::vector<int64_t>* frames = nullptr);

// Both of the above for one assignment; changed is the parameter's index.
bool ApplyParamSetting(EffectInstance& instance, const std::string& assignment, std::ostream& err,
                       int32_t& changed);

// The --sets of a command. Every name is looked up before any value is
// applied, so that supervision renaming parameters after one of them changes
// nothing of what the others name; a name no parameter has carried yet is
// looked up again after the others are applied (a label that supervision
// gives). Once all are in, a name that a parameter other than the one it
// reached carries now moves its value there, and the first gets its own
// value back, so a --set given before the one that renames the controls
// lands where it would after it. After each value the effect hears of the
// change and supervises its controls; status holds the effect's error, if
// one answered with one. Two --sets that reach one parameter are refused,
// whatever names they give it, unless both give keyframes at other frames.
bool ApplyParamSettings(EffectInstance& instance, const std::vector<std::string>& assignments,
                        std::ostream& err, PF_Err& status);

} // namespace zkthost
