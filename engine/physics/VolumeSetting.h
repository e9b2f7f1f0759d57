#pragma once
// A setting a volume's shape or role is made from (centre, size, radius, moving or not), read like a plain
// value; assigning a different value tells the contact pass that its kept static volumes may be out of date.

#include <atomic>
#include <cstdint>

namespace sk {

// Bumped by every change of any volume's setting. The contact pass keeps the static volumes' shapes
// between steps and looks at them again when this moves; settings change rarely (when a volume is
// made or a test reshapes one), so one count for all is enough.
inline std::atomic<uint64_t> volumeSettingChanges{0};

template <class T>
class VolumeSetting {
  public:
    VolumeSetting() = default;
    VolumeSetting(T value) : value_(value) {}
    // A copy belongs to a new volume, which the pass takes in when it registers.
    VolumeSetting(const VolumeSetting& other) : value_(other.value_) {}
    VolumeSetting& operator=(const VolumeSetting& other) { return *this = other.value_; }
    VolumeSetting& operator=(T value) {
        if (!(value_ == value))
            volumeSettingChanges.fetch_add(1, std::memory_order_relaxed);
        value_ = value;
        return *this;
    }

    operator T() const { return value_; }
    const T& get() const { return value_; }

    friend bool operator==(const VolumeSetting& a, const T& b) { return a.value_ == b; }

  private:
    T value_{};
};

} // namespace sk
