// Holds a picture against a stored one: the same size, and at most a given share of the pixels
// differing in any channel by more than a given amount.
//   picture_compare STORED.png TAKEN.png [MAX_SHARE [MAX_DIFF]]   (defaults 0.01 and 8 of 255)
// Exit code 0 when they match, 1 when they do not (the figures printed), 2 when a file cannot be read.

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

struct Picture {
    int width = 0, height = 0;
    unsigned char* pixels = nullptr;
    explicit Picture(const char* path) {
        int channels = 0;
        pixels = stbi_load(path, &width, &height, &channels, 4);
    }
    ~Picture() { stbi_image_free(pixels); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: picture_compare STORED.png TAKEN.png [MAX_SHARE [MAX_DIFF]]\n");
        return 2;
    }
    const double maxShare = argc > 3 ? std::atof(argv[3]) : 0.01;
    const int maxDiff = argc > 4 ? std::atoi(argv[4]) : 8;
    const Picture stored(argv[1]), taken(argv[2]);
    for (const auto& [p, path] : {std::pair{&stored, argv[1]}, std::pair{&taken, argv[2]}})
        if (!p->pixels) {
            std::fprintf(stderr, "picture_compare: cannot read %s\n", path);
            return 2;
        }
    if (stored.width != taken.width || stored.height != taken.height) {
        std::printf("sizes differ: stored %d x %d, taken %d x %d\n", stored.width, stored.height, taken.width,
                    taken.height);
        return 1;
    }
    const long count = long(stored.width) * stored.height;
    long differing = 0;
    for (long i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(stored.pixels[i * 4 + c]) - int(taken.pixels[i * 4 + c])) > maxDiff) {
                ++differing;
                break;
            }
    const double share = double(differing) / double(count);
    std::printf("%ld of %ld pixels (%.3f %%) differ by more than %d of 255; at most %.3f %% may\n", differing,
                count, share * 100, maxDiff, maxShare * 100);
    return share <= maxShare ? 0 : 1;
}
