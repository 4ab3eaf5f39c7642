// One typed argument of a shader description.
#pragma once

#include "ZktConfig.h"
#include "support/LogString.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// A typed value that owns its storage: a string, one int or float, or the
// three floats of a colour or point.
struct ShaderValue {
    enum : UInt8 { kNone = 0, kString = 1, kInt = 2, kFloat = 3, kColor = 4, kPoint = 5 };

    UInt8 fType = kNone;
    void* fValue = nullptr;

    ShaderValue() = default;
    // The type from the whole word: "string", "int", "float", "color", "point".
    ShaderValue(const char* typeWord, const char* text);
    ShaderValue(UInt8 type, const char* text);
    ShaderValue(const ShaderValue& other);
    ShaderValue& operator=(const ShaderValue& other);
    ~ShaderValue();

    // Frees the old value, then parses text as the given type.
    void Set(UInt8 type, const char* text);
    // Frees the value by its type; the pointer becomes null.
    void Release();

    static UInt8 TypeOfWord(const char* word);
};

struct ShaderArg {
    ShaderValue fValue;
    LogString fName;
    LogString fValueText;
    LogString fRest;

    ShaderArg(const char* name, const char* typeWord, const char* valueText, const char* rest);
    // The value is parsed again from the source's value text.
    ShaderArg(const ShaderArg& other);
    ShaderArg& operator=(const ShaderArg& other);
    // The strings go first, the last field first; fValue, the first field,
    // releases the value after them.
    ~ShaderArg() = default;

    void ReleaseValue() { fValue.Release(); }
};

ZKT_END_NAMESPACE
