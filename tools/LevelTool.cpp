/*
 * Checks level definitions and prints the record parsed from them. runLevelTool picks the command
 * by its first word and takes the definition from the argument itself, standard input, a file or
 * the built-in set. JsonLevelProperties::parse turns that text into a record, which goes to the
 * output stream as JSON, while errors and warnings go to the error stream. Only check adds
 * warnings about element words; show prints the record without them. No state is kept between
 * calls.
 */
#include "tools/LevelTool.h"

#include "engine/services/CappedFile.h"

#include "common/JsonLevelProperties.h"
#include "common/KvFunc.h"
#include "common/LevelFieldReader.h"
#include "flow/BuiltInLevels.h"
#include "tools/TerminalText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iostream>

namespace sk {

namespace {

// A definition is a line of a few kilobytes; this only keeps a wrong file or an endless pipe from
// filling memory.
constexpr size_t kMaxDefinitionBytes = 4u << 20;

constexpr const char* kUsage =
    "usage: stallkeeper level check \"<definition>\"  parse a definition, print its record as JSON, and\n"
    "                                               warn about words the game would skip or default\n"
    "       stallkeeper level check --file PATH     the same, the definition read from a file\n"
    "       stallkeeper level check -               the same, the definition read from standard input\n"
    "       stallkeeper level show N                the built-in definition that level number N plays,\n"
    "                                               then its record (N is the player's level number:\n"
    "                                               the six definitions repeat, so 7 plays 1, and\n"
    "                                               levels below 1 play 1)\n"
    "       stallkeeper level layout N              the level built for definition N as JSON (stalls,\n"
    "                                               spots, cameras, walk rows, exit points, finish),\n"
    "                                               then its layout rules checked\n"
    "       stallkeeper level layout --check FILE [--definition N]\n"
    "                                               check a layout file against a definition\n";

// Keys print in the order they are assigned here, because ordered_json keeps insertion order;
// moving a line moves the key in the output.
nlohmann::ordered_json recordJson(const JsonLevelProperties& r) {
    nlohmann::ordered_json j;
    j["levelNumber"] = r.levelNumber;
    j["levelGameGroundNumber"] = r.levelGameGroundNumber;
    // Made an array outright: a default JSON value is null, so a record without unlocks would
    // print null instead of [].
    auto unlocks = nlohmann::ordered_json::array();
    for (const auto& u : r.openControlValues) {
        nlohmann::ordered_json o;
        o["type"] = static_cast<int32_t>(u.type);
        o["index"] = u.index;
        o["type2"] = static_cast<int32_t>(u.type2);
        o["index2"] = u.index2;
        o["enumReturn"] = static_cast<int32_t>(u.enumReturn);
        unlocks.push_back(std::move(o));
    }
    j["openControlValues"] = std::move(unlocks);
    auto elements = nlohmann::ordered_json::array();
    for (const auto& e : r.strFirstValues)
        elements.push_back(e);
    j["strFirstValues"] = std::move(elements);
    j["nextLevelValue"] = r.nextLevelValue;
    j["elemanlarSiraylaMiAcilsin"] = r.elemanlarSiraylaMiAcilsin;
    j["reklamlarlaAcilabilsinmi"] = r.reklamlarlaAcilabilsinmi;
    j["sadeceReklamlaAcilabilecekToiletSayisi"] = r.sadeceReklamlaAcilabilecekToiletSayisi;
    j["sadeceReklamlaAcilabilecekWaitPointSayisi"] = r.sadeceReklamlaAcilabilecekWaitPointSayisi;
    j["sadeceParaylaAcilabilecekToiletSayisi"] = r.sadeceParaylaAcilabilecekToiletSayisi;
    j["sadeceParaylaAcilabilecekWaitPointSayisi"] = r.sadeceParaylaAcilabilecekWaitPointSayisi;
    return j;
}

// Element values are the definition's own bytes: invalid UTF-8 is shown replaced, never thrown on.
void printRecord(const JsonLevelProperties& r, std::ostream& out) {
    out << recordJson(r).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

// Reads at most kMaxDefinitionBytes; false (with the reason) when there is more.
bool readAll(std::istream& in, std::string& text, std::string& error) {
    text.clear();
    char buf[8192];
    // The last block is usually shorter than the buffer, and read then reports failure although
    // bytes arrived; the gcount test keeps them. With 10000 bytes of input the first pass appends
    // 8192, the second fails but appends 1808, and the third gets 0 and ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, size_t(in.gcount()));
        // Tested after each append, so text can pass the limit by at most one buffer before
        // reading stops; exactly 4194304 bytes are still accepted.
        if (text.size() > kMaxDefinitionBytes) {
            error = "more than " + std::to_string(kMaxDefinitionBytes) + " bytes, not a level definition";
            return false;
        }
    }
    // Reaching the end sets only the eof and fail bits. The bad bit marks a real read error, so a
    // partly read definition is not taken for a whole one.
    if (in.bad()) {
        error = "read failed";
        return false;
    }
    return true;
}

// A definition kept in a file or piped in usually ends with a line break that is not part of it.
void dropLineEnd(std::string& text) {
    // Removes a whole run of line breaks, "\r\n" included; spaces and tabs stay, and text made
    // only of line breaks ends up empty.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
}

// A command line this tool cannot read: the usage, and the exit code of a usage error.
int usage(std::ostream& err) {
    err << kUsage;
    return 2;
}

// The words the game reads from an element record ("kind,index,price,number,type,payment,state"), and
// what it does with any other word: it does not refuse the definition, so the designer is told here.
void warnAboutElements(const JsonLevelProperties& r, std::ostream& err) {
    // Zero-based positions in a record's list of words. A record that is too short is warned about
    // and still examined, so each later test compares the size with the position it reads: with
    // six values the payment word of a toilet is checked but the state word is not.
    constexpr size_t paymentAt = 5, stateAt = 6, valueCount = 7;
    for (size_t i = 0; i < r.strFirstValues.size(); ++i) {
        const auto& values = r.strFirstValues[i];
        const std::string kind = values.empty() ? std::string() : values[0];
        const std::string element = "element " + std::to_string(i);
        if (kind != "toilet" && kind != "waitpoint") {
            err << "warning: " << element << ": kind " << LevelFieldReader::quote(kind)
                << " is not known (toilet or waitpoint); the game skips this record\n";
            continue;
        }
        const std::string named = element + " (" + kind + ")";
        if (values.size() < valueCount) {
            err << "warning: " << named << ": has " << values.size() << " values, needs " << valueCount
                << " (kind,index,price,number,type,payment,state)\n";
        }
        // A stall's number picks a counter in the side-and-number draw, which has room for 0 to 99 only.
        constexpr size_t numberAt = 3;
        if (kind == "toilet" && values.size() > numberAt) {
            int32_t number = 0;
            std::string ignored;
            // A word that readInt refuses gives no warning here, and its message is dropped.
            // Number 99 passes quietly, 100 is reported.
            if (LevelFieldReader::readInt(values[numberAt], "number", number, ignored) &&
                (number < 0 || number > 99))
                err << "warning: " << named << ": stall number " << number
                    << " is outside 0 to 99; customers never ask for it by side and number\n";
        }
        // A waiting spot keeps its own unlock kind: its payment word is not read.
        if (kind == "toilet" && values.size() > paymentAt) {
            const std::string& word = values[paymentAt];
            if (word != "money" && word != "video" && word != "videoonly")
                err << "warning: " << named << ": payment word " << LevelFieldReader::quote(word)
                    << " is not known (money, video or videoonly); the game sells it for money only\n";
        }
        if (values.size() > stateAt) {
            const std::string& word = values[stateAt];
            if (word != "close" && word != "ready" && word != "open")
                err << "warning: " << named << ": state word " << LevelFieldReader::quote(word)
                    << " is not known (close, ready or open); the game starts it closed\n";
        }
    }
}

// Stops with 1 at the parser's error; otherwise the record is printed before the warnings. Since
// warnings leave the result at 0, a script that must react to them has to look at the error
// stream.
int check(std::string_view definition, std::ostream& out, std::ostream& err) {
    const auto result = JsonLevelProperties::parse(definition);
    if (!result.ok) {
        err << "error: " << result.error << "\n";
        return 1;
    }
    printRecord(result.value, out);
    warnAboutElements(result.value, err);
    return 0;
}

// A word that is not a number counts as a usage error and returns 2, while a built-in definition
// that does not parse returns 1. The output is not JSON as a whole: a heading and the definition's
// text come before the record.
int show(const std::string& word, std::ostream& out, std::ostream& err) {
    const auto level = KvFunc::stringToInt(word);
    if (!level) {
        err << "error: level show takes a level number (a whole number such as 7), not "
            << LevelFieldReader::quote(word) << "\n";
        return 2;
    }
    const int number = BuiltInLevels::definitionNumberForLevel(*level);
    const auto text = BuiltInLevels::definition(number);
    const auto result = JsonLevelProperties::parse(text);
    if (!result.ok) {
        err << "error: built-in definition " << number << ": " << result.error << "\n";
        return 1;
    }
    out << "level " << *level << " plays built-in definition " << number << " of " << BuiltInLevels::count
        << "\n"
        << text << "\n";
    printRecord(result.value, out);
    return 0;
}

} // namespace

int runLevelTool(const std::vector<std::string>& args, std::istream& input, std::ostream& out,
                 std::ostream& err) {
    // "--help" wherever it stands ("level check --help"): no definition starts that way.
    if (std::any_of(args.begin(), args.end(),
                    [](const std::string& a) { return a == "--help" || a == "-h"; })) {
        // Help that was asked for is a success on the output stream; the same text through usage()
        // goes to the error stream with 2.
        out << kUsage;
        return 0;
    }
    if (args.empty())
        return usage(err);
    const std::string& command = args[0];
    if (command == "show")
        return args.size() == 2 ? show(args[1], out, err) : usage(err);
    if (command != "check")
        return usage(err);

    // Must come before the general two-word form further down, which would hand "-" to the parser
    // as a definition.
    if (args.size() == 2 && args[1] == "-") {
        std::string text, why;
        if (!readAll(input, text, why)) {
            err << "error: standard input: " << why << "\n";
            return 1;
        }
        dropLineEnd(text);
        return check(text, out, err);
    }
    if (args.size() == 3 && args[1] == "--file") {
        // Capped, and never waiting on a pipe or a device named by mistake.
        std::string text, why;
        if (!CappedFile::read(args[2], kMaxDefinitionBytes, text, why)) {
            err << "error: " << TerminalText::escaped(args[2]) << ": cannot read the file (" << why << ")\n";
            return 1;
        }
        dropLineEnd(text);
        return check(text, out, err);
    }
    // A lone "--file" lacks its path, so it is kept out here and falls through to the usage error
    // instead of being parsed as a definition.
    if (args.size() == 2 && args[1] != "--file")
        return check(args[1], out, err);
    return usage(err);
}

// argv must already be past the program name and the word "level", since copying starts at element
// 0. Exceptions from the overload with streams, which lets them through, become a message and exit
// code 1 here.
int runLevelTool(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i]);
    try {
        return runLevelTool(args, std::cin, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
}

} // namespace sk
