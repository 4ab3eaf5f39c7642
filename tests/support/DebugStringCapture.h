// Records every debug string handed out while it lives and puts the
// previous listener back.
#pragma once

#include "platform/AlertBox.h"

#include <string>
#include <vector>

class DebugStringCapture {
public:
    DebugStringCapture() {
        zkt::GetDebugStringListener(&fPrevious, &fPreviousContext);
        zkt::SetDebugStringListener(&DebugStringCapture::Record, this);
    }
    ~DebugStringCapture() { zkt::SetDebugStringListener(fPrevious, fPreviousContext); }
    DebugStringCapture(const DebugStringCapture&) = delete;
    DebugStringCapture& operator=(const DebugStringCapture&) = delete;

    const std::vector<std::string>& strings() const { return fStrings; }
    // The step names of timer messages ("<name> <ms>\n"), in order.
    std::vector<std::string> TimedSteps() const {
        std::vector<std::string> names;
        for (const std::string& s : fStrings)
            names.push_back(s.substr(0, s.find_last_of(' ')));
        return names;
    }

private:
    static void Record(const char* text, void* self) {
        static_cast<DebugStringCapture*>(self)->fStrings.emplace_back(text);
    }

    std::vector<std::string> fStrings;
    zkt::DebugStringListener fPrevious = nullptr;
    void* fPreviousContext = nullptr;
};
