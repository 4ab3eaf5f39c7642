// The pattern of the support library's typed maps: an ordered map with
// insert-or-replace, pointer lookups, a built-in cursor, and key and value
// mirrors for the debugger. Each key and value type gets a plain class of
// its own through ZKT_TYPED_MAP.
#pragma once

#include "ZktConfig.h"

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>

ZKT_BEGIN_NAMESPACE

// What lookups hand out: a reference to the value, or for raw pointer
// values the pointer itself.
template <class V> struct TypedMapAccess {
    using Result = V&;
    using ConstResult = const V&;
};
template <class U> struct TypedMapAccess<U*> {
    using Result = U*;
    using ConstResult = const U*;
};

template <class K, class V, class KeyVector, class ValueVector> class TypedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using result = typename TypedMapAccess<V>::Result;
    using const_result = typename TypedMapAccess<V>::ConstResult;

    // Up to this many entries the mirrors repeat the whole map.
    static constexpr int32_t kMirrorLimit = 100;

    TypedMap() : fTree(new Tree), fCursor(new Position(fTree->end())) { update_debug_info(); }
    TypedMap(const TypedMap& other) : TypedMap() { *this = other; }
    virtual ~TypedMap() = default;

    void operator=(const TypedMap& other) {
        if (this != &other)
            *fTree = *other.fTree;
        update_debug_info();
    }

    int32_t size() const { return static_cast<int32_t>(fTree->size()); }

    void clear() {
        fTree->clear();
        update_debug_info();
    }
    // A missing key changes nothing.
    void erase(const K& key) {
        fTree->erase(key);
        update_debug_info();
    }
    // Replaces the value of a present key, else adds the pair.
    void insert(const K& key, const V& value) {
        if (V* stored = findp(key))
            *stored = value;
        else
            fTree->emplace(key, value);
        update_debug_info();
    }

    V* findp(const K& key) {
        if (fTree->empty())
            return nullptr;
        const auto it = fTree->find(key);
        return it == fTree->end() ? nullptr : &it->second;
    }
    const V* findp(const K& key) const { return const_cast<TypedMap*>(this)->findp(key); }
    bool has_key(const K& key) const { return findp(key) != nullptr; }

    // The key must be present: a missing one is an out-of-range error.
    result find(const K& key) { return Stored(key); }
    const_result find(const K& key) const { return Stored(key); }
    result operator[](const K& key) { return Stored(key); }

    void get_all_keys(KeyVector& keys) const {
        keys.clear();
        for (const auto& entry : *fTree)
            keys.push_back(entry.first);
    }

    // The cursor: set_first (or set_last) and then at most size steps. A
    // change to the map puts it at the end, where a step is an error.
    void set_first() const { *fCursor = fTree->begin(); }
    void set_last() const { *fCursor = fTree->empty() ? fTree->end() : std::prev(fTree->end()); }
    result get_next() const {
        V& value = AtCursor();
        ++*fCursor;
        return value;
    }
    result get_next(K& key) const {
        AtCursor();
        key = (*fCursor)->first;
        return get_next();
    }
    result get_previous() const {
        V& value = AtCursor();
        if (*fCursor == fTree->begin())
            *fCursor = fTree->end();
        else
            --*fCursor;
        return value;
    }
    result get_previous(K& key) const {
        AtCursor();
        key = (*fCursor)->first;
        return get_previous();
    }

    // The debugger's view.
    const KeyVector& mirror_keys() const { return fKeysMirror; }
    const ValueVector& mirror_values() const { return fValuesMirror; }
    int32_t mirror_count() const { return fMirrorCount; }

private:
    using Tree = std::map<K, V>;
    using Position = typename Tree::iterator;

    V& Stored(const K& key) const {
        V* const stored = const_cast<TypedMap*>(this)->findp(key);
        if (!stored)
            throw std::out_of_range("map::find key not found");
        return *stored;
    }
    V& AtCursor() const {
        if (*fCursor == fTree->end())
            throw std::out_of_range("map cursor past the last entry");
        return (*fCursor)->second;
    }

    void update_debug_info() {
        const int32_t count = size();
        if (count > kMirrorLimit) {
            fMirrorCount = count;
            fKeysMirror.clear();
            fValuesMirror.clear();
            *fCursor = fTree->end();
            return;
        }
        if (count != fMirrorCount || fKeysMirror.size() != count) {
            fMirrorCount = count;
            fKeysMirror.resize(count);
            fValuesMirror.resize(count);
        }
        set_first();
        for (int32_t i = 0; i < fMirrorCount; ++i, ++*fCursor) {
            fKeysMirror.at(i) = (*fCursor)->first;
            fValuesMirror.at(i) = (*fCursor)->second;
        }
    }

    std::unique_ptr<Tree> fTree;
    std::unique_ptr<Position> fCursor;
    KeyVector fKeysMirror;
    ValueVector fValuesMirror;
    int32_t fMirrorCount = 0;
};

#define ZKT_TYPED_MAP(Name, Key, Value, KeyVector, ValueVector)                                    \
    class Name : public TypedMap<Key, Value, KeyVector, ValueVector> {                             \
    public:                                                                                        \
        Name() = default;                                                                          \
        Name(const Name& other) = default;                                                         \
        void operator=(const Name& other) {                                                        \
            TypedMap<Key, Value, KeyVector, ValueVector>::operator=(other);                        \
        }                                                                                          \
    }

ZKT_END_NAMESPACE
