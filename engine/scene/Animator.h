#pragma once
// A character's animation state: named boolean parameters and a playback speed.

#include "engine/core/Component.h"

#include <map>
#include <string>

namespace sk {

class Animator : public Component {
  public:
    void setBool(const std::string& name, bool value) { bools_[name] = value; }
    // False for a parameter never set.
    bool getBool(const std::string& name) const {
        auto it = bools_.find(name);
        return it != bools_.end() && it->second;
    }
    float speed = 1.0f;
    const std::map<std::string, bool>& parameters() const { return bools_; }

  private:
    std::map<std::string, bool> bools_;
};

} // namespace sk
