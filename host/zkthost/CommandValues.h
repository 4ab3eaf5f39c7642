// The values a user types on zkt-host's command line: frame ranges and
// their host times, and parameter values for --set. Each is checked whole
// before anything renders; a refusal says what the option accepts.
#pragma once

#include "zkthost/EffectInterface.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

namespace zkthost {

// Names match without regard to case; numbers show as a user reads them.
std::string LowerText(std::string text);
std::string NumberText(double v);

// An option of one value given twice would take the last silently: given
// keeps each option's first value, and a second is refused on err ("--frames
// is given twice (1001 and 1002); give it once") with false.
bool GivenOnce(std::map<std::string, std::string>& given, const std::string& option,
               const std::string& value, std::ostream& err);

// --frames: "N" or "A-B" with 0 <= A <= B, digits only.
bool ParseFrameRange(const std::string& text, int64_t& first, int64_t& last, std::string& error);

// A frame's host time, frame * step, when it fits the host's 32-bit time.
bool FrameTime(int64_t frame, int32_t step, int32_t& time);

// The last frame whose whole span, up to (frame + 1) * step, fits the
// host's 32-bit time.
int64_t LastFrameInHostTime(int32_t step);

// --duration: whole frames from 0, digits only; totalTime is frames * step
// when that fits the host's 32-bit time.
bool ParseDuration(const std::string& text, int32_t step, int32_t& totalTime, std::string& error);

// --size: "WxH", digits only, each side 1 to kMaxLayerSide (a frame's
// sides, as render reads them).
bool ParseLayerSize(const std::string& text, int32_t& width, int32_t& height, std::string& error);

// The form a --set value takes for a kind of parameter ("a number", "R,G,B
// (0 to 255 each)", ...); empty for the kinds --set cannot change.
const char* SetValueForm(int32_t paramType);

// Sets def's value from text. A number outside a slider's or angle's valid
// range is clamped to that range, as a host's parameter field does, and
// note says so ("150 is outside its range ..."; the caller names the
// parameter); a value of the wrong form, a non-finite number or one the
// host's value cannot hold is refused with error naming the parameter.
bool SetParamValue(PF_ParamDef& def, const std::string& text, std::string& error,
                   std::string& note);

} // namespace zkthost
