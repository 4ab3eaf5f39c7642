/*
 * Turns the text of shader arguments into typed values on the heap and frees them again. Parsing
 * happens in Set, which the constructors that take text go through, while copies between values
 * are made by the assignment. The type tag and the untyped pointer belong together, because
 * Release picks the form of delete from the tag. An argument keeps its value text beside the
 * parsed value, so that a copy can be parsed anew.
 */
#include "ShaderArg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

ZKT_BEGIN_NAMESPACE

namespace {

const char* OrEmpty(const char* text) {
    return text ? text : "";
}

} // namespace

UInt8 ShaderValue::TypeOfWord(const char* word) {
    word = OrEmpty(word);
    if (std::strcmp(word, "string") == 0)
        return kString;
    if (std::strcmp(word, "int") == 0)
        return kInt;
    if (std::strcmp(word, "float") == 0)
        return kFloat;
    if (std::strcmp(word, "color") == 0)
        return kColor;
    if (std::strcmp(word, "point") == 0)
        return kPoint;
    return kNone;
}

ShaderValue::ShaderValue(const char* typeWord, const char* text) {
    Set(TypeOfWord(typeWord), text);
}

ShaderValue::ShaderValue(UInt8 type, const char* text) {
    Set(type, text);
}

ShaderValue::ShaderValue(const ShaderValue& other) {
    *this = other;
}

ShaderValue& ShaderValue::operator=(const ShaderValue& other) {
    if (this == &other)
        return *this;
    // Must run before fType changes, since the old storage is freed by the old type. Without the
    // self test above, it would free the very value about to be copied.
    Release();
    fType = other.fType;
    if (!other.fValue)
        return *this;
    switch (fType) {
    case kString: {
        const char* text = static_cast<const char*>(other.fValue);
        char* copy = new char[std::strlen(text) + 1];
        std::strcpy(copy, text);
        fValue = copy;
        break;
    }
    case kInt:
        fValue = new SInt32(*static_cast<const SInt32*>(other.fValue));
        break;
    case kFloat:
        fValue = new float(*static_cast<const float*>(other.fValue));
        break;
    case kColor:
    case kPoint: {
        const float* v = static_cast<const float*>(other.fValue);
        fValue = new float[3]{v[0], v[1], v[2]};
        break;
    }
    default:
        break;
    }
    return *this;
}

ShaderValue::~ShaderValue() {
    Release();
}

void ShaderValue::Set(UInt8 type, const char* text) {
    Release();
    fType = type;
    text = OrEmpty(text);
    switch (type) {
    case kString: {
        // Drops one leading quote; a closing quote would stay in the value.
        if (*text == '"')
            ++text;
        char* copy = new char[std::strlen(text) + 1];
        std::strcpy(copy, text);
        fValue = copy;
        break;
    }
    case kInt: {
        long v = std::strtol(text, nullptr, 10);
        // Where long has 64 bits, "3000000000" becomes 2147483647 here; a 32-bit long is already
        // limited by strtol. Text without a number gives 0.
        if (v > std::numeric_limits<SInt32>::max())
            v = std::numeric_limits<SInt32>::max();
        if (v < std::numeric_limits<SInt32>::min())
            v = std::numeric_limits<SInt32>::min();
        fValue = new SInt32(static_cast<SInt32>(v));
        break;
    }
    case kFloat:
        fValue = new float(static_cast<float>(std::strtod(text, nullptr)));
        break;
    case kColor:
    case kPoint: {
        if (*text == '[')
            ++text;
        // Components the text does not give stay 0.
        float* v = new float[3]{0.0f, 0.0f, 0.0f};
        // "[1 0.5" gives 1, 0.5, 0: scanning stops at the first component it cannot read.
        std::sscanf(text, "%f%f%f", &v[0], &v[1], &v[2]);
        fValue = v;
        break;
    }
    default:
        break;
    }
}

// The type stays, so a second call reaches the same case with a null pointer, which delete
// accepts.
void ShaderValue::Release() {
    switch (fType) {
    case kInt:
        delete static_cast<SInt32*>(fValue);
        break;
    case kFloat:
        delete static_cast<float*>(fValue);
        break;
    case kString:
        delete[] static_cast<char*>(fValue);
        break;
    case kColor:
    case kPoint:
        delete[] static_cast<float*>(fValue);
        break;
    default:
        break;
    }
    fValue = nullptr;
}

// The "%s" formats keep a percent sign in the texts from being read as a format.
ShaderArg::ShaderArg(const char* name, const char* typeWord, const char* valueText,
                     const char* rest)
    : fValue(typeWord, valueText), fName("%s", OrEmpty(name)), fValueText("%s", OrEmpty(valueText)),
      fRest("%s", OrEmpty(rest)) {}

ShaderArg::ShaderArg(const ShaderArg& other)
    : fValue(other.fValue.fType, other.fValueText), fName(other.fName),
      fValueText(other.fValueText), fRest(other.fRest) {}

// Clones the parsed value instead of parsing the text. After ReleaseValue on the source,
// assignment therefore gives a typed argument without a value, while copy construction gets the
// value back from the text.
ShaderArg& ShaderArg::operator=(const ShaderArg& other) {
    fValue = other.fValue;
    fName = other.fName;
    fValueText = other.fValueText;
    fRest = other.fRest;
    return *this;
}

ZKT_END_NAMESPACE
