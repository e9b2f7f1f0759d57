#include "engine/ui/UIEventSystem.h"

namespace sk {

UIEventSystem::~UIEventSystem() = default;
void UIEventSystem::dispatch(const Input&) {}

} // namespace sk
