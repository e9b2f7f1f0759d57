#include "server/RecordStore.h"

#include "server/FormCheck.h"
#include "server/PostgresRecordStore.h"
#include "server/RecordBatcher.h"
#include "server/ReportText.h"
#include "server/SqliteRecordStore.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <ctime>
#include <future>
#include <iomanip>

namespace sk::server {

namespace {

// A column's integer; 0 for anything else (a foreign file's table may hold text where ours hold numbers).
int64_t integer(const std::string& text) {
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

bool RecordStore::isPostgres(std::string_view location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<RecordStore> RecordStore::open(const std::string& location, bool create, std::string& error) {
    if (isPostgres(location))
        return PostgresRecordStore::open(location, create, error);
    const std::string path = location.rfind("sqlite:", 0) == 0 ? location.substr(7) : location;
    return SqliteRecordStore::open(path, create, error);
}

std::string RecordStore::shown(const std::string& location) {
    if (!isPostgres(location))
        return location;
    // postgresql://user:password@host/db: the user stays, the password goes.
    const size_t scheme = location.find("://") + 3;
    const size_t at = location.find('@', scheme);
    const size_t slash = location.find('/', scheme);
    std::string out = location;
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const size_t colon = location.find(':', scheme);
        if (colon != std::string::npos && colon < at)
            out = location.substr(0, colon) + ":***" + location.substr(at);
    }
    // A password given as a query parameter goes too.
    const size_t query = out.find('?');
    if (query != std::string::npos && out.find("password=", query) != std::string::npos)
        out = out.substr(0, query) + "?...";
    return out;
}

RecordStore::RecordStore() = default;
RecordStore::~RecordStore() = default;

void RecordStore::startWriting() {
    batcher_ = std::make_unique<RecordBatcher>(
        [this](const std::vector<NewRecord>& batch) { return writeBatch(batch); });
}

void RecordStore::stopWriting() {
    batcher_.reset();
}

void RecordStore::append(NewRecord record, Done done) {
    if (!batcher_) {
        if (done)
            done(false);
        return;
    }
    batcher_->append(std::move(record), std::move(done));
}

bool RecordStore::add(std::string_view table, std::string_view channel,
                      const std::vector<std::pair<std::string, std::string>>& fields,
                      std::string_view receivedUtc, std::string& error) {
    auto stored = std::make_shared<std::promise<bool>>();
    auto answer = stored->get_future();
    append({std::string(table), std::string(channel), fields, std::string(receivedUtc)},
           [stored](bool ok) { stored->set_value(ok); });
    if (answer.get())
        return true;
    error = batcher_ ? "the records database did not take the record" : "the records database is read-only";
    return false;
}

std::vector<DayCount> RecordStore::countsPerTableAndDay() const {
    Rows rows;
    std::string error;
    std::vector<DayCount> counts;
    if (!select("SELECT substr(received, 1, 10) AS day, tb, count(*) FROM records"
                " GROUP BY day, tb ORDER BY day, tb",
                {}, rows, error))
        return counts;
    for (const auto& row : rows)
        counts.push_back({row[0], row[1], integer(row[2])});
    return counts;
}

std::vector<StoredRow> RecordStore::last(int limit) const {
    Rows rows;
    std::string error;
    std::vector<StoredRow> out;
    if (!select("SELECT id, tb, received, channel, fields FROM records ORDER BY id DESC LIMIT ?1",
                {std::to_string(limit)}, rows, error))
        return out;
    for (const auto& row : rows)
        out.push_back({integer(row[0]), row[1], row[2], row[3], row[4]});
    return out;
}

bool RecordStore::report(std::ostream& out, int limit, std::string& error) const {
    Rows counts;
    Rows rows;
    if (!select("SELECT substr(received, 1, 10) AS day, tb, count(*) FROM records"
                " GROUP BY day, tb ORDER BY day, tb",
                {}, counts, error) ||
        !select("SELECT id, tb, received, channel, fields FROM records ORDER BY id DESC LIMIT ?1",
                {std::to_string(limit)}, rows, error))
        return false;
    const auto safe = [](const std::string& text) { return ReportText::escaped(text); };
    out << "Records per table and day (UTC):\n";
    if (counts.empty())
        out << "  none\n";
    for (const auto& c : counts)
        out << "  " << safe(c[0]) << "  " << std::left << std::setw(26) << safe(c[1]) << std::right << " "
            << c[2] << "\n";
    out << "Last " << rows.size() << " records:\n";
    for (const auto& r : rows)
        out << "  #" << r[0] << "  " << safe(r[2]) << "  " << safe(r[3]) << "  " << safe(r[1]) << "  "
            << safe(r[4]) << "\n";
    return true;
}

void RecordStore::printReport(std::ostream& out, int limit) const {
    std::string error;
    if (!report(out, limit, error))
        out << "cannot read the records: " << ReportText::escaped(error) << "\n";
}

void RecordStore::appendJsonString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += hex[static_cast<unsigned char>(c) >> 4];
                out += hex[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

std::string RecordStore::nowUtc() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    // The text takes 19 characters and a NUL. Its first ten are the day that the index and the
    // count query cut out, so a change of format must change those too.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::string RecordStore::fieldsJson(const std::vector<std::pair<std::string, std::string>>& fields) {
    // Checked records (valid UTF-8, no name twice) are written directly, as the JSON library would
    // write them; anything else goes through the library, which replaces broken bytes and keeps a
    // repeated name once.
    bool plain = true;
    for (std::size_t i = 0; plain && i < fields.size(); ++i) {
        plain = FormCheck::isUtf8(fields[i].first) && FormCheck::isUtf8(fields[i].second);
        for (std::size_t k = 0; plain && k < i; ++k)
            plain = fields[k].first != fields[i].first;
    }
    if (plain) {
        std::string out;
        std::size_t size = 2;
        for (const auto& [name, value] : fields)
            size += name.size() + value.size() + 6;
        out.reserve(size + 16);
        out += '{';
        for (const auto& [name, value] : fields) {
            if (out.size() > 1)
                out += ',';
            appendJsonString(out, name);
            out += ':';
            appendJsonString(out, value);
        }
        out += '}';
        return out;
    }
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [name, value] : fields)
        object[name] = value;
    // Fields were checked as UTF-8; replacing keeps a stray byte from ever failing the write.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace sk::server
