#ifndef KAVO_LIVE_CALL_H
#define KAVO_LIVE_CALL_H

namespace kavo {

// A stack record of a call running on an object that a callback inside it may delete. The object
// keeps the head of its records and its destructor marks them all, so after each call out the call
// tests its record and, once it is dead, returns without touching the object again.
class Live_Call {
public:
    explicit Live_Call(Live_Call*& head) : alive(true), head_(head), next_(head) { head = this; }
    // Calls on one object nest, so the one ending is the head of the chain.
    ~Live_Call()
    {
        if (alive)
            head_ = next_;
    }
    Live_Call(const Live_Call&) = delete;
    Live_Call& operator=(const Live_Call&) = delete;

    static void end_all(Live_Call* head)
    {
        for (; head; head = head->next_)
            head->alive = false;
    }

    bool alive;

private:
    Live_Call*& head_;
    Live_Call* next_;
};

}

#endif
