/*
 * Keeps a list of game events and passes each one to the analytics kit while the settings switch
 * is non-zero. The three hooks take the same path: fill an Event, stamp it with the switch as it
 * reads at that moment, append it, and return early when it is off. firstSetting must run before
 * them; without the root the switch reads 0, so events are listed but not forwarded.
 */
#include "services/KvStatics.h"

#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/services/PlatformServices.h"
#include "services/KvPrefs.h"
#include "services/ServicesRoot.h"

namespace sk {

void KvStatics::firstSetting() {
    mc = node().getComponent<ServicesRoot>();
}

AnalyticsKit* KvStatics::kit() const {
    const ServicesRoot* m = mc.get();
    return m && m->platform() ? m->platform()->analytics.get() : nullptr;
}

int32_t KvStatics::publisherSwitch() const {
    const ServicesRoot* m = mc.get();
    const KvPrefs* prefs = m ? m->prefs() : nullptr;
    return prefs ? prefs->gameJsonAds.isPublishertatics : 0;
}

void KvStatics::gameStart() {
    Event e;
    e.kind = Event::Kind::GameStart;
    e.toKit = publisherSwitch() != 0;
    events_.push_back(e);
    if (!e.toKit)
        return;
    if (AnalyticsKit* k = kit())
        k->gameStarted("");
    // Written even when kit() is null, so this line, like toKit, shows that the switch was on, not
    // that a kit was called.
    Log::write("Zestkit : GameStart ");
}

void KvStatics::levelStart(int32_t levelNumber) {
    // Logged before the switch is read, so a "1" line without its "2" line means the switch was
    // off.
    Log::write("Zestkit : LevelStart 1: " + std::to_string(levelNumber));
    Event e;
    e.kind = Event::Kind::LevelStart;
    e.levelNumber = levelNumber;
    e.toKit = publisherSwitch() != 0;
    events_.push_back(e);
    if (!e.toKit)
        return;
    if (AnalyticsKit* k = kit())
        k->gameStarted(std::to_string(levelNumber));
    Log::write("Zestkit : LevelStart 2: " + std::to_string(levelNumber));
}

void KvStatics::levelFinished(int32_t levelNumber, bool isLevelComplete, int32_t score) {
    Event e;
    e.kind = Event::Kind::LevelFinished;
    e.levelNumber = levelNumber;
    e.isLevelComplete = isLevelComplete;
    e.score = score;
    e.toKit = publisherSwitch() != 0;
    events_.push_back(e);
    if (!e.toKit)
        return;
    Log::write("Zestkit : LevelFinished : " + std::to_string(levelNumber) + " - isLevelComple: " +
               (isLevelComplete ? "True" : "False") + " - Score : " + std::to_string(score));
    if (AnalyticsKit* k = kit())
        k->gameFinished(isLevelComplete, float(score), std::to_string(levelNumber));
}

} // namespace sk
