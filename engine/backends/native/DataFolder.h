#pragma once
// Where the player's data lives on this machine (the store, and whatever else is kept between runs).

#include <string>
#include <string_view>

namespace sk {

class DataFolder {
  public:
    // The store's file name inside the folder.
    static constexpr std::string_view storeFileName = "prefs.db";

    // `override` (a --data-dir value) when not empty; else $XDG_DATA_HOME/stallkeeper when that is an
    // absolute path; else ~/.local/share/stallkeeper. Empty when no home folder can be found.
    static std::string locate(std::string_view override = {});
    // Where the program's log lives: `override` (a --data-dir value, so a run on its own folder keeps
    // its log there too) when not empty; else $XDG_STATE_HOME/stallkeeper when absolute; else
    // ~/.local/state/stallkeeper. Empty when no home folder can be found.
    static std::string locateState(std::string_view override = {});
    // Creates the folder and its parents when missing. False, with `error` saying why, when it cannot
    // (or when the path names something that is not a folder).
    static bool create(const std::string& folder, std::string& error);
    // $HOME, or the account's home folder when the variable is not set; empty when there is none.
    static std::string homeFolder();
};

} // namespace sk
