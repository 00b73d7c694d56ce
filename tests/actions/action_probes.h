#ifndef KAVO_TESTS_ACTION_PROBES_H
#define KAVO_TESTS_ACTION_PROBES_H

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <kavo/kavoactioncomposites.h>
#include <kavo/kavoactioninterval.h>
#include <kavo/kavoentity.h>
#include <kavo/kavofunction.h>
#include <kavo/kavoscene.h>

// A bare entity: the actions read and change only the base's state.
class Test_Entity : public kavo::Entity {
public:
    explicit Test_Entity(const std::string& name = "e") : Entity(name, "Test_Entity", nullptr) {}
};

// An interval action that writes what is done to it into a log: "a start; a 0.5; a stop;"
// and counts its own deletion.
class Probe : public kavo::Action_Interval {
public:
    Probe(const char* name, float duration, std::string* log, int* deleted = nullptr)
        : Action_Interval(duration), name_(name), log_(log), deleted_(deleted)
    {
    }
    ~Probe() override
    {
        if (deleted_)
            ++*deleted_;
    }

    void start_with_target(kavo::Entity* target) override
    {
        write("start");
        Action_Interval::start_with_target(target);
    }
    void update(float t) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.3g", t);
        write(text);
    }
    void stop() override
    {
        write("stop");
        Action_Interval::stop();
    }

private:
    void write(const std::string& what)
    {
        if (log_)
            *log_ += name_ + " " + what + "; ";
    }

    std::string name_;
    std::string* log_;
    int* deleted_;
};

// Counts its calls and remembers the last entity and value.
class Counting_Callback : public tovu::function_base2<bool, kavo::Entity*, unsigned int> {
public:
    bool operator()(kavo::Entity* e, unsigned int data) override
    {
        ++calls;
        entity = e;
        value = data;
        return true;
    }

    int calls = 0;
    kavo::Entity* entity = nullptr;
    unsigned int value = 0;
};

// Destroys, through the scene of the entity it is called with, that entity or the one named.
class Destroying_Callback : public tovu::function_base2<bool, kavo::Entity*, unsigned int> {
public:
    explicit Destroying_Callback(std::string victim = "") : victim_(std::move(victim)) {}

    bool operator()(kavo::Entity* e, unsigned int) override
    {
        ++calls;
        if (victim_.empty())
            e->get_creator()->destroy_entity(e);
        else
            e->get_creator()->destroy_entity(victim_);
        return true;
    }

    int calls = 0;

private:
    std::string victim_;
};

// Sequence(Sequence(Sequence(a), b), c) and so on: a long sequence built one action at a time, as a
// host records a path.
inline kavo::Action* left_deep(const std::vector<kavo::Action*>& actions)
{
    kavo::Action* chain = new kavo::Action_Sequence(actions[0], nullptr);
    for (size_t i = 1; i < actions.size(); ++i)
        chain = new kavo::Action_Sequence(chain, actions[i], nullptr);
    return chain;
}

#endif
