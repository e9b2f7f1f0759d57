#pragma once
// A character's animation state: named boolean parameters and a playback speed.

#include "engine/core/Component.h"

#include <map>
#include <memory>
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

    // The parameters and the speed.
    std::unique_ptr<Component> clone() const override {
        auto c = std::make_unique<Animator>();
        c->speed = speed;
        c->bools_ = bools_;
        return c;
    }

  private:
    std::map<std::string, bool> bools_;
};

} // namespace sk
