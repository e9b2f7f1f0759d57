#include "presentation/PanelGame.h"

#include "common/KV_CatchReceiver.h"
#include "common/KvFunc.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TouchControl.h"
#include "engine/ui/UIText.h"
#include "presentation/EndScreenResults.h"
#include "presentation/GameFeedback.h"
#include "presentation/HudGame.h"
#include "presentation/HudLayout.h"
#include "presentation/PanelMain.h"
#include "presentation/PresentationRoot.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sk {

namespace {

void setText(SceneNode* parent, const char* child, const std::string& text) {
    SceneNode* n = parent ? parent->find(child) : nullptr;
    if (auto* t = n ? n->getComponent<UIText>() : nullptr)
        t->text = text;
}

// The node `levels` parents above `node`, or null when the chain is shorter.
SceneNode* ancestor(SceneNode* node, int levels) {
    for (int i = 0; i < levels && node; ++i)
        node = node->parent();
    return node;
}

} // namespace

HudGame* PanelGame::game() const {
    PanelMain* main = pm.get();
    PresentationRoot* root = main ? main->mc.get() : nullptr;
    return root ? root->hudGame() : nullptr;
}

std::string PanelGame::levelCaption() const {
    const HudGame* control = game();
    return "Level " + std::to_string(control ? control->hudLevelNumber() : 1);
}

void PanelGame::firstSetting() {
    pm = node().getComponent<PanelMain>();
    KvFunc::setActive(sampleMoney, false);
    // More coins than this in the air at once are rare; the lists grow past it if need be.
    flights_.reserve(16);
    spareCoins_.reserve(16);
    if (TouchControl* touch = variableJoystick.get()) {
        // The control lives on its own node: hold this panel weakly.
        Ref<PanelGame> self(this);
        touch->onTouchDown = [self](Vec2) {
            if (PanelGame* panel = self.get(); panel && !panel->isDestroyed())
                panel->clickedJoystick();
        };
    }
    KvFunc::setActive(sampleBubble, false);
    if (PanelMain* main = pm.get())
        KvFunc::setActive(main->endUI, false);
}

void PanelGame::gameStart() {
    if (PanelMain* main = pm.get()) {
        KvFunc::setActive(main->endUI, false);
        KvFunc::setActive(main->gameUI, true);
        setText(main->gameUI.get(), "TextPersonCount", levelCaption());
    }
    isPlay = true;
}

void PanelGame::gameEnd(int32_t index) {
    PanelMain* main = pm.get();
    if (index == 11) {
        if (main)
            KvFunc::setActive(main->endUI, false);
        return;
    }
    if (index != 0)
        return;
    isPlay = false;
    if (!main)
        return;
    KvFunc::setActive(main->gameUI, false);
    KvFunc::setActive(main->endUI, true);
    const std::string caption = levelCaption();
    setText(main->gameUI.get(), "TextPersonCount", caption);
    setText(main->endUI.get(), "Text_Title", caption);
    const HudGame* control = game();
    if (SceneNode* results = main->endUI ? main->endUI->find(EndScreenResults::nodeName) : nullptr)
        if (auto* panel = results->getComponent<EndScreenResults>())
            panel->show(control && control->levelResult() ? *control->levelResult() : HudGame::LevelResult{});
}

void PanelGame::buttonClickedIndex(int32_t index) {
    if (index != 1)
        return;
    if (HudGame* control = game())
        control->nextLevel(0);
}

std::vector<PanelGame::Tap> PanelGame::tapsAt(Vec2 screenPoint) const {
    std::vector<Tap> taps;
    const Camera* camera = world().mainCamera();
    if (!camera)
        return taps;
    const auto hits = world().physics().raycastAll(camera->screenPointToRay(screenPoint));
    for (const RaycastHit& hit : hits) {
        SceneNode* hitNode = hit.node.get();
        if (!hitNode)
            continue;
        const std::string& tag = hit.tag;
        if (tag == "KVNextArea") {
            taps.push_back(Tap{Tap::Target::Finish, 0, nullptr, nullptr});
            continue;
        }
        int32_t index = -1;
        int depth = 0;
        bool spot = false;
        if (tag == "KVWaitPoint")
            index = 0, depth = 2, spot = true;
        else if (tag == "KVWaitPointMoney")
            index = 1, depth = 3, spot = true;
        else if (tag == "KVWaitPointVideo")
            index = 2, depth = 3, spot = true;
        else if (tag == "KVToilet")
            index = 0, depth = 2;
        else if (tag == "KVToiletMoney")
            index = 1, depth = 3;
        else if (tag == "KVToiletVideo")
            index = 2, depth = 3;
        else
            continue;
        // A tagged volume placed without its owner above it is skipped rather than followed into a
        // missing component.
        SceneNode* owner = ancestor(hitNode, depth);
        if (KV_CatchReceiver* element = owner ? owner->getComponent<KV_CatchReceiver>() : nullptr) {
            taps.push_back(spot ? Tap{Tap::Target::Spot, index, element, nullptr}
                                : Tap{Tap::Target::Stall, index, nullptr, element});
            break;
        }
        Log::warn("Tap target without its element: " + tag);
    }
    return taps;
}

void PanelGame::clickedJoystick() {
    if (!isPlay)
        return;
    const TouchControl* touch = variableJoystick.get();
    if (!touch)
        return;
    for (const Tap& tap : tapsAt(touch->handlePosition())) {
        if (onTap)
            onTap(tap);
        HudGame* control = game();
        if (!control)
            continue;
        if (tap.target == Tap::Target::Finish) {
            control->gameEnd(0);
            continue;
        }
        if (KV_CatchReceiver* waitPoint = tap.spot.get())
            control->tapSpot(*waitPoint, tap.index);
        else if (KV_CatchReceiver* toilet = tap.stall.get())
            control->tapStall(*toilet, tap.index);
    }
}

void PanelGame::setVideoMaterial(bool isHazirMi) {
    const Rgba color = KvFunc::stringToColor(isHazirMi ? "FD5050" : "939393");
    for (const MaterialPtr& material : matRewardedVideos)
        if (material)
            material->color = color;
}

SceneNode* PanelGame::takeSpareCoin(const SceneNode& coinTemplate) {
    while (!spareCoins_.empty()) {
        SceneNode* coin = spareCoins_.back().get();
        spareCoins_.pop_back();
        if (!coin || coin->isDestroyed() || coin->parent() != &node())
            continue;
        coin->setSiblingIndex(node().childCount() - 1);
        world().recycle(*coin);
        // Placed as World::instantiate places a copy at the origin.
        coin->setActive(coinTemplate.activeSelf());
        coin->setLocalPosition(coinTemplate.localPosition());
        coin->setLocalRotation(coinTemplate.localRotation());
        coin->setLocalScale(coinTemplate.localScale());
        coin->setPosition(Vec3(0));
        coin->setRotation(Quat(1, 0, 0, 0));
        return coin;
    }
    return nullptr;
}

void PanelGame::createSampleMoney(int32_t money, Vec3 gameGroundTrfVector) {
    const SceneNode* coinTemplate = sampleMoney.get();
    if (!coinTemplate)
        return;
    SceneNode* spare = takeSpareCoin(*coinTemplate);
    SceneNode& coin = spare ? *spare : world().instantiate(*coinTemplate, Vec3(0), Quat(1, 0, 0, 0), &node());
    // Over the field and the bars, but under the full-screen panels that follow the end screen.
    if (const PanelMain* main = pm.get(); main && main->endUI && main->endUI->parent() == &node())
        coin.setSiblingIndex(size_t(main->endUI->siblingIndex()));
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "$" + std::string.
    std::string label = "$";
    label += std::to_string(money);
    setText(&coin, "TextMoney", label);
    // Under the canvas, world positions are screen pixels.
    if (const Camera* camera = world().mainCamera()) {
        const Vec3 screen = camera->worldToScreenPoint(gameGroundTrfVector);
        coin.setPosition(Vec3(screen.x, screen.y, coin.position().z));
    }
    coin.setActive(true);

    Vec3 destination = coin.position();
    const UIText* counter = monetTotalText.get();
    const SceneNode* counterParent = counter ? counter->node().parent() : nullptr;
    if (const SceneNode* image = counterParent ? counterParent->find("Image") : nullptr)
        destination = image->position();

    // The coin credits the level it was paid in: if that level has been replaced or destroyed while
    // the coin flew, the coin just lands and disappears. The tween belongs to the coin, so destroying the HUD
    // (the game closing) kills it without its completion. The completion holds two handles only, few
    // enough for the function to keep them without a heap block.
    const HudGame* control = game();
    const Ref<SceneNode> coinRef(coin);
    flights_.push_back({coinRef, control ? control->payingLevel() : Ref<Component>(), money});
    const Ref<PanelGame> self(this);
    Tweens::move(coin, destination, coinFlightSeconds)->onComplete([self, coinRef] {
        if (PanelGame* panel = self.get(); panel && !panel->isDestroyed()) {
            panel->landCoin(coinRef);
            return;
        }
        if (SceneNode* c = coinRef.get(); c && !c->isDestroyed())
            c->world().destroy(*c);
    });
}

void PanelGame::landCoin(const Ref<SceneNode>& coin) {
    const auto it =
        std::find_if(flights_.begin(), flights_.end(), [&](const Flight& f) { return f.coin == coin; });
    if (it == flights_.end())
        return;
    const Flight flight = *it;
    flights_.erase(it);
    if (SceneNode* c = coin.get(); c && !c->isDestroyed()) {
        c->setActive(false);
        spareCoins_.push_back(coin);
    }
    HudGame* control = game();
    if (!control || !(control->payingLevel() == flight.paidIn))
        return;
    if (flight.paidIn.get() && !flight.paidIn.alive())
        return;
    GameFeedback::moment(this, GameFeedback::Moment::GoldInscrease);
    control->addMoney(flight.money, false, Vec3(0));
    punchCounter();
}

void PanelGame::punchCounter() {
    punchLeft_ = punchSeconds;
}

void PanelGame::update(float dt) {
    // The counter's pill swells and settles as a coin lands; its text already shows the new money.
    // Done here rather than by a tween, so a landing allocates nothing.
    if (punchLeft_ <= 0)
        return;
    punchLeft_ = std::max(0.0f, punchLeft_ - dt);
    const UIText* counter = monetTotalText.get();
    SceneNode* pill = counter ? counter->node().parent() : nullptr;
    if (!pill)
        return;
    const float t = 1 - punchLeft_ / punchSeconds;
    // Round the pill's size for the screen's shape (larger in a landscape top bar, HudBarLayout).
    const float rest = HudLayout::forScreen(world().viewportSize(), world().safeAreaInsets()).contentScale;
    const float s = rest * (1 + 0.18f * (1 - t) * std::sin(t * 3.14159f * 3));
    pill->setLocalScale(Vec3(s, s, 1));
}

int PanelGame::coinsInFlight() const {
    std::erase_if(flights_, [](const Flight& f) { return !f.coin.alive(); });
    return int(flights_.size());
}

void PanelGame::fixedUpdate(float) {
    // The touch control's direction is read and not used: taps are all the game takes.
    if (const TouchControl* touch = variableJoystick.get())
        (void)touch->direction();
}

} // namespace sk
