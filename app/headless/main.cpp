/*
 * Sets up the process first; the driver's result becomes the exit code.
 */
#include "app/headless/Driver.h"
#include "engine/backends/native/ProcessSwitches.h"

int main(int argc, char** argv) {
    sk::ProcessSwitches::setUp();
    return sk::runDriver(argc, argv);
}
