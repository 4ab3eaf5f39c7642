// A host whose field query fails once armed, as a failing service would: the
// particle camera then throws.
#pragma once

#include "TestHost.h"

class FailingFieldsHost : public TestHost {
public:
    bool GetFieldRendering() override {
        if (fArmed)
            throw 1;
        return TestHost::GetFieldRendering();
    }
    bool fArmed = false;
};
