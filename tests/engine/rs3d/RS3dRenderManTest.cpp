// The RenderMan binding and frames, through recording renderer libraries.
#include "rs3d/RS3dMaterial.h"
#include "rs3d/RS3dRenderMan.h"
#include "rs3d/RenderSystem3d.h"
#include "rs3d/ShaderInfo.h"

#include "support/CLogger.h"

#include "AlertCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

using namespace zkt;

namespace {

namespace fs = std::filesystem;

// Returns the calls recorded since the last time and empties the record, so a bare call serves to
// discard what came before. RTLD_NOLOAD finds the library only if it is already in the process, so
// asking never loads it.
std::string Recorded(const char* library) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return "(not loaded)";
    auto calls = reinterpret_cast<const char* (*)()>(dlsym(handle, "RecordedRenderManCalls"));
    // Copied into a string before the record is forgotten, because the returned pointer refers to
    // the library's own text.
    const std::string text = calls ? calls() : "(no record)";
    if (auto forget = reinterpret_cast<void (*)()>(dlsym(handle, "ForgetRenderManCalls")))
        forget();
    // Even with RTLD_NOLOAD a successful dlopen adds a reference, which has to be given back or
    // the library would stay loaded.
    dlclose(handle);
    return text;
}

// Shader descriptions, entry points and the log redirection are shared by the whole process, so
// they are reset both before and after each test. Folder and log carry the test's name and process
// id, which keeps parallel runs apart.
class RS3dRenderManTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 std::string("-") + std::to_string(getpid());
        fFolder = fs::path(::testing::TempDir()) / ("rman-shaders-" + name);
        fs::remove_all(fFolder);
        fs::create_directories(fFolder);
        fLogPath = (fs::path(::testing::TempDir()) / ("rman-log-" + name + ".txt")).string();
        UnloadShaderInfos();
        RiEntryPoints::Clear();
        // The path must be set before a library is loaded, since loading puts it into the search
        // path option and reads the shader descriptions found there.
        setenv("SHADER_PATH", fFolder.c_str(), 1);
        // Throws away calls that an earlier test may have left in the record.
        Recorded(ZKT_REC_RMAN_PLAIN);
    }
    void TearDown() override {
        CLogger::FileRedirect(nullptr);
        // Has to come before the entry points are cleared: Clear ends an open context, and that
        // End goes out through the bound library.
        RenderSystem3d::Clear();
        RiEntryPoints::Clear();
        UnloadShaderInfos();
        unsetenv("SHADER_PATH");
        fs::remove_all(fFolder);
        std::remove(fLogPath.c_str());
    }
    // Deletes the old log first, so every capture starts empty and a test can check the text from
    // its first character.
    void CaptureLog() {
        std::remove(fLogPath.c_str());
        CLogger::FileRedirect(fLogPath.c_str());
    }
    // Stops the redirection before reading, so the file is complete. A test that wants to log more
    // has to call CaptureLog again.
    std::string LogText() {
        CLogger::FileRedirect(nullptr);
        std::ifstream in(fLogPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteShader(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the shader is on disk before
        // anything tries to load it.
        std::ofstream(fFolder / name) << text;
    }
    // A loaded library, a frame begun and the world opened.
    void BeginWorld() {
        // A failed ASSERT returns from this helper, not from the test that called it.
        ASSERT_TRUE(RenderSystem3d::LoadRenderManLib(ZKT_REC_RMAN_PLAIN));
        ASSERT_TRUE(RenderSystem3d::Begin("frame.rib", ShortRect(0, 0, 480, 640), false, false));
        // Setting the projection is what opens the world, so Begin alone is not enough before
        // colours, lights or materials are sent.
        RenderSystem3d::PerspectiveProjection(45.0f, 640.0f / 480.0f, 1.0f, 100.0f, p2f(1, 1));
        // Drops the calls of the load and the frame's opening, leaving the test with those of the
        // scene.
        Recorded(ZKT_REC_RMAN_PLAIN);
    }

    fs::path fFolder;
    std::string fLogPath;
};

// Each step leaves two traces: the log, in the notation of a scene file, and the record of the
// calls the library really received. Both are compared in full, so the order of the options counts
// as well.
TEST_F(RS3dRenderManTest, LoadingBeginsAContextWithTheOptions) {
    WriteShader("plastic.sl", "first\n#! type surface plastic\n");
    CaptureLog();
    ASSERT_TRUE(RenderSystem3d::LoadRenderManLib(ZKT_REC_RMAN_PLAIN));
    EXPECT_TRUE(RiEntryPoints::Bound());
    EXPECT_EQ("Begin\n"
              "Option \"render\" \"max_raylevel\" [3]\n"
              "Option \"searchpath\" \"shader\" \"" +
                  fFolder.string() +
                  ":&\"\n"
                  "Option \"radiosity\" \"steps\" [3]\n"
                  "PixelFilter \"gaussian\" 2 2\n"
                  "PixelSamples 3 3\n"
                  "Declare \"casts_shadows\" \"string\"\n",
              LogText());
    // The context is begun with a null name, which the recording library prints as (null).
    EXPECT_EQ("Begin (null)\n"
              "Option render max_raylevel 3\n"
              "Option searchpath shader " +
                  fFolder.string() +
                  ":&\n"
                  "Option radiosity steps 3\n"
                  "PixelFilter gaussian 2.0 2.0\n"
                  "PixelSamples 3.0 3.0\n"
                  "Declare casts_shadows string\n",
              Recorded(ZKT_REC_RMAN_PLAIN));
    // Loading the library has also read the shader descriptions in the folder.
    EXPECT_NE(nullptr, FindSurfaceShader("plastic"));

    // A second load ends the first context; the descriptions stay as read.
    WriteShader("late.sl", "first\n#! type surface late\n");
    CaptureLog();
    ASSERT_TRUE(RenderSystem3d::LoadRenderManLib(ZKT_REC_RMAN_PLAIN));
    // Position 0 means that the log starts with this text: the old context is closed before the
    // new one begins.
    EXPECT_EQ(0u, LogText().find("End\nBegin\n"));
    // The descriptions were read by the first load and are not read again, so a shader added later
    // stays unknown until they are unloaded.
    EXPECT_EQ(nullptr, FindSurfaceShader("late"));
    CaptureLog();
    RenderSystem3d::Clear();
    EXPECT_EQ("End\n", LogText());
}

TEST_F(RS3dRenderManTest, UnsetShaderPathGivesTheBareSearchPath) {
    // An unset path is no failure: the load succeeds with ":&" alone as the search path and raises
    // a single warning.
    unsetenv("SHADER_PATH");
    AlertCapture alerts;
    CaptureLog();
    ASSERT_TRUE(RenderSystem3d::LoadRenderManLib(ZKT_REC_RMAN_PLAIN));
    EXPECT_NE(std::string::npos, LogText().find("Option \"searchpath\" \"shader\" \":&\"\n"));
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("Warning", alerts.alerts()[0].caption);
}

TEST_F(RS3dRenderManTest, BindingByEitherNameAndRefusingAGap) {
    // This library offers its functions under the other form of their names, and every entry must
    // still be found.
    EXPECT_TRUE(RenderSystem3d::LoadRenderManLib(ZKT_REC_RMAN_DECORATED));
    EXPECT_TRUE(RiEntryPoints::AllBound());

    AlertCapture alerts;
    CaptureLog();
    // A library that lacks an entry is refused as a whole. The context of the library loaded
    // before is ended all the same, hence the lone End in the log.
    EXPECT_FALSE(RenderSystem3d::LoadRenderManLib(ZKT_REC_RMAN_NOSPHERE));
    EXPECT_EQ("End\n", LogText());
    EXPECT_FALSE(RiEntryPoints::Bound());
    // No entry may remain from either library, since a half-filled table could lead to a call
    // through a stale pointer.
    for (int i = 0; i < kRiEntryCount; ++i)
        EXPECT_EQ(nullptr, RiEntryPoints::gTable[i]) << RiEntryPoints::kNames[i];
    // Without a bound library no frame can begin. The refused load and this Begin together raise
    // one alert.
    EXPECT_FALSE(RenderSystem3d::Begin("frame.rib", ShortRect(0, 0, 480, 640), false, false));
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("No render man plugin", alerts.alerts()[0].text);
    EXPECT_FALSE(RenderSystem3d::LoadRenderManLib("/nonexistent/librenderer.so"));
}

TEST_F(RS3dRenderManTest, TheFrameAroundTheScene) {
    ASSERT_TRUE(RenderSystem3d::LoadRenderManLib(ZKT_REC_RMAN_PLAIN));
    Recorded(ZKT_REC_RMAN_PLAIN);
    CaptureLog();
    ASSERT_TRUE(RenderSystem3d::Begin("frame.rib", ShortRect(0, 0, 480, 640), false, false));
    RenderSystem3d::PerspectiveProjection(45.0f, 640.0f / 480.0f, 1.0f, 100.0f, p2f(1, 1));
    RenderSystem3d::End(true);
    const std::string log = LogText();
    // The rectangle is given as top, left, bottom, right, so 480 by 640 becomes a format 640 wide
    // and 480 high.
    EXPECT_NE(std::string::npos, log.find("Format 640 480 -1.000000\n"));
    // WorldBegin directly after the projection shows that the projection call opens the world,
    // once the camera is known.
    EXPECT_NE(std::string::npos, log.find("Projection \"perspective\" \"fov\" 45.0\nWorldBegin\n"));
    const std::string calls = Recorded(ZKT_REC_RMAN_PLAIN);
    EXPECT_NE(std::string::npos, calls.find("Format 640 480 -1.0\n"));
    EXPECT_NE(std::string::npos, calls.find("Projection perspective fov 45.0000\nWorldBegin\n"));
    EXPECT_NE(std::string::npos, calls.find("WorldEnd\n"));
}

TEST_F(RS3dRenderManTest, ColoursAndOpacity) {
    BeginWorld();
    CaptureLog();
    // The opacity sent is alpha times alpha: 0.5 gives 0.25 and 1 gives 1. The second call has the
    // same colour with alpha 1, which shows that the colour plays no part in it.
    RenderSystem3d::ApplyColor(0.5f, 0.5f, 0.5f, 0.5f);
    RenderSystem3d::ApplyColor(col4f(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ("Color [0.50 0.50 0.50]\nOpacity [0.25 0.25 0.25]\n"
              "Color [0.50 0.50 0.50]\nOpacity [1.00 1.00 1.00]\n",
              LogText());
    // Components of 16 bits are divided by 65535, so 32768 prints as 0.5000. This colour has no
    // alpha and is sent as fully opaque.
    RGBColor c{65535, 0, 32768};
    RenderSystem3d::ApplyColor(c);
    const std::string calls = Recorded(ZKT_REC_RMAN_PLAIN);
    EXPECT_NE(std::string::npos,
              calls.find("Color 1.0000 0.0000 0.5000\nOpacity 1.0000 1.0000 1.0000\n"));
    RenderSystem3d::End(true);
}

TEST_F(RS3dRenderManTest, LightsAreNumberedFromOne) {
    BeginWorld();
    RS3dLightParam light;
    // Ambient and point are both on by default, so this one parameter block yields lights 1 and 2.
    // Colours are scaled by their intensity: 0.5, 0.25 and 1 times 0.5 give 0.25, 0.125 (logged as
    // 0.12) and 0.5.
    light.fAmbientColor = col4f(0.5f, 0.25f, 1.0f, 1.0f);
    light.fAmbientIntensity = 0.5f;
    light.fDiffuseIntensity = 0.5f;
    light.fPosition = p4f(1.0f, 2.0f, 3.0f, 1.0f);
    CaptureLog();
    RenderSystem3d::ApplyLight(light);

    // Point and spot at once: a point light only.
    RS3dLightParam both;
    both.fAmbient = false;
    both.fSpot = true;
    both.fCastShadows = true;
    RenderSystem3d::ApplyLight(both);

    RS3dLightParam spot;
    spot.fAmbient = false;
    spot.fPoint = false;
    spot.fSpot = true;
    // The cone angle goes out in radians: 70 degrees are 1.2217. The exponent is converted the
    // same way and becomes the cone's soft edge, 10 giving 0.1745.
    spot.fSpotCutoff = 70.0f;
    spot.fSpotExponent = 10.0f;
    // The renderer wants a target point, not a direction, so position and direction are added: (1,
    // 1, 1) + (0, 0, -1) = (1, 1, 0).
    spot.fPosition = p4f(1.0f, 1.0f, 1.0f, 1.0f);
    spot.fDirection = p4f(0.0f, 0.0f, -1.0f, 1.0f);
    RenderSystem3d::ApplyLight(spot);
    RS3dLightParam distant;
    distant.fAmbient = false;
    distant.fPoint = false;
    distant.fDistant = true;
    // A distant light has no position, so its direction is sent unchanged as the target.
    distant.fDirection = p4f(0.0f, -1.0f, 0.0f, 1.0f);
    RenderSystem3d::ApplyLight(distant);
    EXPECT_EQ("LightSource \"ambientlight\" 1 \"lightcolor\" [0.25 0.12 0.50]\n"
              "Attribute  \"light\" \"shadows\" \"off\"\n"
              "LightSource \"pointlight\" 2 \"lightcolor\" [0.50 0.50 0.50] \"from\" [1.00 2.00 "
              "3.00]\n"
              "Attribute  \"light\" \"shadows\" \"on\"\n"
              "LightSource \"pointlight\" 3 \"lightcolor\" [1.00 1.00 1.00] \"from\" [0.00 0.00 "
              "0.00]\n"
              "Attribute  \"light\" \"shadows\" \"off\"\n"
              "LightSource \"spotlight\" 4 \"lightcolor\" [1.00 1.00 1.00] \"from\" [1.00 1.00 "
              "1.00] \"to\" [1.00 1.00 0.00] \"coneangle\" 1.22 \"conedeltaangle\" 0.17\n"
              "Attribute  \"light\" \"shadows\" \"off\"\n"
              "LightSource \"distantlight\" 5 \"lightcolor\" [1.00 1.00 1.00] \"to\" [0.00 -1.00 "
              "0.00]\n",
              LogText());
    // The log rounds to two digits. The recorded calls show four, enough to check the conversion
    // to radians.
    const std::string calls = Recorded(ZKT_REC_RMAN_PLAIN);
    EXPECT_NE(std::string::npos,
              calls.find("LightSource spotlight lightcolor [1.0000 1.0000 1.0000] from [1.0000 "
                         "1.0000 1.0000] to [1.0000 1.0000 0.0000] coneangle 1.2217 "
                         "conedeltaangle 0.1745\n"));
    EXPECT_NE(std::string::npos, calls.find("Attribute light shadows on\n"));
    RenderSystem3d::End(true);
}

TEST_F(RS3dRenderManTest, MaterialsSendShadowsColoursAndShaders) {
    // Four arguments are described, one of them of type integer, which has no counterpart in the
    // renderer's list below.
    WriteShader("plastic.sl", "first\n"
                              "#! type surface plastic\n"
                              "#! float Ka 1\n"
                              "#! float roughness 0.1\n"
                              "#! string texturename \"\"\n"
                              "#! integer samples 4\n");
    BeginWorld();
    struct Case {
        float alpha;
        bool casts, shadeShadows;
        const char* value;
    };
    // "none" wins whenever the material casts no shadow, even with shaded shadows asked for.
    // "opaque" needs an alpha close to 1, with the limit between 0.998 and 0.9995, and no shaded
    // shadows. Everything else is "shade", including a NaN alpha, for which a comparison with the
    // limit is false.
    const Case cases[] = {{0.9995f, true, false, "opaque"},
                          {0.998f, true, false, "shade"},
                          {1.0f, true, true, "shade"},
                          {std::nanf(""), true, false, "shade"},
                          {0.5f, false, true, "none"}};
    for (const Case& c : cases) {
        RS3dMaterial m;
        m.fAlpha = c.alpha;
        m.fCastsShadows = c.casts;
        m.fShadeShadows = c.shadeShadows;
        CaptureLog();
        RenderSystem3d::ApplyMaterial(m, false);
        EXPECT_EQ(0u, LogText().find(std::string("Attribute \"render\" \"casts_shadows\" \"") +
                                     c.value + "\"\n"))
            << c.alpha;
    }
    Recorded(ZKT_REC_RMAN_PLAIN);

    RS3dMaterial m(col4f(1.0f, 0.5f, 0.0f, 0.5f), 2);
    // Naming the surface is enough: the material brings no surface arguments of its own, and
    // applying it takes them from the loaded description.
    m.fSurface.fName = LogString("plastic");
    // Gives a roughness of 1 - 64 / 128 = 0.5. Ka comes from an ambient equal to the diffuse
    // colour: 1/1, 0.5/0.5 and a zero channel that counts as 0 make 2 / 3 = 0.6667.
    m.fShininess = 64;
    // A material's opacity is this colour times alpha, (1, 0.5, 1) times 0.5, unlike the squared
    // alpha of ApplyColor.
    m.fOpacityColor = col4f(1.0f, 0.5f, 1.0f, 1.0f);
    m.fDisplacement.fArgs.insert(LogString("Km"), new ShaderArg("Km", "float", "0.25", ""));
    CaptureLog();
    RenderSystem3d::ApplyMaterial(m, false);
    const std::string log = LogText();
    // The log counts all four surface arguments, while the call recorded below passes three.
    EXPECT_EQ(0u, log.find("Attribute \"render\" \"casts_shadows\" \"shade\"\n"
                           "Color [1.00 0.50 0.00]\n"
                           "Opacity [0.50 0.25 0.50]\n"
                           "plastic 4\n"
                           "name: plastic size: 4\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("user 1\nname: user size: 1\nKm : 0.25\n"));
    // The argument without a type stays out of the renderer's list.
    EXPECT_EQ("Attribute render casts_shadows shade\n"
              "Color 1.0000 0.5000 0.0000\n"
              "Opacity 0.5000 0.2500 0.5000\n"
              "SurfaceV plastic 3 Ka 0.6667 roughness 0.5000 texturename \"\"\n"
              "DisplacementV user 1 Km 0.2500\n",
              Recorded(ZKT_REC_RMAN_PLAIN));
    RenderSystem3d::End(true);
}

} // namespace
