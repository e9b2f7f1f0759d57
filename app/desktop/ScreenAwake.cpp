#include "app/desktop/ScreenAwake.h"

#include "engine/core/Log.h"

#if defined(SK_HAVE_X11)
#include <X11/Xlib.h>
#if defined(SK_HAVE_XSS)
#include <X11/extensions/scrnsaver.h>
#endif
#endif

namespace sk {

namespace {

// X servers blank after a few minutes at the least; resetting the idle timer this often is enough.
constexpr double resetInterval = 30.0;

} // namespace

ScreenAwake::~ScreenAwake() {
    release();
#if defined(SK_HAVE_X11)
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
#endif
}

void ScreenAwake::release() {
#if defined(SK_HAVE_X11) && defined(SK_HAVE_XSS)
    if (suspended_) {
        XScreenSaverSuspend(static_cast<Display*>(display_), False);
        XFlush(static_cast<Display*>(display_));
    }
#endif
    suspended_ = false;
}

void ScreenAwake::update(bool wanted, bool focused, double now) {
    if (!wanted || !focused) {
        release();
        return;
    }
#if defined(SK_HAVE_X11)
    // A connection of its own: the suspension is this client's and ends with it, whatever the window
    // library does with its connection.
    if (!display_ && !triedDisplay_) {
        triedDisplay_ = true;
        display_ = XOpenDisplay(nullptr);
    }
    if (auto* display = static_cast<Display*>(display_)) {
#if defined(SK_HAVE_XSS)
        int event = 0, error = 0;
        if (!suspended_ && XScreenSaverQueryExtension(display, &event, &error)) {
            XScreenSaverSuspend(display, True);
            XFlush(display);
            suspended_ = true;
        }
        if (suspended_)
            return;
#endif
        if (now - lastReset_ >= resetInterval) {
            XResetScreenSaver(display);
            XFlush(display);
            lastReset_ = now;
        }
        return;
    }
#else
    (void)now;
#endif
    if (!reported_) {
        reported_ = true;
        Log::warn("window: keeping the display awake is not supported here; it may dim while you play");
    }
}

} // namespace sk
