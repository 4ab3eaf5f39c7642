// An engine error that says what was refused and why: the plug-in's entry
// hands the words to the host beside the status.
#pragma once

#include "LException.h"

#include <string>
#include <utility>

ZKT_BEGIN_NAMESPACE

class LRefusal : public LException {
public:
    LRefusal(SInt32 code, std::string why) : LException(code), fWhy(std::move(why)) {}
    const char* what() const noexcept override { return fWhy.c_str(); }

private:
    std::string fWhy;
};

ZKT_END_NAMESPACE
