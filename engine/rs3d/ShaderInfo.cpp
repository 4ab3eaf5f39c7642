/*
 * Keeps one shader's arguments as heap objects in a map and presents them as the parallel name and
 * value arrays a renderer takes. Each argument holds its text beside a typed value parsed from
 * that text, so the value can be parsed again later. A walk over the map rewinds the map's own
 * cursor with set_first and then calls get_next once per entry, so two walks over one object must
 * not be nested, even through const methods.
 */
#include "ShaderInfo.h"

#include "support/CLogger.h"

ZKT_BEGIN_NAMESPACE

const char* const ST_VOLUME = "volume";
const char* const ST_DISPLACEMENT = "displacement";
const char* const ST_SURFACE = "surface";
const char* const ST_LIGHT = "light";
const char* const ST_FLOAT = "float";
const char* const ST_INT = "int";
const char* const ST_POINT = "point";
const char* const ST_COLOR = "color";
const char* const ST_STRING = "string";

ShaderInfo::ShaderInfo(const char* name, int) : fName("%s", name ? name : "") {}

// Delegating first gives a fully constructed, empty object, so if the assignment throws, the
// destructor still runs and frees the arguments copied so far.
ShaderInfo::ShaderInfo(const ShaderInfo& other) : ShaderInfo(nullptr) {
    *this = other;
}

ShaderInfo& ShaderInfo::operator=(const ShaderInfo& other) {
    // Without this test ClearArgs would delete the very arguments that are about to be copied.
    if (this == &other)
        return *this;
    ClearArgs();
    fName = other.fName;
    fShaderName = other.fShaderName;
    fKind = other.fKind;
    other.fArgs.set_first();
    for (int32_t i = 0; i < other.fArgs.size(); ++i) {
        LogString name;
        const ShaderArg* arg = other.fArgs.get_next(name);
        fArgs.insert(name, new ShaderArg(*arg));
    }
    // The pointer arrays are not copied, since they would point into the other object's arguments;
    // ArgNames and ArgValues rebuild them here.
    return *this;
}

ShaderInfo::~ShaderInfo() {
    ClearArgs();
}

void ShaderInfo::ClearArgs() {
    fArgs.set_first();
    for (int32_t i = 0; i < fArgs.size(); ++i)
        delete fArgs.get_next();
    // The map holds plain pointers, so the entries are deleted first and the dangling pointers
    // dropped afterwards.
    fArgs.clear();
}

void ShaderInfo::RemoveArg(const char* name) {
    const LogString key("%s", name ? name : "");
    if (ShaderArg** arg = fArgs.findp(key)) {
        // The found pointer refers to the map's own slot, so it must be used before erase removes
        // that slot.
        delete *arg;
        fArgs.erase(key);
    }
}

void ShaderInfo::ReparseValues() {
    fArgs.set_first();
    for (int32_t i = 0; i < fArgs.size(); ++i) {
        ShaderArg* arg = fArgs.get_next();
        // Parses the kept text again under the value's present type; the text itself stays as it
        // was.
        arg->fValue.Set(arg->fValue.fType, arg->fValueText);
    }
}

void ShaderInfo::SetArgValue(const char* name, const char* text) {
    const LogString key("%s", name ? name : "");
    text = text ? text : "";
    if (ShaderArg** found = fArgs.findp(key)) {
        ShaderArg* arg = *found;
        arg->fValueText = LogString("%s", text);
        arg->fValue.Set(arg->fValue.fType, text);
        return;
    }
    fArgs.insert(key, new ShaderArg(key, ST_STRING, text, ""));
}

char** ShaderInfo::ArgNames() {
    fArgNames.resize(ArgCount());
    fArgs.set_first();
    for (int32_t i = 0; i < fArgs.size(); ++i)
        fArgNames[i] = const_cast<char*>(static_cast<const char*>(fArgs.get_next()->fName));
    // Indexing an empty vector is undefined, so no arguments gives null.
    return fArgNames.empty() ? nullptr : &fArgNames[0];
}

void** ShaderInfo::ArgValues() {
    fArgValues.resize(ArgCount());
    fArgs.set_first();
    for (int32_t i = 0; i < fArgs.size(); ++i) {
        // Must be a reference: for a string the array stores the address of this very member,
        // which has to outlive the loop.
        ShaderValue& value = fArgs.get_next()->fValue;
        // The renderer reads a string through a pointer to its pointer.
        fArgValues[i] =
            value.fType == ShaderValue::kString ? static_cast<void*>(&value.fValue) : value.fValue;
    }
    return fArgValues.empty() ? nullptr : &fArgValues[0];
}

void ShaderInfo::Dump() const {
    CLogger::Log(LogString("name: %s size: %d", static_cast<const char*>(fName), ArgCount()));
    fArgs.set_first();
    for (int32_t i = 0; i < fArgs.size(); ++i) {
        const ShaderArg* arg = fArgs.get_next();
        CLogger::Log(LogString("%s : %s", static_cast<const char*>(arg->fName),
                               static_cast<const char*>(arg->fValueText)));
    }
    // The first pass logs the text as given, this one the parsed values, so the two can be
    // compared.
    fArgs.set_first();
    for (int32_t i = 0; i < fArgs.size(); ++i) {
        const ShaderArg* arg = fArgs.get_next();
        const char* name = arg->fName;
        const void* v = arg->fValue.fValue;
        if (!v)
            continue;
        switch (arg->fValue.fType) {
        case ShaderValue::kString:
            CLogger::Log(LogString("%s : %s", name, static_cast<const char*>(v)));
            break;
        case ShaderValue::kInt:
            CLogger::Log(LogString("%s : %d", name, int(*static_cast<const SInt32*>(v))));
            break;
        case ShaderValue::kFloat:
            CLogger::Log(LogString("%s : %.2f", name, double(*static_cast<const float*>(v))));
            break;
        case ShaderValue::kColor:
        case ShaderValue::kPoint: {
            const float* c = static_cast<const float*>(v);
            CLogger::Log(
                LogString("%s : %.2f %.2f %.2f", name, double(c[0]), double(c[1]), double(c[2])));
            break;
        }
        default:
            break;
        }
    }
}

ZKT_END_NAMESPACE
