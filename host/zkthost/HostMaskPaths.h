// The masks of the host's layer, offered to the effect through the path
// query and path data suites: each mask has a path ID (1, 2, ...) that a
// path parameter names, and a shape that holds at every time. The host
// records every check-out and check-in and can be told to fail any suite
// call.
#pragma once

#include "zkthost/EffectInterface.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zkthost {

class EffectInstance;

struct MaskPath {
    // In layer pixels at full resolution; tangents are absolute points.
    std::vector<PF_PathVertex> vertices;
    bool open = false;
};

// A corner: both tangents at the vertex itself.
PF_PathVertex Corner(double x, double y);

struct PathCallRecord {
    enum Kind { Checkout, Checkin };
    Kind kind;
    uint32_t pathID = 0;
    int32_t time = 0; // check-out: time, time step and time scale asked
    int32_t timeStep = 0;
    uint32_t timeScale = 0;
    bool changed = false; // check-in
};

class MaskPaths {
public:
    enum Call { NumPaths, CheckoutPath, CheckinPath, IsOpen, NumSegments, Vertex };

    // Adds a mask; answers its path ID.
    uint32_t Add(const MaskPath& mask);
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(fMasks.size()); }

    // The call answers error from now on (0 again: no failure). For
    // Vertex, only the query of that vertex index fails (-1: every one).
    void Fail(Call call, PF_Err error, int32_t vertexIndex = -1);

    const std::vector<PathCallRecord>& Calls() const { return fCalls; }
    void ClearCalls() { fCalls.clear(); }
    // Check-outs not yet checked in.
    int32_t OpenCheckouts() const { return static_cast<int32_t>(fOpen.size()); }

    // The suite functions; the closed path of n vertices has n segments, an
    // open one n - 1; vertex n of a closed path is vertex 0 again.
    PF_Err Paths(int32_t* count);
    PF_Err Checkout(uint32_t pathID, int32_t time, int32_t timeStep, uint32_t timeScale,
                    PF_PathOutlinePtr* path);
    PF_Err Checkin(uint32_t pathID, PF_Boolean changed, PF_PathOutlinePtr path);
    PF_Err PathIsOpen(PF_PathOutlinePtr path, PF_Boolean* open);
    PF_Err PathSegments(PF_PathOutlinePtr path, int32_t* segments);
    PF_Err PathVertex(PF_PathOutlinePtr path, int32_t index, PF_PathVertex* vertex);

private:
    const MaskPath* Find(PF_PathOutlinePtr path) const;
    PF_Err Failure(Call call) const;

    std::map<uint32_t, MaskPath> fMasks;
    // Checked-out handles and the IDs they went out under.
    std::map<PF_PathOutlinePtr, uint32_t> fOpen;
    uintptr_t fNextToken = 0x1000;
    std::map<Call, PF_Err> fFailures;
    int32_t fFailingVertex = -1;
    std::vector<PathCallRecord> fCalls;
};

// The suites the host hands out; they reach the instance's masks through
// the effect reference.
const PF_PathQuerySuite1& MaskPathQuerySuite();
const PF_PathDataSuite1& MaskPathDataSuite();

// Gives the instance a mask and names it in its path parameter at index
// (declared by the effect). Answers the mask's path ID, 0 when the
// parameter is no path.
uint32_t AttachMask(EffectInstance& instance, int32_t paramIndex, const MaskPath& mask);

// "X,Y;X,Y;..." (corners) where a vertex may also give its tangents as
// "X,Y,INX,INY,OUTX,OUTY"; a leading "open:" makes the mask open. False
// with a message for anything else.
bool ParseMask(const std::string& text, MaskPath& mask, std::string& error);

} // namespace zkthost
