/*
 * Gives Resource an empty destructor defined out of line.
 */
#include <kavo/kavoresource.h>

namespace kavo {

Resource::~Resource() {}

}
