// The launch floor: a bare window made as the game's own is (GLFW, OpenGL ES 3.0 through EGL, GLX where
// EGL gives none), cleared and swapped once. It prints the first swap on the monotonic clock, in the line
// the game prints under SK_REPORT_FIRST_FRAME, so bench/budgets.py launch times both the same way.
#include <GLFW/glfw3.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr unsigned colorBufferBit = 0x00004000; // GL_COLOR_BUFFER_BIT

GLFWwindow* openWindow(int width, int height) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    if (GLFWwindow* w = glfwCreateWindow(width, height, "Floor", nullptr, nullptr))
        return w;
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    return glfwCreateWindow(width, height, "Floor", nullptr, nullptr);
}

} // namespace

int main() {
    if (glfwInit() != GLFW_TRUE) {
        std::fprintf(stderr, "floor: cannot start the window system\n");
        return 1;
    }
    // The game's default window size.
    GLFWwindow* window = openWindow(540, 960);
    if (!window) {
        std::fprintf(stderr, "floor: cannot open a window with OpenGL ES 3.0\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    // Through the context's own entry points, so the program needs no GL library of its own.
    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    auto clearColor = reinterpret_cast<ClearColor>(glfwGetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(glfwGetProcAddress("glClear"));
    if (!clearColor || !clear) {
        std::fprintf(stderr, "floor: no glClear in the context\n");
        glfwTerminate();
        return 1;
    }
    clearColor(0.2f, 0.2f, 0.2f, 1);
    clear(colorBufferBit);
    glfwSwapBuffers(window);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "first frame at monotonic %.3f ms\n",
                 double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
