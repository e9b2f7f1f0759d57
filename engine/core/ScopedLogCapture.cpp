/*
 * Construction routes log lines into a shared memory sink; destruction detaches it.
 */
#include "engine/core/ScopedLogCapture.h"

#include "engine/core/Log.h"

namespace sk {

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<MemoryLogSink>()) {
    Log::addSink(sink_);
    Log::setConsole(false);
}

ScopedLogCapture::~ScopedLogCapture() {
    Log::removeSink(sink_);
    // Switched on whatever its setting was before construction.
    Log::setConsole(true);
}

} // namespace sk
