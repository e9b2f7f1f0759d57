#pragma once
// One running game's claim on its data folder: an advisory lock on a file there, so that a second game
// started on the same folder never writes the same store. The system drops the lock when the process
// ends, however it ends, so a killed game never leaves the folder claimed.

#include <memory>
#include <string>
#include <string_view>

namespace sk {

class DataFolderLock {
  public:
    enum class Result { Held, InUse, Failed };

    // The lock file's name inside the folder; it stays there (removing it would let two games lock two
    // different files of one name).
    static constexpr std::string_view lockFileName = "prefs.lock";

    // Takes the lock on `folder` (which must exist) without waiting. InUse: another process holds it;
    // Failed: the lock file cannot be made or locked. `error` says why unless Held.
    static Result acquire(const std::string& folder, std::unique_ptr<DataFolderLock>& lock,
                          std::string& error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

  private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace sk
