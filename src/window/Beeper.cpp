#include "window/Beeper.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// ALSA reports a machine without a sound card in several lines on standard
// error, before SDL can say the device failed. Its library is the one SDL
// loads, so a quiet handler set here holds for SDL's use of it too.
static void quietAlsaHandler(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                             const char* /*format*/, ...) {}

static void quietenAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  // Kept loaded: the handler must outlive every use of the library.
  void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return;
  auto* set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set != nullptr) set(quietAlsaHandler);
}

Beeper::~Beeper() { close(); }

bool Beeper::open() {
  const char* driver = SDL_getenv("SDL_AUDIODRIVER");
  if (driver == nullptr || std::strcmp(driver, "alsa") == 0) quietenAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  SDL_AudioSpec got{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate_ = got.freq;
  latency_ = std::chrono::milliseconds(got.samples * 1000 / std::max(got.freq, 1) + 10);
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

void Beeper::play(Speaker& speaker) {
  using namespace std::chrono;
  Beep beep;
  while (speaker.takeBeep(beep)) {
    if (beep.frequency == 0) continue;
    if (device_ == 0 && !failed_) failed_ = !open();
    if (device_ == 0) continue;
    auto count = static_cast<size_t>(static_cast<uint64_t>(rate_) * beep.milliseconds / 1000);
    std::vector<int16_t> samples(count);
    // The speaker cone is either pushed or not: a square wave, kept quiet.
    for (size_t i = 0; i < count; ++i) {
      uint64_t phase = (static_cast<uint64_t>(i) * beep.frequency * 2 / static_cast<uint64_t>(rate_)) & 1;
      samples[i] = phase == 0 ? int16_t{6000} : int16_t{-6000};
    }
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(count * sizeof(int16_t)));
    busyUntil_ = std::max(busyUntil_, steady_clock::now() + latency_) + milliseconds(beep.milliseconds);
    speaker.playingUntil(busyUntil_);
  }
  if (device_ != 0 && steady_clock::now() >= busyUntil_ + closeGrace && SDL_GetQueuedAudioSize(device_) == 0)
    close();
}
