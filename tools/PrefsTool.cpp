#include "tools/PrefsTool.h"

#include <cstdio>

namespace sk {

int runPrefsTool(int, char**) {
    std::fprintf(stderr, "prefs: not built yet\n");
    return 1;
}

} // namespace sk
