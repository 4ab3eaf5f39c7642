/*
 * Turns command-line text into the values a host call needs: frame ranges, times, layer sizes and
 * parameter values, all held within the host's 32-bit fields. The parsers check the whole text
 * first and write their outputs only on success; on failure they return false with a message in
 * error. SetParamValue picks its reading by the parameter's type and routes the text through a
 * ValueReader, which refuses it, or clamps it and leaves a note. No state is kept between calls,
 * so the only thing that must come first is the plug-in's declaration of a parameter, whose range
 * and choices are read from def.
 */
#include "CommandValues.h"

#include "NearNames.h"
#include "PngImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <vector>

namespace zkthost {

namespace {

// The 32-bit limits are held in 64 bits, so that sums and products can be compared before they are
// narrowed.
constexpr int64_t kHostTimeMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kHostTimeMin = std::numeric_limits<int32_t>::min();
// What a 16.16 value holds.
constexpr double kFixedMin = -32768.0;
constexpr double kFixedMax = 32767.0 + 65535.0 / 65536.0;

// Empty text, signs, spaces and decimal points all fail. Callers also limit the length before
// std::stoll or std::stoi, which throw on a number too large for them.
bool AllDigits(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// A number as strtod reads it, the whole text; non-finite ones included.
bool ReadNumber(const std::string& text, double& v) {
    // strtod would skip leading white space by itself, so it is refused here; trailing characters
    // are caught by the end check below.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && end != text.c_str();
}

// Empty parts are kept: "1,,3" gives three parts and an empty text gives one, so callers can check
// the count and then each part.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // For the last part comma is npos; the huge count that results makes substr take the rest
        // of the text.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

// Rounds to the nearest 1/65536, halves away from zero: 1.5 becomes 98304. Only the upper end is
// held here, so v must already be at least -32768.
PF_Fixed ToFixed(double v) {
    const long long scaled = std::llround(v * 65536.0);
    if (scaled > kHostTimeMax)
        return std::numeric_limits<int32_t>::max();
    return static_cast<PF_Fixed>(scaled);
}

double FromFixed(PF_Fixed v) {
    return v / 65536.0;
}

// A number for def; error when it is none or not finite.
class ValueReader {
public:
    ValueReader(const PF_ParamDef& def, const std::string& text, std::string& error,
                std::string& note)
        : fName(def.name), fText(text), fError(error), fNote(note) {}

    // Returns false in every case, so that a caller can refuse and leave in one statement.
    bool Refuse(const std::string& expected) {
        fError = "bad value " + fText + " for " + fName + ": " + expected + " expected";
        return false;
    }

    // strtod also reads "inf" and "nan"; they get their own message. v may have been written even
    // when this fails.
    bool Finite(const std::string& text, double& v, const char* form) {
        if (!ReadNumber(text, v))
            return Refuse(form);
        if (!std::isfinite(v))
            return Refuse("a finite number");
        return true;
    }

    // The number within [lo, hi], clamped with a note. A value that reads
    // as a bound is that bound, silently: a 16.16 bound such as -99.99998
    // shows as -100, and -100 is then no value outside it.
    double Clamp(double v, double lo, double hi) {
        if (v >= lo && v <= hi)
            return v;
        const double taken = v < lo ? lo : hi;
        if (NumberText(v) == NumberText(taken))
            return taken;
        // A note is no failure: the clamped value is still set and SetParamValue returns true.
        fNote = fText + " is outside its range " + NumberText(lo) + " to " + NumberText(hi) +
                "; taken as " + NumberText(taken);
        return taken;
    }

    // For values with no declared range to clamp to: what 16.16 can't hold is refused rather than
    // altered.
    bool InFixedRange(double v, const char* form) {
        if (v >= kFixedMin && v <= kFixedMax)
            return true;
        // The true maximum, 32767.99998, would print as 32768 in six digits, so the message names
        // 32768 as the excluded end.
        return Refuse(std::string(form) + " from " + NumberText(kFixedMin) +
                      " up to (not including) " + NumberText(kFixedMax + 1.0 / 65536.0));
    }

private:
    std::string fName;
    std::string fText;
    // References to the caller's strings, which must outlive the reader; the name and text are
    // copies.
    std::string& fError;
    std::string& fNote;
};

} // namespace

bool GivenOnce(std::map<std::string, std::string>& given, const std::string& option,
               const std::string& value, std::ostream& err) {
    // emplace leaves an existing entry alone, so on a repeat it->second is still the first value
    // and the map is unchanged.
    const auto [it, first] = given.emplace(option, value);
    if (!first)
        err << "zkt-host: " << option << " is given twice (" << it->second << " and " << value
            << "); give it once\n";
    return first;
}

std::string LowerText(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Six significant digits: 1234567 shows as 1.23457e+06. Clamp also compares these texts, so
// changing the precision changes which values count as equal to a bound.
std::string NumberText(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

bool ParseFrameRange(const std::string& text, int64_t& first, int64_t& last, std::string& error) {
    // Splits at the first dash: "10-20" gives 10 and 20, and "5" is the range 5 to 5. "-3", "3-"
    // and "1-2-3" leave a part that is not all digits and are refused.
    const size_t dash = text.find('-');
    const std::string a = text.substr(0, dash);
    const std::string b = dash == std::string::npos ? a : text.substr(dash + 1);
    // Eighteen digits stay far inside 64 bits; the host's time is checked apart.
    if (!AllDigits(a) || !AllDigits(b) || a.size() > 18 || b.size() > 18 ||
        std::stoll(b) < std::stoll(a)) {
        error = "--frames takes N or A-B (whole frames, 0 <= A <= B), not " + text;
        return false;
    }
    first = std::stoll(a);
    last = std::stoll(b);
    return true;
}

bool FrameTime(int64_t frame, int32_t step, int32_t& time) {
    const int64_t t = frame * int64_t(step);
    // The frame is checked as well as the product, since a step of 0 would make the time fit for a
    // frame that does not.
    if (frame > kHostTimeMax || frame < kHostTimeMin || t > kHostTimeMax || t < kHostTimeMin)
        return false;
    time = static_cast<int32_t>(t);
    return true;
}

bool ParseDuration(const std::string& text, int32_t step, int32_t& totalTime, std::string& error) {
    if (!AllDigits(text) || text.size() > 18 || !FrameTime(std::stoll(text), step, totalTime)) {
        error = "--duration takes whole frames from 0 whose time fits the host's 32-bit time, "
                "not " +
                text;
        return false;
    }
    return true;
}

int64_t LastFrameInHostTime(int32_t step) {
    // One less than the quotient, so that the end of the last frame fits too: a step of 1000 gives
    // 2147482, whose end is 2147483000. A step of 0 or less counts as 1.
    return kHostTimeMax / (step > 0 ? step : 1) - 1;
}

bool ParseLayerSize(const std::string& text, int32_t& width, int32_t& height, std::string& error) {
    // Only a small x separates the sides. Without one the second side is empty and fails the digit
    // check; in "1280x720x3" it is "720x3", which fails as well.
    const size_t x = text.find('x');
    const std::string sides[2] = {text.substr(0, x),
                                  x == std::string::npos ? std::string() : text.substr(x + 1)};
    if (!AllDigits(sides[0]) || !AllDigits(sides[1])) {
        error = "--size takes WxH in whole pixels (e.g. 1280x720), not " + text;
        return false;
    }
    int32_t values[2] = {};
    for (int i = 0; i < 2; ++i) {
        // Held past the limit as it is read, so that no length of digits overflows.
        int64_t v = 0;
        for (char c : sides[i])
            v = std::min<int64_t>(v * 10 + (c - '0'), int64_t(kMaxLayerSide) + 1);
        if (v < 1 || v > kMaxLayerSide) {
            error = "--size " + text + ": each side must be 1 to " + std::to_string(kMaxLayerSide) +
                    " pixels";
            return false;
        }
        values[i] = int32_t(v);
    }
    width = values[0];
    height = values[1];
    return true;
}

// The wording used in refusals. The types named here are the ones SetParamValue can set, so a type
// added there needs its form here.
const char* SetValueForm(int32_t paramType) {
    switch (paramType) {
    case PF_Param_SLIDER:
    case PF_Param_FIX_SLIDER:
    case PF_Param_FLOAT_SLIDER:
        return "a number";
    case PF_Param_ANGLE:
        return "a number of degrees";
    case PF_Param_CHECKBOX:
        return "0 or 1";
    case PF_Param_COLOR:
        return "R,G,B (0 to 255 each)";
    case PF_Param_POINT:
        return "X,Y (layer pixels)";
    case PF_Param_POPUP:
        return "an item number (from 1) or an item name";
    default:
        return "";
    }
}

// def must carry its type and its range or choices. Only the value inside def.u is written, and
// only when the result is true.
bool SetParamValue(PF_ParamDef& def, const std::string& text, std::string& error,
                   std::string& note) {
    error.clear();
    note.clear();
    ValueReader reader(def, text, error, note);
    const char* form = SetValueForm(def.param_type);
    double v = 0;
    switch (def.param_type) {
    case PF_Param_FIX_SLIDER: {
        PF_FixedSliderDef& fd = def.u.fd;
        if (!reader.Finite(text, v, form))
            return false;
        fd.value = ToFixed(reader.Clamp(v, FromFixed(fd.valid_min), FromFixed(fd.valid_max)));
        return true;
    }
    case PF_Param_SLIDER: {
        PF_SliderDef& sd = def.u.sd;
        if (!reader.Finite(text, v, form))
            return false;
        // Clamping comes before rounding, so the result fits 32 bits. Halves round away from zero:
        // 2.5 becomes 3.
        sd.value = int32_t(std::lround(reader.Clamp(v, sd.valid_min, sd.valid_max)));
        return true;
    }
    case PF_Param_FLOAT_SLIDER: {
        PF_FloatSliderDef& fs = def.u.fs;
        if (!reader.Finite(text, v, form))
            return false;
        // The bounds are floats widened to double: a minimum of 0.1f is slightly above a typed
        // 0.1, which Clamp then takes as the bound without a note.
        fs.value = reader.Clamp(v, fs.valid_min, fs.valid_max);
        return true;
    }
    case PF_Param_ANGLE: {
        PF_AngleDef& ad = def.u.ad;
        if (!reader.Finite(text, v, form))
            return false;
        // An angle without a declared range takes what its value holds.
        if (ad.valid_min != 0 || ad.valid_max != 0)
            v = reader.Clamp(v, FromFixed(ad.valid_min), FromFixed(ad.valid_max));
        else if (!reader.InFixedRange(v, "a number of degrees"))
            return false;
        // Whole turns are kept: 720 degrees is stored as 47185920, not reduced to 0.
        ad.value = ToFixed(v);
        return true;
    }
    case PF_Param_CHECKBOX: {
        const std::string word = LowerText(text);
        if (word == "on" || word == "true")
            v = 1;
        else if (word == "off" || word == "false")
            v = 0;
        else if (!reader.Finite(text, v, form))
            return false;
        // Compared as a number, so "1.0" passes as well as "1", while "0.5" and "2" are refused.
        if (v != 0 && v != 1)
            return reader.Refuse(form);
        def.u.bd.value = v != 0;
        return true;
    }
    case PF_Param_POPUP: {
        PF_PopupDef& pd = def.u.pd;
        const std::string range =
            "an item number from 1 to " + std::to_string(pd.num_choices) + " or an item name";
        // Numbers are tried before names, so an item whose name is itself a number can only be
        // picked by its position.
        if (ReadNumber(text, v)) {
            // The range test is negated so that a NaN, which fails every comparison, is refused
            // too. "2.0" picks item 2; "2.5" is refused.
            if (!(v >= 1 && v <= pd.num_choices) || v != std::floor(v))
                return reader.Refuse(range);
            pd.value = int32_t(v);
            return true;
        }
        const std::string items = pd.namesptr ? pd.namesptr : "";
        // Some item names end in spaces ("Flat "): names match without them.
        auto bare = [](std::string name) {
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            return LowerText(name);
        };
        std::vector<std::string> names;
        size_t start = 0;
        // Dividers count as positions: in "A|(-|B", B is choice 3. With equal names the first one
        // wins.
        for (int32_t choice = 1; choice <= pd.num_choices; ++choice) {
            const size_t bar = items.find('|', start);
            std::string name = items.substr(start, bar - start);
            if (bare(name) == bare(text)) {
                pd.value = choice;
                return true;
            }
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            // "(-" is a menu's divider, no item a user picks.
            if (name.rfind("(-", 0) != 0)
                names.push_back(name);
            // The list may hold fewer names than num_choices says; the walk ends with the text.
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        // A name cut short or misspelt gets the one it was meant to be, else
        // the items.
        std::vector<std::string> longer;
        // Collects the items that begin with the given text. Just one is offered as the
        // suggestion; with none or several, DidYouMean decides. Empty text would begin every name,
        // so it is left out.
        for (const std::string& name : names)
            if (!text.empty() && bare(name).rfind(bare(text), 0) == 0)
                longer.push_back(name);
        std::string nearest =
            longer.size() == 1 ? "; did you mean " + longer[0] + "?" : DidYouMean(text, names);
        if (nearest.empty() && !names.empty()) {
            nearest = "; the items are ";
            for (size_t k = 0; k < names.size(); ++k)
                nearest += (k == 0 ? "" : ", ") + names[k];
        }
        // Refuse overwrites error, so the suggestion can only be added after it.
        reader.Refuse(range);
        error += nearest;
        return false;
    }
    case PF_Param_COLOR: {
        const std::vector<std::string> parts = SplitCommas(text);
        int channels[3] = {};
        if (parts.size() != 3)
            return reader.Refuse(form);
        for (size_t i = 0; i < 3; ++i) {
            // The length limit comes before stoi to keep the number small. "007" passes as 7; a
            // space after a comma does not.
            if (!AllDigits(parts[i]) || parts[i].size() > 3 || std::stoi(parts[i]) > 255)
                return reader.Refuse(form);
            channels[i] = std::stoi(parts[i]);
        }
        // Alpha is the first member of PF_Pixel; the colour is stored fully opaque.
        def.u.cd.value =
            PF_Pixel{255, uint8_t(channels[0]), uint8_t(channels[1]), uint8_t(channels[2])};
        return true;
    }
    case PF_Param_POINT: {
        const std::vector<std::string> parts = SplitCommas(text);
        double x = 0, y = 0;
        if (parts.size() != 2)
            return reader.Refuse(form);
        if (!reader.Finite(parts[0], x, form) || !reader.Finite(parts[1], y, form) ||
            !reader.InFixedRange(x, "X,Y (layer pixels)") ||
            !reader.InFixedRange(y, "X,Y (layer pixels)"))
            return false;
        // Both coordinates have passed before either is stored. Fractions and positions outside
        // the layer are kept: 10.5 becomes 688128.
        def.u.td.x_value = ToFixed(x);
        def.u.td.y_value = ToFixed(y);
        return true;
    }
    case PF_Param_LAYER:
        error = std::string(def.name) +
                " is a layer parameter, which --set cannot change: the layer is the input "
                "image given with -i";
        return false;
    case PF_Param_PATH:
        error = std::string(def.name) +
                " is a mask parameter, which --set cannot change: give its mask with --mask";
        return false;
    // Groups, buttons, custom and arbitrary data end here, with def unchanged.
    default:
        error = std::string(def.name) + " is no parameter --set can change";
        return false;
    }
}

} // namespace zkthost
