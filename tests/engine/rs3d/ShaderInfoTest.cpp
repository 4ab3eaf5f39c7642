/*
 * Checks how the text of a shader argument becomes a typed value, and who owns that value when
 * arguments, shader infos and materials are copied or released. Conversion is lenient about
 * incomplete text. Copies have storage of their own, so the source can be released or deleted
 * first.
 */
#include "rs3d/RS3dMaterial.h"
#include "rs3d/ShaderInfo.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zkt;

TEST(ShaderArg, ValuesByType) {
    const ShaderArg text("name", "string", "\"plastic\"", "");
    EXPECT_EQ(ShaderValue::kString, text.fValue.fType);
    // Only the opening quote is dropped; the closing one stays part of the text.
    EXPECT_STREQ("plastic\"", static_cast<const char*>(text.fValue.fValue));
    const ShaderArg count("n", "int", "12abc", "");
    // Reading stops at the first character that is not a digit.
    EXPECT_EQ(12, *static_cast<const SInt32*>(count.fValue.fValue));
    const ShaderArg weight("Ks", "float", "0.5", "specular weight");
    EXPECT_EQ(0.5f, *static_cast<const float*>(weight.fValue.fValue));
    EXPECT_TRUE(weight.fRest == "specular weight");
    const ShaderArg colour("specularcolor", "color", "[1 0.5", "");
    const float* c = static_cast<const float*>(colour.fValue.fValue);
    EXPECT_EQ(1.0f, c[0]);
    EXPECT_EQ(0.5f, c[1]);
    // Neither the closing bracket nor the third number is required; a missing component is 0.
    EXPECT_EQ(0.0f, c[2]);
    const ShaderArg none("x", "integer", "3", "");
    EXPECT_EQ(ShaderValue::kNone, none.fValue.fType);
    EXPECT_EQ(nullptr, none.fValue.fValue);
}

TEST(ShaderArg, CopiesOwnTheirValuesAndReleaseNullsThePointer) {
    ShaderArg original("specularcolor", "color", "1 1 1", "rest");
    ShaderArg copy(original);
    EXPECT_NE(original.fValue.fValue, copy.fValue.fValue);
    EXPECT_TRUE(copy.fValueText == "1 1 1");
    ShaderArg assigned("a", "string", "x", "");
    assigned = original;
    EXPECT_EQ(ShaderValue::kColor, assigned.fValue.fType);
    EXPECT_NE(original.fValue.fValue, assigned.fValue.fValue);
    // Releasing the original must leave the copy's numbers readable, which is checked two lines
    // down.
    original.ReleaseValue();
    EXPECT_EQ(nullptr, original.fValue.fValue);
    EXPECT_EQ(1.0f, static_cast<const float*>(copy.fValue.fValue)[2]);
}

TEST(ShaderInfo, OwnsAndCopiesItsArguments) {
    ShaderInfo* info = new ShaderInfo("user");
    EXPECT_EQ(ShaderInfo::kNoKind, info->fKind);
    info->fArgs.insert(LogString("Ks"), new ShaderArg("Ks", "float", "0.5", ""));
    info->fArgs.insert(LogString("texturename"), new ShaderArg("texturename", "string", "", ""));
    EXPECT_EQ(2, info->ArgCount());

    ShaderInfo copy(*info);
    EXPECT_TRUE(copy.fName == "user");
    ASSERT_EQ(2, copy.ArgCount());
    EXPECT_NE(info->fArgs.find(LogString("Ks")), copy.fArgs.find(LogString("Ks")));
    // The source goes first, so a copy that shared its arguments would read freed memory below.
    delete info;
    EXPECT_EQ(0.5f, *static_cast<const float*>(copy.fArgs.find(LogString("Ks"))->fValue.fValue));
    // Assignment to itself must not clear the arguments before they are copied.
    copy = copy;
    EXPECT_EQ(2, copy.ArgCount());
    copy.ClearArgs();
    EXPECT_EQ(0, copy.ArgCount());
}

TEST(RS3dMaterial, DefaultShaderNamesAndSlotImages) {
    RS3dMaterial material;
    EXPECT_TRUE(material.fSurface.fName == "paintedplastic");
    EXPECT_TRUE(material.fDisplacement.fName == "user");
    EXPECT_FALSE(material.fPreviewTexture.valid());
    // Not deleted here: the smart pointers in the material hold the image.
    RS3dPixWorld* image = new RS3dPixWorld(RenderKey(), 1, 0);
    material.fTextures.insert(LogString("bumptexture"), spRS3dPixWorld(image));
    material.fPreviewTexture = image;
    EXPECT_EQ(3, image->GetRefCount());
}
