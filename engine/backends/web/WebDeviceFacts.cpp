#include "engine/backends/web/WebDeviceFacts.h"

#include "engine/core/Log.h"
#include "engine/services/LanguageName.h"

#include <emscripten/emscripten.h>

namespace sk {
namespace {

// The page side. A text crosses as UTF-8 bytes: the first call parks it in Module.skFactsPending and
// gives its length, the second copies it once the C++ side has made room.
// Texts: 0 language tag, 1 platform description, 2 short date, 3 long time.
EM_JS(int, sk_facts_text, (int which), {
    var s = String();
    try {
        var now = new Date();
        if (which == 0)
            s = navigator.language || String();
        else if (which == 1)
            s = navigator.platform || String();
        else if (which == 2)
            s = now.toLocaleDateString();
        else if (which == 3)
            s = now.toLocaleTimeString();
    } catch (e) {
        s = String();
    }
    Module.skFactsPending = new TextEncoder().encode(String(s));
    return Module.skFactsPending.length;
});

EM_JS(void, sk_facts_take, (char* dst), {
    HEAPU8.set(Module.skFactsPending, dst);
    Module.skFactsPending = null;
});

EM_JS(int, sk_facts_online, (), {
    try {
        return navigator.onLine ? 1 : 0;
    } catch (e) {
        return 1;
    }
});

EM_JS(int, sk_facts_handheld, (), {
    try {
        return / Mobi | Android | iPhone | iPad /.test(navigator.userAgent) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, sk_facts_open, (const char* urlPtr, int urlLen), {
    try {
        var url = new TextDecoder('utf-8').decode(HEAPU8.subarray(urlPtr, urlPtr + urlLen));
        // noopener: the new tab gets no handle back to the game's page.
        window.open(url, '_blank', 'noopener');
        return 1;
    } catch (e) {
        return 0;
    }
});

std::string pageText(int which) {
    const int length = sk_facts_text(which);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        sk_facts_take(text.data());
    return text;
}

} // namespace

std::string WebDeviceFacts::deviceModel() const {
    std::string model = pageText(1);
    return model.empty() ? "Unknown" : model;
}

std::string WebDeviceFacts::deviceType() const {
    return sk_facts_handheld() ? "Handheld" : "Desktop";
}

std::string WebDeviceFacts::systemLanguage() const {
    return LanguageName::fromTag(pageText(0));
}

std::string WebDeviceFacts::shortDate() const {
    return pageText(2);
}

std::string WebDeviceFacts::longTime() const {
    return pageText(3);
}

bool WebDeviceFacts::probeOnline() const {
    return sk_facts_online() != 0;
}

bool WebDeviceFacts::openUrl(std::string_view url) {
    if (!isOpenableUrl(url)) {
        Log::warn("Open URL: refused a link that is not https or a store link");
        return false;
    }
    return sk_facts_open(url.data(), static_cast<int>(url.size())) != 0;
}

} // namespace sk
