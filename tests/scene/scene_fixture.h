#ifndef KAVO_TESTS_SCENE_SCENE_FIXTURE_H
#define KAVO_TESTS_SCENE_SCENE_FIXTURE_H

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kavo/kavofunction.h>
#include <kavo/kavoimage.h>
#include <kavo/kavoroot.h>
#include <kavo/kavoscene.h>

#include "rendermodules/kavorendersystemd3d9.h"
#include "support/group_files.h"

namespace kavo_test {

const uint32_t RED = 0xFF0000;
const uint32_t GREEN = 0x00FF00;
const uint32_t BLUE = 0x0000FF;
const uint32_t WHITE = 0xFFFFFF;

// A root object on the headless platform with a manual clock and the Direct3D 9 render system, and
// the imageset "cells": 8 x 8 images "red", "green", "blue" and "white", the font "cells" drawing
// 'r', 'g', 'b' and 'w' as those cells (8 pixels wide each).
class Scene_Fixture : public ::testing::Test, protected Group_Files {
protected:
    Scene_Fixture() : Group_Files("scene") {}

    void SetUp() override;
    void TearDown() override;

    // Opens the window at the given size and loads the assets.
    void open(int width = 800, int height = 600);
    kavo::Image* cell(const std::string& name) const;
    // One frame of the root's loop, the clock moved on by ms first.
    void frame(uint32_t ms = 10);
    uint32_t pixel(int x, int y) const;

    kavo::Root* root = nullptr;
    kavo::Render_System_D3d9* render = nullptr;
    // The root's frame clock, reset when the window opens.
    uint32_t ms_since_open = 0;
};

// Counts its calls and remembers the last argument.
template <typename T>
class Counting_Slot : public tovu::function_base1<bool, T*> {
public:
    bool operator()(T* argument) override
    {
        ++calls;
        last = argument;
        return true;
    }

    int calls = 0;
    T* last = nullptr;
};

// Runs a function when pressed.
class Press_Then : public tovu::function_base1<bool, kavo::Button*> {
public:
    explicit Press_Then(std::function<void()> then) : then(std::move(then)) {}
    bool operator()(kavo::Button*) override
    {
        then();
        return true;
    }
    std::function<void()> then;
};

// Records the calls of its hooks as text.
class Recording_Scene : public kavo::Scene {
public:
    explicit Recording_Scene(const std::string& name, std::vector<std::string>* log = nullptr)
        : Scene(name), log(log)
    {
    }

    void on_mouse_down(const kavo::Point& p, kavo::Mouse_ButtonID) override;
    void on_key_down(kavo::Key_Code key) override;
    void enter() override;
    void exit() override;
    void update(float dt) override;

    std::vector<std::string>* log;
    std::vector<float> updates;
    int enters = 0;
    int exits = 0;

private:
    void record(const std::string& what);
};

}

#endif
