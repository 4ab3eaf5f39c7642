#include "GenerationEvent.h"

ZKT_BEGIN_NAMESPACE

GenerationEvent::GenerationEvent(const GenerationEvent& other) : GenerationEventFields(other) {
    mixer = nullptr;
}

GenerationEvent& GenerationEvent::operator=(const GenerationEvent& other) {
    if (this == &other)
        return *this;
    delete mixer;
    GenerationEventFields::operator=(other);
    mixer = nullptr;
    return *this;
}

GenerationEvent::GenerationEvent(GenerationEvent&& other) noexcept : GenerationEventFields(other) {
    other.mixer = nullptr;
}

GenerationEvent& GenerationEvent::operator=(GenerationEvent&& other) noexcept {
    if (this == &other)
        return *this;
    delete mixer;
    GenerationEventFields::operator=(other);
    other.mixer = nullptr;
    return *this;
}

GenerationEvent::~GenerationEvent() {
    delete mixer;
    mixer = nullptr;
}

ZKT_END_NAMESPACE
