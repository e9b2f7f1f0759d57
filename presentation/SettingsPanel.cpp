/*
 * Opens a panel that freezes the world, and flips sound, music and vibration flags in the player
 * record. The record is reached through the main panel and its root controller, so it can be
 * missing at either step; a toggle then does nothing and the labels read Off. A flip has a fixed
 * order: change the flag, store the record, apply it through GameFeedback, then redraw the labels
 * and faces from the record.
 */
#include "presentation/SettingsPanel.h"

#include "common/GameJson.h"
#include "engine/core/World.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "presentation/GameFeedback.h"
#include "presentation/PanelMain.h"
#include "presentation/PresentationRoot.h"
#include "services/KvPrefs.h"

namespace sk {

namespace {

const Rgba onFace(0.22f, 0.74f, 0.52f, 1);
const Rgba offFace(0.55f, 0.58f, 0.62f, 1);

bool& member(GameJson& record, SettingsPanel::Switch which) {
    switch (which) {
    case SettingsPanel::Switch::Music:
        return record.isMusic;
    case SettingsPanel::Switch::Vibration:
        return record.isVibration;
    case SettingsPanel::Switch::Sound:
        break;
    }
    // Sound leaves the switch by break, so the function returns a reference on every path.
    return record.isSound;
}

} // namespace

void SettingsPanel::open() {
    SceneNode* shown = panel.get();
    if (!shown || isOpen())
        return;
    shown->setActive(true);
    world().setFrozen(true);
    refresh();
}

void SettingsPanel::close() {
    SceneNode* shown = panel.get();
    if (shown)
        shown->setActive(false);
    // Outside the null test, so the world goes on even when the panel node is gone.
    world().setFrozen(false);
}

bool SettingsPanel::isOpen() const {
    const SceneNode* shown = panel.get();
    // A panel switched on under an inactive parent counts as closed, since it is not on screen.
    return shown && !shown->isDestroyed() && shown->activeInHierarchy();
}

void SettingsPanel::toggle(Switch which) {
    GameJson* r = record();
    if (!r)
        return;
    bool& value = member(*r, which);
    value = !value;
    const PanelMain* main = pm.get();
    const PresentationRoot* root = main ? main->mc.get() : nullptr;
    if (root) {
        // A write that fails is told by the store's notice, as any other.
        if (KvPrefs* prefs = root->prefs())
            prefs->setGameJson();
        GameFeedback::apply(*root, *r);
    }
    refresh();
}

std::string SettingsPanel::switchText(Switch which, bool on) {
    const char* name = which == Switch::Sound ? "Sound" : which == Switch::Music ? "Music" : "Vibration";
    return std::string(name) + (on ? ": On" : ": Off");
}

bool SettingsPanel::switchValue(const GameJson& record, Switch which) {
    switch (which) {
    case Switch::Music:
        return record.isMusic;
    case Switch::Vibration:
        return record.isVibration;
    case Switch::Sound:
        break;
    }
    return record.isSound;
}

void SettingsPanel::onDestroy() {
    // A panel that goes while open must not leave the world standing still.
    if (isOpen())
        world().setFrozen(false);
}

GameJson* SettingsPanel::record() const {
    const PanelMain* main = pm.get();
    const PresentationRoot* root = main ? main->mc.get() : nullptr;
    KvPrefs* prefs = root ? root->prefs() : nullptr;
    return prefs ? &prefs->gameJson : nullptr;
}

void SettingsPanel::refresh() {
    const GameJson* r = record();
    for (Switch which : {Switch::Sound, Switch::Music, Switch::Vibration}) {
        // The enum's order, Sound 0, Music 1, Vibration 2, is the index into both arrays, so
        // reordering it would mix up the labels and faces wired to them.
        const int i = int(which);
        const bool on = r && switchValue(*r, which);
        if (UIText* text = switchTexts[i].get())
            text->text = switchText(which, on);
        if (UIImage* face = switchFaces[i].get())
            face->color = on ? onFace : offFace;
    }
}

} // namespace sk
