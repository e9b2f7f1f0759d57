#pragma once
// A store file seen from outside the game: raw statements, page damage and the files next to it, for
// tests that need a store in a state the store itself would never write.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace sk::test {

class StoreFile {
  public:
    explicit StoreFile(std::string path) : path_(std::move(path)) {}

    // Runs `sql` on a connection of its own (making the file when missing); "" when it ran, else
    // SQLite's message.
    std::string exec(const std::string& sql) const {
        sqlite3* db = nullptr;
        std::string error;
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            error = db ? sqlite3_errmsg(db) : "cannot open";
        } else {
            char* message = nullptr;
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
                error = message ? message : "failed";
            sqlite3_free(message);
        }
        sqlite3_close(db);
        return error;
    }

    // The first column of the first row of `sql`, as text ("" when there is none).
    std::string query(const std::string& sql) const {
        sqlite3* db = nullptr;
        std::string out;
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
                out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return out;
    }

    // SQLite's own check of the file: "ok" for a sound store, else what it found, or why it could not
    // look ("cannot open" when the file does not open).
    std::string integrityCheck() const {
        sqlite3* db = nullptr;
        std::string result = "cannot open";
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
                result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            else
                result = sqlite3_errmsg(db);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return result;
    }

    // Makes the leaf page that holds `key` unreadable (its page kind byte becomes one no page has).
    // The store must be closed, so that every page is in the main file. False when no such page.
    bool damagePageHolding(const std::string& key) const {
        std::string bytes = contents(path_);
        const size_t pageSize = size_t(uint8_t(bytes.at(16))) << 8 | uint8_t(bytes.at(17));
        for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
            const size_t page = at / pageSize * pageSize;
            const size_t header = page == 0 ? 100 : page;
            // 0x0a: a leaf of an index tree, where the rows of a table without row ids live.
            if (uint8_t(bytes[header]) != 0x0a)
                continue;
            bytes[header] = char(0x6b);
            std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
            return true;
        }
        return false;
    }

    // Every file in the store's folder with its bytes: what looking at a store must leave unchanged.
    std::map<std::string, std::string> folder() const {
        std::map<std::string, std::string> out;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(path_).parent_path()))
            out[entry.path().filename().string()] = contents(entry.path().string());
        return out;
    }

    static std::string contents(const std::string& file) {
        std::ostringstream out;
        out << std::ifstream(file, std::ios::binary).rdbuf();
        return out.str();
    }

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace sk::test
