/*
 * Follows shader descriptions from text files on disk into the global shader tables. The cases
 * parse single files into a ShaderInfo, edit its arguments and hand them out as arrays, search
 * folders, and load the folder named by SHADER_PATH. The tables are shared by the whole process
 * and a load is done once until UnloadShaderInfos, so the fixture unloads before and after its
 * cases. Messages to the user are collected by an AlertCapture, which has to exist before the call
 * that raises them.
 */
#include "rs3d/ShaderInfo.h"

#include "files/FileDescriptor.h"
#include "support/CLogger.h"

#include "AlertCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace zkt;

namespace {

namespace fs = std::filesystem;

class ShaderFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name and process id together keep cases that run at the same time in separate
        // processes from deleting each other's files.
        fFolder = fs::path(::testing::TempDir()) /
                  ("shaders-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   "-" + std::to_string(getpid()));
        fs::remove_all(fFolder);
        fs::create_directories(fFolder);
        // A load left over from an earlier case would make LoadShaderInfos return without looking
        // at this case's folder.
        UnloadShaderInfos();
    }
    void TearDown() override {
        UnloadShaderInfos();
        // The folder goes next, so a variable left set would send a later load to a path that no
        // longer exists.
        unsetenv("SHADER_PATH");
        fs::remove_all(fFolder);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = fFolder / name;
        // A name may carry a subfolder, as in "sub/inner.sl", and an ofstream does not create
        // folders.
        fs::create_directories(path.parent_path());
        // The stream is a temporary: the file is flushed and closed when the statement ends,
        // before a caller can parse it.
        std::ofstream(path) << text;
        return path.string();
    }
    // findp gives the address of the stored pointer, or null for an unknown key, so a missing
    // argument comes back as null and can be checked for.
    const ShaderArg* Arg(const ShaderInfo& info, const char* name) {
        const ShaderArg* const* arg = info.fArgs.findp(LogString("%s", name));
        return arg ? *arg : nullptr;
    }

    fs::path fFolder;
};

TEST_F(ShaderFilesTest, ReadsTheTypeAndArgumentLines) {
    // The first line is passed over even though it is a well-formed type line. Tab and comma
    // separate words just as blanks do, so "int,samples 4" is an int called samples. The first
    // line without "#!" ends the description, which leaves five arguments: Ks, specularcolor,
    // texturename, samples and count.
    const std::string path = Write("plastic.sl", "#! type volume skipped first line\n"
                                                 "#! type surface plastic\n"
                                                 "#! float Ks 0.5 specular weight\n"
                                                 "#! color specularcolor [1 1 1]\n"
                                                 "#! string texturename \"\"\n"
                                                 "#!\tint,samples 4\n"
                                                 "#! integer count 3\n"
                                                 "not a description line\n"
                                                 "#! float late 1\n");
    ShaderInfo info("user");
    info.ParseShaderFile(path.c_str());
    // The type line replaces the name given to the constructor.
    EXPECT_STREQ("plastic", info.fName);
    EXPECT_STREQ("plastic", info.fShaderName);
    EXPECT_EQ(ShaderInfo::kSurface, info.fKind);
    ASSERT_EQ(5, info.ArgCount());

    const ShaderArg* ks = Arg(info, "Ks");
    ASSERT_NE(nullptr, ks);
    EXPECT_EQ(ShaderValue::kFloat, ks->fValue.fType);
    EXPECT_STREQ("0.5", ks->fValueText);
    EXPECT_EQ(0.5f, *static_cast<const float*>(ks->fValue.fValue));
    EXPECT_STREQ("specular weight", ks->fRest);

    const ShaderArg* colour = Arg(info, "specularcolor");
    ASSERT_NE(nullptr, colour);
    EXPECT_EQ(ShaderValue::kColor, colour->fValue.fType);
    // The brackets are taken off the value, and whatever follows the closing one would go to
    // fRest, empty here.
    EXPECT_STREQ("1 1 1", colour->fValueText);
    const float* c = static_cast<const float*>(colour->fValue.fValue);
    EXPECT_EQ(1.0f, c[0]);
    EXPECT_EQ(1.0f, c[1]);
    EXPECT_EQ(1.0f, c[2]);
    EXPECT_STREQ("", colour->fRest);

    const ShaderArg* texture = Arg(info, "texturename");
    ASSERT_NE(nullptr, texture);
    EXPECT_STREQ("", static_cast<const char*>(texture->fValue.fValue));
    EXPECT_EQ(4, *static_cast<const SInt32*>(Arg(info, "samples")->fValue.fValue));

    // Read as an int line, but of no type: counted, with no value.
    const ShaderArg* count = Arg(info, "count");
    ASSERT_NE(nullptr, count);
    EXPECT_EQ(ShaderValue::kNone, count->fValue.fType);
    EXPECT_EQ(nullptr, count->fValue.fValue);
    EXPECT_EQ(nullptr, Arg(info, "late"));
}

TEST_F(ShaderFilesTest, AnUnknownKindStopsAndAnUnknownTagIsShown) {
    // The vector line is reported and reading goes on, so intensity is still taken. The second
    // type line names no known kind and ends the reading: the kind stays light, and "after" is not
    // added.
    const std::string path = Write("odd.sl", "first\n"
                                             "#! type light spot\n"
                                             "#! vector dir 1 0 0\n"
                                             "#! float intensity 1\n"
                                             "#! type shader nothing\n"
                                             "#! float after 2\n");
    AlertCapture alerts;
    ShaderInfo info("user");
    info.ParseShaderFile(path.c_str());
    EXPECT_EQ(ShaderInfo::kLight, info.fKind);
    EXPECT_EQ(1, info.ArgCount());
    EXPECT_NE(nullptr, Arg(info, "intensity"));
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("Error", alerts.alerts()[0].caption);
    // The quoted tag is the rest of the line behind "#!", with its leading blank and its newline.
    // Line numbers start at 1 and include the skipped first line: first, type, vector makes 3.
    EXPECT_EQ("unknown tag \" vector dir 1 0 0\n\"\nline 3, file \"" + path + "\"",
              alerts.alerts()[0].text);
}

TEST_F(ShaderFilesTest, IncompleteLinesAreSkipped) {
    // A type line without a kind does not end the reading, and a float without a name or a value
    // adds no argument. That leaves P as the one argument; its two numbers fill the front of the
    // point and the third stays 0.
    const std::string path = Write("short.sl", "first\n"
                                               "#!\n"
                                               "#! type\n"
                                               "#! type surface s\n"
                                               "#! float\n"
                                               "#! float Kd\n"
                                               "#! point P (1 2)\n");
    ShaderInfo info("user");
    info.ParseShaderFile(path.c_str());
    EXPECT_EQ(ShaderInfo::kSurface, info.fKind);
    ASSERT_EQ(1, info.ArgCount());
    const float* p = static_cast<const float*>(Arg(info, "P")->fValue.fValue);
    EXPECT_EQ(1.0f, p[0]);
    EXPECT_EQ(2.0f, p[1]);
    EXPECT_EQ(0.0f, p[2]);

    // A file that cannot be opened leaves the info as it was constructed.
    ShaderInfo missing("user");
    missing.ParseShaderFile((fFolder / "absent.sl").c_str());
    EXPECT_STREQ("user", missing.fName);
    EXPECT_EQ(ShaderInfo::kNoKind, missing.fKind);
}

TEST(ShaderInfoArgs, SetArgValueAndTheRendererArrays) {
    ShaderInfo info("user");
    info.fArgs.insert(LogString("Ks"), new ShaderArg("Ks", "float", "0.5", ""));
    info.fArgs.insert(LogString("color"), new ShaderArg("color", "color", "1 0 0", ""));
    info.fArgs.insert(LogString("name"), new ShaderArg("name", "string", "wood", ""));
    // An argument that exists keeps its type, so "1.0" is parsed as a float again. A name not yet
    // there is added as a string with an empty rest, as "added" shows below.
    info.SetArgValue("Ks", "1.0");
    const ShaderArg* ks = *info.fArgs.findp(LogString("Ks"));
    EXPECT_EQ(ShaderValue::kFloat, ks->fValue.fType);
    EXPECT_EQ(1.0f, *static_cast<const float*>(ks->fValue.fValue));
    info.SetArgValue("added", "text");
    const ShaderArg* added = *info.fArgs.findp(LogString("added"));
    EXPECT_EQ(ShaderValue::kString, added->fValue.fType);
    EXPECT_STREQ("text", static_cast<const char*>(added->fValue.fValue));
    EXPECT_STREQ("", added->fRest);

    // Key order: Ks, added, color, name.
    char** names = info.ArgNames();
    // Both arrays follow the key order, so one index serves for name and value. The values point
    // into the arguments themselves, not to copies, and are good only while those arguments keep
    // their values.
    void** values = info.ArgValues();
    ASSERT_EQ(4, info.ArgCount());
    // Keys compare by character code, which puts the capital K before the lower-case names.
    EXPECT_STREQ("Ks", names[0]);
    EXPECT_STREQ("name", names[3]);
    const ShaderArg* colour = *info.fArgs.findp(LogString("color"));
    EXPECT_EQ(colour->fValue.fValue, values[2]);
    const ShaderArg* text = *info.fArgs.findp(LogString("name"));
    // A string has one more level of indirection than a color: its entry is the address of the
    // argument's char pointer, where a color's entry is the address of the numbers.
    EXPECT_EQ(static_cast<const void*>(&text->fValue.fValue), values[3]);
    EXPECT_STREQ("wood", *static_cast<char**>(values[3]));

    info.RemoveArg("added");
    // Removing a name that is not there changes nothing, so the count goes from 4 to 3 through
    // "added" alone.
    info.RemoveArg("absent");
    EXPECT_EQ(3, info.ArgCount());
}

TEST_F(ShaderFilesTest, FindFilesWithAndWithoutRecursion) {
    // Written out of order to show that the results come back sorted. The folder deep.sl matches
    // the pattern itself, while other does not.
    Write("b.sl", "x");
    Write("a.sl", "x");
    Write("c.txt", "x");
    Write("deep.sl/d.sl", "x");
    Write("other/e.sl", "x");
    VkfStringVector list;
    list.push_back(LogString("kept"));
    ASSERT_TRUE(FindFiles(list, "sl", fFolder.string(), false));
    // Without recursion the list is emptied first: "kept" is gone, and just a.sl and b.sl remain.
    ASSERT_EQ(2, list.size());
    EXPECT_EQ(fFolder.string() + "/a.sl", std::string(list[0]));
    EXPECT_EQ(fFolder.string() + "/b.sl", std::string(list[1]));

    // Appends, and goes only into folders the pattern takes.
    ASSERT_TRUE(FindFiles(list, "sl", fFolder.string(), true));
    // The two old entries stay and a.sl, b.sl and deep.sl/d.sl are added, 2 + 3 = 5. The file in
    // other is not reached.
    ASSERT_EQ(5, list.size());
    EXPECT_EQ(fFolder.string() + "/deep.sl/d.sl", std::string(list[4]));

    FSSpec folder{};
    const std::string name = fFolder.string();
    // The name is a Pascal string, its length in byte 0 and its characters from byte 1. One length
    // byte limits the path to 255 characters.
    folder.name[0] = static_cast<unsigned char>(name.size());
    name.copy(reinterpret_cast<char*>(folder.name + 1), name.size());
    EXPECT_TRUE(FindFiles(list, "txt", folder, false));
    EXPECT_EQ(1, list.size());
    EXPECT_FALSE(FindFiles(list, "sl", (fFolder / "absent").string(), false));
    // A failed search without recursion still empties the list, so no results of the search before
    // are left in it.
    EXPECT_EQ(0, list.size());
}

TEST_F(ShaderFilesTest, LoadingFillsTheTablesOnce) {
    Write("plastic.sl", "first\n#! type surface plastic\n#! float Ks 0.5\n");
    Write("plastic.txt", "first\n#! type surface other\n");
    Write("bumps.sl", "first\n#! type displacement bumps\n");
    Write("notes", "no description\n");
    Write("sub/inner.sl", "first\n#! type surface inner\n");
    // A FIFO is never waited on, a device never read.
    ASSERT_EQ(0, mkfifo((fFolder / "pipe.sl").c_str(), 0644));
    // The name looks like a shader, but reading the target would not come to an end. A load that
    // judged the link by its name would hang here.
    ASSERT_EQ(0, symlink("/dev/zero", (fFolder / "zero.sl").c_str()));
    setenv("SHADER_PATH", fFolder.c_str(), 1);
    AlertCapture alerts;
    LoadShaderInfos();
    EXPECT_TRUE(alerts.alerts().empty());
    ASSERT_EQ(1, gSurfaceShaders.size());
    ShaderInfo* plastic = FindSurfaceShader("plastic");
    // A null here would crash the next check, so the case stops instead.
    ASSERT_NE(nullptr, plastic);
    // Of two files of one name the first listed stays.
    EXPECT_STREQ("plastic", plastic->fShaderName);
    EXPECT_EQ(1, gDisplacementShaders.size());
    EXPECT_EQ(0, gLightShaders.size());
    // The load takes the files of the folder itself and does not go into sub.
    EXPECT_EQ(nullptr, FindSurfaceShader("inner"));

    Write("late.sl", "first\n#! type surface late\n");
    LoadShaderInfos();
    // The second call does not scan again, so a file written after the first load stays unknown
    // until the tables are unloaded.
    EXPECT_EQ(nullptr, FindSurfaceShader("late"));
}

TEST_F(ShaderFilesTest, MissingPathOrShadersAreShownOnce) {
    unsetenv("SHADER_PATH");
    {
        AlertCapture alerts;
        LoadShaderInfos();
        ASSERT_EQ(1u, alerts.alerts().size());
        EXPECT_EQ("Warning", alerts.alerts()[0].caption);
        EXPECT_EQ("environment variable SHADER_PATH not set", alerts.alerts()[0].text);
        setenv("SHADER_PATH", fFolder.c_str(), 1);
        // The failed attempt counts as the load. Had this call scanned the still empty folder, a
        // second alert would have come up.
        LoadShaderInfos();
        EXPECT_EQ(1u, alerts.alerts().size());
    }
    // Unloading lets the next load run again, now with a path that is set but holds no files.
    UnloadShaderInfos();
    AlertCapture alerts;
    LoadShaderInfos();
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("Problem", alerts.alerts()[0].caption);
    EXPECT_EQ("no shaders found in \"" + fFolder.string() + "\"", alerts.alerts()[0].text);
}

} // namespace
