/*
 * Gives Music_Manager an empty destructor defined out of line.
 */
#include <kavo/kavomusicmanager.h>

namespace kavo {

Music_Manager::~Music_Manager() {}

}
