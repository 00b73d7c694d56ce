#ifndef KAVO_PLATFORM_API_H
#define KAVO_PLATFORM_API_H

// Every function and class the platform offers is exported; everything else stays hidden.
#define KAVO_PLATFORM_API __attribute__((visibility("default")))

#endif
