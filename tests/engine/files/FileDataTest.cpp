/*
 * The tests open scratch files through FileData and resources through FileResource, then check
 * error codes, positions and bytes. A FileData opens its file on construction, so IsOpen is the
 * first thing to ask, and later calls on an unopened one answer an error, zero or null. Reads,
 * writes, Skip and GetContent share one file position, which is why the order of calls inside a
 * test matters. Blocks handed out as HandleStruct belong to the caller, who disposes of them, and
 * they stay usable after the FileResource they came from is gone.
 */
#include "files/FileData.h"
#include "files/FileDescriptor.h"
#include "files/FileResource.h"
#include "platform/ResourceImp.h"

#include "ProbePaths.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace zkt;

namespace {

// The length comes from the block's size, not from a terminator, so zero bytes inside the data are
// kept and compared.
std::string Bytes(const HandleStruct* h) {
    return std::string(h->data, static_cast<size_t>(GetHandleStructSize(h)));
}

TEST(FileData, AFileThatIsNotThereAnswersNotOpen) {
    ScratchFolder dir;
    FileDescriptor missing((dir / "none.zkp").c_str());
    FileData file(missing, FileOpen::kReadAccess, ZKT_FOURCC('K', 'y', 'f', 'e'), 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(FileOpen::kInvalidRefNum, file.GetFileHandle());
    char buffer[4];
    EXPECT_EQ(0, file.Measure());
    // A file that did not open answers -23 to reads, writes and moves, while Measure answers 0,
    // the same as for an empty file. A size of 0 therefore does not tell the two apart; IsOpen
    // does.
    EXPECT_EQ(-23, file.Read(buffer, 4));
    EXPECT_EQ(-23, file.Write(buffer, 4));
    EXPECT_EQ(-23, file.Seek(0, FileData::kFromStart));
    EXPECT_EQ(-23, file.Skip(1));
    EXPECT_EQ(-23, file.Tell());
    EXPECT_EQ(nullptr, file.GetContent());
    EXPECT_EQ(-23, file.SetContent(nullptr));
    file.Close(); // harmless

    FileDescriptor empty;
    FileData none(empty, FileOpen::kReadAccess, 0, 0);
    EXPECT_FALSE(none.IsOpen());
    FileDescriptor folder(dir.path().c_str());
    FileData notAFile(folder, FileOpen::kReadAccess, 0, 0);
    EXPECT_FALSE(notAFile.IsOpen());
}

TEST(FileData, WritingReplacesTheFileAtOnce) {
    ScratchFolder dir;
    const std::string path = dir.Write("p.zkp", "old content");
    FileDescriptor d(path.c_str());
    {
        // The braces end the writer's life before the last check, so the content is read back once
        // the file has been let go.
        FileData file(d, FileOpen::kWriteAccess, ZKT_FOURCC('K', 'y', 'f', 'e'), 0);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ("", ScratchFolder::Read(path)); // before anything is written
        EXPECT_EQ(0, file.Write("abc", 3));
        // On an open file null content counts as success and writes nothing, unlike the -23 an
        // unopened file gives for the same call.
        EXPECT_EQ(0, file.SetContent(nullptr));
        HandleStruct* block = NewHandleStruct(2);
        std::memcpy(block->data, "de", 2);
        EXPECT_EQ(0, file.SetContent(block));
        DisposeHandleStruct(block);
        // Write moved the position by 3 and SetContent by 2 more, so both append at the current
        // position. The negative count that follows is refused with -50 and adds nothing to
        // "abcde".
        EXPECT_EQ(5, file.Tell());
        EXPECT_EQ(-50, file.Write("x", -1));
    }
    EXPECT_EQ("abcde", ScratchFolder::Read(path));
}

TEST(FileData, ReadingByPiecesAndWhole) {
    ScratchFolder dir;
    FileDescriptor d(dir.Write("r.bin", "0123456789").c_str());
    FileData file(d, FileOpen::kReadAccess, 0, 0);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(10, file.Measure());
    // The buffer starts zeroed because Read adds no terminator; the string comparison needs the
    // zero after the bytes read.
    char buffer[16] = {};
    EXPECT_EQ(0, file.Read(buffer, 3));
    EXPECT_STREQ("012", buffer);
    EXPECT_EQ(0, file.Skip(2));
    EXPECT_EQ(5, file.Tell());
    // A move before the start is refused and the position stays at 5, where the reading of 3 and
    // the skip of 2 had left it.
    EXPECT_EQ(-39, file.Seek(-1, FileData::kFromStart));
    EXPECT_EQ(5, file.Tell());
    // Two back from the end of 10 bytes is position 8, leaving "89". A request for 4 then reports
    // -36 but still delivers those 2 bytes.
    EXPECT_EQ(0, file.Seek(-2, FileData::kFromEnd));
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(-36, file.Read(buffer, 4)); // more than remains
    EXPECT_STREQ("89", buffer);           // what was there arrived
    EXPECT_EQ(-36, file.Write("x", 1));   // opened for reading

    // The whole file's size, filled from the current position on.
    EXPECT_EQ(0, file.Seek(6, FileData::kFromStart));
    // The block is 10 bytes long, yet only the 4 from position 6 on can be read; the other 6 are
    // zero. A caller wanting the whole file must seek to the start first.
    HandleStruct* content = file.GetContent();
    ASSERT_NE(nullptr, content);
    EXPECT_EQ(std::string("6789\0\0\0\0\0\0", 10), Bytes(content));
    DisposeHandleStruct(content);

    FileDescriptor blank(dir.Write("empty", "").c_str());
    FileData empty(blank, FileOpen::kReadAccess, 0, 0);
    EXPECT_TRUE(empty.IsOpen());
    // An empty file opens, yet its content is null, so null alone does not mean failure.
    EXPECT_EQ(nullptr, empty.GetContent());
}

TEST(FileData, ReadersShareButAWriterDoesNot) {
    ScratchFolder dir;
    FileDescriptor d(dir.Write("s.zkp", "keep").c_str());
    FileData first(d, FileOpen::kReadAccess, 0, 0);
    FileData second(d, FileOpen::kReadAccess, 0, 0);
    EXPECT_TRUE(first.IsOpen());
    EXPECT_TRUE(second.IsOpen());
    // Two readers still hold the file, so the writer is refused. The size of 4 measured afterwards
    // shows that the refused opening did not empty the file, as a successful one would.
    FileData writer(d, FileOpen::kWriteAccess, 0, 0);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(4, first.Measure());
}

// The PiPL the resource tool wrote into the shell probe's 8-bit build.
TEST(FileResource, ReadsAnotherModulesResourcesWithoutRunningIt) {
    FileDescriptor plugin(ShellProbeAb8().c_str());
    ASSERT_TRUE(plugin.Exists());
    HandleStruct* pipl = nullptr;
    // Starting from a known null makes it possible to see below whether a lookup left another
    // module set as the resource instance.
    SetResourceInstance(nullptr);
    {
        FileResource resources(plugin, FileResource::kReadResources);
        ASSERT_TRUE(resources.IsOpen());
        EXPECT_EQ(1, resources.Count1Resources(ZKT_FOURCC('P', 'i', 'P', 'L')));
        EXPECT_EQ(nullptr, GetResourceInstance()); // put back after each lookup
        // Indexes count from 1, so with one resource present index 2 answers null.
        pipl = resources.Get1IndResource(ZKT_FOURCC('P', 'i', 'P', 'L'), 1);
        EXPECT_EQ(nullptr, resources.Get1IndResource(ZKT_FOURCC('P', 'i', 'P', 'L'), 2));
        HandleStruct* byID = resources.GetContent(ZKT_FOURCC('P', 'i', 'P', 'L'), 16000);
        ASSERT_NE(nullptr, byID);
        DisposeHandleStruct(byID);
        EXPECT_EQ(nullptr, resources.GetContent(ZKT_FOURCC('P', 'i', 'P', 'L'), 1));
    }
    // The copy outlives the file's resources.
    ASSERT_NE(nullptr, pipl);
    // The size is checked first because the reads below go up to byte 17 of the block.
    ASSERT_GE(GetHandleStructSize(pipl), 30);
    EXPECT_EQ(std::string("\x01\x00", 2), std::string(pipl->data, 2));
    EXPECT_EQ(std::string("MIB8dnik", 8), std::string(pipl->data + 10, 8));
    DisposeHandleStruct(pipl);
}

TEST(FileResource, FilesWithoutResourcesAnswerNothing) {
    ScratchFolder dir;
    FileDescriptor text(dir.Write("not-a-module.ab8", "plain text").c_str());
    FileDescriptor missing((dir / "missing.ab8").c_str());
    FileDescriptor plugin(ShellProbeAb8().c_str());
    struct Case {
        FileDescriptor* file;
        FileResource::OpenType type;
    };
    // The third case names the module that opens for reading in the test above, so here it is the
    // kUpdateResources type that keeps it closed.
    const Case cases[] = {{&text, FileResource::kReadResources},
                          {&missing, FileResource::kReadResources},
                          {&plugin, FileResource::kUpdateResources}};
    for (const Case& c : cases) {
        FileResource resources(*c.file, c.type);
        EXPECT_FALSE(resources.IsOpen());
        EXPECT_EQ(0, resources.Count1Resources(ZKT_FOURCC('P', 'i', 'P', 'L')));
        EXPECT_EQ(nullptr, resources.Get1IndResource(ZKT_FOURCC('P', 'i', 'P', 'L'), 1));
        EXPECT_EQ(nullptr, resources.GetContent(ZKT_FOURCC('P', 'i', 'P', 'L'), 16000));
    }
}

} // namespace
