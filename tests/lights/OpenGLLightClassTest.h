// What the OpenGL lights' class tests share: the effect made under its
// filter ID's dictionary, and the identity answers they all give.
#pragma once

#include "params/ParamDescriptionOwner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace openglclass {

template <class Effect, int kFilterID> class EffectClassTest : public ::testing::Test {
protected:
    void SetUp() override {
        zkt::PushFilterIDforParameters(kFilterID);
        fEffect.reset(new Effect);
    }
    void TearDown() override {
        fEffect.reset();
        zkt::PopFilterIDforParameters();
    }
    std::unique_ptr<Effect> fEffect;
};

// Name, category, flags, version, threads, indexing, fields, string and
// about text of an OpenGL light.
template <class Effect>
void ExpectOpenGLLightAnswers(Effect& effect, const std::string& name, int nameStringID) {
    EXPECT_EQ(name, effect.GetFilterName());
    EXPECT_STREQ("ZKT3 Lights", effect.GetFilterCategory());
    EXPECT_EQ(0x26, effect.GetMyOutFlags());
    EXPECT_EQ(0x180E01u, effect.GetMyVersion());
    EXPECT_EQ(0, effect.IsMPFilter());
    EXPECT_TRUE(effect.FilterUsesOpenGL());
    EXPECT_EQ(3, effect.ControlIndexingMethod());
    EXPECT_EQ(1, effect.GetFieldRenderDefaultValue());
    EXPECT_EQ(2, effect.GetFieldRenderPopupContent());
    EXPECT_EQ(nameStringID, effect.GetFilterNameStringID());
    char about[512] = {};
    EXPECT_EQ(0, effect.About(about));
    EXPECT_EQ(0u, std::string(about).find(name + "3.0\n")) << about;
}

} // namespace openglclass
