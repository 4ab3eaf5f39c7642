/*
 * Returns the port's version as a string literal, not to be freed.
 */
#include "zktport/ZktPort.h"

extern "C" const char* zkt_port_version(void) {
    return "3.0";
}
