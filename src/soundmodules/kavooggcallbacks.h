#ifndef KAVO_OGG_CALLBACKS_H
#define KAVO_OGG_CALLBACKS_H

#include <cstddef>

#include <tremor/ivorbisfile.h>

namespace kavo {

struct Container_File;

// Tremor's data source over a Container_File, bounded by its container. Each answers -1 (ogg_read: the
// all-ones size) for a null source.

// Copies at most item_size * item_count bytes from the position; answers the whole items copied.
size_t ogg_read(void* destination, size_t item_size, size_t item_count, void* source);
// Uses the offset's low 32 bits; origin 1 is the position, 2 the end, anything else the start. The
// target is clamped to the data, and the answer is 0 either way.
int ogg_seek(void* source, ogg_int64_t offset, int origin);
// Deletes the Container_File (not its container).
int ogg_close(void* source);
long ogg_tell(void* source);

int open_ogg(Container_File* source, OggVorbis_File* vorbis, const char* initial, long initial_bytes);

}

#endif
