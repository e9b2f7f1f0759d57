#include "tools/LevelTool.h"

#include <cstdio>

namespace sk {

int runLevelTool(int, char**) {
    std::fprintf(stderr, "level: not built yet\n");
    return 1;
}

} // namespace sk
