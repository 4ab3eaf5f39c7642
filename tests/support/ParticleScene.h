// A generator whose camera shows world x and y as frame pixels one to one
// (at depth 0), one emitter and one particle of it, for the flight tests.
#pragma once

#include "FailingFieldsHost.h"
#include "image/PixWorld.h"
#include "render/particles/ParticleGenerator.h"
#include "render/particles/PixelParticle.h"
#include "WritablePixels.h"

#include <cmath>
#include <memory>

namespace particle_scene {

using namespace zkt;

constexpr SInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;

struct Scene {
    FailingFieldsHost host;
    ParticleGenerator generator{&host};
    GenerationEvent event;
    GenerationEvent* list[1] = {&event};
    PixelParticle particle;
    std::unique_ptr<PixWorld> layer;

    Scene() {
        generator.InitializeCamera(ShortRect(), 0, 0, 0, 1, 1000, 1000, PointCameraThroughCamera,
                                   false, 1000, 1000, Vector3(), false, 0);
        generator.events = list;
        generator.eventCount = 1;
        generator.lifeSpan = 100;
        generator.stepsPerFrame = 1;
        event.startSize = event.endSize = 1;
        event.startColorUse = event.midColorUse = event.endColorUse = ColorUseCustomColor;
        particle.generator = &generator;
        particle.event = &event;
        particle.visible = true;
        const EnginePixel c(200, 10, 20, 30);
        particle.startColor = particle.midColor = particle.endColor = c;
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() { particle.event = nullptr; }

    // A zero (free) layer handed to the emitter, bottom-up like the host's.
    PixWorld& Layer(SInt32 width, SInt32 height) {
        layer.reset(new PixWorld(width, height));
        event.interactionLayer = layer.get();
        return *layer;
    }
    // Marks the pixels of the rectangle [x0, x1] x [y0, y1] with alpha a.
    void Solid(SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, SInt32 a = kFull) {
        for (SInt32 y = y0; y <= y1; ++y)
            for (SInt32 x = x0; x <= x1; ++x)
                pixtest::WritablePixel(*layer, y, x).alpha = EngineChannel(a);
    }
    // The launch velocity (vx, vy, 0) without spread or wobble.
    void Launch(double vx, double vy) {
        particle.speed = float(std::sqrt(vx * vx + vy * vy));
        particle.orientation = Vector3(0, 0, float(std::atan2(vx, -vy)));
    }
};

} // namespace particle_scene
