#pragma once
// `stallkeeper prefs dump [--data-dir D]`: prints what the persistent store holds.

namespace sk {

// args are the words after "prefs"; returns the exit code.
int runPrefsTool(int argc, char** argv);

} // namespace sk
