// The parameters a plug-in declared, as a user reads them: name, kind,
// range and default, as text or as JSON.
#pragma once

#include "ParamTimeline.h"
#include "PiplReader.h"

#include <optional>
#include <string>
#include <vector>

namespace zkthost {

struct ParamReport {
    int32_t index = 0;
    std::string name;
    std::string type; // "slider", "angle", "checkbox", ...
    bool hasRange = false;
    double validMin = 0, validMax = 0;
    double sliderMin = 0, sliderMax = 0;
    std::string defaultText;
    std::vector<std::string> choices; // popups
    std::string setForm;              // what --set takes; empty: --set cannot change it
    // The parameter's identity as the host keeps it.
    int32_t id = 0;         // the persistent ID the effect declared
    int32_t precision = -1; // the sliders' display precision; -1: none
    int32_t flags = 0;
    int32_t uiFlags = 0;
    bool disabled = false;
};

std::vector<ParamReport> ReportParams(const ParamTimeline& params);
const char* ParamTypeName(int32_t type);

// A JSON string literal.
std::string JsonString(const std::string& text);
std::string ParamsJson(const std::string& file, const std::optional<PiplInfo>& pipl,
                       const std::vector<ParamReport>& params);
std::string ParamsText(const std::string& file, const std::optional<PiplInfo>& pipl,
                       const std::vector<ParamReport>& params);

} // namespace zkthost
