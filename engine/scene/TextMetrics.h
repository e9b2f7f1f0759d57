#pragma once
// How wide a line of text is drawn, known on the CPU without a renderer: for layout checks and
// screen-space placement of labels.

#include <memory>
#include <string_view>

namespace sk {

class TextMetrics {
  public:
    virtual ~TextMetrics() = default;
    // The width of one line of UTF-8 text drawn with lines `lineHeight` tall, in the same units.
    virtual float lineWidth(std::string_view utf8, float lineHeight) const = 0;

    // The measurer in use: the one installed (a program that has its font), else `estimate()`.
    static const TextMetrics& current();
    // Null puts the estimate back.
    static void install(std::shared_ptr<const TextMetrics> metrics);
    // Without the font: digits 0.55 of the line height, a space 0.28, anything else 0.68; wider than
    // the game's font (DejaVu Sans) draws the labels' texts (prices, "AD"), so a check made with it
    // errs on the side of room (only the widest letters, W and M, are wider in the font).
    static const TextMetrics& estimate();
};

} // namespace sk
