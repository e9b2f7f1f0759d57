/*
 * Collects name/value pairs for one table and posts them to the server as a form. After
 * firstSetting has worked out the address, a caller uses newSendSetting, then addValue as often as
 * needed, then sendToServer. That last step appends the standard fields to the same two lists,
 * keeps a copy in sent_ and passes the form to sendingRoutine. The reply arrives later in a
 * callback, which gives its text to the listeners.
 */
#include "services/KVInternetSend.h"

#include "common/KvFunc.h"
#include "engine/core/Log.h"
#include "engine/services/FormBody.h"
#include "engine/services/PlatformServices.h"
#include "services/KvPrefs.h"
#include "services/ServicesRoot.h"

#include <ctime>

namespace sk {

namespace {

// The machine's local date and time, for programs that give no device facts.
std::string localDateAndTime() {
    // %x and %X follow the program's C locale; in the default one the result looks like mm/dd/yy
    // hh:mm:ss.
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

PlatformServices* servicesOf(const Ref<ServicesRoot>& mc) {
    const ServicesRoot* m = mc.get();
    return m ? m->platform() : nullptr;
}

} // namespace

void KVInternetSend::firstSetting(ServicesRoot& mc_) {
    mc = mc_;
    // Settings given through setServerSettings win over the platform's; with them, or with no
    // platform, the address is put together at the end of this method.
    if (!settingsGiven_ && mc_.platform()) {
        const GameSettings& s = mc_.platform()->settings;
        settings_.host = s.serverUrl;
        settings_.devHost = s.developmentServerUrl;
        settings_.useDevServer = false;
        settings_.formValue1 = s.formValues[0];
        settings_.formValue2 = s.formValues[1];
        // Records only go where the agreed values can be sent too; anything else turns reporting off.
        sendSiteURL = s.reportBaseUrl(false);
        return;
    }
    const std::string& host = settings_.useDevServer ? settings_.devHost : settings_.host;
    // An empty host must give an empty address, which sendingRoutine takes as reporting off; the
    // path alone would look like a usable one. Both paths begin with a slash, so the host is given
    // without one at its end.
    sendSiteURL = host.empty() ? "" : host + (settings_.useDevServer ? devSitePath : sitePath);
}

// sendToServer leaves the lists filled, so each record has to start here; otherwise the next one
// would carry the old fields and a second set of standard ones.
void KVInternetSend::newSendSetting(Enum_TableName tableName_) {
    tableName = tableName_;
    names.clear();
    values.clear();
}

// names and values grow together, and the same position in both makes a pair. A repeated name is
// kept and sent twice.
void KVInternetSend::addValue(const std::string& name, const std::string& value) {
    names.push_back(name);
    values.push_back(value);
}

// Without this overload a string literal would pick the bool one, since pointer to bool is a
// built-in conversion and beats the one to std::string: "abc" would be sent as "1". A null pointer
// becomes an empty value.
void KVInternetSend::addValue(const std::string& name, const char* value) {
    addValue(name, std::string(value ? value : ""));
}

void KVInternetSend::addValue(const std::string& name, bool value) {
    addValue(name, std::string(value ? "1" : "0"));
}

void KVInternetSend::addValue(const std::string& name, int32_t value) {
    addValue(name, std::to_string(value));
}

// Empty functions are refused here, which lets the reply callback call each listener without a
// test.
void KVInternetSend::addEvent_delegate_getToServerData(Delegate_getToServerData listener) {
    if (listener)
        delegate_getToServerData.push_back(std::move(listener));
}

// The device's own answer comes first; the general check serves programs that have no device
// facts.
bool KVInternetSend::deviceOnline() const {
    if (PlatformServices* s = servicesOf(mc); s && s->device)
        return s->device->isOnline();
    return KvFunc::isInternet(world());
}

// When reporting is off or the device is offline the record is neither kept in sent_ nor tried
// again later.
void KVInternetSend::sendToServer() {
    ServicesRoot* m = mc.get();
    if (!m || !m->reportsSwitchedOn())
        return;
    sendType = Enum_SendType::add;
    if (!deviceOnline())
        return;
    // Must run before the copy and before formAdding, since both read the lists this call extends.
    addStandarValues();

    SentRecord record;
    record.table = tableName;
    for (size_t i = 0; i < names.size(); ++i)
        record.fields.emplace_back(names[i], values[i]);
    sent_.push_back(std::move(record));

    sendingRoutine(formAdding(), sendSiteURL);
}

void KVInternetSend::sendingRoutine(std::vector<std::pair<std::string, std::string>> form,
                                    const std::string& baseUrl) {
    PlatformServices* services = servicesOf(mc);
    HttpClient* http = services ? services->http.get() : nullptr;
    // No server address (reporting off) or no client: the record is dropped without a trace.
    if (baseUrl.empty() || !http)
        return;

    // The base address ends with a slash, so a record of type add goes to the base followed by
    // "add/".
    const std::string url = baseUrl + std::string(enumName(sendType)) + "/";
    const std::string table(enumName(tableName));
    FormBody body;
    for (const auto& [name, value] : form)
        body.add(name, value);
    Log::write("url : " + url + " - " + table);
    Log::write(url);

    // The reply may come after this sender is gone (the game is shutting down); then it is dropped.
    Ref<KVInternetSend> self(*this);
    // The table name is captured by value because tableName may already belong to a newer record
    // when the reply comes.
    http->post(url, body.encoded(), FormBody::contentType, [self, table](const HttpResult& result) {
        KVInternetSend* sender = self.get();
        if (!sender)
            return;
        if (result.kind == HttpResultKind::success) {
            Log::write("Form upload complete! : " + table + " , " + result.text);
        } else {
            // A failure without an error text is logged under the name of its kind.
            Log::write(result.error.empty() ? std::string(httpResultKindName(result.kind)) : result.error);
            Log::write("Form upload errror!" + table + " , " + result.text);
        }
        // A copy: a listener may add another listener, or the last Ref may go while they run.
        const auto listeners = sender->delegate_getToServerData;
        // Listeners run after failures too and get only the text, so they cannot see from the call
        // whether the post succeeded.
        for (const auto& listener : listeners)
            listener(result.text);
    });
}

void KVInternetSend::addStandarValues() {
    const ServicesRoot* m = mc.get();
    const KvPrefs* prefs = m ? m->prefs() : nullptr;
    const PlatformServices* services = m ? m->platform() : nullptr;
    const DeviceFacts* device = services ? services->device.get() : nullptr;
    // Without preferences the default player values are sent, so the same field names are there in
    // either case.
    GameJson player;
    if (prefs)
        player = prefs->gameJson;
    addValue("vl_platform", KvFunc::platform_String());
    addValue("vl_user_local_id", player.userLocalID);
    addValue("vl_versiyon", m ? m->buildVersion() : 0);
    addValue("vl_user_device_date",
             device ? device->shortDate() + " " + device->longTime() : localDateAndTime());
    addValue("vl_versiyon_ilk", player.firstVersion);
    // Three labelled parts in one value; without a device it reads "Device Name:;Device
    // Type:;Device Model:;".
    addValue("vl_user_other", "Device Name:" + (device ? device->deviceName() : std::string()) + ";" +
                                  "Device Type:" + (device ? device->deviceType() : std::string()) + ";" +
                                  "Device Model:" + (device ? device->deviceModel() : std::string()) + ";");
    addValue("vl_acilis_sayisi", player.isOpeningGameCount);
    addValue("vl_acilis_gun_sayisi", player.isOpeningGameDayCount);
    addValue("vl_language", device ? device->systemLanguage() : std::string("English"));
}

// All pairs share the keys "names[]" and "values[]", so only their order ties a name to its value.
// A level_no of 5 gives names[]=level_no directly followed by values[]=5.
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
