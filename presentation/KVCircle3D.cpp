/*
 * Builds a ring of hidden copies of a template piece and reveals them over a timed run. create
 * makes the pieces and the one material they share, startAnimation rewinds them and schedules
 * their times, fixedUpdate shows those that are due, and endAnimation hides them again. Set-up has
 * to come before a run, since a run without a material does nothing.
 */
#include "presentation/KVCircle3D.h"

#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <string>

namespace sk {

namespace {
const Rgba white(1, 1, 1, 1);
const Rgba yellow(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);
const Rgba red(1, 0, 0, 1);
} // namespace

void KVCircle3D::firstSetting() {
    lastTime = 0;
    isPlay = false;
    create();
}

void KVCircle3D::onStart() {
    isCreate = false;
}

void KVCircle3D::create() {
    SceneNode* sample = samplePicie.get();
    if (!sample) {
        Log::warn("KVCircle3D: no piece template");
        return;
    }
    // The ring's own copy of the material: rings of other stalls must keep their own colours.
    // The piece's mesh may sit on the template or on a child of it (an offset from the pivot).
    if (auto* renderer = sample->getComponentInChildren<MeshRenderer>(true)) {
        // The pieces share this one instance, so a single colour tween recolours the whole ring.
        mat = renderer->instanceMaterial();
        mat->color = white;
        renderer->setMaterial(mat);
    } else if (!mat) {
        mat = makeMaterial(white);
    }

    // A ring set up again reuses nothing of the old one.
    for (const auto& p : picies)
        if (SceneNode* n = p.get())
            world().destroy(*n);
    // Emptied after the nodes are destroyed, so that index i is again both the piece's place in
    // the ring and its place in the schedule. With 4 degrees a piece, 90 pieces make 360.
    picies.clear();
    picieRotate = 4;
    sample->setActive(false);
    templatePosition_ = sample->localPosition();
    templateEuler_ = sample->localEulerAngles();

    for (int32_t i = 0; i < pieceCount; ++i) {
        SceneNode& copy = world().instantiate(*sample, &node());
        copy.setLocalPosition(templatePosition_);
        copy.setName("p_" + std::to_string(i));
        for (MeshRenderer* renderer : copy.getComponentsInChildren<MeshRenderer>(true))
            renderer->setMaterial(mat);
        copy.setLocalEulerAngles(templateEuler_ + Vec3(0, 0, picieRotate * float(i)));
        copy.setActive(false);
        picies.emplace_back(copy);
    }
    isCreate = true;
    piciesCount = float(picies.size());
}

void KVCircle3D::startAnimation(float animationTime) {
    if (!mat)
        return;
    // A tween left from an earlier run would go on writing the colour over the yellow set next.
    world().tweens().killTarget(*mat);
    mat->color = yellow;
    // The run is shared equally: 9 seconds over 90 pieces gives 0.1, so piece 10 is due at 1
    // second. An empty ring gets 0 instead of a division by zero.
    pTime = piciesCount > 0 ? animationTime / piciesCount : 0;
    animationpicieTimes.clear();
    for (size_t i = 0; i < picies.size(); ++i) {
        if (SceneNode* p = picies[i].get()) {
            p->setLocalPosition(templatePosition_);
            // The angle is set afresh because revealPiece adds to it; without this each run would
            // turn the pieces further.
            p->setLocalEulerAngles(templateEuler_ + Vec3(0, 0, picieRotate * float(i)));
            p->setActive(false);
        }
        animationpicieTimes.push_back(float(i) * pTime);
    }
    totalTime = animationTime;
    isPlay = true;
    // The tween lasts twice the run, so it is only half elapsed when the run's time is up.
    Tweens::color(node(), mat, red, 2 * animationTime);
    picieIndex = 0;
    timeLoad = 0;
    isAnime = true;
}

void KVCircle3D::endAnimation() {
    if (mat)
        world().tweens().killTarget(*mat);
    isPlay = false;
    isAnime = false;
    for (const auto& ref : picies)
        if (SceneNode* p = ref.get()) {
            p->setLocalPosition(templatePosition_);
            p->setActive(false);
            world().tweens().killTarget(*p);
        }
}

void KVCircle3D::fixedUpdate(float dt) {
    if (isPlay)
        lastTime += dt;
    if (!isAnime)
        return;
    timeLoad += dt;
    // At most one piece appears per step, even when several are due, so a run with fewer steps
    // than pieces finishes revealing late.
    if (picieIndex >= 0 && size_t(picieIndex) < animationpicieTimes.size() &&
        animationpicieTimes[size_t(picieIndex)] <= timeLoad) {
        revealPiece(picieIndex, picieRotate);
        ++picieIndex;
    } else if (size_t(picieIndex) >= animationpicieTimes.size()) {
        isAnime = false;
    }
}

void KVCircle3D::revealPiece(int32_t i, float r) {
    if (float(i) >= piciesCount || size_t(i) >= picies.size()) {
        isAnime = false;
        return;
    }
    if (SceneNode* p = picies[size_t(i)].get()) {
        p->setActive(true);
        // Adds one more step to the resting angle: piece 0 goes from 0 to 4 degrees and piece 89
        // from 356 to 360, relative to the template.
        p->setLocalEulerAngles(p->localEulerAngles() + Vec3(0, 0, r));
    }
    if (float(i) == piciesCount - 1)
        isAnime = false;
}

} // namespace sk
