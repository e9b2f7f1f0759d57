#pragma once
// `stallkeeper level layout N` and `level layout --check FILE [--definition N]`: the built level of a
// definition as JSON, and the playability rules checked on a layout file.

#include <iosfwd>
#include <string>
#include <vector>

namespace sk {

// args are the words after "layout"; returns the exit code (0 ok, 1 rules broken or bad file, 2 usage).
int runLayoutTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace sk
