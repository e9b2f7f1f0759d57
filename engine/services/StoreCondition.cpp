/*
 * Collects what went wrong with the store in flags that are set and never cleared, beside the
 * latest message for the player. Each mark sets its flags and passes a text to tell, while status
 * picks one flag by a fixed priority. The two can therefore differ: after markDamaged(true) and
 * then markCopy(), status is Restored but the notice speaks of the copy.
 */
#include "engine/services/StoreCondition.h"

namespace sk {

void StoreCondition::markDamaged(bool restored) {
    (restored ? restored_ : lost_) = true;
    tell(restored ? "Saved game was damaged: progress restored"
                  : "Saved game was damaged: progress could not be restored");
}

void StoreCondition::markNotSaved() {
    notSaved_ = true;
    tell("Progress will not be saved this time");
}

void StoreCondition::markWriteFailed() {
    // Every write of a full disk fails; the player hears of it once.
    if (writeFailed_ || notSaved_)
        return;
    // status does not look at writeFailed_; notSaved_ is what makes it answer NotSaved.
    writeFailed_ = notSaved_ = true;
    tell("Progress could not be saved");
}

void StoreCondition::markCopy() {
    copy_ = true;
    tell("The game is open elsewhere: progress will not be saved this time");
}

StoreCondition::Status StoreCondition::status() const {
    if (restored_)
        return Status::Restored;
    if (lost_)
        return Status::Lost;
    if (notSaved_)
        return Status::NotSaved;
    if (copy_)
        return Status::Copy;
    return Status::Ok;
}

std::string_view StoreCondition::statusName(Status status) {
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::Restored:
        return "restored";
    case Status::Lost:
        return "lost";
    case Status::NotSaved:
        return "notSaved";
    case Status::Copy:
        return "copy";
    }
    return "ok";
}

void StoreCondition::tell(std::string_view text) {
    notice_ = text;
    ++changes_;
}

} // namespace sk
