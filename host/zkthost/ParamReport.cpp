/*
 * Turns a plug-in's parameter definitions into plain records and writes those as JSON or as
 * readable text. ReportParams does the decoding: it picks the union member by type, converts fixed
 * point to real numbers and words the default. The two writers then work from the records alone
 * and leave out what a record marks as absent: no range, a negative precision, or an empty
 * default, choice list or set form.
 */
#include "ParamReport.h"

#include "CommandValues.h"

#include "zktport/ShownText.h"

#include <cstdio>
#include <sstream>

namespace zkthost {

namespace {

// 16.16 fixed point to a real number: 98304 becomes 1.5. The division is exact in a double.
double FromFixed(int32_t v) {
    return v / 65536.0;
}

// Alpha is left out: red 255, green 128, blue 0 reads #FF8000.
std::string Colour(const PF_Pixel& p) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", p.red, p.green, p.blue);
    return text;
}

// Empty items are kept, so an item's place still matches the popup's number: "A||C" gives three
// items with C third. Null gives no items, an empty string one empty item.
std::vector<std::string> Split(const char* items) {
    std::vector<std::string> out;
    if (!items)
        return out;
    std::string item;
    for (const char* c = items; *c; ++c) {
        if (*c == '|') {
            out.push_back(item);
            item.clear();
        } else {
            item += *c;
        }
    }
    out.push_back(item);
    return out;
}

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// Setting hasRange here is what makes both writers print the limits; without this call the zeros
// in the record are not shown.
void SetRange(ParamReport& r, double lo, double hi, double slo, double shi) {
    r.hasRange = true;
    r.validMin = lo;
    r.validMax = hi;
    r.sliderMin = slo;
    r.sliderMax = shi;
}

} // namespace

// Returns string literals, so the pointer stays valid and needs no freeing. The words are part of
// both reports.
const char* ParamTypeName(int32_t type) {
    switch (type) {
    case PF_Param_LAYER:
        return "layer";
    case PF_Param_SLIDER:
        return "integer slider";
    case PF_Param_FIX_SLIDER:
        return "slider";
    case PF_Param_ANGLE:
        return "angle";
    case PF_Param_CHECKBOX:
        return "checkbox";
    case PF_Param_COLOR:
        return "colour";
    case PF_Param_POINT:
        return "point";
    case PF_Param_POPUP:
        return "popup";
    case PF_Param_CUSTOM:
        return "custom";
    case PF_Param_NO_DATA:
        return "no data";
    case PF_Param_FLOAT_SLIDER:
        return "float slider";
    case PF_Param_ARBITRARY_DATA:
        return "arbitrary data";
    case PF_Param_PATH:
        return "mask path";
    case PF_Param_GROUP_START:
        return "group start";
    case PF_Param_GROUP_END:
        return "group end";
    case PF_Param_BUTTON:
        return "button";
    default:
        return "unknown";
    }
}

std::vector<ParamReport> ReportParams(const ParamTimeline& params) {
    std::vector<ParamReport> out;
    for (int32_t i = 0; i < params.Count(); ++i) {
        const PF_ParamDef& d = params.Definition(i);
        ParamReport r;
        r.index = i;
        r.name = i == 0 && d.name[0] == 0 ? "Input layer" : d.name;
        r.type = ParamTypeName(d.param_type);
        // Parameter 0 is the input layer, which --set cannot change, so its setForm stays empty
        // and the writers omit it.
        if (i > 0)
            r.setForm = SetValueForm(d.param_type);
        r.id = d.uu.id;
        r.flags = d.flags;
        r.uiFlags = d.ui_flags;
        r.disabled = (d.ui_flags & PF_PUI_DISABLED) != 0;
        // Only these two types read a precision, each from its own union member; the others keep
        // -1, which the writers take as none.
        if (d.param_type == PF_Param_FIX_SLIDER)
            r.precision = d.u.fd.precision;
        else if (d.param_type == PF_Param_FLOAT_SLIDER)
            r.precision = d.u.fs.precision;
        switch (d.param_type) {
        case PF_Param_SLIDER:
            SetRange(r, d.u.sd.valid_min, d.u.sd.valid_max, d.u.sd.slider_min, d.u.sd.slider_max);
            r.defaultText = NumberText(d.u.sd.dephault);
            break;
        case PF_Param_FIX_SLIDER:
            SetRange(r, FromFixed(d.u.fd.valid_min), FromFixed(d.u.fd.valid_max),
                     FromFixed(d.u.fd.slider_min), FromFixed(d.u.fd.slider_max));
            r.defaultText = NumberText(FromFixed(d.u.fd.dephault));
            break;
        case PF_Param_FLOAT_SLIDER:
            SetRange(r, d.u.fs.valid_min, d.u.fs.valid_max, d.u.fs.slider_min, d.u.fs.slider_max);
            r.defaultText = NumberText(d.u.fs.dephault);
            break;
        case PF_Param_ANGLE:
            // An angle whose limits are both zero is reported without a range. Otherwise the valid
            // limits serve as slider limits too, so the text report prints no separate slider
            // range.
            if (d.u.ad.valid_min != 0 || d.u.ad.valid_max != 0)
                SetRange(r, FromFixed(d.u.ad.valid_min), FromFixed(d.u.ad.valid_max),
                         FromFixed(d.u.ad.valid_min), FromFixed(d.u.ad.valid_max));
            r.defaultText = NumberText(FromFixed(d.u.ad.dephault));
            break;
        case PF_Param_CHECKBOX:
            r.defaultText = d.u.bd.dephault ? "on" : "off";
            break;
        case PF_Param_COLOR:
            r.defaultText = Colour(d.u.cd.dephault);
            break;
        case PF_Param_POINT:
            // Given in percent of the layer, as declared, since no layer size is known here.
            r.defaultText = NumberText(FromFixed(d.u.td.x_dephault)) + "%, " +
                            NumberText(FromFixed(d.u.td.y_dephault)) + "%";
            break;
        case PF_Param_POPUP: {
            r.choices = Split(d.u.pd.namesptr);
            const int32_t choice = d.u.pd.dephault;
            r.defaultText = std::to_string(choice);
            // Popup values count from 1: default 2 of "Low|High" reads "2 (High)". A default
            // outside the list keeps its bare number, and testing for 1 first keeps zero and
            // negatives from being used as an index.
            if (choice >= 1 && size_t(choice) <= r.choices.size())
                r.defaultText += " (" + r.choices[size_t(choice) - 1] + ")";
            break;
        }
        case PF_Param_LAYER:
            // The input is its own default; for other layer parameters a nonzero default means the
            // layer the effect is on.
            r.defaultText = i == 0 || d.u.ld.dephault ? "this layer" : "none";
            break;
        // The remaining types have no default to word; the empty text makes the writers skip the
        // entry.
        default:
            break;
        }
        out.push_back(r);
    }
    return out;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // The bytes are taken as unsigned so that those from 0x80 up, as in UTF-8 text, pass through
    // unchanged; as signed chars they could be negative and fall into the control character
    // branch.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04x", c);
                out += code;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Keys are optional: without pipl the name, category, match name, version and flag entries are
// missing rather than null, and a reader must allow the same for the range, default, choices, set
// and precision of a parameter. Strings go through JsonString, and numbers are written bare, with
// flags in decimal where ParamsText uses hex.
std::string ParamsJson(const std::string& file, const std::optional<PiplInfo>& pipl,
                       const std::vector<ParamReport>& params) {
    std::ostringstream s;
    s << "{\"file\": " << JsonString(file);
    if (pipl) {
        s << ", \"name\": " << JsonString(pipl->name)
          << ", \"category\": " << JsonString(pipl->category)
          << ", \"match_name\": " << JsonString(pipl->matchName)
          << ", \"version\": " << JsonString(VersionText(pipl->version))
          << ", \"version_code\": " << pipl->version
          << ", \"global_out_flags\": " << pipl->globalFlags;
    }
    s << ", \"params\": [";
    for (size_t i = 0; i < params.size(); ++i) {
        const ParamReport& p = params[i];
        // The separator comes before each item but the first, so an empty list still closes as
        // valid JSON.
        s << (i ? ", " : "") << "{\"index\": " << p.index << ", \"name\": " << JsonString(p.name)
          << ", \"type\": " << JsonString(p.type);
        if (p.hasRange) {
            s << ", \"min\": " << NumberText(p.validMin) << ", \"max\": " << NumberText(p.validMax)
              << ", \"slider_min\": " << NumberText(p.sliderMin)
              << ", \"slider_max\": " << NumberText(p.sliderMax);
        }
        if (!p.defaultText.empty())
            s << ", \"default\": " << JsonString(p.defaultText);
        if (!p.choices.empty()) {
            s << ", \"choices\": [";
            for (size_t c = 0; c < p.choices.size(); ++c)
                s << (c ? ", " : "") << JsonString(p.choices[c]);
            s << "]";
        }
        if (!p.setForm.empty())
            s << ", \"set\": " << JsonString(p.setForm);
        s << ", \"id\": " << p.id;
        if (p.precision >= 0)
            s << ", \"precision\": " << p.precision;
        s << ", \"flags\": " << p.flags << ", \"ui_flags\": " << p.uiFlags
          << ", \"disabled\": " << (p.disabled ? "true" : "false") << "}";
    }
    s << "]}\n";
    return s.str();
}

// Writes one line per parameter after the heading. The heading's plug-in lines appear only with
// pipl, while the file line is always there.
std::string ParamsText(const std::string& file, const std::optional<PiplInfo>& pipl,
                       const std::vector<ParamReport>& params) {
    std::ostringstream s;
    if (pipl)
        s << pipl->name << " (" << pipl->category << ")\n"
          << "match name " << pipl->matchName << ", version " << VersionText(pipl->version) << " ("
          << Hex(pipl->version) << "), global out flags " << Hex(pipl->globalFlags) << "\n";
    s << zktport::ShownText(file) << "\n";
    for (const ParamReport& p : params) {
        s << "  " << p.index << ". " << p.name << ": " << p.type;
        if (p.hasRange) {
            s << ", " << NumberText(p.validMin) << " to " << NumberText(p.validMax);
            // The slider's range is added only where it differs from the valid one. Valid limits 0
            // to 1000 with a slider of 0 to 100 show both.
            if (p.sliderMin != p.validMin || p.sliderMax != p.validMax)
                s << " (slider " << NumberText(p.sliderMin) << " to " << NumberText(p.sliderMax)
                  << ")";
        }
        if (!p.defaultText.empty())
            s << ", default " << p.defaultText;
        if (!p.choices.empty()) {
            s << " [";
            for (size_t c = 0; c < p.choices.size(); ++c)
                s << (c ? " | " : "") << p.choices[c];
            s << "]";
        }
        if (!p.setForm.empty())
            s << "; --set " << p.setForm;
        s << "; id " << p.id;
        if (p.precision >= 0)
            s << ", precision " << p.precision;
        // The cast keeps the bit pattern, so a flag word with its top bit set prints as eight hex
        // digits and not as a negative number.
        s << ", flags " << Hex(uint32_t(p.flags)) << ", ui flags " << Hex(uint32_t(p.uiFlags));
        if (p.disabled)
            s << "; disabled";
        s << "\n";
    }
    return s.str();
}

} // namespace zkthost
