// A real plug-in file, loaded and driven through the host library as a host
// would: the frame's answers, its failures and the sequence data's flat form.
#include "EffectInstance.h"
#include "HostCommandLine.h"
#include "HostMemory.h"
#include "PluginModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace zkthost;

namespace {

// Loads a built plug-in file in two forms, a host-facing .aex and an .ab8 twin, and sends it host
// commands through an EffectInstance. The fixture makes a fresh module and instance for each
// parameterised test, so no sequence data carries over between tests. The sequence tests build
// flat streams byte by byte, hand them in as saved data, send SEQUENCE_RESETUP and then
// SEQUENCE_FLATTEN, and compare the bytes that come back. Failures are provoked through
// environment variables, held for the length of a scope. The last two tests stand outside the
// fixture and check handle bookkeeping and the command line.
const std::string kDir = ZKT_TEST_PLUGIN_DIR;
const std::string kAex = kDir + "/ZKT ShellProbe.aex";
const std::string kAb8 = kDir + "/Lib/ZKT3BitDepthSupport/ZKT ShellProbe.ab8";

using Bytes = std::vector<unsigned char>;

// Big-endian pieces of a flat stream.
void Put32(Bytes& b, uint32_t v) {
    // The shift must be signed: it runs 24, 16, 8, 0 and ends at -8, which an unsigned counter
    // would never reach.
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<unsigned char>(v >> shift));
}
void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}
// A name is its key, its length and its bare characters, with no terminator or padding: key 2 with
// "Warm glow" takes 4 + 4 + 9 = 17 bytes.
void PutName(Bytes& b, uint32_t key, const std::string& name) {
    Put32(b, key);
    Put32(b, static_cast<uint32_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
}
// Writes 26 bytes, and the tests index into them: the stamp is at offset 14, the name-list tag at
// 18 and the name count at 22. The count is written as given and the caller appends the names, so
// a test can make the two disagree.
Bytes FlatHead(uint32_t stamp, uint32_t names) {
    Bytes b;
    Put32(b, 1);          // flat marker
    Put16(b, 1);          // shell stream version
    Put32(b, 0xBA5EBA11); // record magic
    Put32(b, 1);          // record version
    Put32(b, stamp);
    Put32(b, 0xDECAFBAD);
    Put32(b, names);
    return b;
}

// Holds an environment variable for one scope, so that a failed ASSERT, which returns early, still
// clears it. The variable is removed at the end, not put back to an earlier value.
class Fault {
public:
    Fault(const char* variable, const char* value) : fVariable(variable) {
        setenv(variable, value, 1);
    }
    ~Fault() { unsetenv(fVariable); }

private:
    // Kept as a pointer, not a copy, so the name must outlive the object; the callers pass string
    // literals.
    const char* fVariable;
};

class ShellProbe : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        fModule = std::make_unique<PluginModule>(GetParam());
        ASSERT_TRUE(fModule->Loaded()) << fModule->Error();
        fInstance = std::make_unique<EffectInstance>(fModule->Entry());
    }
    // The instance goes first because it was made from the module's entry point. This also runs
    // when SetUp stopped at a failed load, where fInstance is still null and the reset does
    // nothing.
    void TearDown() override {
        fInstance.reset();
        fModule.reset();
    }
    bool Is16Bit() const { return GetParam() == kAex; }

    std::unique_ptr<PluginModule> fModule;
    std::unique_ptr<EffectInstance> fInstance;
};

// The suffixes are spelled out because a test name may hold only letters, digits and underscores,
// which rules out the file paths.
INSTANTIATE_TEST_SUITE_P(Builds, ShellProbe, ::testing::Values(kAex, kAb8),
                         [](const auto& info) { return info.param == kAex ? "aex" : "ab8"; });

TEST_P(ShellProbe, PiplIsReadFromTheFile) {
    const std::optional<PiplInfo>& pipl = fModule->Pipl();
    ASSERT_TRUE(pipl.has_value());
    EXPECT_EQ(FourCC('e', 'F', 'K', 'T'), pipl->kind);
    EXPECT_EQ("ZKT Shell Probe", pipl->name);
    EXPECT_EQ("ZKT3 Effects", pipl->category);
    EXPECT_EQ("ZKT3Shell Probe", pipl->matchName);
    EXPECT_EQ("main", pipl->entryPoint);
    // Both builds carry the same flags in the file. The deep-colour bit is absent here even for
    // the 16-bit build, which adds it in its answer to GLOBAL_SETUP.
    EXPECT_EQ(0x04008013u, pipl->globalFlags);
    EXPECT_EQ("3.0.1", VersionText(pipl->version));
    EXPECT_EQ(11, pipl->specMajor);
    EXPECT_EQ(6, pipl->specMinor);
}

TEST_P(ShellProbe, GlobalSetupAnswersVersionAndOutFlags) {
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_GLOBAL_SETUP));
    // This is 3.0.1 packed: 3 << 19 is 0x180000, 1 << 11 is 0x800, stage 3 << 9 is 0x600, and the
    // build number 1 fills the low bits.
    EXPECT_EQ(0x00180E01u, fInstance->LastOutData().my_version);
    // The shell's 0x4008011 with the effect's wide-time flag; the 16-bit
    // build adds the deep-colour flag.
    EXPECT_EQ(Is16Bit() ? 0x06008013 : 0x04008013, fInstance->LastOutData().out_flags);
    EXPECT_EQ(0, fInstance->Send(PF_Cmd_GLOBAL_SETDOWN));
}

// The two booleans say whether the input and output records are passed. RENDER is sent with no
// setup before it, so the answer does not depend on an earlier command.
TEST_P(ShellProbe, NullInputRecordGives516) {
    EXPECT_EQ(516, fInstance->SendRaw(PF_Cmd_GLOBAL_SETUP, false, true));
    EXPECT_EQ(516, fInstance->SendRaw(PF_Cmd_RENDER, false, true));
}

TEST_P(ShellProbe, VersionHandshake) {
    // Only the 8-bit build answers it, with the preset version 3, reading
    // no argument; the host-facing build sees a null record.
    PF_EntryPoint entry = fModule->Entry();
    EXPECT_EQ(Is16Bit() ? 516 : 3,
              entry(ZKT_Cmd_VERSION_HANDSHAKE, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_P(ShellProbe, FailuresBecomeStatusAndMessage) {
    struct Case {
        const char* fault;
        PF_Err status;
    } cases[] = {
        {"null", -108},         // the object cannot be made
        {"throw-long", -36},    // a thrown number is the status
        {"throw-status", 1234}, // else the object's own status
        {"throw-other", 25},    // else 25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Made inside the loop so that each case's value is cleared before the next one is set.
        Fault fault("ZKT_SHELL_PROBE_FAULT", c.fault);
        EXPECT_EQ(c.status, fInstance->Send(PF_Cmd_GLOBAL_SETUP));
        EXPECT_NE(0, fInstance->LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
        EXPECT_EQ("An unspecified error has occurred.", fInstance->ReturnMessage());
    }
}

TEST_P(ShellProbe, EightBitRenderHandOverFailsLikeTheOrdinaryPath) {
    // An 8-bit output world sends the 16-bit build through its hand-over
    // first; a failure there answers as the ordinary path does.
    std::vector<unsigned char> pixels(4 * 4 * 4);
    // Four pixels of 4 bytes give the 16 rowbytes, and four rows fill the 64-byte buffer. The
    // flags leave out the deep bit, which is what makes this an 8-bit world.
    PF_LayerDef output = {};
    output.width = 4;
    output.height = 4;
    output.rowbytes = 16;
    output.data = pixels.data();
    output.world_flags = PF_WorldFlag_WRITEABLE;
    Fault fault("ZKT_SHELL_PROBE_FAULT", "null");
    EXPECT_EQ(-108, fInstance->Send(PF_Cmd_RENDER, nullptr, &output));
    EXPECT_NE(0, fInstance->LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_EQ("An unspecified error has occurred.", fInstance->ReturnMessage());
}

TEST_P(ShellProbe, AboutTextEndsWithReturnAndFitsTheMessage) {
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_ABOUT));
    EXPECT_EQ("ZKT Shell Probe, a test of the effect shell.\r", fInstance->ReturnMessage());

    // Here the variable selects an overlong text, not a failure. The message holds 256 characters,
    // so 255 remain beside the terminating zero, and the closing return is cut off with the rest.
    Fault fault("ZKT_SHELL_PROBE_ABOUT", "long");
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_ABOUT));
    EXPECT_EQ(std::string(255, 'x'), fInstance->ReturnMessage());
}

TEST_P(ShellProbe, ParamsSetupDeclaresTheParameters) {
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_GLOBAL_SETUP));
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_PARAMS_SETUP));
    // The count includes the input layer at index 0, so "Amount" is 1 and the point at 6 is the
    // last.
    EXPECT_EQ(7, fInstance->LastOutData().num_params);
    ASSERT_EQ(7, fInstance->Params().Count());
    EXPECT_STREQ("Amount", fInstance->Params().Definition(1).name);
    EXPECT_EQ(PF_Param_POINT, fInstance->Params().Definition(6).param_type);
}

TEST_P(ShellProbe, SequenceSetupThenFlattenGivesTheBareRecord) {
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_SETUP));
    ASSERT_NE(nullptr, fInstance->SequenceData());
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_FLATTEN));
    Bytes flat = fInstance->SequenceBytes();
    // 4 + 2 + 12 + 8 bytes: marker, version, record, empty name list.
    ASSERT_EQ(26u, flat.size());
    Bytes expected = FlatHead(0, 0);
    // The stamp is made by the plug-in and cannot be predicted, so its four bytes are taken over
    // from the result. The size check above must come first, or these ranges could run past the
    // end.
    std::copy(flat.begin() + 14, flat.begin() + 18, expected.begin() + 14); // the stamp
    EXPECT_EQ(expected, flat);

    // Reloaded and flattened again, nothing changes, the stamp included.
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_RESETUP));
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_FLATTEN));
    EXPECT_EQ(flat, fInstance->SequenceBytes());
    EXPECT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_SETDOWN));
    EXPECT_EQ(nullptr, fInstance->SequenceData());
}

// The names go in as 9, 2, 5 and must come out as 2, 5, 9. The empty name has to survive as an
// entry of length 0, not be dropped.
TEST_P(ShellProbe, FlatNamesSurviveReloadInKeyOrder) {
    Bytes saved = FlatHead(0x12345678, 3);
    PutName(saved, 9, "Sunset");
    PutName(saved, 2, "Warm glow");
    PutName(saved, 5, "");
    fInstance->SetSequenceBytes(saved);
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_RESETUP));
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_FLATTEN));

    Bytes expected = FlatHead(0x12345678, 3);
    PutName(expected, 2, "Warm glow");
    PutName(expected, 5, "");
    PutName(expected, 9, "Sunset");
    EXPECT_EQ(expected, fInstance->SequenceBytes());
}

TEST_P(ShellProbe, FlattenKeepsTheTwentyLowestKeys) {
    Bytes saved = FlatHead(7, 25);
    // Written from key 250 down to 10, so that keeping the lowest keys differs from keeping the
    // first twenty read, which would leave 250 to 60.
    for (uint32_t key = 25; key >= 1; --key)
        PutName(saved, key * 10, "n" + std::to_string(key));
    fInstance->SetSequenceBytes(saved);
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_RESETUP));
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_FLATTEN));

    Bytes expected = FlatHead(7, 20);
    for (uint32_t key = 1; key <= 20; ++key)
        PutName(expected, key * 10, "n" + std::to_string(key));
    EXPECT_EQ(expected, fInstance->SequenceBytes());
}

// The word after the version is not the record magic, so it is taken as the stamp itself.
// Flattening then writes the full header, turning 10 bytes into 26.
TEST_P(ShellProbe, OlderStreamWithoutRecordHeader) {
    // Its first record word is the stamp; it has no names.
    Bytes saved;
    Put32(saved, 1);
    Put16(saved, 1);
    Put32(saved, 0x00C0FFEE);
    fInstance->SetSequenceBytes(saved);
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_RESETUP));
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_FLATTEN));
    EXPECT_EQ(FlatHead(0x00C0FFEE, 0), fInstance->SequenceBytes());
}

// The statuses follow one pattern: -39 where the data runs out, -36 where a word that is present
// has the wrong value. An overlong name is no error and is shortened.
TEST_P(ShellProbe, DamagedFlatStreamsAreRefusedOrCut) {
    struct Case {
        const char* what;
        Bytes bytes;
        PF_Err status;     // of SEQUENCE_RESETUP
        Bytes reflattened; // when read
    };
    Bytes hugeCount = FlatHead(3, 0xFFFFFFFF);
    PutName(hugeCount, 4, "kept");

    Bytes hugeLength = FlatHead(3, 2);
    PutName(hugeLength, 1, "one");
    Put32(hugeLength, 2);
    // Positive even as a signed number, so a test for negative lengths would not catch it. The
    // name's text starts at offset 45, and adding that to the length passes the signed 32-bit
    // limit.
    Put32(hugeLength, 0x7FFFFFF0);
    hugeLength.insert(hugeLength.end(), {'a', 'b'});

    Bytes badTag = FlatHead(3, 1);
    // Offset 21 is the last byte of the name-list tag, so 0xAD becomes 0x52 while the count after
    // it stays intact.
    badTag[21] ^= 0xFF;

    Bytes longName = FlatHead(3, 1);
    PutName(longName, 1, std::string(300, 'q'));
    Bytes cutName = FlatHead(3, 1);
    PutName(cutName, 1, std::string(255, 'q'));

    Bytes cutRecord = FlatHead(3, 0);
    // Leaves 24 bytes, which ends the stream halfway through the four-byte name count.
    cutRecord.resize(cutRecord.size() - 2);

    // A saved live block: a zero word, the tag, then "pointers" of the
    // file's choosing.
    Bytes savedLive;
    Put32(savedLive, 0);
    savedLive.insert(savedLive.end(), {'L', 'T', 'K', 'Z'});
    for (int i = 0; i < 17; ++i)
        savedLive.push_back(0x41);

    const Case cases[] = {
        {"count beyond the data", hugeCount, -39, {}},
        {"length beyond the data", hugeLength, -39, {}},
        {"wrong name-list tag", badTag, -36, {}},
        {"record cut short", cutRecord, -39, {}},
        {"stream ends in the header", {0, 0, 0, 1, 0}, -39, {}},
        {"empty handle", {}, -39, {}},
        {"another marker", {0, 0, 0, 2, 0, 1}, -36, {}},
        {"saved live block", savedLive, -36, {}},
        {"name longer than 255", longName, 0, cutName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fInstance->SetSequenceBytes(c.bytes);
        // Taken after the bytes are set, since the comparison below is with the handle that
        // RESETUP was given.
        const PF_Handle saved = fInstance->SequenceData();
        ASSERT_EQ(c.status, fInstance->Send(PF_Cmd_SEQUENCE_RESETUP));
        if (c.status != 0) {
            // Refused: the host keeps its handle as it was, and every
            // later command treats it as the flat data it is.
            EXPECT_EQ(saved, fInstance->SequenceData());
            EXPECT_EQ(c.bytes, fInstance->SequenceBytes());
            // The status is not looked at; what matters is that the bytes are unchanged after the
            // FLATTEN that follows.
            fInstance->Send(PF_Cmd_ABOUT);
            ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_FLATTEN));
            EXPECT_EQ(c.bytes, fInstance->SequenceBytes());
            ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_SETDOWN));
            EXPECT_EQ(nullptr, fInstance->SequenceData());
            continue;
        }
        ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_FLATTEN));
        EXPECT_EQ(c.reflattened, fInstance->SequenceBytes());
    }
}

TEST_P(ShellProbe, CommandsOnAFlatHandleLeaveItAlone) {
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_SETUP));
    ASSERT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_FLATTEN));
    const Bytes flat = fInstance->SequenceBytes();
    // Read after FLATTEN, which may have put a new handle in place of the live one.
    const PF_Handle handle = fInstance->SequenceData();
    // The flat stream's words are no pointers: every other command locks
    // it and must not use it as a live block.
    for (int32_t command :
         {PF_Cmd_ABOUT, PF_Cmd_FRAME_SETUP, PF_Cmd_USER_CHANGED_PARAM, PF_Cmd_SEQUENCE_FLATTEN}) {
        SCOPED_TRACE(command);
        fInstance->Send(command);
        EXPECT_EQ(handle, fInstance->SequenceData());
        EXPECT_EQ(flat, fInstance->SequenceBytes());
    }
    EXPECT_EQ(0, fInstance->Send(PF_Cmd_SEQUENCE_SETDOWN));
    EXPECT_EQ(nullptr, fInstance->SequenceData());
}

TEST(ShellProbeHandles, EveryHandleIsReturnedAndUnlocked) {
    HostMemory& memory = HostMemory::Instance();
    // The memory object is shared by the whole process, so the counts are compared with their
    // values at the start and not with zero.
    const size_t before = memory.LiveHandles();
    const size_t foreignBefore = memory.ForeignHandleCalls();
    {
        PluginModule module(kAex);
        ASSERT_TRUE(module.Loaded()) << module.Error();
        EffectInstance instance(module.Entry());
        // Covers SETDOWN both for a block reloaded from flat data and for one fresh from SETUP.
        // The inner scope destroys instance and module before the handles are counted.
        for (int32_t command :
             {PF_Cmd_GLOBAL_SETUP, PF_Cmd_SEQUENCE_SETUP, PF_Cmd_SEQUENCE_FLATTEN,
              PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_SEQUENCE_SETUP,
              PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_GLOBAL_SETDOWN})
            ASSERT_EQ(0, instance.Send(command)) << command;
        EXPECT_EQ(0, memory.OpenLocks());
    }
    EXPECT_EQ(before, memory.LiveHandles());
    EXPECT_EQ(foreignBefore, memory.ForeignHandleCalls());
}

TEST(ZktHost, ListAndParamsOnThePluginFolder) {
    std::ostringstream out, err;
    ASSERT_EQ(0, RunHostCommandLine({"--plugins", kDir, "list"}, out, err)) << err.str();
    EXPECT_NE(std::string::npos,
              out.str().find("ZKT Shell Probe\tZKT3 Effects\tZKT ShellProbe.aex"));
    // Twins are not listed (effects built only for 8 bits are).
    EXPECT_EQ(std::string::npos, out.str().find("ZKT ShellProbe.ab8"));
    EXPECT_EQ(std::string::npos, out.str().find("ZKT3BitDepthSupport"));

    // Emptied so that the searches below cannot match text left by the list command.
    out.str("");
    ASSERT_EQ(
        0, RunHostCommandLine({"--plugins", kDir, "--json", "params", "ZKT ShellProbe"}, out, err))
        << err.str();
    EXPECT_NE(std::string::npos,
              out.str().find("{\"index\": 1, \"name\": \"Amount\", \"type\": \"slider\", "
                             "\"min\": 0, \"max\": 200, \"slider_min\": 0, \"slider_max\": 100, "
                             "\"default\": \"50\", \"set\": \"a number\", \"id\": 1, "));
    EXPECT_NE(std::string::npos,
              out.str().find("\"choices\": [\"Add\", \"Screen\", \"Multiply\"]"));

    out.str("");
    err.str("");
    // No plug-in folder is given, yet the complaint is about the missing -i and -o.
    EXPECT_EQ(2, RunHostCommandLine({"render", "ZKT ShellProbe"}, out, err));
    EXPECT_NE(std::string::npos, err.str().find("needs -i IN and -o OUT"));
}

} // namespace
