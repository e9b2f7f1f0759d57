#pragma once
// An advertising service: initialise with a game identifier, load and show placements, and tell the
// caller through listener callbacks on the main thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace sk {

enum class AdInitializationError : int32_t {
    Unknown = 0,
    InternalError = 1,
    InvalidArgument = 2,
    NoNetwork = 3,
};

enum class AdLoadError : int32_t {
    Unknown = 0,
    NotInitialized = 1,
    InternalError = 2,
    InvalidArgument = 3,
    NoFill = 4,
};

enum class AdShowError : int32_t {
    Unknown = 0,
    NotInitialized = 1,
    NotReady = 2,
    AlreadyShowing = 3,
    PlayerError = 4,
    InternalError = 5,
};

// How a shown ad ended: watched to its end, closed before it, or not known.
enum class AdShowCompletionState : int32_t {
    Completed = 0,
    Skipped = 1,
    Unknown = 2,
};

// The members' names, as the service reports them in its messages.
std::string_view enumName(AdInitializationError value);
std::string_view enumName(AdLoadError value);
std::string_view enumName(AdShowError value);
std::string_view enumName(AdShowCompletionState value);

class AdInitializationListener {
  public:
    virtual ~AdInitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(AdInitializationError error, const std::string& message) = 0;
};

class AdLoadListener {
  public:
    virtual ~AdLoadListener() = default;
    virtual void OnAdLoaded(const std::string& adUnitId) = 0;
    virtual void OnAdFailedToLoad(const std::string& adUnitId, AdLoadError error,
                                  const std::string& message) = 0;
};

class AdShowListener {
  public:
    virtual ~AdShowListener() = default;
    virtual void OnShowFailure(const std::string& adUnitId, AdShowError error,
                               const std::string& message) = 0;
    virtual void OnShowStart(const std::string& adUnitId) = 0;
    virtual void OnShowClick(const std::string& adUnitId) = 0;
    virtual void OnShowComplete(const std::string& adUnitId, AdShowCompletionState state) = 0;
};

// Callbacks never run inside the call that asked for them; they come later on the main thread. A
// listener must be forgotten (forget) before it goes away, since the service keeps it until its
// callback is due.
class AdService {
  public:
    AdService() = default;
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;
    virtual ~AdService() = default;

    virtual void initialize(const std::string& gameId, bool testMode, AdInitializationListener* listener) = 0;
    virtual bool isInitialized() const = 0;
    virtual void load(const std::string& placement, AdLoadListener* listener) = 0;
    virtual void show(const std::string& placement, AdShowListener* listener) = 0;
    // Drops every callback still due to the listening object, whichever of its roles they are for. Pass
    // the object itself (its most derived type, e.g. `this` of the listening class), not one of its bases.
    virtual void forget(const void* listener) = 0;
};

} // namespace sk
