// Sole ownership of one object, deleted with the holder.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

template <class T> class SmartPtr {
public:
    explicit SmartPtr(T* object = nullptr) : fObject(object) {}
    SmartPtr(const SmartPtr&) = delete;
    SmartPtr& operator=(const SmartPtr&) = delete;
    ~SmartPtr() { delete fObject; }

    // Passing the object already held keeps it alive. Any other pointer deletes the old object
    // first and is then owned here, so a call without argument frees the object and leaves the
    // holder empty.
    void Reset(T* object = nullptr) {
        if (object != fObject)
            delete fObject;
        fObject = object;
    }
    T* Get() const { return fObject; }
    T* operator->() const { return fObject; }
    T& operator*() const { return *fObject; }
    explicit operator bool() const { return fObject != nullptr; }

private:
    T* fObject;
};

ZKT_END_NAMESPACE
