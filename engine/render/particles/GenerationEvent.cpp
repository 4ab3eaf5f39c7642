/*
 * Manages ownership of the emitter records: each record deletes its own mixer, while the attractor
 * arrays are freed only by ReleaseGenerationEvent.
 */
#include "GenerationEvent.h"

ZKT_BEGIN_NAMESPACE

GenerationEvent::GenerationEvent(const GenerationEvent& other) : GenerationEventFields(other) {
    // The field copy brought along the other record's pointer; keeping it would delete the mixer
    // twice.
    mixer = nullptr;
}

GenerationEvent& GenerationEvent::operator=(const GenerationEvent& other) {
    if (this == &other)
        return *this;
    // Must come before the fields are overwritten, or the old mixer would leak.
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

void ReleaseGenerationEvent(GenerationEvent*& event) noexcept {
    if (!event)
        return;
    // The destructor leaves these arrays alone. A copied record points to the same ones, so only
    // one of the two may be released here.
    delete[] event->attractorPositions;
    event->attractorPositions = nullptr;
    delete[] event->attractorStrengths;
    event->attractorStrengths = nullptr;
    delete[] event->attractorRadii;
    event->attractorRadii = nullptr;
    delete event;
    event = nullptr;
}

void LinkGenerationEvents(GenerationEvent** events, SInt64 first, SInt64 end) {
    for (SInt64 i = first; i < end; ++i) {
        if (!events[i])
            continue;
        events[i]->followingEvent = i < end - 1 ? events[i + 1] : nullptr;
        events[i]->previousEvent = i > first ? events[i - 1] : nullptr;
    }
}

ZKT_END_NAMESPACE
