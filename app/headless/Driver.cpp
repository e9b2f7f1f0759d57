#include "app/headless/Driver.h"

#include "app/headless/HeadlessDemo.h"
#include "tools/LevelTool.h"
#include "tools/PrefsTool.h"

#include <cstring>

namespace sk {

std::optional<int> runToolCommand(int argc, char** argv) {
    if (argc < 2)
        return std::nullopt;
    if (std::strcmp(argv[1], "level") == 0)
        return runLevelTool(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "prefs") == 0)
        return runPrefsTool(argc - 2, argv + 2);
    return std::nullopt;
}

int runDriver(int argc, char** argv) {
    if (auto rc = runToolCommand(argc, argv))
        return *rc;
    return runHeadlessDemo(argc, argv);
}

} // namespace sk
