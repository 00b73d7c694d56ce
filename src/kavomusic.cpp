/*
 * Gives Music an empty destructor defined out of line.
 */
#include <kavo/kavomusic.h>

namespace kavo {

Music::~Music() {}

}
