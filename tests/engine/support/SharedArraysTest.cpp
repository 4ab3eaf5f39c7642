/*
 * Checks arrays that carry their own reference count and semaphore, and the smart pointers that
 * share them. A smart pointer adds a reference when it takes an array and drops it on detach,
 * reassignment or destruction; the drop to zero deletes the array. Probe subclasses count
 * destructions in a shared counter, so the tests can tell exactly when an array dies.
 */
#include "support/SharedArrays.h"

#include <gtest/gtest.h>

#include <new>
#include <sys/mman.h>

using namespace zkt;

namespace {

int gDestroyed = 0;

// Arrays that note their destruction, wherever it is started from.
class ProbeFloats : public farray {
public:
    ~ProbeFloats() override { ++gDestroyed; }
};
class ProbeInts : public iarray {
public:
    ~ProbeInts() override { ++gDestroyed; }
};

class SharedArraysTest : public ::testing::Test {
protected:
    // The counter outlives each test, so it has to start from zero for the exact counts below to
    // hold.
    void SetUp() override { gDestroyed = 0; }
};

} // namespace

// These arrays live on the stack and must not be given to a smart pointer, whose last release
// would delete them.
TEST_F(SharedArraysTest, NewArraysAreEmptyAndUnheld) {
    farray f;
    iarray i;
    EXPECT_EQ(0, f.size());
    EXPECT_EQ(0, f.GetRefCount());
    EXPECT_EQ(0, i.size());
    EXPECT_EQ(0, i.GetRefCount());
    EXPECT_NE(nullptr, f.GetSemaphore());
    EXPECT_FALSE(f.IsLocked());
}

TEST_F(SharedArraysTest, LastReleaseDestroys) {
    ProbeFloats* array = new ProbeFloats;
    {
        spFloatVector first(array);
        {
            spFloatVector second(first);
            EXPECT_EQ(2, array->GetRefCount());
        }
        EXPECT_EQ(0, gDestroyed);
        EXPECT_EQ(1, array->GetRefCount());
        first->push_back(1.5f);
        EXPECT_EQ(1.5f, (*first).at(0));
    }
    EXPECT_EQ(1, gDestroyed);

    ProbeInts* ints = new ProbeInts;
    spIntVector held(ints);
    // detach() gives up the only reference at once, so the array dies here and not at the end of
    // the scope.
    held.detach();
    EXPECT_FALSE(held.valid());
    EXPECT_EQ(2, gDestroyed);
}

TEST_F(SharedArraysTest, DeletingThroughAnyBaseRunsTheWholeDestructor) {
    ProbeInts* ints = new ProbeInts;
    ints->resize(100);
    // The arrays deleted here were never held, so a plain delete is allowed. The probe's counter
    // rises only if the destructor is reached virtually from the base named in the cast.
    delete static_cast<RefCount*>(ints);
    ProbeFloats* floats = new ProbeFloats;
    floats->resize(100);
    delete static_cast<CLockBase*>(floats);
    ProbeFloats* more = new ProbeFloats;
    delete static_cast<floatVector*>(more);
    EXPECT_EQ(3, gDestroyed);
}

TEST_F(SharedArraysTest, ACopyStartsUnheldAndAssignmentKeepsItsHolders) {
    farray* source = new farray;
    spFloatVector sourceHolder(source);
    source->push_back(1.0f);
    source->push_back(2.0f);

    // The holders of the source know nothing of the copy, so its count starts at 0. Had the 1 been
    // copied, copyHolder would raise it to 2 and its release would never free the array.
    farray* copy = new farray(*source);
    EXPECT_EQ(0, copy->GetRefCount());
    EXPECT_EQ(1, source->GetRefCount());
    EXPECT_EQ(2, copy->size());
    EXPECT_NE(source->GetSemaphore(), copy->GetSemaphore());
    spFloatVector copyHolder(copy);
    EXPECT_EQ(1, copy->GetRefCount());

    ProbeFloats* target = new ProbeFloats;
    spFloatVector a(target), b(target);
    void* const ownSemaphore = target->GetSemaphore();
    // The target has two holders and the source one. If assignment copied the count, a.detach()
    // would take it from 1 to 0 and destroy the array under b.
    static_cast<farray&>(*target) = *source;
    EXPECT_EQ(2, target->GetRefCount());
    EXPECT_EQ(ownSemaphore, target->GetSemaphore());
    EXPECT_EQ(2.0f, target->at(1));
    a.detach();
    EXPECT_EQ(0, gDestroyed) << "still held by b";
    EXPECT_EQ(2.0f, b->at(1));
    b.detach();
    EXPECT_EQ(1, gDestroyed);
}

TEST_F(SharedArraysTest, AssigningWhatIsHeldKeepsIt) {
    ProbeFloats* array = new ProbeFloats;
    spFloatVector sp(array);
    // With a single reference, releasing the old array before adding the new reference would
    // destroy what is being assigned. Each accepted form of the argument is tried.
    sp = sp;
    sp = array;
    sp = static_cast<RefCount*>(array);
    sp = &sp;
    EXPECT_EQ(1, array->GetRefCount());
    EXPECT_EQ(0, gDestroyed);

    spFloatVector other;
    other = &sp;
    EXPECT_EQ(2, array->GetRefCount());
    // A null pointer to a smart pointer counts as holding nothing: the old reference is released,
    // taking the count from 2 to 1.
    other = static_cast<const spFloatVector*>(nullptr);
    EXPECT_FALSE(other.valid());
    EXPECT_EQ(1, array->GetRefCount());
    sp = static_cast<farray*>(nullptr);
    EXPECT_EQ(1, gDestroyed);
}

TEST_F(SharedArraysTest, RefCountFormsDownCastOrGiveNull) {
    iarray* ints = new iarray;
    spIntVector intHolder(ints);
    RefCount* part = ints;
    // The array is an iarray, so the cast to farray fails. The pointer stays null and takes no
    // reference.
    spFloatVector wrong(part);
    EXPECT_FALSE(wrong.valid());
    EXPECT_EQ(1, ints->GetRefCount());
    wrong = part;
    EXPECT_FALSE(wrong.valid());
    EXPECT_EQ(1, ints->GetRefCount());

    spIntVector right(part);
    EXPECT_EQ(ints, right.ptr());
    EXPECT_EQ(2, ints->GetRefCount());
    EXPECT_TRUE(right == part);
    EXPECT_TRUE(right == ints);
    EXPECT_TRUE(right == intHolder);
    // The RefCount part lies after the element base.
    EXPECT_EQ(part, static_cast<RefCount*>(right));
    EXPECT_NE(static_cast<void*>(part), static_cast<void*>(right.ptr()));
    EXPECT_EQ(ints, static_cast<iarray*>(right));
}

TEST_F(SharedArraysTest, NullPointers) {
    spFloatVector none;
    none.detach();
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(0, static_cast<int>(none));
    EXPECT_TRUE(none == static_cast<RefCount*>(nullptr));
    EXPECT_TRUE(none == spFloatVector());
    EXPECT_TRUE(none == static_cast<farray*>(nullptr));
    EXPECT_EQ(nullptr, static_cast<RefCount*>(none));
    EXPECT_EQ(nullptr, spFloatVector(static_cast<RefCount*>(nullptr)).ptr());
    // Dereferencing nothing is a 'nilP' error, not a crash.
    try {
        none->size();
        FAIL() << "no error";
    } catch (const LException& e) {
        EXPECT_EQ(static_cast<SInt32>(ZKT_FOURCC('n', 'i', 'l', 'P')), e.GetErrorCode());
    }
    EXPECT_THROW(*none, LException);
}

TEST_F(SharedArraysTest, IntConversionSeesAddressesWithZeroLowHalf) {
    // An array placed at 4 GiB: its address truncated to 32 bits is 0.
    void* const wanted = reinterpret_cast<void*>(uintptr_t(1) << 32);
    void* page = mmap(wanted, 4096, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    // A kernel that does not know MAP_FIXED_NOREPLACE may treat the address as a hint and map
    // elsewhere, so the result is compared and a stray page is given back.
    if (page != wanted) {
        if (page != MAP_FAILED)
            munmap(page, 4096);
        GTEST_SKIP() << "no page at 4 GiB";
    }
    farray* array = new (page) farray;
    array->AddReference(); // keeps the smart pointer from freeing the page
    {
        spFloatVector sp(array);
        EXPECT_NE(0, static_cast<int>(sp));
    }
    // The array was built by placement new, so it is destroyed by hand, and before its page is
    // unmapped.
    array->~farray();
    munmap(page, 4096);
    spFloatVector heap(new farray);
    EXPECT_NE(0, static_cast<int>(heap));
}
