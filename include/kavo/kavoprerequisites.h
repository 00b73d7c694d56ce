#ifndef KAVO_PREREQUISITES_H
#define KAVO_PREREQUISITES_H

#include <cstdint>

// Exported classes and functions of the engine; everything else is hidden.
#define KAVO_API __attribute__((visibility("default")))

#endif
