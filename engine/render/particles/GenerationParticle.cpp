/*
 * Streams a particle's record, swaps its data with another's and compares particles by depth. Read
 * and Write share one field list, so their layouts cannot drift apart.
 */
#include "GenerationParticle.h"

#include <utility>

ZKT_BEGIN_NAMESPACE

namespace {

// The order of the visits is the stored layout: moving, adding or removing one makes existing
// records unreadable.
template <class Visit> void EachRecordField(GenerationParticle& p, Visit visit) {
    visit(p.position.x);
    visit(p.position.y);
    visit(p.position.z);
    visit(p.orientation.x);
    visit(p.orientation.y);
    visit(p.orientation.z);
    visit(p.speed);
    visit(p.birthFraction);
    visit(p.age);
}

float Depth(const void* p) {
    // The pointer is taken as the base class directly, so that base must sit at the very start of
    // the array's element.
    return static_cast<const GenerationParticle*>(p)->position.z;
}

} // namespace

Stream& GenerationParticle::Read(Stream& stream) {
    if (stream.GetError() != 0)
        return stream;
    // All nine reads are made; a short stream ends with its end-of-data code.
    EachRecordField(*this, [&stream](float& v) { stream >> v; });
    return stream;
}

Stream& GenerationParticle::Write(Stream& stream) {
    if (stream.GetError() != 0)
        return stream;
    EachRecordField(*this, [&stream](float& v) { stream << v; });
    return stream;
}

// Exchanges data only; each object keeps its class. A field added to the class has to be added
// here too, or it stays behind.
void GenerationParticle::SwapFields(GenerationParticle& o) noexcept {
    using std::swap;
    swap(position, o.position);
    swap(visible, o.visible);
    swap(birthFraction, o.birthFraction);
    swap(age, o.age);
    swap(orientation, o.orientation);
    swap(speed, o.speed);
    swap(color, o.color);
    swap(startColor, o.startColor);
    swap(midColor, o.midColor);
    swap(endColor, o.endColor);
}

int CompareDepthAscending(const void* a, const void* b) {
    const float za = Depth(a), zb = Depth(b);
    if (za > zb)
        return 1;
    if (za < zb)
        return -1;
    return 0;
}

int CompareDepthDescending(const void* a, const void* b) {
    const float za = Depth(a), zb = Depth(b);
    if (za < zb)
        return 1;
    if (za > zb)
        return -1;
    return 0;
}

ZKT_END_NAMESPACE
