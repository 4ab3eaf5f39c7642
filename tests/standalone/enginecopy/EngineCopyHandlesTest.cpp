// The engine copy a statically linked plug-in carries: its handle calls are
// the static layer's (logical sizes, blocks in steps of 16 that never
// shrink) and every allocation reports through that layer's one memory
// error, so what the engine and the shell read back is the call just made.
#include "platform/Handles.h"
#include "platform/StaticHandles.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

TEST(EngineCopyHandles, TheEnginesHandleCallsAreTheStaticLayers) {
    HandleStruct* h = NewHandleStruct(10);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(0, MemError());
    // The logical size, not the block's.
    EXPECT_EQ(10, GetHandleStructSize(h));
    EXPECT_EQ(16u, GlobalSize(h->global));
    SetHandleStructSize(h, 100);
    ASSERT_EQ(112u, GlobalSize(h->global));
    const Ptr data = h->data;
    SetHandleStructSize(h, 10);
    EXPECT_EQ(data, h->data);
    EXPECT_EQ(112u, GlobalSize(h->global));
    EXPECT_EQ(10, GetHandleStructSize(h));
    DisposeHandleStruct(h);

    HandleStruct* empty = NewHandleStruct(0);
    ASSERT_NE(nullptr, empty);
    EXPECT_NE(nullptr, empty->data);
    EXPECT_EQ(4u, GlobalSize(empty->global));
    DisposeHandleStruct(empty);
}

TEST(EngineCopyHandles, OneMemoryErrorForTheEngineAndTheStaticLayer) {
    HandleStruct* h = NewHandleStruct(8);
    ASSERT_NE(nullptr, h);
    const struct {
        const char* what;
        void (*fail)(HandleStruct*);
    } failures[] = {
        {"a negative resize", [](HandleStruct* r) { SetHandleStructSize(r, -1); }},
        {"a block past 2^31 - 1", [](HandleStruct* r) { SetHandleStructSize(r, 0x7FFFFFFF); }},
        {"a static record of negative size",
         [](HandleStruct*) {
             statichandles::DisposeHandleStruct(statichandles::NewHandleStruct(-5));
         }},
        {"a fixed block of negative size", [](HandleStruct*) { EXPECT_EQ(nullptr, NewPtr(-1)); }},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        f.fail(h);
        EXPECT_EQ(-108, MemError());
        EXPECT_EQ(-108, statichandles::MemError());
        EXPECT_EQ(8, GetHandleStructSize(h)); // a failed call leaves the record
        // The next success on either side reads back 0 on both.
        HandleStruct* next = statichandles::NewHandleStruct(3);
        EXPECT_EQ(0, MemError());
        statichandles::DisposeHandleStruct(next);
        f.fail(h);
        void* block = NewPtr(16);
        EXPECT_EQ(0, statichandles::MemError());
        DisposePtr(block);
    }
    DisposeHandleStruct(h);
}

} // namespace
