/*
 * Keeps the layer's masks in memory and answers the effect's path calls about them. The plain
 * functions in the two suite tables turn the effect reference into its EffectInstance and pass the
 * call to that instance's MaskPaths. A mask must be added before its ID is of use: Checkout trades
 * the ID for a token, the data queries find the mask through that token, and Checkin retires it.
 * Errors set with Fail replace the normal answers along the way. ParseMask builds a mask from
 * text, and AttachMask stores one and writes its ID into a path parameter.
 */
#include "HostMaskPaths.h"

#include "EffectInstance.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace zkthost {

namespace {

// The answer to a null reference or output pointer, an unknown token or a vertex index out of
// range.
constexpr PF_Err kBadArgument = paramErr;

// The cast checks nothing, so the reference must be an EffectInstance; the callbacks test for null
// before they come here.
MaskPaths& Masks(PF_ProgPtr ref) {
    return reinterpret_cast<EffectInstance*>(ref)->Masks();
}

PF_Err NumPathsCallback(PF_ProgPtr ref, int32_t* count) {
    return ref ? Masks(ref).Paths(count) : kBadArgument;
}
PF_Err CheckoutCallback(PF_ProgPtr ref, uint32_t id, int32_t time, int32_t step, uint32_t scale,
                        PF_PathOutlinePtr* path) {
    return ref ? Masks(ref).Checkout(id, time, step, scale, path) : kBadArgument;
}
PF_Err CheckinCallback(PF_ProgPtr ref, uint32_t id, PF_Boolean changed, PF_PathOutlinePtr path) {
    return ref ? Masks(ref).Checkin(id, changed, path) : kBadArgument;
}
PF_Err IsOpenCallback(PF_ProgPtr ref, PF_PathOutlinePtr path, PF_Boolean* open) {
    return ref ? Masks(ref).PathIsOpen(path, open) : kBadArgument;
}
PF_Err SegmentsCallback(PF_ProgPtr ref, PF_PathOutlinePtr path, int32_t* segments) {
    return ref ? Masks(ref).PathSegments(path, segments) : kBadArgument;
}
PF_Err VertexCallback(PF_ProgPtr ref, PF_PathOutlinePtr path, int32_t index,
                      PF_PathVertex* vertex) {
    return ref ? Masks(ref).PathVertex(path, index, vertex) : kBadArgument;
}

// Both tables are filled by position, so the functions must stay in the order of the suite's
// members.
const PF_PathQuerySuite1 kQuery = {NumPathsCallback, CheckoutCallback, CheckinCallback};
const PF_PathDataSuite1 kData = {IsOpenCallback, SegmentsCallback, VertexCallback};

// Every field between separators, empty ones too.
std::vector<std::string> Split(const std::string& text, char separator) {
    // "a;;b" gives "a", "" and "b", and an empty text gives one empty piece, so the result always
    // has an element.
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        // For the last piece at is npos, and substr cuts the oversized length down to the end of
        // the text.
        pieces.push_back(text.substr(start, at - start));
        if (at == std::string::npos)
            return pieces;
        start = at + 1;
    }
}

// Handles are tokens, never addresses of the host's data.
PF_PathOutlinePtr Token(uintptr_t n) {
    return reinterpret_cast<PF_PathOutlinePtr>(n);
}

} // namespace

PF_PathVertex Corner(double x, double y) {
    return PF_PathVertex{x, y, x, y, x, y};
}

const PF_PathQuerySuite1& MaskPathQuerySuite() {
    return kQuery;
}

const PF_PathDataSuite1& MaskPathDataSuite() {
    return kData;
}

uint32_t MaskPaths::Add(const MaskPath& mask) {
    // The map is sorted, so its last key is the highest ID. Counting from 1 leaves 0 free to mean
    // no mask; after Clear the numbers start at 1 again.
    const uint32_t id = fMasks.empty() ? 1 : fMasks.rbegin()->first + 1;
    fMasks[id] = mask;
    return id;
}

// Drops the masks only: open check-outs, recorded calls and set failures stay.
void MaskPaths::Clear() {
    fMasks.clear();
}

void MaskPaths::Fail(Call call, PF_Err error, int32_t vertexIndex) {
    fFailures[call] = error;
    // Failures of the other calls leave the vertex index as it was.
    if (call == Vertex)
        fFailingVertex = vertexIndex;
}

PF_Err MaskPaths::Failure(Call call) const {
    auto it = fFailures.find(call);
    return it == fFailures.end() ? 0 : it->second;
}

// Goes from token to ID to mask, and answers null when either step finds nothing. The token is
// only compared, never followed as a pointer.
const MaskPath* MaskPaths::Find(PF_PathOutlinePtr path) const {
    auto out = fOpen.find(path);
    if (out == fOpen.end())
        return nullptr;
    auto mask = fMasks.find(out->second);
    return mask == fMasks.end() ? nullptr : &mask->second;
}

PF_Err MaskPaths::Paths(int32_t* count) {
    if (!count)
        return kBadArgument;
    *count = 0;
    // The count is already 0 here, so a forced failure still leaves a defined value.
    if (PF_Err e = Failure(NumPaths))
        return e;
    *count = Count();
    return 0;
}

PF_Err MaskPaths::Checkout(uint32_t pathID, int32_t time, int32_t timeStep, uint32_t timeScale,
                           PF_PathOutlinePtr* path) {
    // Recorded before any check, so refused and failing check-outs show up in Calls too.
    fCalls.push_back(PathCallRecord{PathCallRecord::Checkout, pathID, time, timeStep, timeScale});
    if (!path)
        return kBadArgument;
    *path = nullptr;
    if (PF_Err e = Failure(CheckoutPath))
        return e;
    // No mask under the ID (0: none chosen): no path, and no error.
    if (fMasks.find(pathID) == fMasks.end())
        return 0;
    // Each check-out gets its own token (0x1010, then 0x1020), so one mask can be out several
    // times and each token needs its own check-in.
    fNextToken += 0x10;
    *path = Token(fNextToken);
    fOpen[*path] = pathID;
    return 0;
}

PF_Err MaskPaths::Checkin(uint32_t pathID, PF_Boolean changed, PF_PathOutlinePtr path) {
    PathCallRecord record{PathCallRecord::Checkin, pathID};
    record.changed = changed != 0;
    fCalls.push_back(record);
    auto out = fOpen.find(path);
    // A path goes back under the ID it went out with.
    if (out == fOpen.end() || out->second != pathID)
        return kBadArgument;
    // Comes after the match, so a wrong token or ID is a bad argument even with a failure set. A
    // forced failure leaves the token open, and OpenCheckouts still counts it.
    if (PF_Err e = Failure(CheckinPath))
        return e;
    fOpen.erase(out);
    return 0;
}

PF_Err MaskPaths::PathIsOpen(PF_PathOutlinePtr path, PF_Boolean* open) {
    const MaskPath* mask = Find(path);
    if (!mask || !open)
        return kBadArgument;
    if (PF_Err e = Failure(IsOpen))
        return e;
    *open = mask->open ? 1 : 0;
    return 0;
}

PF_Err MaskPaths::PathSegments(PF_PathOutlinePtr path, int32_t* segments) {
    const MaskPath* mask = Find(path);
    if (!mask || !segments)
        return kBadArgument;
    if (PF_Err e = Failure(NumSegments))
        return e;
    const auto n = static_cast<int32_t>(mask->vertices.size());
    *segments = mask->open ? (n > 0 ? n - 1 : 0) : n;
    return 0;
}

PF_Err MaskPaths::PathVertex(PF_PathOutlinePtr path, int32_t index, PF_PathVertex* vertex) {
    const MaskPath* mask = Find(path);
    if (!mask || !vertex)
        return kBadArgument;
    // Compares the index as the effect asked for it, before the wrap below: with vertex 0 set to
    // fail, asking for vertex 4 of a closed square still succeeds.
    if (PF_Err e = Failure(Vertex); e && (fFailingVertex < 0 || fFailingVertex == index))
        return e;
    const auto n = static_cast<int32_t>(mask->vertices.size());
    // In a closed path of 4 vertices index 4 becomes 0, while 5 is refused; in an open one 4 is
    // refused as well.
    if (!mask->open && index == n && n > 0)
        index = 0;
    if (index < 0 || index >= n)
        return kBadArgument;
    *vertex = mask->vertices[size_t(index)];
    return 0;
}

uint32_t AttachMask(EffectInstance& instance, int32_t paramIndex, const MaskPath& mask) {
    ParamTimeline& params = instance.Params();
    // Tested before the mask is added, so a refused parameter leaves no stray mask behind.
    if (!params.Has(paramIndex) || params.Definition(paramIndex).param_type != PF_Param_PATH)
        return 0;
    const uint32_t id = instance.Masks().Add(mask);
    params.Definition(paramIndex).u.path_d.path_id = id;
    return id;
}

bool ParseMask(const std::string& text, MaskPath& mask, std::string& error) {
    // Starts from an empty, closed mask. On failure the vertices read so far stay in it, so use it
    // only when the answer is true.
    mask = MaskPath();
    std::string rest = text;
    const std::string openPrefix = "open:";
    if (rest.compare(0, openPrefix.size(), openPrefix) == 0) {
        mask.open = true;
        rest = rest.substr(openPrefix.size());
    }
    if (rest.empty()) {
        error = "a mask needs at least one vertex (X,Y;X,Y;...), and it has none";
        return false;
    }
    const std::vector<std::string> items = Split(rest, ';');
    for (size_t k = 0; k < items.size(); ++k) {
        const std::string& item = items[k];
        // Caught before the numbers are read, so the message can say where the gap is: "0,0;;1,1"
        // reports vertex 2 of 3 and two ';' in a row.
        if (item.empty()) {
            error = "mask vertex " + std::to_string(k + 1) + " of " + std::to_string(items.size()) +
                    " is empty (" +
                    (k == 0                  ? "the mask begins with ';'"
                     : k + 1 == items.size() ? "the mask ends with ';'"
                                             : "two ';' in a row") +
                    "): a vertex is X,Y or X,Y,INX,INY,OUTX,OUTY";
            return false;
        }
        std::vector<double> values;
        for (const std::string& number : Split(item, ',')) {
            char* end = nullptr;
            const double v = std::strtod(number.c_str(), &end);
            // A rest after the number, as in "1x", leaves *end set. An empty field does not, hence
            // its own test; isfinite turns away "inf", "nan" and overflows such as "1e999".
            if (number.empty() || !end || *end || !std::isfinite(v)) {
                error = "bad mask vertex " + item;
                return false;
            }
            // The effects take mask points in 16.16, as any other point.
            if (v < -32768.0 || v >= 32768.0) {
                error = "a mask vertex lies from -32768 up to (not including) 32768, not " + item;
                return false;
            }
            values.push_back(v);
        }
        // "10,20" becomes a corner with both tangents at 10,20; six numbers are taken in the order
        // point, in tangent, out tangent.
        if (values.size() == 2) {
            mask.vertices.push_back(Corner(values[0], values[1]));
        } else if (values.size() == 6) {
            mask.vertices.push_back(
                PF_PathVertex{values[0], values[1], values[2], values[3], values[4], values[5]});
        } else {
            error = "a mask vertex is X,Y or X,Y,INX,INY,OUTX,OUTY, not " + item;
            return false;
        }
    }
    if (mask.vertices.empty()) {
        error = "a mask needs at least one vertex";
        return false;
    }
    return true;
}

} // namespace zkthost
