#pragma once
// Keyboard and pointer state of the current frame; windows, browsers and tests feed it.

#include "engine/core/Math.h"

#include <set>
#include <vector>

namespace sk {

// Keys the game looks at; letters and digits by their character.
enum class Key : int {
    A = 'A',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0 = '0',
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space = ' ',
    Escape = 256,
    Enter,
    Left,
    Right,
    Up,
    Down,
};

class Input {
  public:
    struct PointerEvent {
        bool down;     // true: pressed, false: released
        Vec2 position; // screen pixels, origin bottom left
    };

    void keyDown(Key key);
    void keyUp(Key key);
    // Press and release within one frame, as a test's tap of a key.
    void tapKey(Key key);
    void pointerDown(Vec2 position);
    void pointerUp(Vec2 position);
    // The pointer moved while pressed (a drag); no event, only the position changes.
    void pointerMove(Vec2 position);

    bool isHeld(Key key) const { return held_.count(key) != 0; }
    // Went down during this frame.
    bool wasPressed(Key key) const { return pressed_.count(key) != 0; }
    // Pointer events of this frame, in order.
    const std::vector<PointerEvent>& pointerEvents() const { return pointer_; }
    bool pointerHeld() const { return pointerHeld_; }
    Vec2 pointerPosition() const { return pointerPosition_; }

    // Called by the frame loop once a frame has seen its input.
    void endFrame();

  private:
    std::set<Key> held_;
    std::set<Key> pressed_;
    std::set<Key> releasedLater_;
    std::vector<PointerEvent> pointer_;
    bool pointerHeld_ = false;
    Vec2 pointerPosition_{0};
};

} // namespace sk
