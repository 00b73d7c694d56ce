#ifndef KAVO_DEMO_HEROES_H
#define KAVO_DEMO_HEROES_H

// Animated sprites of the "Hero" figure (assets/hero.figure), anchored at their feet: a walker that
// paces to and fro, mirrored on the way back; a jumper that plays its jump once every two seconds
// while it hops; and a giant twice the size that idles, blinking, and sways about its feet.

#include <kavo/kavo.h>

namespace demo {

void add_heroes(kavo::Scene& scene, kavo::Layer& layer);

}

#endif
