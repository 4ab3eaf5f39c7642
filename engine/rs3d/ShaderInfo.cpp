#include "ShaderInfo.h"

ZKT_BEGIN_NAMESPACE

ShaderInfo::ShaderInfo(const char* name, int) : fName("%s", name ? name : "") {}

ShaderInfo::ShaderInfo(const ShaderInfo& other) : ShaderInfo(nullptr) {
    *this = other;
}

ShaderInfo& ShaderInfo::operator=(const ShaderInfo& other) {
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
    return *this;
}

ShaderInfo::~ShaderInfo() {
    ClearArgs();
}

void ShaderInfo::ClearArgs() {
    fArgs.set_first();
    for (int32_t i = 0; i < fArgs.size(); ++i)
        delete fArgs.get_next();
    fArgs.clear();
}

ZKT_END_NAMESPACE
