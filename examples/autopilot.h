#ifndef KAVO_AUTOPILOT_H
#define KAVO_AUTOPILOT_H

// The scripted player of a headless run, as input through the platform: the mouse glides from one
// waypoint to the next and clicks or presses a key on arriving. It switches the sound off and on,
// starts a round, shoots most birds (aiming where the round's flight table puts them, some with Space)
// and lets every fourth escape; on the game-over scene Return starts a second round, which Escape
// leaves for the title, where QUIT ends the run.

#include <string>
#include <vector>

#include <windows.h>

#include <kavo/kavo.h>

class Autopilot {
public:
    explicit Autopilot(HWND window);
    // Moves the mouse and acts for the run's time.
    void step(double time);
    // The frames the run keeps: the time and the file name.
    struct Shot {
        double time;
        std::string name;
    };
    static const std::vector<Shot>& shots();

private:
    enum class Act { none, click, key };
    struct Waypoint {
        double time;
        kavo::Point at;
        Act act;
        int key;
    };
    void add(double time, const kavo::Point& at, Act act = Act::none, int key = 0);
    void act(const Waypoint& point);

    HWND window_;
    std::vector<Waypoint> track_;
    size_t next_ = 0;
    bool button_down_ = false;
    bool key_down_ = false;
    int key_ = 0;
};

#endif
