/*
 * Estimates a line's width from per-character shares and holds the measurer that current returns,
 * falling back to the estimate when none is installed.
 */
#include "engine/scene/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

class EstimatedTextMetrics : public TextMetrics {
  public:
    float lineWidth(std::string_view utf8, float lineHeight) const override {
        float width = 0;
        for (unsigned char c : utf8) {
            if ((c & 0xC0) == 0x80)
                continue; // a UTF-8 continuation byte: its character is counted once
            // For "AD 5" this sums 0.68 + 0.68 + 0.28 + 0.55 = 2.19, which gives 4.38 at a line
            // height of 2.
            width += c >= '0' && c <= '9' ? 0.55f : c == ' ' ? 0.28f : 0.68f;
        }
        return std::isfinite(lineHeight) ? width * std::max(lineHeight, 0.0f) : 0.0f;
    }
};

std::shared_ptr<const TextMetrics>& installed() {
    static std::shared_ptr<const TextMetrics> metrics;
    return metrics;
}

} // namespace

const TextMetrics& TextMetrics::estimate() {
    static const EstimatedTextMetrics metrics;
    return metrics;
}

const TextMetrics& TextMetrics::current() {
    const auto& m = installed();
    return m ? *m : estimate();
}

// A reference from an earlier current call must not be used after this, since the old measurer can
// be released here.
void TextMetrics::install(std::shared_ptr<const TextMetrics> metrics) {
    installed() = std::move(metrics);
}

} // namespace sk
