#pragma once
// The ad-settings record the maker keeps in a file and the server hands to every opening record.

#include <string>

namespace sk::server {

class AdSettingsFile {
  public:
    explicit AdSettingsFile(std::string path) : path_(std::move(path)) {}

    // The file's record as compact JSON, read afresh each time so the maker's edits apply at once.
    // False, with `error` set, when the file cannot be read or is not a JSON object of integers.
    bool read(std::string& json, std::string& error) const;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace sk::server
