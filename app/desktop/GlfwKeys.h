#pragma once
// GLFW key codes to the engine's keys, shared by the desktop and browser programs (both use GLFW).

#include "engine/core/Input.h"

#include <GLFW/glfw3.h>

#include <optional>

namespace sk {

inline std::optional<Key> keyFromGlfw(int key) {
    // GLFW numbers letters, digits and space by their character, as Key does.
    if ((key >= GLFW_KEY_A && key <= GLFW_KEY_Z) || (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) ||
        key == GLFW_KEY_SPACE)
        return Key(key);
    switch (key) {
    case GLFW_KEY_ESCAPE:
        return Key::Escape;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
        return Key::Enter;
    case GLFW_KEY_LEFT:
        return Key::Left;
    case GLFW_KEY_RIGHT:
        return Key::Right;
    case GLFW_KEY_UP:
        return Key::Up;
    case GLFW_KEY_DOWN:
        return Key::Down;
    default:
        return std::nullopt;
    }
}

} // namespace sk
