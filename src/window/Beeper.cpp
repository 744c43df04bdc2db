/*
 * Makes samples from the console's beeps and queues them on an SDL audio device, keeping an
 * estimate of when the sound ends. A non-zero device_ means open. Closing after the sound happens
 * inside play, so play must be called again once the time from busyUntil has come.
 */
#include "window/Beeper.h"

#include <algorithm>
#include <cstdint>
#include <vector>

Beeper::~Beeper() { close(); }

bool Beeper::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  SDL_AudioSpec got{};
  // SDL may choose another frequency but keeps the format and single channel asked for, so samples
  // are made at the rate in got.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate_ = got.freq;
  // With 1024 samples at 44100 Hz this is 23 + 10 = 33 ms.
  latency_ = std::chrono::milliseconds(got.samples * 1000 / std::max(got.freq, 1) + 10);
  // SDL opens a device paused; nothing sounds until this call.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Beeper::close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The device's own buffer may still sound when the queue is empty.
static constexpr std::chrono::milliseconds closeGrace{250};

std::optional<std::chrono::steady_clock::time_point> Beeper::busyUntil() const {
  if (device_ == 0) return std::nullopt;
  return busyUntil_ + closeGrace;
}

void Beeper::play(Console& console) {
  using namespace std::chrono;
  Beep beep;
  while (console.takeBeep(beep)) {
    if (beep.frequency == 0) continue;
    // A failed opening still lets the loop drain the console's beeps.
    if (device_ == 0 && !failed_) failed_ = !open();
    if (device_ == 0) continue;
    auto count = static_cast<size_t>(static_cast<uint64_t>(rate_) * beep.milliseconds / 1000);
    std::vector<int16_t> samples(count);
    // The speaker cone is either pushed or not: a square wave, kept quiet.
    for (size_t i = 0; i < count; ++i) {
      // Counts half periods: 441 Hz at rate 44100 flips the sign every 50 samples.
      uint64_t phase = (static_cast<uint64_t>(i) * beep.frequency * 2 / static_cast<uint64_t>(rate_)) & 1;
      samples[i] = phase == 0 ? int16_t{6000} : int16_t{-6000};
    }
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(count * sizeof(int16_t)));
    // A beep starts when the previous one ends, or after the latency if the queue has run dry.
    busyUntil_ = std::max(busyUntil_, steady_clock::now() + latency_) + milliseconds(beep.milliseconds);
    console.beepsSoundUntil(busyUntil_);
  }
  if (device_ != 0 && steady_clock::now() >= busyUntil_ + closeGrace && SDL_GetQueuedAudioSize(device_) == 0)
    close();
}
