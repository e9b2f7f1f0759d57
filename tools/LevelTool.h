#pragma once
// `stallkeeper level check|show ...`: level definitions made visible to the people who design levels.

#include <iosfwd>
#include <string>
#include <vector>

namespace sk {

// args are the words after "level"; returns the exit code (0 ok, also with warnings; 1 a definition
// that cannot be read; 2 a usage error).
int runLevelTool(int argc, char** argv);

// The same with its streams given: `input` serves "check -", `out` and `err` get what would be printed.
int runLevelTool(const std::vector<std::string>& args, std::istream& input, std::ostream& out,
                 std::ostream& err);

} // namespace sk
