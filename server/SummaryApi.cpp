/*
 * Serves a JSON summary of the stored records behind a bearer token. answer() checks the path, the
 * method, the query and then the token, and only a request that passes them all reaches summary(),
 * which runs six SELECTs on the store and assembles their rows. One failed query fails the whole
 * summary, and the client then sees a plain 503 without the store's error text. summary() itself
 * checks no token, so a direct caller has to be entitled to the data.
 */
#include "server/SummaryApi.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sk::server {
namespace {

// The sizes are compared first because this form of std::equal reads as many characters of `b` as
// `a` has.
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

SummaryApi::Reply text(int status, std::string body) {
    SummaryApi::Reply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"Cache-Control", "no-store"}};
    reply.body = std::move(body);
    return reply;
}

// Store rows hold text, so counts are parsed back here. Text that does not start with a number, or
// one too large for 64 bits, leaves the 0; parsing stops at the first character that does not fit.
int64_t number(const std::string& text) {
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

// The store is kept by reference and must outlive this object.
SummaryApi::SummaryApi(const RecordStore& store, std::string token)
    : store_(store), token_(std::move(token)) {}

// A difference in length is recorded up front, so neither a prefix of the token nor the token with
// extra characters can match. The volatile keeps the compiler from turning the loop into an early
// exit.
bool SummaryApi::sameToken(std::string_view given, std::string_view expected) {
    // Every byte of the expected token is looked at whatever the given one holds.
    volatile unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Past the end of a shorter `given` a zero stands in, which keeps the read in bounds while
        // the loop still runs to the full expected length.
        const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference = difference | (g ^ static_cast<unsigned char>(expected[i]));
    }
    // An empty expected token matches nothing, not even an empty given one.
    return !expected.empty() && difference == 0;
}

SummaryApi::Reply SummaryApi::answer(std::string_view method, std::string_view target, std::string_view query,
                                     const Headers& headers) const {
    // A switched-off API answers exactly like an unknown path.
    if (!enabled() || target != path)
        return text(404, "not found");
    if (method != "GET" && method != "HEAD") {
        Reply reply = text(405, "GET only");
        reply.headers.emplace_back("Allow", "GET, HEAD");
        return reply;
    }
    std::string by = "day";
    bool byGiven = false;
    // Takes one pair per pass and shortens the query. Empty pairs, as in "by=day&&", are skipped,
    // while an unknown name, a second "by" or another value ends in a 400 instead of falling back
    // to the default.
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty())
            continue;
        const size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        // Refused before the Authorization header is looked at, so a request with a correct header
        // fails as well if its address carries a token.
        if (equalNoCase(name, "token") || equalNoCase(name, "access_token") || equalNoCase(name, "key"))
            return text(400, "the token goes in the Authorization header, never in the address");
        if (name != "by" || byGiven || (value != "day" && value != "hour"))
            return text(400, "the only parameter is by=day or by=hour");
        by = std::string(value);
        byGiven = true;
    }
    // Points into the caller's headers; when the header is repeated, the last one counts.
    const std::pair<std::string, std::string>* authorization = nullptr;
    for (const auto& header : headers)
        if (equalNoCase(header.first, "Authorization"))
            authorization = &header;
    if (!authorization) {
        Reply reply = text(401, "a bearer token is needed");
        reply.headers.emplace_back("WWW-Authenticate", "Bearer");
        return reply;
    }
    const std::string_view value = authorization->second;
    // "Bearer " is 7 characters, so a longer value has at least one character of token. The scheme
    // may be in any case, but the token must match exactly.
    const bool bearer = value.size() > 7 && equalNoCase(value.substr(0, 7), "Bearer ");
    if (!bearer || !sameToken(value.substr(7), token_))
        return text(403, "wrong token");
    Reply reply;
    std::string error;
    if (!summary(by, reply.body, error))
        return text(503, "the records cannot be read now");
    reply.headers = {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}};
    // A HEAD still runs the queries, so its status is the one a GET would get.
    if (method == "HEAD")
        reply.body.clear();
    return reply;
}

// Builds the six statements, runs them, then turns the rows into JSON. Fields are reached through
// fieldSql() and integerSql(), so the store decides how they are written in its SQL dialect.
// `json` is assigned only on success.
bool SummaryApi::summary(std::string_view by, std::string& json, std::string& error) const {
    // The SQL is this program's own text: field names are constants, and nothing from the request
    // reaches it (`by` only picks one of two bucket expressions).
    const auto field = [this](const char* alias, const char* name) { return store_.fieldSql(alias, name); };
    const auto integer = [this](const std::string& e) { return store_.integerSql(e); };
    // Relies on `received` being text that starts with a 10-character day, one separator and a
    // two-digit hour; any `by` other than "hour" groups by day. The openings query first reduces
    // each player to one row per bucket, so three openings in a day count once: of five players
    // with one new, the row says 1 new and 4 returning.
    const std::string bucket =
        by == "hour" ? "substr(r.received, 1, 13) || ':00'" : "substr(r.received, 1, 10)";

    // A player is new in a bucket when one of its openings there was the device's first start-up.
    const std::string openings =
        "SELECT b, sum(is_new), count(*) - sum(is_new) FROM (SELECT " + bucket + " AS b, " +
        field("r", "vl_user_local_id") + " AS player, max(CASE WHEN " + field("r", "vl_acilis_sayisi") +
        " = '1' THEN 1 ELSE 0 END) AS is_new FROM records r WHERE r.tb = 'pellinor_app_opening' AND " +
        field("r", "vl_user_local_id") + " IS NOT NULL GROUP BY b, player) o GROUP BY b ORDER BY b";
    // Level starts (0, resumed 2) and finishes (1) carry the player's level.
    const std::string funnel = "SELECT lvl, count(DISTINCT player) FROM (SELECT " +
                               integer(field("r", "extra_value")) + " AS lvl, " +
                               field("r", "vl_user_local_id") +
                               " AS player FROM records r WHERE r.tb = 'pellinor_game_completed') f"
                               " WHERE lvl > 0 AND player IS NOT NULL GROUP BY lvl ORDER BY lvl";
    // A purchase's own level field is the level object's, always 1; the player's level is that of its
    // latest level start before the purchase (the field only when there is none).
    const std::string purchases =
        "SELECT lvl, sum(CASE WHEN code IN (11, 12) THEN 1 ELSE 0 END),"
        " sum(CASE WHEN code IN (21, 22) THEN 1 ELSE 0 END) FROM (SELECT " +
        integer(field("p", "extra_type")) + " AS code, coalesce((SELECT " +
        integer(field("s", "extra_value")) +
        " FROM records s WHERE s.tb = 'pellinor_game_completed' AND s.id < p.id AND " +
        field("s", "vl_user_local_id") + " = " + field("p", "vl_user_local_id") + " AND " +
        field("s", "extra_type") + " IN ('0', '2') ORDER BY s.id DESC LIMIT 1), " +
        integer(field("p", "extra_value")) +
        ") AS lvl FROM records p WHERE p.tb = 'pellinor_game_playing') x"
        " WHERE code IN (11, 12, 21, 22) AND lvl IS NOT NULL GROUP BY lvl ORDER BY lvl";
    // A rewarded video watched to the end is what makes the game report a video unlock or ad customer.
    const std::string rewarded = "SELECT count(*) FROM records r WHERE r.tb = 'pellinor_game_playing' AND " +
                                 integer(field("r", "extra_type")) + " IN (21, 22, 41)";
    const std::string requests = "SELECT count(*) FROM records r WHERE r.tb = 'pellinor_ads_showing'";
    // Values below -2 and nulls are dropped here, so the outcome labels further down need to cover
    // only -2, -1 and from 0 up.
    const std::string rating = "SELECT s, count(*) FROM (SELECT " + integer(field("r", "star_count")) +
                               " AS s FROM records r WHERE r.tb = 'pellinor_rate_us') x"
                               " WHERE s IS NOT NULL AND s >= -2 GROUP BY s ORDER BY s";

    RecordStore::Rows o, f, p, w, q, s;
    // The || stops at the first query that fails, so `error` comes from that one and the later
    // queries are not run.
    if (!store_.select(openings, {}, o, error) || !store_.select(funnel, {}, f, error) ||
        !store_.select(purchases, {}, p, error) || !store_.select(rewarded, {}, w, error) ||
        !store_.select(requests, {}, q, error) || !store_.select(rating, {}, s, error))
        return false;

    using Json = nlohmann::ordered_json;
    // The ordered type keeps keys in the order they are added, so the output's layout follows the
    // statements below.
    Json out = Json::object();
    out["by"] = std::string(by);
    out["openings"] = Json::array();
    for (const auto& row : o)
        out["openings"].push_back({{"t", row[0]}, {"new", number(row[1])}, {"returning", number(row[2])}});
    out["funnel"] = Json::array();
    for (const auto& row : f)
        out["funnel"].push_back({{"level", number(row[0])}, {"players", number(row[1])}});
    out["purchases"] = Json::array();
    for (const auto& row : p)
        out["purchases"].push_back(
            {{"level", number(row[0])}, {"money", number(row[1])}, {"video", number(row[2])}});
    // The game reports an ad request, not how the show ended, nor which kind it was: only a rewarded
    // video watched to the end is known (by what it unlocked). What is not known is null, not 0.
    const Json unknown = {{"completed", nullptr}, {"skipped", nullptr}, {"failed", nullptr}};
    // A copy of the all-null object in which only "completed" is replaced; the other two stay
    // null.
    Json rewardedShows = unknown;
    rewardedShows["completed"] = w.empty() ? 0 : number(w[0][0]);
    out["ads"] = {{"interstitial", unknown}, {"rewarded", rewardedShows}};
    out["adRequests"] = q.empty() ? 0 : number(q[0][0]);
    out["rating"] = Json::array();
    // -2 becomes "never", -1 "later", and a value from 0 up its own label, so 5 gives "like 5".
    for (const auto& row : s) {
        const int64_t stars = number(row[0]);
        const std::string outcome = stars == -2   ? "never"
                                    : stars == -1 ? "later"
                                                  : "like " + std::to_string(stars);
        out["rating"].push_back({{"outcome", outcome}, {"count", number(row[1])}});
    }
    json = out.dump();
    return true;
}

} // namespace sk::server
