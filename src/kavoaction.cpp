/*
 * Defines Action's empty destructor and its member-wise four-field copy assignment.
 */
#include <kavo/kavoaction.h>

namespace kavo {

Action::~Action() {}

Action& Action::operator=(const Action& other)
{
    tag_ = other.tag_;
    pause_ = other.pause_;
    data_ = other.data_;
    target_ = other.target_;
    return *this;
}

}
