// Sequence data: the live block, the flat stream, the shell record's preset
// names, and the commands that move between them, including short memory.
#include "shell/FilterShell.h"

#include "HostMemory.h"
#include "ShellHarness.h"
#include "platform/StringUtilities.h"
#include "zktport/LiveBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zkt;
using harness::gEffect;
using zkthost::EffectInstance;
using zkthost::HostMemory;
using zkthost::HostOptions;

namespace {

using Bytes = std::vector<unsigned char>;

// Appends v with its high byte first, so 0xBA5EBA11 goes in as BA 5E BA 11 whatever the machine's
// byte order. The expected streams are built this way byte by byte and then compared whole. The
// shift must be signed, because the loop ends when it reaches -8.
void Put32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<unsigned char>(v >> shift));
}
// High byte first as in Put32: 1 becomes 00 01.
void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}
// Reverses Put32. The caller must make sure that four bytes exist from at onwards. The casts widen
// each byte before the shift, since a byte of 0x80 or more shifted by 24 would not fit a signed
// int.
uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
// The shell's part of a flat stream: record and names.
Bytes Record(uint32_t stamp, const std::vector<std::pair<uint32_t, std::string>>& names) {
    // Five 32-bit words (20 bytes), then for each name its key, its length and its characters,
    // with no terminator or padding. {3, "Warm"} thus takes 4 + 4 + 4 = 12 bytes. Names are
    // written in the order given, so a caller must list them as the shell is expected to write
    // them.
    Bytes b;
    Put32(b, 0xBA5EBA11);
    Put32(b, 1);
    Put32(b, stamp);
    Put32(b, 0xDECAFBAD);
    Put32(b, static_cast<uint32_t>(names.size()));
    for (const auto& [key, name] : names) {
        Put32(b, key);
        Put32(b, static_cast<uint32_t>(name.size()));
        b.insert(b.end(), name.begin(), name.end());
    }
    return b;
}
// Six bytes that come before everything else in the stream; offsets such as 6 and 14 in the tests
// are counted from here.
Bytes Head() {
    Bytes b;
    Put32(b, 1);
    Put16(b, 1);
    return b;
}
// Takes a by value and appends to that copy, so the pieces of an expected stream can be chained
// without changing them.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A Str255 holds its length in byte 0 and its characters from byte 1, so the length is taken from
// there and not from a terminator.
std::string Name(FilterShell& shell, UInt32 key) {
    Str255 name;
    shell.GetCurrentPresetName(key, name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// The text must fit a Str255, which holds at most 255 characters.
void SetName(FilterShell& shell, UInt32 key, const char* text) {
    Str255 name;
    C2PString(text, name);
    shell.SetCurrentPresetName(key, name);
}

// Each test drives one host instance through sequence commands; the fixture then checks that no
// handle, lock or effect data outlives the set-down.
class SequenceData : public ::testing::Test {
protected:
    void SetUp() override {
        harness::Reset();
        // fHost is already constructed here, so any handle it holds from the start is part of the
        // baseline.
        fHandles = HostMemory::Instance().LiveHandles();
    }
    void TearDown() override {
        // The order matters: the memory limit is lifted and the hook removed before the set-down,
        // so neither a test's budget nor its lambda acts on it, and the handles are counted only
        // after the block is gone. Some tests have set down already, so a second set-down has to
        // be harmless.
        HostMemory::Instance().SetBudget(-1);
        gEffect.before = nullptr;
        fHost.Send(PF_Cmd_SEQUENCE_SETDOWN);
        harness::Reset();
        EXPECT_EQ(0, HostMemory::Instance().OpenLocks());
        EXPECT_EQ(fHandles, HostMemory::Instance().LiveHandles());
        EXPECT_EQ(0, harness::gOwnDataAlive); // the effect's own data is freed too
        // Cleared after the check so that a leak in one test does not fail the next one too.
        harness::gOwnDataAlive = 0;
    }
    // Runs f inside an ABOUT call, where the instance's block is locked.
    void During(const std::function<void(FilterShell&)>& f) {
        gEffect.before = f;
        // A failed ASSERT returns from During only, not from the test, and leaves the hook set;
        // TearDown removes it.
        ASSERT_EQ(0, fHost.Send(PF_Cmd_ABOUT));
        gEffect.before = nullptr;
    }
    // The stamp is the record's third word, 8 bytes in. Tests that cannot predict it copy it from
    // the stream under test, so the comparison covers every other byte. recordAt is 6 straight
    // after the head, or 14 when the effect's 8 bytes come between.
    uint32_t StampOf(const Bytes& flat, size_t recordAt) { return Get32(flat, recordAt + 8); }

    EffectInstance fHost{harness::Entry};
    size_t fHandles = 0;
};

TEST_F(SequenceData, PresetNamesOfTheRecord) {
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
    During([](FilterShell& shell) {
        EXPECT_EQ("Current", Name(shell, 5)); // and leaves an empty name under 5
        SetName(shell, 3, "Warm");
        SetName(shell, 8, ""); // an empty name becomes "Current"
        SetName(shell, 9, "Cool");
        EXPECT_EQ("Warm", Name(shell, 3));
        shell.ClearCurrentPresetName(9); // emptied, kept
        EXPECT_EQ("Current", Name(shell, 9));
    });
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_FLATTEN));
    const Bytes flat = fHost.SequenceBytes();
    // The names come out in key order although 5 was touched before 3. Keys 8 and 9 both read as
    // "Current" but are stored differently: setting an empty name stores the word, clearing stores
    // length 0. In all 6 + 20 + 12 + 8 + 15 + 8 = 69 bytes.
    EXPECT_EQ(Head() + Record(StampOf(flat, 6), {{3, "Warm"}, {5, ""}, {8, "Current"}, {9, ""}}),
              flat);

    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_RESETUP));
    During([](FilterShell& shell) {
        EXPECT_EQ("Warm", Name(shell, 3));
        shell.ClearCurrentPresetName(0); // every name goes
    });
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_FLATTEN));
    // The stamp is taken from the first stream, so this also requires it to survive the reload and
    // the clearing of the names.
    EXPECT_EQ(Head() + Record(StampOf(flat, 6), {}), fHost.SequenceBytes());
}

TEST_F(SequenceData, KeyZeroOfAnEventIsTheEventsRow) {
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
    PF_EventContext context = {PF_Window_EFFECT, 0, 0, 0};
    PF_EventExtra event = {};
    event.context = &context;
    event.e_type = PF_Event_ACTIVATE;
    // The hook is set directly because During sends ABOUT, and this name has to be set inside an
    // EVENT. With param_index 6, key 0 is stored under 6.
    gEffect.before = [](FilterShell& shell) { SetName(shell, 0, "Row six"); };
    context.param_index = 6;
    ASSERT_EQ(0, fHost.Send(PF_Cmd_EVENT, &event));
    During([](FilterShell& shell) {
        EXPECT_EQ("Row six", Name(shell, 6));
        EXPECT_EQ("Current", Name(shell, 0)); // outside an event, 0 is a key
    });
}

TEST_F(SequenceData, TheEffectsOwnDataTravelsBeforeTheRecord) {
    gEffect.ownSequenceData = true;
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
    During([](FilterShell& shell) {
        ASSERT_TRUE(shell.HasSequenceDataAvailable());
        static_cast<harness::OwnData*>(shell.GetSequenceData())->value = 0x55AA;
    });
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_FLATTEN));
    const Bytes flat = fHost.SequenceBytes();
    Bytes own;
    Put32(own, harness::kOwnDataTag);
    Put32(own, 0x55AA);
    // The effect's tag and value take 8 bytes after the 6 of the head, which puts the record at
    // 14.
    EXPECT_EQ(Head() + own + Record(StampOf(flat, 14), {}), flat);

    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_RESETUP));
    During([](FilterShell& shell) {
        ASSERT_NE(nullptr, shell.GetSequenceData());
        EXPECT_EQ(0x55AAu, static_cast<harness::OwnData*>(shell.GetSequenceData())->value);
    });
}

TEST_F(SequenceData, AFlatHandleIsNeverTakenForALiveBlock) {
    gEffect.ownSequenceData = true;
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_FLATTEN));
    const Bytes flat = fHost.SequenceBytes();
    During([](FilterShell& shell) {
        EXPECT_EQ(nullptr, shell.GetSequenceData());
        EXPECT_FALSE(shell.HasSequenceDataAvailable());
        EXPECT_EQ("Current", Name(shell, 2));
        SetName(shell, 2, "Ignored");
        // Any non-null pointer will do here, as the call must have no effect; the byte comparison
        // below shows that neither this nor the name reached the flat data.
        shell.SetSequenceData(&shell);
    });
    EXPECT_EQ(flat, fHost.SequenceBytes());
    // Flattening a flat stream changes nothing either.
    const PF_Handle handle = fHost.SequenceData();
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_FLATTEN));
    EXPECT_EQ(handle, fHost.SequenceData());
    EXPECT_EQ(flat, fHost.SequenceBytes());
}

TEST_F(SequenceData, ALiveBlocksBytesElsewhereAreNoLiveBlock) {
    // The bytes of a real live block (its pointers valid) in another handle:
    // the process did not make that handle, so it is a flat stream with a
    // wrong marker, and the block it copies is left alone.
    gEffect.ownSequenceData = true;
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
    During([](FilterShell& shell) { SetName(shell, 4, "Mine"); });
    const Bytes live = fHost.SequenceBytes();
    {
        EffectInstance copy{harness::Entry};
        copy.SetSequenceBytes(live);
        const PF_Handle handed = copy.SequenceData();
        // The refusal must leave the host's handle in place, neither freed nor replaced.
        EXPECT_EQ(-36, copy.Send(PF_Cmd_SEQUENCE_RESETUP));
        EXPECT_EQ(handed, copy.SequenceData());
        // During would send to fHost, so the hook is set by hand for the copy.
        gEffect.before = [](FilterShell& shell) {
            EXPECT_EQ(nullptr, shell.GetSequenceData());
            EXPECT_EQ("Current", Name(shell, 4));
        };
        copy.Send(PF_Cmd_ABOUT);
        gEffect.before = nullptr;
        EXPECT_EQ(0, copy.Send(PF_Cmd_SEQUENCE_SETDOWN)); // disposes only the copy
    }
    During([](FilterShell& shell) {
        EXPECT_EQ("Mine", Name(shell, 4));
        ASSERT_NE(nullptr, shell.GetSequenceData());
        // The test never writes this value; 7 is what the effect's data held from set-up, so the
        // copy's set-down did not touch or free it.
        EXPECT_EQ(7u, static_cast<harness::OwnData*>(shell.GetSequenceData())->value);
    });
}

TEST_F(SequenceData, AFlattenedBlockIsLiveNoMore) {
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
    const PF_Handle live = fHost.SequenceData();
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_FLATTEN));
    // Flattening hands the host a different handle, and neither the old nor the new one may still
    // be registered as live. Only the reload registers a block again, and the set-down removes it.
    EXPECT_NE(live, fHost.SequenceData());
    EXPECT_FALSE(zkt_live_block_known(live));
    EXPECT_FALSE(zkt_live_block_known(fHost.SequenceData()));
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_RESETUP));
    EXPECT_TRUE(zkt_live_block_known(fHost.SequenceData()));
    const PF_Handle again = fHost.SequenceData();
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETDOWN));
    EXPECT_FALSE(zkt_live_block_known(again));
}

TEST_F(SequenceData, EffectDataThatReadsBadlyIsRefusedAndFreed) {
    // The effect's part ends after its tag: its Read fails at the end of
    // the stream, and what it made is set down with the refused block.
    gEffect.ownSequenceData = true;
    Bytes saved = Head();
    Put32(saved, harness::kOwnDataTag);
    fHost.SetSequenceBytes(saved);
    // Counted after the host has its saved bytes, so an equal count later means the half-built
    // block was freed and the host's own handle was not.
    const size_t handles = HostMemory::Instance().LiveHandles();
    EXPECT_EQ(-39, fHost.Send(PF_Cmd_SEQUENCE_RESETUP));
    EXPECT_EQ(saved, fHost.SequenceBytes());
    EXPECT_EQ(handles, HostMemory::Instance().LiveHandles());
    EXPECT_EQ(0, harness::gOwnDataAlive);
}

TEST_F(SequenceData, ResetupOfALiveBlockChangesNothing) {
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
    const PF_Handle live = fHost.SequenceData();
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_RESETUP));
    EXPECT_EQ(live, fHost.SequenceData());
}

TEST_F(SequenceData, SetupOverAnOldBlockSetsItDownFirst) {
    gEffect.ownSequenceData = true;
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
    const size_t live = HostMemory::Instance().LiveHandles();
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
    // An unchanged handle count shows the first block was freed; TearDown's count of the effect's
    // data covers what that block owned.
    EXPECT_EQ(live, HostMemory::Instance().LiveHandles());
}

TEST_F(SequenceData, ASetupDialogAsksToBeShown) {
    gEffect.setupDialog = true;
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
    EXPECT_NE(0, fHost.LastOutData().out_flags & PF_OutFlag_SEND_DO_DIALOG);
}

TEST_F(SequenceData, OnlyOldHostsAreToldTheFlatSize) {
    for (int16_t major : {11, 12}) {
        SCOPED_TRACE(major);
        fHost.Options().specMajor = major;
        ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
        ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_FLATTEN));
        // 26 is the 6-byte head plus the 20-byte record without names. After the set-down there is
        // nothing to flatten, so the size is 0 for both hosts.
        EXPECT_EQ(major == 11 ? 26 : 0, fHost.LastOutData().flat_sdata_size);
        ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETDOWN));
        ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_FLATTEN));
        EXPECT_EQ(0, fHost.LastOutData().flat_sdata_size);
    }
}

TEST_F(SequenceData, AnotherStreamVersionIsStillRead) {
    Bytes saved;
    Put32(saved, 1);
    // Only this word differs from Head(). The reload accepts 2, keeps the stamp 44 and the name,
    // and the next flatten writes 1 again.
    Put16(saved, 2);
    saved = saved + Record(44, {{1, "Kept"}});
    fHost.SetSequenceBytes(saved);
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_RESETUP));
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_FLATTEN));
    EXPECT_EQ(Head() + Record(44, {{1, "Kept"}}), fHost.SequenceBytes());
}

TEST_F(SequenceData, ShortMemory) {
    HostMemory& memory = HostMemory::Instance();
    // No block at set-up: no sequence data, and no failure.
    memory.SetBudget(memory.BytesInUse());
    EXPECT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
    EXPECT_EQ(nullptr, fHost.SequenceData());
    memory.SetBudget(-1);

    // A flatten that cannot be written keeps the live block and its names.
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_SETUP));
    During([](FilterShell& shell) { SetName(shell, 1, "Kept"); });
    const PF_Handle live = fHost.SequenceData();
    // Here 1000 bytes are left over, which is still too little for the flatten to finish.
    memory.SetBudget(memory.BytesInUse() + 1000);
    EXPECT_EQ(memFullErr, fHost.Send(PF_Cmd_SEQUENCE_FLATTEN));
    EXPECT_EQ(live, fHost.SequenceData());
    memory.SetBudget(-1);
    During([](FilterShell& shell) { EXPECT_EQ("Kept", Name(shell, 1)); });

    // A reload without room for the live block answers 4 and leaves the
    // flat data with the host.
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_FLATTEN));
    const Bytes flat = fHost.SequenceBytes();
    memory.SetBudget(memory.BytesInUse());
    EXPECT_EQ(4, fHost.Send(PF_Cmd_SEQUENCE_RESETUP));
    memory.SetBudget(-1);
    EXPECT_EQ(flat, fHost.SequenceBytes());
    // The same flat data loads once memory is back, so the failed attempt did not use it up.
    ASSERT_EQ(0, fHost.Send(PF_Cmd_SEQUENCE_RESETUP));
    During([](FilterShell& shell) { EXPECT_EQ("Kept", Name(shell, 1)); });
}

} // namespace
