#include "engine/core/Input.h"

namespace sk {

void Input::keyDown(Key key) {
    if (!held_.count(key))
        pressed_.insert(key);
    held_.insert(key);
    releasedLater_.erase(key);
}

void Input::keyUp(Key key) {
    // A key pressed and released before the frame saw it still counts as pressed in that frame.
    if (pressed_.count(key))
        releasedLater_.insert(key);
    else
        held_.erase(key);
}

void Input::tapKey(Key key) {
    keyDown(key);
    keyUp(key);
}

void Input::pointerDown(Vec2 position) {
    pointer_.push_back({true, position});
    pointerHeld_ = true;
    pointerPosition_ = position;
}

void Input::pointerUp(Vec2 position) {
    pointer_.push_back({false, position});
    pointerHeld_ = false;
    pointerPosition_ = position;
}

void Input::pointerMove(Vec2 position) {
    if (pointerHeld_)
        pointerPosition_ = position;
}

void Input::endFrame() {
    pressed_.clear();
    for (Key k : releasedLater_)
        held_.erase(k);
    releasedLater_.clear();
    pointer_.clear();
}

} // namespace sk
