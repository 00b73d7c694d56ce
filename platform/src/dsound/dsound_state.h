#ifndef KAVO_PLATFORM_DSOUND_DSOUND_STATE_H
#define KAVO_PLATFORM_DSOUND_DSOUND_STATE_H

#include <dsound.h>

#include <string>

// Process-wide DirectSound state the test controls reach: injected failures and object accounting.
// Guarded by the audio core's lock.
namespace kavo_platform::dsound {

class Direct_Sound;

// The injected failure for the named call, or DS_OK; consumed by the call.
HRESULT take_injected_failure(const char* name);
// False for a name that is not a DirectSound call that can fail.
bool inject_failure(const std::string& name, HRESULT hr);

void count_buffer(int delta);
int buffer_count();
void count_direct_sound(Direct_Sound* object, int delta);
int direct_sound_count();
Direct_Sound* last_direct_sound();

}

#endif
