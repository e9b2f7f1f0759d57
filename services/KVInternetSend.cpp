#include "services/KVInternetSend.h"

#include "common/KvFunc.h"
#include "flow/MainControl.h"
#include "services/KvPrefs.h"

#include <ctime>

namespace sk {

namespace {

// The device's local date and time, read separately as the server expects them.
std::string localDateAndTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return "";
    char date[64] = {};
    char time[64] = {};
    std::strftime(date, sizeof date, "%x", &local);
    std::strftime(time, sizeof time, "%X", &local);
    return std::string(date) + " " + time;
}

} // namespace

void KVInternetSend::firstSetting(MainControl& mc_) {
    mc = mc_;
    sendSiteURL = settings_.useDevServer ? settings_.devHost + devSitePath : settings_.host + sitePath;
}

void KVInternetSend::newSendSetting(Enum_TableName tableName_) {
    tableName = tableName_;
    names.clear();
    values.clear();
}

void KVInternetSend::addValue(const std::string& name, const std::string& value) {
    names.push_back(name);
    values.push_back(value);
}

void KVInternetSend::addValue(const std::string& name, const char* value) {
    addValue(name, std::string(value ? value : ""));
}

void KVInternetSend::addValue(const std::string& name, bool value) {
    addValue(name, std::string(value ? "1" : "0"));
}

void KVInternetSend::addValue(const std::string& name, int32_t value) {
    addValue(name, std::to_string(value));
}

void KVInternetSend::addEvent_delegate_getToServerData(Delegate_getToServerData listener) {
    if (listener)
        delegate_getToServerData.push_back(std::move(listener));
}

void KVInternetSend::sendToServer() {
    MainControl* m = mc.get();
    if (!m || !m->isInternetSend)
        return;
    sendType = Enum_SendType::add;
    if (!KvFunc::isInternet())
        return;
    addStandarValues();

    SentRecord record;
    record.table = tableName;
    for (size_t i = 0; i < names.size(); ++i)
        record.fields.emplace_back(names[i], values[i]);
    sent_.push_back(std::move(record));
    // No transport posts the form yet: the record stays in sentRecords(), no listener hears a reply,
    // exactly as when nothing could be sent.
}

void KVInternetSend::addStandarValues() {
    const MainControl* m = mc.get();
    const KvPrefs* prefs = m ? m->kvPrefs.get() : nullptr;
    GameJson player;
    if (prefs)
        player = prefs->gameJson;
    addValue("vl_platform", KvFunc::platform_String());
    addValue("vl_user_local_id", player.userLocalID);
    addValue("vl_versiyon", m ? m->version : 0);
    addValue("vl_user_device_date", localDateAndTime());
    addValue("vl_versiyon_ilk", player.firstVersion);
    // The device facts come with the platform services; until then they are empty.
    addValue("vl_user_other",
             std::string("Device Name:") + ";" + "Device Type:" + ";" + "Device Model:" + ";");
    addValue("vl_acilis_sayisi", player.isOpeningGameCount);
    addValue("vl_acilis_gun_sayisi", player.isOpeningGameDayCount);
    addValue("vl_language", std::string("English"));
}

std::vector<std::pair<std::string, std::string>> KVInternetSend::formAdding() const {
    std::vector<std::pair<std::string, std::string>> form;
    form.emplace_back("tb", std::string(enumName(tableName)));
    for (size_t i = 0; i < names.size(); ++i) {
        form.emplace_back("names[]", names[i]);
        form.emplace_back("values[]", values[i]);
    }
    form.emplace_back("kv[]", settings_.formValue1);
    form.emplace_back("kv[]", settings_.formValue2);
    return form;
}

} // namespace sk
