#pragma once
// A character's animation state: named boolean parameters and a playback speed.

#include "engine/core/Component.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sk {

class Animator : public Component {
  public:
    using Parameter = std::pair<std::string, bool>;

    void setBool(const std::string& name, bool value) {
        auto it = std::lower_bound(bools_.begin(), bools_.end(), name,
                                   [](const Parameter& p, const std::string& n) { return p.first < n; });
        if (it != bools_.end() && it->first == name)
            it->second = value;
        else
            bools_.insert(it, {name, value});
    }
    // False for a parameter never set. Read by every character every frame, and a character has a
    // handful of parameters: a scan of a short list beats a tree of strings.
    bool getBool(const std::string& name) const {
        const Parameter* p = find(name);
        return p && p->second;
    }
    // Whether the parameter was ever set.
    bool has(const std::string& name) const { return find(name) != nullptr; }
    float speed = 1.0f;
    // By name.
    const std::vector<Parameter>& parameters() const { return bools_; }

    // The parameters and the speed.
    std::unique_ptr<Component> clone() const override {
        auto c = std::make_unique<Animator>();
        c->speed = speed;
        c->bools_ = bools_;
        return c;
    }

  private:
    const Parameter* find(const std::string& name) const {
        for (const Parameter& p : bools_)
            if (p.first.size() == name.size() && p.first == name)
                return &p;
        return nullptr;
    }

    std::vector<Parameter> bools_; // sorted by name
};

} // namespace sk
