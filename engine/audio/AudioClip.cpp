/*
 * Turns WAV and Ogg Vorbis data into 16-bit clips in memory and writes clips out again as WAV.
 * LoadFile reads the bytes and LoadMemory picks the decoder from their first four; both decoders
 * end in the public constructor with one or two interleaved channels at the file's own rate. A
 * deferred clip instead fixes its length at once and runs its maker on the first call to
 * Samples(), which Peak and EncodeWav go through. Loaders report failure with a null clip and a
 * message.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/audio/AudioSystem.h"

namespace engine {

AudioClip::AudioClip(std::vector<int16_t> samples, int frequency, int channels)
    : samples_(std::move(samples)), frequency_(frequency > 0 ? frequency : 44100), channels_(channels == 2 ? 2 : 1) {
    // Drops an incomplete last frame: five stereo samples become four.
    samples_.resize(samples_.size() - samples_.size() % size_t(channels_));
}

AudioClip::~AudioClip() { AudioSystem::ForgetClip(Id()); }

std::shared_ptr<AudioClip> AudioClip::Deferred(size_t frames, int frequency, std::function<std::vector<int16_t>()> make) {
    auto clip = std::make_shared<AudioClip>();
    clip->frequency_ = frequency > 0 ? frequency : 44100;
    clip->channels_ = 1;
    clip->frames_ = frames;
    // Exactly `frames` samples whatever the maker returns, so Length() never changes under a caller.
    clip->make_ = std::make_shared<const std::function<std::vector<int16_t>()>>([make = std::move(make), frames] {
        std::vector<int16_t> pcm = make();
        // A short result is padded with zeros, which is silence, and a long one is cut.
        pcm.resize(frames);
        return pcm;
    });
    // Samples() uses this flag whenever make_ is set, so the two have to be set together.
    clip->made_ = std::make_unique<std::once_flag>();
    return clip;
}

float AudioClip::Peak() const {
    int peak = 0;
    // Widened to int first because 32768, the magnitude of the lowest sample, does not fit in 16
    // bits signed. That sample gives exactly 1.0, and a clip without samples gives 0.
    for (int16_t s : Samples()) peak = std::max(peak, std::abs(int(s)));
    return float(peak) / 32768.0f;
}

namespace {

bool HasOggMagic(const uint8_t* d, size_t n) { return n >= 4 && std::memcmp(d, "OggS", 4) == 0; }

std::shared_ptr<AudioClip> DecodeOgg(const uint8_t* data, size_t size, const std::string& name, std::string& error) {
    int channels = 0, rate = 0;
    short* out = nullptr;
    int frames = stb_vorbis_decode_memory(data, int(size), &channels, &rate, &out);
    if (frames < 0 || !out || channels < 1) {
        if (out) std::free(out);
        error = name + ": not a readable Ogg Vorbis file";
        return nullptr;
    }
    std::vector<int16_t> samples;
    // Channels past the second are dropped, not mixed in. With six channels, frame 1 is read from
    // out[6] and out[7].
    int keep = std::min(channels, 2);
    samples.reserve(size_t(frames) * size_t(keep));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < keep; ++c) samples.push_back(out[size_t(f) * size_t(channels) + size_t(c)]);
    std::free(out);
    return std::make_shared<AudioClip>(std::move(samples), rate, keep);
}

std::shared_ptr<AudioClip> DecodeWav(const uint8_t* data, size_t size, const std::string& name, std::string& error) {
    SDL_AudioSpec format;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    // The 1 makes SDL close the stream itself, also when loading fails.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &format, &buf, &len)) {
        error = name + ": not a readable WAV file (" + SDL_GetError() + ")";
        return nullptr;
    }
    int channels = std::min<int>(format.channels, 2);
    // Convert whatever the file holds to signed 16-bit at its own rate, keeping up to two channels.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS, Uint8(channels), format.freq) < 0) {
        SDL_FreeWAV(buf);
        error = name + ": unsupported WAV sample format";
        return nullptr;
    }
    // Conversion happens in place and may need more room than the input; going from 8 to 16 bits
    // doubles it.
    std::vector<uint8_t> work(size_t(len) * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), buf, len);
    SDL_FreeWAV(buf);
    cvt.buf = work.data();
    cvt.len = int(len);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        error = name + ": cannot convert WAV samples (" + SDL_GetError() + ")";
        return nullptr;
    }
    size_t bytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(len);
    std::vector<int16_t> samples(bytes / 2);
    std::memcpy(samples.data(), work.data(), samples.size() * 2);
    return std::make_shared<AudioClip>(std::move(samples), format.freq, channels);
}

// Lowest byte first on any machine, as RIFF wants: 0x12345678 becomes 78 56 34 12.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadMemory(const uint8_t* data, size_t size, const std::string& name, std::string& error) {
    if (!data || size == 0) {
        error = name + ": empty sound file";
        return nullptr;
    }
    // The content decides, not the file extension. Whatever lacks the Ogg mark goes to the WAV
    // decoder, so its message is the one an unknown format gets.
    return HasOggMagic(data, size) ? DecodeOgg(data, size, name, error) : DecodeWav(data, size, name, error);
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& fullPath, std::string& error) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        error = fullPath + ": sound file not found";
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto clip = LoadMemory(bytes.data(), bytes.size(), fullPath, error);
    if (clip) clip->SetName(std::filesystem::path(fullPath).stem().string());
    return clip;
}

std::vector<uint8_t> AudioClip::EncodeWav() const {
    std::vector<uint8_t> v;
    uint32_t dataBytes = uint32_t(Samples().size() * 2);
    v.reserve(44 + dataBytes);
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    // Counts what follows the first 8 of the 44 header bytes: 1000 mono samples make 2000 data
    // bytes, 2036 here and a file of 2044.
    Put32(v, 36 + dataBytes);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(v, 16);
    Put16(v, 1);  // PCM
    Put16(v, uint16_t(channels_));
    Put32(v, uint32_t(frequency_));
    Put32(v, uint32_t(frequency_ * channels_ * 2));
    Put16(v, uint16_t(channels_ * 2));
    Put16(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    Put32(v, dataBytes);
    for (int16_t s : Samples()) Put16(v, uint16_t(s));
    return v;
}

bool AudioClip::WriteWav(const std::string& path, std::string* error) const {
    std::vector<uint8_t> bytes = EncodeWav();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        if (error) *error = path + ": cannot write sound file";
        return false;
    }
    return true;
}

}  // namespace engine
