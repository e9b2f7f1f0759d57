// The level layout reader (a designer's JSON floor plan), then the data rules the layout command
// checks on what it read.

#include "FuzzCheck.h"

#include "common/JsonLevelProperties.h"
#include "flow/BuiltInLevels.h"
#include "prefabs/LayoutRules.h"
#include "prefabs/LevelLayout.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace sk;
using fuzz::require;

namespace {

bool sane(Vec3 v) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > 1e6f)
            return false;
    return true;
}

bool sane(const LevelLayout::Box& box) {
    return sane(box.center) && sane(box.size) && box.size.x > 0 && box.size.y > 0 && box.size.z > 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    LevelLayout layout;
    layout.name = "before";
    std::string error;
    if (!readLevelLayout(text, layout, error)) {
        require(!error.empty(), "a refused layout says why");
        require(fuzz::printable(error), "the reason holds no control byte");
        require(layout.name == "before" && layout.cameras.empty(), "a refused layout changes nothing");
        return 0;
    }

    // What the level builder relies on: finite, bounded numbers, boxes with volume, rows with points.
    for (const auto& c : layout.cameras)
        require(sane(c.position) && sane(c.euler), "camera poses are finite");
    for (const auto& s : layout.stalls)
        require(sane(s.position) && std::isfinite(s.yaw) && s.area >= 0, "stalls are placed");
    for (const auto& s : layout.spots)
        require(sane(s.position) && std::isfinite(s.yaw) && s.area >= 0, "spots are placed");
    for (const auto& row : layout.walkRows) {
        require(!row.empty(), "walk rows have points");
        for (const Vec3& p : row)
            require(sane(p) && p.z == row.front().z, "a walk row keeps one z");
    }
    for (const Vec3& p : layout.exitPoints)
        require(sane(p), "exit points are finite");
    require(sane(layout.exitVolume) && sane(layout.nextAreaVolume) && sane(layout.floor),
            "boxes have volume");
    for (const auto& d : layout.decor)
        require(sane(d.position) && sane(d.size), "decor is finite");

    // The layout command checks a layout against the built-in definition of its ground.
    const int number = layout.ground >= 1 && layout.ground <= BuiltInLevels::count ? layout.ground : 1;
    const auto definition = JsonLevelProperties::parse(BuiltInLevels::definition(number));
    require(definition.ok, "built-in definitions read");
    for (const auto& v : LayoutRules::checkData(layout, definition.value))
        require(!v.message().empty(), "a broken rule is named");
    return 0;
}
