#pragma once
// Sends pointer events to the topmost UI element that takes touches, else to the touch control.

namespace sk {

class Input;
class World;

class UIEventSystem {
  public:
    explicit UIEventSystem(World& world) : world_(world) {}
    ~UIEventSystem();

    // Delivers this frame's pointer events.
    void dispatch(const Input& input);

  private:
    World& world_;
};

} // namespace sk
