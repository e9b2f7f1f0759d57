/*
 * Threads ties through a doubly linked list whose head sits in the material, so tying and cutting
 * cost the same however many others are listed.
 */
#include "engine/scene/MaterialLink.h"

#include "engine/scene/Material.h"

namespace sk {

MaterialLink* MaterialLink::firstOn(const Material& material) {
    return material.links_;
}

void MaterialLink::link(Material& material) {
    if (material_ == &material)
        return;
    unlink();
    material_ = &material;
    next_ = material.links_;
    if (next_)
        next_->previous_ = this;
    material.links_ = this;
}

void MaterialLink::unlink() {
    if (!material_)
        return;
    // Without a previous tie this is the head, so the material's own pointer moves on.
    if (previous_)
        previous_->next_ = next_;
    else
        material_->links_ = next_;
    if (next_)
        next_->previous_ = previous_;
    material_ = nullptr;
    previous_ = nullptr;
    next_ = nullptr;
}

} // namespace sk
