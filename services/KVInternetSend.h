#pragma once
// A sender of usage records to the game's server: one record per call (a table and name/value
// pairs), with the standard device and player fields added, the reply text handed to listeners.
// It sees the root controller as a ServicesRoot, given at set-up.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "services/Enum_SendType.h"
#include "services/Enum_TableName.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sk {

class ServicesRoot;

class KVInternetSend : public Component {
  public:
    using Delegate_getToServerData = std::function<void(const std::string& text)>;

    // Where records go and the two values the server checks on every form. The server's scheme and
    // host and the shared values come from the program's settings, never from the code.
    struct ServerSettings {
        std::string host;    // scheme and host, e.g. "https://example.invalid"; "" posts nothing
        std::string devHost; // the development server's scheme and host (port 8888)
        bool useDevServer = false;
        std::string formValue1;
        std::string formValue2;
    };

    // A record as it would have been posted: its table and its fields in order.
    struct SentRecord {
        Enum_TableName table = Enum_TableName::blank;
        std::vector<std::pair<std::string, std::string>> fields;
    };

    static constexpr const char* sitePath = "/appss/index.php/app/kv_data/";
    static constexpr const char* devSitePath = "/vormelt/index.php/app/kv_data/";

    void firstSetting(ServicesRoot& mc_);
    // Starts a new record for the table; the previous one is discarded.
    void newSendSetting(Enum_TableName tableName_);
    void addValue(const std::string& name, const std::string& value);
    void addValue(const std::string& name, const char* value);
    // "1" for true, "0" for false.
    void addValue(const std::string& name, bool value);
    void addValue(const std::string& name, int32_t value);
    // Sends the record built so far; dropped while reporting is off or the device is offline.
    void sendToServer();
    void addEvent_delegate_getToServerData(Delegate_getToServerData listener);

    // Replaces the server settings the program's services would give (set before firstSetting).
    void setServerSettings(ServerSettings settings) {
        settings_ = std::move(settings);
        settingsGiven_ = true;
    }
    const std::string& siteURL() const { return sendSiteURL; }
    // Every record that passed the reporting switch and the network check, oldest first (posted when a
    // server address and an HTTP client are there); the play driver and tests read them here.
    const std::vector<SentRecord>& sentRecords() const { return sent_; }
    void clearSentRecords() { sent_.clear(); }

  private:
    // The standard device and player fields, appended after the caller's.
    void addStandarValues();
    // The form's fields in order: "tb", the interleaved "names[]"/"values[]", the two "kv[]".
    std::vector<std::pair<std::string, std::string>> formAdding() const;
    // Posts the form and hands the reply to the listeners when it comes back, between frames.
    void sendingRoutine(std::vector<std::pair<std::string, std::string>> form, const std::string& baseUrl);
    bool deviceOnline() const;

    Ref<ServicesRoot> mc;
    std::string sendSiteURL;
    std::vector<std::string> names;
    std::vector<std::string> values;
    Enum_TableName tableName = Enum_TableName::blank;
    Enum_SendType sendType = Enum_SendType::Blank;
    std::vector<Delegate_getToServerData> delegate_getToServerData;

    ServerSettings settings_;
    bool settingsGiven_ = false;
    std::vector<SentRecord> sent_;
};

} // namespace sk
