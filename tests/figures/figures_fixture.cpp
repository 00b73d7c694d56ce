/*
 * Sets up and tears down a real root for each test and writes the asset files the figure tests
 * share. SetUp clears platform test state and sets the manual clock before making the root, and
 * TearDown destroys the figure and imageset resources before the root goes. The group helpers
 * declare and initialise GROUP over the fixture's directory once its files are written.
 */
#include "figures/figures_fixture.h"

#include <kavo/kavoerror.h>
#include <kavo/kavofiguremanager.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavoresourcegroupmanager.h>
#include <kavo_platform/testing.h>

#include "support/root_fixture.h"

namespace kavo_test {

const char* const Figures_Fixture::GROUP = "figures";

void Figures_Fixture::SetUp()
{
    // Cleared before the root is made so no platform state left by an earlier test reaches it.
    kavo_platform::test::reset_all();
    kavo_platform::test::use_manual_clock(1000);
    root = new kavo::Root;
}

void Figures_Fixture::TearDown()
{
    // The managers unload their resources when they go but delete none.
    if (root) {
        kavo::Figure_Manager::singleton()->destroy_all_resource();
        kavo::Imageset_Manager::singleton()->destroy_all_resource();
    }
    delete_root(root);
}

void Figures_Fixture::initialise_group() const
{
    kavo::Resource_Group_Manager* groups = kavo::Resource_Group_Manager::singleton();
    groups->declare_resource_group(GROUP, directory);
    groups->initialise_resource_group(GROUP);
}

void Figures_Fixture::load_hero() const
{
    write_file("hero.imageset",
               "<Imageset Name=\"hero\" Imagefile=\"hero.bmp\" NativeHorzRes=\"64\" NativeVertRes=\"32\">"
               "<Image Name=\"a\" Width=\"16\" Height=\"16\"/>"
               "<Image Name=\"b\" XPos=\"16\" Width=\"16\" Height=\"16\"/>"
               "<Image Name=\"c\" XPos=\"32\" Width=\"16\" Height=\"16\"/>"
               "<Image Name=\"stand\" XPos=\"16\" YPos=\"8\" Width=\"16\" Height=\"16\"/>"
               "</Imageset>");
    write_file("hero.figure",
               "<Figure Name=\"hero\" Width=\"33\" Height=\"20\">"
               "<Plate Name=\"A\" Value=\"set:hero image:a\"/>"
               "<Plate Name=\"B\" Value=\"set:hero image:b\"/>"
               "<Plate Name=\"C\" Value=\"set:hero image:c\"/>"
               "<Plate Name=\"stand\" Value=\"set:hero image:stand\"/>"
               "<Plate Name=\"blank\"/>"
               "<Plate Name=\"lost\" Value=\"set:nowhere image:x\"/>"
               "<Animation Name=\"abc\" Duration=\"1.5\">"
               "<KeyFrame Value=\"A\"/><KeyFrame Value=\"B\" Time=\"0.5\"/><KeyFrame Value=\"C\" Time=\"1.0\"/>"
               "</Animation>"
               "<Animation Name=\"late\" Duration=\"1\">"
               "<KeyFrame Value=\"B\" Time=\"0.2\"/><KeyFrame Value=\"C\" Time=\"0.6\"/>"
               "</Animation>"
               "<Animation Name=\"none\" Duration=\"1\"/>"
               "</Figure>");
    // Both files are written first, so one initialisation parses the imageset and the figure
    // together.
    initialise_group();
}

// The figure manager throws when no "hero" is filed, so this needs load_hero first.
kavo::Figure* Figures_Fixture::hero() const { return kavo::Figure_Manager::singleton()->get_figure("hero"); }

std::string Figures_Fixture::initialise_error() const { return error_text([this] { initialise_group(); }); }

}
