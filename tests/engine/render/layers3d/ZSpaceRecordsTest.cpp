/*
 * Checks the plain records behind layered rendering and the bounded list of processed layers.
 * Light records are default-built and read back, and a layer record is duplicated by copy and by
 * assignment to show that its fields travel with it. Shadow records are compared through Differs,
 * with one change at a time, to pin down which fields count as a difference. The list is driven
 * from empty to full to reset, with its count field deciding how much of it is valid.
 */
#include "render/layers3d/LayersProcessedList.h"
#include "render/layers3d/MultiPlaneLayer.h"
#include "render/layers3d/ZSpaceShadowData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace zkt;

namespace {

TEST(ZSpaceRecords, LightSlotsAndCompositeDefaults) {
    const MultiPlaneLayerData data;
    const SnapShotData snap;
    for (int i = 0; i < kZSpaceLightCount; ++i) {
        // Both record types hold the same kind of spotlight block, so one set of expectations
        // covers the two default constructions.
        for (const SpotLightDataBlock* s : {&data.spotLights[i], &snap.spotLights[i]}) {
            EXPECT_EQ(1, s->lightType);
            EXPECT_EQ(1, s->layerFlag);
            EXPECT_EQ(0, s->deferredSetup);
        }
        EXPECT_EQ(255, Pix32(data.lightApply[i].color).alpha);
        EXPECT_EQ(0, data.lightApply[i].color.red);
        EXPECT_EQ(255, data.findEdges[i].edgeColor.alpha);
    }
    EXPECT_EQ(0, data.lightCount);
    EXPECT_EQ(256.0f, data.fCompositeData.fLayerOpacity);
    EXPECT_EQ(255, Pix32(snap.shadow.colour).alpha);
    EXPECT_EQ(0, snap.shadow.samples.VertexCount());
}

TEST(ZSpaceRecords, CopiesKeepEveryField) {
    ZSpaceLayerData a;
    a.fOpacity = 200;
    // Slots other than the first are used, so a copy that carried over just the leading array
    // element would fail.
    a.lightApply[2].flag = 1;
    a.lightIndex[1] = 2;
    a.fCompositeData.fBehindAmount = 17;
    const ZSpaceLayerData copied(a);
    ZSpaceLayerData assigned;
    assigned = a;
    const ZSpaceLayerData* both[] = {&copied, &assigned};
    for (const ZSpaceLayerData* d : both) {
        EXPECT_EQ(200, d->fOpacity);
        EXPECT_EQ(1, d->lightApply[2].flag);
        EXPECT_EQ(2, d->lightIndex[1]);
        EXPECT_EQ(17.0f, d->fCompositeData.fBehindAmount);
    }
}

TEST(ZSpaceRecords, ShadowDataDiffers) {
    ZSpaceShadowData base;
    base.on = 1;
    base.intensity = 200;
    base.softness = 5;
    base.lightPoint.spherical = Vector3(30, 45, 1);
    base.shape = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(ZSpaceShadowData&)> change;
        bool differs;
    } cases[] = {
        {"nothing", [](ZSpaceShadowData&) {}, false},
        {"point", [](ZSpaceShadowData& d) { d.lightPoint.point = Vector3(1, 2, 3); }, false},
        {"radius", [](ZSpaceShadowData& d) { d.lightPoint.spherical.z = 7; }, false},
        {"direction", [](ZSpaceShadowData& d) { d.lightPoint.direction.x = 1; }, false},
        {"samples", [](ZSpaceShadowData& d) { d.samples.Build(d.lightPoint, 1, 0); }, false},
        {"on", [](ZSpaceShadowData& d) { d.on = 0; }, true},
        {"intensity", [](ZSpaceShadowData& d) { d.intensity = 199; }, true},
        {"alpha only", [](ZSpaceShadowData& d) { d.colour.alpha = 1; }, true},
        {"blue", [](ZSpaceShadowData& d) { d.colour.blue = 1; }, true},
        {"softness", [](ZSpaceShadowData& d) { d.softness = 5.5f; }, true},
        {"not a number", [nan](ZSpaceShadowData& d) { d.softness = nan; }, true},
        {"azimuth", [](ZSpaceShadowData& d) { d.lightPoint.spherical.x = 31; }, true},
        {"elevation", [](ZSpaceShadowData& d) { d.lightPoint.spherical.y = 44; }, true},
        {"shape", [](ZSpaceShadowData& d) { d.shape = 2; }, true},
    };
    // Comparing both ways round shows that the result is symmetric. Cartesian point, radius,
    // direction and samples may change without counting; the two angles do count.
    for (const Case& c : cases) {
        ZSpaceShadowData other = base;
        c.change(other);
        EXPECT_EQ(c.differs, base.Differs(other)) << c.what;
        EXPECT_EQ(c.differs, other.Differs(base)) << c.what;
    }
    // NaN compares unequal even to itself, so a record holding one differs from itself. A shortcut
    // for equal addresses inside Differs would break this.
    ZSpaceShadowData bothNan = base;
    bothNan.softness = nan;
    EXPECT_TRUE(bothNan.Differs(bothNan));
}

TEST(LayersProcessedList, HoldsLayersUpToItsCapacity) {
    // Invented addresses are enough because the list is expected to compare pointers and not to
    // read the layers behind them.
    ZSpaceLayer* layers[3] = {reinterpret_cast<ZSpaceLayer*>(0x10),
                              reinterpret_cast<ZSpaceLayer*>(0x20),
                              reinterpret_cast<ZSpaceLayer*>(0x30)};
    LayersProcessedList list(2);
    list.count = 0;
    EXPECT_FALSE(list.Contains(layers[0]));
    list.SetOnly(layers[1]);
    EXPECT_EQ(1, list.count);
    EXPECT_TRUE(list.Contains(layers[1]));
    EXPECT_FALSE(list.Contains(layers[0]));
    list.Add(layers[0]);
    EXPECT_TRUE(list.Contains(layers[0]));
    // Beyond the capacity the entry is not stored.
    list.Add(layers[2]);
    EXPECT_EQ(2, list.count);
    EXPECT_FALSE(list.Contains(layers[2]));
    // Zeroing the count is all it takes to empty the list: lookups must stop at count, whatever
    // the slots still hold.
    list.count = 0;
    EXPECT_FALSE(list.Contains(layers[1]));
    list.SetOnly(layers[2]);
    EXPECT_TRUE(list.Contains(layers[2]));
    EXPECT_FALSE(list.Contains(layers[0]));
}

} // namespace
