// The browser store checked where it lives: in a page, over the page's real localStorage. The browser
// test opens store_check.html?phase=write, then reloads it with ?phase=read; each phase leaves
// window.storeCheck = {phase, failures: [...]}.

#include "engine/backends/web/LocalStoragePrefStore.h"
#include "engine/core/Log.h"
#include "engine/core/ScopedLogCapture.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using sk::LocalStoragePrefStore;

// One line per failed check, filled by either phase and sent to the page by main(). A message must
// not contain a newline, because report() splits the joined text there.
std::vector<std::string> failures;

// Records the failure and goes on, so one page load can show several.
void expect(bool ok, const std::string& what) {
    if (!ok)
        failures.push_back(what);
}

// Any phase other than "read", or none, gives 0 and so runs the write phase.
EM_JS(int, phase_is_read, (),
      { return new URLSearchParams(location.search).get('phase') == 'read' ? 1 : 0; });

// Writes past the store, to plant names that are not ours and damaged entries. UTF8ToString stops
// at the first NUL, so neither argument can contain one.
EM_JS(void, raw_set, (const char* name, const char* value),
      { localStorage.setItem(UTF8ToString(name), UTF8ToString(value)); });

EM_JS(int, raw_has, (const char* name), { return localStorage.getItem(UTF8ToString(name)) == null ? 0 : 1; });

// Splitting an empty text would give a list with one empty string, so no failures is turned into
// an empty list explicitly.
EM_JS(void, report, (int readPhase, const char* joined), {
    var text = UTF8ToString(joined);
    window.storeCheck = {phase : readPhase ? 'read' : 'write', failures : text ? text.split('\n') : []};
});

// Values that must come back byte for byte and of the kind they went in as.
struct TextCase {
    std::string key;
    std::string value;
    const char* name; // for the report: a key may hold a NUL
};
const std::vector<TextCase>& textCases() {
    // The entry at index 4, the letters, is also used for the reload check in both phases, so new
    // cases belong at the end. Strings with a NUL need an explicit length: "nul", the NUL and
    // "inside" make 3 + 1 + 6 = 10.
    static const std::vector<TextCase> cases = {
        {"empty", "", "empty"},
        {"looksLikeNumber", "42", "looksLikeNumber"},
        {"looksLikeJson", "{\"levelNumber\":3,\"toiletOpenType\":[2,2,1,0]}", "looksLikeJson"},
        {"quotesAndSlashes", "it's \"quoted\" \\ back/slash\n\ttab", "quotesAndSlashes"},
        {"letters", "\xC4\x9F\xC3\xBC\xC5\x9F\xC4\xB0\xC4\xB1 \xE2\x82\xAC \xF0\x9F\x9A\xBD", "letters"},
        {std::string("nul\0inside", 10), std::string("a\0b", 3), "nul inside"},
        {"key with \"quotes\"'; DROP TABLE prefs; --", "sql text stays text", "quotes in key"},
        {"colon:in:key", "x", "colon:in:key"},
    };
    return cases;
}

struct IntCase {
    const char* key;
    int32_t value;
};
// Both ends of the int32_t range are included because the store must take each of them.
const std::vector<IntCase> intCases = {
    {"zero", 0}, {"negative", -17}, {"largest", INT32_MAX}, {"smallest", INT32_MIN}};

void writePhase() {
    LocalStoragePrefStore store;
    expect(LocalStoragePrefStore::available(), "localStorage is not available");
    // Planted before deleteAll(), so it has to outlive that call and the one in readPhase().
    raw_set("other:thing", "kept");
    expect(store.deleteAll(), "deleteAll on a fresh page failed");

    for (const auto& c : textCases()) {
        expect(store.setString(c.key, c.value), std::string("setString failed: ") + c.name);
        expect(store.getString(c.key, "default") == c.value, std::string("text changed: ") + c.name);
        expect(!store.isInt(c.key), std::string("text reads as an integer: ") + c.name);
        // A text never converts: even the stored "42" gives the default 7.
        expect(store.getInt(c.key, 7) == 7, std::string("text gives an integer: ") + c.name);
        expect(store.hasKey(c.key), std::string("hasKey false after setString: ") + c.name);
    }
    for (const auto& c : intCases) {
        expect(store.setInt(c.key, c.value), std::string("setInt failed: ") + c.key);
        expect(store.getInt(c.key, 7) == c.value, std::string("integer changed: ") + c.key);
        expect(store.isInt(c.key), std::string("integer not isInt: ") + c.key);
        expect(store.getString(c.key, "default") == "default",
               std::string("integer reads as text: ") + c.key);
    }

    // A key changes kind with its last write.
    store.setString("turns", "text");
    store.setInt("turns", 5);
    expect(store.isInt("turns") && store.getString("turns", "d") == "d", "text overwritten by an integer");
    store.setString("turns", "back");
    expect(!store.isInt("turns") && store.getInt("turns", -1) == -1, "integer overwritten by a text");

    expect(!store.hasKey("missing") && store.getInt("missing", 3) == 3 &&
               store.getString("missing", "d") == "d" && !store.isInt("missing"),
           "a missing key does not read as missing");
    expect(store.deleteKey("turns") && !store.hasKey("turns"), "deleteKey left the key");
    // Success means that the key is gone, not that there was something to delete.
    expect(store.deleteKey("turns"), "deleting a missing key failed");

    // Bytes that are not UTF-8 cannot live in localStorage: refused, and the old value stays.
    {
        sk::ScopedLogCapture log;
        store.setString("keep", "old");
        // The bytes FF and FE cannot occur anywhere in UTF-8.
        expect(!store.setString("keep", std::string("\xFF\xFE", 2)),
               "a value that is not UTF-8 was accepted");
        expect(store.getString("keep") == "old", "a refused write changed the value");
        expect(!log.lines().empty(), "a refused write was not logged");
    }

    // Entries damaged outside the program read as missing, with one log line each.
    {
        sk::ScopedLogCapture log;
        // The store keeps its keys under the prefix "stallkeeper:", so it sees this entry as
        // "notJson". The next three are valid JSON but neither a text nor an int32_t: 2147483648
        // is INT32_MAX + 1.
        raw_set("stallkeeper:notJson", "{not json");
        raw_set("stallkeeper:fraction", "3.5");
        raw_set("stallkeeper:tooLarge", "2147483648");
        raw_set("stallkeeper:object", "{\"a\":1}");
        for (const char* key : {"notJson", "fraction", "tooLarge", "object"}) {
            expect(!store.hasKey(key), std::string("damaged entry has a key: ") + key);
            expect(store.getInt(key, 9) == 9 && store.getString(key, "d") == "d",
                   std::string("damaged entry gives a value: ") + key);
        }
        store.getInt("notJson");
        // Each of the four keys was read three times and notJson once more, 13 reads in all, yet
        // each entry may be logged only once.
        expect(log.lines().size() == 4,
               "damaged entries logged " + std::to_string(log.lines().size()) + " lines, not one each");
    }

    // keys(): ours only, sorted, readable ones only.
    std::vector<std::string> expected;
    // Left out are "turns", which was deleted, the damaged entries and the foreign name. The
    // survives keys are written after this check, or they would have to be listed too.
    for (const auto& c : textCases())
        expected.push_back(c.key);
    for (const auto& c : intCases)
        expected.push_back(c.key);
    expected.push_back("keep");
    std::sort(expected.begin(), expected.end());
    expect(store.keys() == expected, "keys() is not the sorted list of our readable keys");

    // What the read phase must find after the reload.
    store.setInt("survivesInt", 42);
    store.setString("survivesNumberText", "42");
    store.setString("survivesLetters", textCases()[4].value);
    store.setString("survivesNul", std::string("a\0b", 3));
}

void readPhase() {
    // A new store in a reloaded page has nothing in memory from the write phase, so these values
    // can only come from localStorage.
    LocalStoragePrefStore store;
    expect(store.isInt("survivesInt") && store.getInt("survivesInt") == 42, "integer lost in the reload");
    expect(!store.isInt("survivesNumberText") && store.getString("survivesNumberText") == "42",
           "text \"42\" came back as something else");
    expect(store.getString("survivesLetters") == textCases()[4].value, "letters changed in the reload");
    expect(store.getString("survivesNul") == std::string("a\0b", 3), "NUL text changed in the reload");

    expect(store.deleteAll(), "deleteAll failed");
    expect(store.keys().empty(), "keys left after deleteAll");
    // Asked of localStorage directly, since the store's own hasKey() says false for a damaged
    // entry even while it is there.
    expect(!raw_has("stallkeeper:notJson"), "deleteAll left a damaged entry");
    expect(raw_has("other:thing") == 1, "deleteAll removed a name that is not ours");
}

} // namespace

int main() {
    const bool read = phase_is_read() != 0;
    if (read)
        readPhase();
    else
        writePhase();
    std::string joined;
    for (const auto& f : failures)
        joined += (joined.empty() ? "" : "\n") + f;
    report(read, joined.c_str());
    // The result is 0 even with failures; the browser test reads them from window.storeCheck.
    return 0;
}
