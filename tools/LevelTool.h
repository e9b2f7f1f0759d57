#pragma once
// `stallkeeper level check|show ...`: level definitions made visible to the people who design levels.

namespace sk {

// args are the words after "level"; returns the exit code (0 ok, 1 bad definition or usage).
int runLevelTool(int argc, char** argv);

} // namespace sk
