// The parameter rows the light-ray effects share, in one place: an effect's
// table is row 0 (the input layer), row 1 (its preset header), its own top
// rows, then the family's rows. Two blocks are not shared by every ray
// effect and have places of their own among the family's rows: the "Ray
// Style" row after "Ray Length", and the light-from block ("Light From" and
// the edge group) after the composite group. An effect leaves out the first
// or gives the second rows of its own.
#pragma once

#include "controls/AEParamInfo.h"

#include <cstddef>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace lightrayrows {

// The family's rows with both places filled by their common rows.
constexpr size_t kCommonRowCount = 104;
// The motion tracker's group and the pixel chooser's, which end the table.
constexpr size_t kTrackerRowCount = 10;
constexpr size_t kChooserRowCount = 30;
// The standard chooser's rows, without the light's target and shape.
constexpr size_t kStandardChooserRowCount = 29;
// The light-from block of the family: the popup and the edge group.
constexpr size_t kLightFromRowCount = 7;

// Popup texts the family's effects show alike.
extern const char kColorItems[];
extern const char kApplyModeItems[];
extern const char kReduceFlickerItems[];
extern const char kLightFromItems[];
extern const char kPixelChooserTargetItems[];

// The common rows in order, each block in one array.
const AEParamInfo* TrackerRows();
const AEParamInfo* ChooserRows();
const AEParamInfo* StandardChooserRows();
const AEParamInfo* LightFromRows();

struct Places {
    bool rayStyle = true;
    // The light-from block: the family's by default; count 0 leaves it out.
    const AEParamInfo* lightFrom = LightFromRows();
    size_t lightFromCount = kLightFromRowCount;
};

// The whole table of an effect named displayName whose own rows come after
// the preset header.
std::vector<AEParamInfo> BuildTable(const char* displayName, const AEParamInfo* own,
                                    size_t ownCount, const Places& places = Places());
template <size_t N>
std::vector<AEParamInfo> BuildTable(const char* displayName, const AEParamInfo (&own)[N],
                                    const Places& places = Places()) {
    return BuildTable(displayName, own, N, places);
}

// The table of an OpenGL light under the pixel chooser: the input, the
// preset header headerName, its own rows, the tracker's and the standard
// chooser's.
std::vector<AEParamInfo> BuildChooserLightTable(const char* headerName, const AEParamInfo* own,
                                                size_t ownCount);
template <size_t N>
std::vector<AEParamInfo> BuildChooserLightTable(const char* headerName,
                                                const AEParamInfo (&own)[N]) {
    return BuildChooserLightTable(headerName, own, N);
}

} // namespace lightrayrows

ZKT_END_NAMESPACE
