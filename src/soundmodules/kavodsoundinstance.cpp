/*
 * A playing copy of a DSound. The constructor duplicates the sound's buffer through the manager's
 * DirectSound object and applies the combined volume and pan. play restarts the copy from the
 * beginning. update releases a copy that was played with auto_release once it has stopped, and
 * reports whether the copy is released. forget_sound drops both the duplicate and the sound, after
 * which play, stop and the apply methods do nothing.
 */
#include "soundmodules/kavodsoundinstance.h"

#include <algorithm>

#include <kavo/kavodsoundmanager.h>
#include <kavo/kavoerror.h>

#include "soundmodules/kavodsound.h"

namespace kavo {

DSound_Instance::DSound_Instance(DSound_Manager* manager, DSound* sound)
    : played_(false),
      released_(false),
      auto_release_(false),
      pan_(0),
      volume_(1.0),
      sound_(sound),
      manager_(manager),
      sound_buffer_(nullptr)
{
    IDirectSound* direct_sound = manager_->get_direct_sound();
    // sound_buffer_ is cleared because the failed call may have written to it, and then the
    // constructor throws.
    if (!direct_sound || direct_sound->DuplicateSoundBuffer(sound_->get_sound_buffer(), &sound_buffer_) != 0) {
        sound_buffer_ = nullptr;
        throw sound_error("DuplicateSoundBuffer is failed", __LINE__, __FILE__);
    }
    apply_volume();
    apply_pan();
}

DSound_Instance::~DSound_Instance() { forget_sound(); }

void DSound_Instance::forget_sound()
{
    if (sound_buffer_) {
        sound_buffer_->Release();
        sound_buffer_ = nullptr;
    }
    sound_ = nullptr;
}

bool DSound_Instance::update()
{
    // Releases at most once, and only an auto-release copy that was played and has now stopped; a
    // looping copy never stops by itself.
    if (!released_ && auto_release_ && played_ && !is_playing())
        release();
    return released_;
}

void DSound_Instance::stop()
{
    if (!sound_buffer_)
        return;
    // Rewinding means the next play starts from the beginning. Clearing auto_release_ keeps a copy
    // that was stopped by hand from being released by update.
    sound_buffer_->Stop();
    sound_buffer_->SetCurrentPosition(0);
    auto_release_ = false;
}

void DSound_Instance::release()
{
    stop();
    released_ = true;
}

void DSound_Instance::play(bool loop, bool auto_release)
{
    if (!sound_buffer_)
        return;
    // A copy that is playing is stopped and rewound first, so play always restarts it instead of
    // continuing.
    stop();
    played_ = true;
    // Set after stop, because stop clears it.
    auto_release_ = auto_release;
    if (sound_buffer_->Play(0, 0, loop ? DSBPLAY_LOOPING : 0) != 0)
        throw sound_error("sound buffer play is failure", __LINE__, __FILE__);
}

bool DSound_Instance::is_playing()
{
    // A copy that was never played reads as not playing, and so does one whose status query fails,
    // which lets update release it.
    if (!played_ || !sound_buffer_)
        return false;
    DWORD status = 0;
    if (sound_buffer_->GetStatus(&status) != 0)
        return false;
    return (status & DSBSTATUS_PLAYING) != 0;
}

double DSound_Instance::get_volume() { return volume_; }

void DSound_Instance::set_volume(double volume)
{
    volume_ = volume;
    apply_volume();
}

int DSound_Instance::get_pan() { return pan_; }

void DSound_Instance::set_pan(int pan)
{
    pan_ = pan;
    apply_pan();
}

void DSound_Instance::apply_volume()
{
    // For example, a manager volume of 0.5, a sound volume of 0.8 and an instance volume of 0.5
    // give 0.2, which the manager converts to decibels.
    if (sound_buffer_)
        sound_buffer_->SetVolume(manager_->volume_to_db(manager_->get_volume() * (sound_->get_volume() * volume_)));
}

void DSound_Instance::apply_pan()
{
    if (!sound_buffer_)
        return;
    // Added as doubles, which hold every sum of three ints exactly, and held to the buffer's range.
    const double pan = manager_->get_pan() + (double(sound_->get_pan()) + double(pan_));
    // For example, pans of 8000, 3000 and 1000 add up to 12000 and are held at DSBPAN_RIGHT
    // (10000).
    sound_buffer_->SetPan(LONG(std::clamp(pan, double(DSBPAN_LEFT), double(DSBPAN_RIGHT))));
}

}
