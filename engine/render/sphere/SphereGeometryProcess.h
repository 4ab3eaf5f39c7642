// The per-row geometry pass of a sphere support in bands of rows: at most
// 16 bands on the host's job queue, or one band on the calling thread,
// which asks the host about cancelling every 128 rows. What a band's rows
// are follows the support's mode: map rows, the row pairs mirrored about
// the centre of a centred sphere, or distances from the centre row.
#pragma once

#include "jobs/LineGroup.h"

ZKT_BEGIN_NAMESPACE

class CommonSphereSupport;

class SphereGeometryProcess : public LineGroup {
public:
    enum { kMaxBands = 16, kPollRows = 128 };

    SphereGeometryProcess(Host* host, CommonSphereSupport* support);
    ~SphereGeometryProcess() override = default;

    // Every band, to its end or to a cancel; a cancel sets the support's
    // cancelled flag.
    void Process();
    // The band's rows n = first .. last.
    static void MapRows(CommonSphereSupport& support, SInt32 first, SInt32 last);
    // How many band rows the support's mode has.
    static SInt32 RowCount(const CommonSphereSupport& support);

private:
    CommonSphereSupport* fSupport = nullptr;
};

ZKT_END_NAMESPACE
