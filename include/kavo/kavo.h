#ifndef KAVO_H
#define KAVO_H

// Every public header of the engine.

#include <kavo/kavoaction.h>
#include <kavo/kavoactioncomposites.h>
#include <kavo/kavoactioninstants.h>
#include <kavo/kavoactioninterval.h>
#include <kavo/kavoactionintervals.h>
#include <kavo/kavoactionmanager.h>
#include <kavo/kavoanimation.h>
#include <kavo/kavoanimationinstance.h>
#include <kavo/kavocolor.h>
#include <kavo/kavoconfigoption.h>
#include <kavo/kavoerror.h>
#include <kavo/kavofigure.h>
#include <kavo/kavofiguremanager.h>
#include <kavo/kavofont.h>
#include <kavo/kavofontmanager.h>
#include <kavo/kavoimage.h>
#include <kavo/kavoimagefont.h>
#include <kavo/kavoimageset.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavomousecursor.h>
#include <kavo/kavomusic.h>
#include <kavo/kavomusicmanager.h>
#include <kavo/kavoprerequisites.h>
#include <kavo/kavorawdatacontainer.h>
#include <kavo/kavorect.h>
#include <kavo/kavorendersystem.h>
#include <kavo/kavorendertexture.h>
#include <kavo/kavorenderwindow.h>
#include <kavo/kavoresource.h>
#include <kavo/kavoresourcegroupmanager.h>
#include <kavo/kavoresourcemanager.h>
#include <kavo/kavoresourceprovider.h>
#include <kavo/kavoroot.h>
#include <kavo/kavosingleton.h>
#include <kavo/kavosound.h>
#include <kavo/kavosoundinstance.h>
#include <kavo/kavosoundmanager.h>
#include <kavo/kavosprite.h>
#include <kavo/kavotimer.h>
#include <kavo/kavoutility.h>
#include <kavo/kavowindoweventutilities.h>
#include <kavo/kavoxmlattributes.h>
#include <kavo/kavoxmlhandler.h>
#include <kavo/kavoxmlparser.h>
#include <kavo/kavoxmlserializer.h>

#endif
