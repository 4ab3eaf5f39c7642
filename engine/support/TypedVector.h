// The pattern of the support library's typed vectors: a checked, contiguous
// array with two mirror fields for the debugger. Each element type gets a
// plain class of its own through ZKT_TYPED_VECTOR.
#pragma once

#include "ZktConfig.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

ZKT_BEGIN_NAMESPACE

// What the read-only accessors hand out: a const reference, or for raw
// pointer elements the pointer as pointer to const.
template <class T> struct TypedVectorAccess { using ConstResult = const T&; };
template <class U> struct TypedVectorAccess<U*> { using ConstResult = const U*; };

template <class T> class TypedVector {
public:
    using value_type = T;
    using const_result = typename TypedVectorAccess<T>::ConstResult;

    TypedVector() : fStorage(new std::vector<T>) { update_debug_info(); }
    TypedVector(const TypedVector& other) : fStorage(new std::vector<T>) {
        *fStorage = *other.fStorage;
        update_debug_info();
    }
    virtual ~TypedVector() = default;

    void operator=(const TypedVector& other) {
        if (this != &other)
            *fStorage = *other.fStorage;
        update_debug_info();
    }

    int32_t size() const { return static_cast<int32_t>(fStorage->size()); }
    bool empty() const { return fStorage->empty(); }

    void resize(int32_t count) {
        if (count < 0)
            throw std::length_error("vector::resize negative count");
        fStorage->resize(static_cast<size_t>(count));
        update_debug_info();
    }
    void clear() {
        fStorage->clear();
        update_debug_info();
    }
    // Indices are checked here too: a bad one is an error, not a stray write.
    void erase(int32_t index) {
        check(index, size());
        fStorage->erase(fStorage->begin() + index);
        update_debug_info();
    }
    int32_t push_back(const T& element) {
        fStorage->push_back(element);
        update_debug_info();
        return size() - 1;
    }
    // An index equal to the count appends.
    void insert(int32_t index, const T& element) {
        check(index, size() + 1);
        fStorage->insert(fStorage->begin() + index, element);
        update_debug_info();
    }

    T& at(int32_t index) { return element(index); }
    T& operator[](int32_t index) { return element(index); }
    const_result at(int32_t index) const { return element(index); }
    const_result operator[](int32_t index) const { return element(index); }

    // Throws on an empty vector, like any access to element 0.
    const T* raw() const { return &element(0); }

    // The debugger's view: element 0 (null when empty) and the count.
    const T* mirror_first() const { return fMirrorFirst; }
    int32_t mirror_count() const { return fMirrorCount; }

private:
    static void check(int32_t index, int32_t limit) {
        if (index < 0 || index >= limit)
            throw std::out_of_range("vector::at index out of range");
    }
    T& element(int32_t index) const {
        check(index, size());
        return (*fStorage)[static_cast<size_t>(index)];
    }
    void update_debug_info() {
        fMirrorCount = size();
        fMirrorFirst = fMirrorCount != 0 ? &element(0) : nullptr;
    }

    std::unique_ptr<std::vector<T>> fStorage;
    T* fMirrorFirst = nullptr;
    int32_t fMirrorCount = 0;
};

// A named vector class: its own type for forward declaration and export;
// assignment returns nothing, as in the rest of the family.
#define ZKT_TYPED_VECTOR(Name, Element)                                                            \
    class Name : public TypedVector<Element> {                                                     \
    public:                                                                                        \
        Name() = default;                                                                          \
        Name(const Name& other) = default;                                                         \
        void operator=(const Name& other) { TypedVector<Element>::operator=(other); }              \
    }

ZKT_END_NAMESPACE
