// Intrusive reference counting of the objects the 3D render system shares,
// and the pattern of its smart pointers.
#pragma once

#include "ZktConfig.h"
#include "foundation/LException.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

class RefCount {
public:
    RefCount() = default;
    // The count belongs to the object, not to its value: a copy is held by
    // nobody yet, and an assigned object keeps the holders it has.
    RefCount(const RefCount&) : fCount(0) {}
    RefCount& operator=(const RefCount&) { return *this; }
    virtual ~RefCount() = default;

    int32_t GetRefCount() const { return fCount; }
    void AddReference() { ++fCount; }
    // Answers the count left.
    int32_t RemoveReference() { return --fCount; }

private:
    int32_t fCount = 0;
};

// A smart pointer to T that holds one unit of T's count while it has a
// target. Self is the named pointer class, which assignment returns.
template <class T, class Self> class RefCountPtr {
public:
    RefCountPtr() = default;
    RefCountPtr(const RefCountPtr& other) : fTarget(other.fTarget) { Take(fTarget); }
    RefCountPtr(T* target) : fTarget(target) { Take(fTarget); }
    // An object that is not a T gives null.
    RefCountPtr(RefCount* object) : RefCountPtr(dynamic_cast<T*>(object)) {}
    virtual ~RefCountPtr() { detach(); }

    Self& operator=(const RefCountPtr& other) { return Hold(other.fTarget); }
    Self& operator=(const Self* other) { return Hold(other ? other->fTarget : nullptr); }
    Self& operator=(T* target) { return Hold(target); }
    Self& operator=(RefCount* object) { return Hold(dynamic_cast<T*>(object)); }

    void detach() {
        T* const old = fTarget;
        fTarget = nullptr;
        Drop(old);
    }
    bool valid() const { return fTarget != nullptr; }
    T* ptr() const { return fTarget; }

    bool operator==(const RefCountPtr& other) const { return fTarget == other.fTarget; }
    bool operator==(T* target) const { return fTarget == target; }
    bool operator==(RefCount* object) const { return Part() == object; }

    operator RefCount*() const { return Part(); }
    operator T*() const { return fTarget; }
    // Non-zero exactly when a target is held: both halves of a 64-bit
    // address are folded in, so no pointer becomes 0.
    operator int() const {
        const uint64_t address = reinterpret_cast<uintptr_t>(fTarget);
        return static_cast<int>(static_cast<uint32_t>(address | address >> 32));
    }

    T& operator*() const { return *Checked(); }
    T* operator->() const { return Checked(); }

private:
    static void Take(T* target) {
        if (target)
            static_cast<RefCount*>(target)->AddReference();
    }
    static void Drop(T* target) {
        if (!target)
            return;
        RefCount* const part = static_cast<RefCount*>(target);
        if (part->RemoveReference() == 0)
            delete part;
    }
    // The new reference first, so that holding what is already held keeps
    // it alive.
    Self& Hold(T* target) {
        Take(target);
        T* const old = fTarget;
        fTarget = target;
        Drop(old);
        return static_cast<Self&>(*this);
    }
    RefCount* Part() const { return fTarget ? static_cast<RefCount*>(fTarget) : nullptr; }
    T* Checked() const { return ThrowIfNil(fTarget); }

    T* fTarget = nullptr;
};

// A named smart pointer class over RefCountPtr.
#define ZKT_REF_COUNT_PTR(Name, Target)                                                            \
    class Name : public RefCountPtr<Target, Name> {                                                \
    public:                                                                                        \
        using RefCountPtr<Target, Name>::RefCountPtr;                                              \
        using RefCountPtr<Target, Name>::operator=;                                                \
        Name() = default;                                                                          \
        Name(const Name& other) = default;                                                         \
        Name& operator=(const Name& other) {                                                       \
            RefCountPtr<Target, Name>::operator=(other);                                           \
            return *this;                                                                          \
        }                                                                                          \
    }

ZKT_END_NAMESPACE
