/*
 * Turns moments of play into sound and vibration, and hands the player's switches to the two
 * components that make them. Both are looked up on the root's node at each call instead of being
 * kept, and a missing one is skipped without stopping the other.
 */
#include "presentation/GameFeedback.h"

#include "common/GameJson.h"
#include "engine/core/SceneNode.h"
#include "presentation/KvHaptics.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"
#include "presentation/PresentationRoot.h"
#include "services/KvPrefs.h"

namespace sk {

namespace {

KvHaptics* hapticsOf(const PresentationRoot& root) {
    return root.isDestroyed() ? nullptr : root.node().getComponent<KvHaptics>();
}

} // namespace

KvSound* GameFeedback::soundOf(const PresentationRoot& root) {
    return root.isDestroyed() ? nullptr : root.node().getComponent<KvSound>();
}

void GameFeedback::moment(const PresentationRoot* root, Moment what) {
    if (!root)
        return;
    if (KvSound* sound = soundOf(*root))
        sound->play(what);
    KvHaptics* haptics = hapticsOf(*root);
    if (!haptics)
        return;
    switch (what) {
    case Moment::Purchase:
        haptics->pulse(KvHaptics::Pulse::Purchase);
        break;
    case Moment::Reward:
        haptics->pulse(KvHaptics::Pulse::Reward);
        break;
    case Moment::GoldNo:
        haptics->pulse(KvHaptics::Pulse::Error);
        break;
    default:
        break;
    }
}

// A break anywhere in the chain from panel through pm to mc ends as a null root, which the other
// overload ignores.
void GameFeedback::moment(const PanelGame* panel, Moment what) {
    const PanelMain* main = panel ? panel->pm.get() : nullptr;
    moment(main ? main->mc.get() : nullptr, what);
}

// firstSetting runs on each component before the record's switches are applied, so the record has
// the last word. Without prefs, no switches are applied here.
void GameFeedback::setUp(PresentationRoot& root) {
    if (KvSound* sound = soundOf(root))
        sound->firstSetting();
    if (KvHaptics* haptics = hapticsOf(root))
        haptics->firstSetting(root);
    if (const KvPrefs* prefs = root.prefs())
        apply(root, prefs->gameJson);
}

void GameFeedback::apply(const PresentationRoot& root, const GameJson& record) {
    if (KvSound* sound = soundOf(root)) {
        sound->setSound(record.isSound);
        sound->setMusic(record.isMusic);
    }
    if (KvHaptics* haptics = hapticsOf(root))
        haptics->isVibration = record.isVibration;
}

} // namespace sk
