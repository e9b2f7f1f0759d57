#pragma once
// The GL driver's libraries loaded on a worker thread while the program does other work, so that
// making the window's context finds them in memory: on Mesa, loading the driver and the compiler it
// links is most of the time a context takes.

#include <thread>
#include <vector>

namespace sk {

class GlDriverWarmup {
  public:
    // Starts loading. Nothing else may be loaded meanwhile without waiting for it (the dynamic loader
    // does one load at a time), so start it once the window system is up.
    GlDriverWarmup();
    // Waits for the loading, then lets go of the libraries (the driver keeps its own hold on them).
    ~GlDriverWarmup();
    GlDriverWarmup(const GlDriverWarmup&) = delete;
    GlDriverWarmup& operator=(const GlDriverWarmup&) = delete;

    // Waits for the loading to end.
    void finish();

  private:
    std::thread worker_;
    std::vector<void*> handles_; // written by the worker until finish()
};

} // namespace sk
