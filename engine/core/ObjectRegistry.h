#pragma once
// The table of one world's live objects behind its Refs: a slot per object and a generation per slot.

#include "engine/core/Check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace sk {

class Object;

// Each world owns one (World::objects()), made first and gone last, so every object of the world is
// entered and removed while it exists. A node enters it when it is made (it knows its world from the
// start); a component when it is attached to a node, since it is made before it has one. A Ref keeps
// the registry of its object's world, so a handle always resolves in the world it was taken in and
// never to an object of another world, and tests may run many worlds side by side in one process.
//
// A Ref is kept at 8 bytes (it sits in tweens, callbacks and lists that must not grow): it carries its
// world's number, not a pointer. The registries of the worlds that exist are listed by number, as
// physics engines list their worlds for their ids; only making and ending a world touches that list.
// A number is used again once its world is gone, so each registry starts its generations at a base of
// its own: a stale handle of an earlier world with that number finds no object of the new one.
//
// A registry belongs to the thread that made it, as the world does: entering, renewing and removing
// objects on another thread is misuse (SK_CHECK). Resolving, the hot path of every Ref, checks the
// thread in debug builds only.
class ObjectRegistry {
  public:
    struct Handle {
        uint32_t slot = 0;
        uint32_t generation = 0;
    };

    // Slots per world and worlds at once that a handle can name.
    static constexpr uint32_t slotBits = 24;
    static constexpr uint32_t slotMask = (1u << slotBits) - 1;
    static constexpr size_t maxWorlds = 255;

    ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;
    ~ObjectRegistry();

    Handle add(Object* object);
    void remove(Handle handle);
    // The same slot under a new generation: every handle to the object's earlier life stops resolving.
    Handle renew(Handle handle);
    // Inline, since every Ref read goes through it.
    Object* resolve(uint32_t slot, uint32_t generation) const {
#ifndef NDEBUG
        SK_CHECK(onOwnerThread(), "a world's objects were read on a thread other than the one that made it");
#endif
        if (slot >= slots_.size())
            return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    // This registry's number in the list (1..maxWorlds; 0 when the list was full and no handle of
    // this world resolves).
    uint32_t number() const {
        return number_;
    }
    // The registry listed under `number`; null for 0 or a number no world has now.
    static const ObjectRegistry* numbered(uint32_t number) {
        return worlds_[number];
    }
    size_t liveCount() const {
        return live_;
    }
    bool onOwnerThread() const {
        return std::this_thread::get_id() == owner_;
    }

  private:
    struct Slot {
        Object* object = nullptr;
        // Starts at the registry's base, never 0, so a default Ref (generation 0) never resolves.
        uint32_t generation = 1;
    };
    // Index 0 stays null: the number of a default Ref.
    inline static std::array<const ObjectRegistry*, maxWorlds + 1> worlds_{};
    uint32_t number_ = 0;
    uint32_t generationBase_ = 1;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
    std::thread::id owner_ = std::this_thread::get_id();
};

} // namespace sk
