// The sender's records: values as text, the standard fields after the caller's, one record per send,
// and nothing kept or heard while reporting is off or the device is offline.
#include "services/KVInternetSend.h"
#include "engine/core/World.h"
#include "engine/services/FixedDeviceFacts.h"
#include "flow/MainControl.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// A world with only a MainControl and a sender, initialised by hand, so the records are tested
// without the rest of the game. The pointers refer to components owned by the world.
struct SenderScene {
    // The device the world reports; online unless a case says otherwise.
    FixedDeviceFacts device;
    // Declared after device, so it is destroyed first; it holds a pointer to the device and must
    // not outlive it.
    World world;
    MainControl* mc = nullptr;
    KVInternetSend* sender = nullptr;
    int replies = 0;

    SenderScene() {
        world.setDeviceFacts(&device);
        SceneNode& root = world.createNode("Game");
        mc = &root.addComponent<MainControl>();
        sender = &world.createNode("Sender", &root).addComponent<KVInternetSend>();
        sender->firstSetting(*mc);
        // The listener captures this, so the struct has to stay where it was constructed; copying
        // or moving it would leave the callback counting in the old object.
        sender->addEvent_delegate_getToServerData([this](const std::string&) { ++replies; });
    }
};

// One value of each accepted kind is sent, and the order in which they were added must survive in
// the record.
TEST(KVInternetSend, ValuesAreSentAsText) {
    SenderScene s;
    s.sender->newSendSetting(Enum_TableName::pellinor_rate_us);
    s.sender->addValue("t", true);
    s.sender->addValue("f", false);
    s.sender->addValue("n", -5);
    s.sender->addValue("s", std::string("text"));
    // In C++ a literal converts to bool more readily than to std::string, so without handling of
    // its own this value would be sent as "1".
    s.sender->addValue("c", "literal"); // text, not a bool
    s.sender->sendToServer();
    ASSERT_EQ(s.sender->sentRecords().size(), 1u);
    const auto& fields = s.sender->sentRecords()[0].fields;
    // Takes just the caller's five fields; the standard ones follow them and are covered by the
    // next test.
    const std::vector<std::pair<std::string, std::string>> own(fields.begin(), fields.begin() + 5);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"t", "1"}, {"f", "0"}, {"n", "-5"}, {"s", "text"}, {"c", "literal"}};
    EXPECT_EQ(own, expected);
    EXPECT_EQ(s.sender->sentRecords()[0].table, Enum_TableName::pellinor_rate_us);
}

// Sends two records in a row: the second must start with its own two fields and carry nothing over
// from the first.
TEST(KVInternetSend, EachRecordKeepsItsOwnFieldsAndTheStandardOnes) {
    SenderScene s;
    s.sender->newSendSetting(Enum_TableName::pellinor_app_opening);
    s.sender->sendToServer();
    s.sender->newSendSetting(Enum_TableName::pellinor_ads_showing);
    s.sender->addValue("level_no", 3);
    s.sender->addValue("ads_info", std::string("x"));
    s.sender->sendToServer();

    // The order counts as well as the names, since the lists are compared element by element.
    const std::vector<std::string> standard = {"vl_platform",         "vl_user_local_id",     "vl_versiyon",
                                               "vl_user_device_date", "vl_versiyon_ilk",      "vl_user_other",
                                               "vl_acilis_sayisi",    "vl_acilis_gun_sayisi", "vl_language"};
    const auto names = [](const KVInternetSend::SentRecord& r) {
        std::vector<std::string> out;
        for (const auto& f : r.fields)
            out.push_back(f.first);
        return out;
    };
    const auto& records = s.sender->sentRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(names(records[0]), standard) << "a record with no fields of its own";
    std::vector<std::string> second = {"level_no", "ads_info"};
    second.insert(second.end(), standard.begin(), standard.end());
    EXPECT_EQ(names(records[1]), second);
    EXPECT_EQ(records[1].table, Enum_TableName::pellinor_ads_showing);
    // Index 2 is vl_versiyon and index 5 is vl_user_other in the list above. These positions hold
    // only because the first record has no fields of its own to shift them.
    EXPECT_EQ(records[0].fields[2].second, std::to_string(s.mc->version));
    // The fixed device is left at its defaults here, so the three labels appear with nothing after
    // them.
    EXPECT_EQ(records[0].fields[5].second, "Device Name:;Device Type:;Device Model:;");
    EXPECT_EQ(s.replies, 0) << "no transport, so no reply";
}

// Each case switches off one condition and leaves the other at its default, so either one alone
// must be enough to drop the record. Dropped means not kept for later either: the list stays empty
// after the send.
TEST(KVInternetSend, DroppedWhileReportingIsOffOrOffline) {
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "reporting off");
        SenderScene s;
        if (offline)
            s.device.online = false;
        else
            s.mc->isInternetSend = false;
        s.sender->newSendSetting(Enum_TableName::pellinor_game_playing);
        s.sender->addValue("extra_type", 11);
        s.sender->sendToServer();
        EXPECT_TRUE(s.sender->sentRecords().empty());
        EXPECT_EQ(s.replies, 0);
    }
}

// The dev flag selects both the host and the folder that follows it, so the two addresses differ
// in more than their first part.
TEST(KVInternetSend, ServerAddressComesFromTheSettings) {
    struct Case {
        bool dev;
        const char* url;
    };
    for (const Case c : {Case{false, "https://server.test/appss/index.php/app/kv_data/"},
                         Case{true, "http://dev.test:8888/vormelt/index.php/app/kv_data/"}}) {
        World world;
        SceneNode& root = world.createNode("Game");
        MainControl& mc = root.addComponent<MainControl>();
        KVInternetSend& sender = root.addComponent<KVInternetSend>();
        // The settings are handed over before firstSetting, and the addresses are checked for that
        // order only.
        sender.setServerSettings({"https://server.test", "http://dev.test:8888", c.dev, "11111", "22222"});
        sender.firstSetting(mc);
        EXPECT_EQ(sender.siteURL(), c.url);
    }
}

} // namespace
} // namespace sk
