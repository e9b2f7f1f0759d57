#pragma once
// The moments of play as the player hears and feels them: each plays its sound (KvSound) and, for a
// purchase, a reward or a refused tap, a vibration (KvHaptics). Both live on the root controller's
// node; the callers below it name the root or the HUD panel they already hold.

#include "presentation/KvSound.h"

namespace sk {

class PanelGame;
class PresentationRoot;
class GameJson;

class GameFeedback {
  public:
    using Moment = KvSound::SoundType;

    // Plays the moment's sound and vibration; nothing when the root (or the panel's root) is gone.
    static void moment(const PresentationRoot* root, Moment what);
    static void moment(const PanelGame* panel, Moment what);

    // At start-up, once the player record has been read: sets up the sound and the vibrations, then
    // applies the record's switches.
    static void setUp(PresentationRoot& root);
    // The record's isSound, isMusic and isVibration taken into use (the music starts or stops).
    static void apply(const PresentationRoot& root, const GameJson& record);

    static KvSound* soundOf(const PresentationRoot& root);
};

} // namespace sk
