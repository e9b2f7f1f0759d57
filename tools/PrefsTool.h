#pragma once
// `stallkeeper prefs dump [--data-dir D]`: prints what the persistent store holds.

#include <iosfwd>
#include <string>
#include <vector>

namespace sk {

// args are the words after "prefs"; returns the exit code (0 ok, 1 the store cannot be read, 2 a usage
// error).
int runPrefsTool(int argc, char** argv);

// The same with its streams given: `out` and `err` get what would be printed.
int runPrefsTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace sk
