#pragma once
// The game's settings: where it reports to, the values agreed with that server, the ad service's game
// identifiers, the app identifier and the version. Read from the repository's settings file, then the
// user's own copy, then the command line.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sk {

class GameSettings {
  public:
    // The maker's server: scheme, host and optional port ("http://127.0.0.1:8765"); "" turns reporting off.
    std::string serverUrl;
    // The development server, same form; "" when there is none.
    std::string developmentServerUrl;
    // The two "kv[]" values every record carries (five decimal digits each, different); agreed with the
    // server, so they live here and not in code. Empty until a settings file gives them.
    std::array<std::string, 2> formValues;
    // The ad service's game identifiers for the two phone builds.
    std::string androidGameId;
    std::string iosGameId;
    // The store's identifier of the game ("market://details?id=" + appId).
    std::string appId;
    int32_t version = 1;
    // The most device pixels per CSS pixel the browser's canvas draws at: a phone at ratio 3 draws
    // fewer than half its pixels at 2, which software GL needs to keep its frame rate.
    double webMaxPixelRatio = 2;
    // Failures the simulated ad service reports, so each of its callback paths can be played.
    bool adFailInitialise = false;
    bool adFailLoad = false;
    bool adFailShow = false;

    // The paths the reports go to, under the server and the development server.
    static constexpr std::string_view reportPath = "/appss/index.php/app/kv_data/";
    static constexpr std::string_view developmentReportPath = "/vormelt/index.php/app/kv_data/";
    // The file's name, in the repository's config/ and in $XDG_CONFIG_HOME/stallkeeper/.
    static constexpr std::string_view fileName = "settings.json";

    // The repository's file, then the user's copy (when `userFile` names one that exists) member by
    // member over it. A missing repository file, a file that is not a JSON object, or members of the
    // wrong kind or form keep what was there before (the defaults above at first), each file with one
    // log line naming what was skipped.
    static GameSettings load(const std::string& repositoryFile, const std::string& userFile);
    // The same with the repository's file given as its text (as the program was built with it);
    // `origin` names it in the log line.
    static GameSettings loadOver(std::string_view repositoryText, std::string_view origin,
                                 const std::string& userFile);
    // $XDG_CONFIG_HOME/stallkeeper/settings.json when that is an absolute path, else
    // ~/.config/stallkeeper/settings.json; "" when there is no home folder (the browser).
    static std::string userFile();

    // Applies the members a JSON object text names; `origin` names the text in the log line. False when
    // anything was skipped (the text as a whole, or some members).
    bool apply(std::string_view text, std::string_view origin);
    // The --server option: replaces serverUrl. False, with `error` set and nothing changed, when `url` is
    // not a scheme, host and optional port ("" is accepted: reporting off).
    bool overrideServer(std::string_view url, std::string& error);

    // Where records go: serverUrl + reportPath (or the development pair); "" when reporting is off
    // because that server URL is empty or the form values are not usable.
    std::string reportBaseUrl(bool development = false) const;
    // Two different five-digit values.
    bool formValuesUsable() const;

    // http:// or https://, a host name, IPv4 or [IPv6] address, an optional port 1..65535, an optional
    // final "/" and nothing else.
    static bool isServerUrl(std::string_view url);
    // "http://host:port/" -> "http://host:port".
    static std::string trimServerUrl(std::string_view url);

    // The settings as the file's JSON, for tools and support.
    std::string toJson() const;
};

} // namespace sk
