#include <kavo/kavoaction.h>

namespace kavo {

Action::~Action() {}

}
