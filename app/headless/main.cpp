/*
 * Hands the arguments to runDriver and returns its exit code.
 */
#include "app/headless/Driver.h"

int main(int argc, char** argv) {
    return sk::runDriver(argc, argv);
}
