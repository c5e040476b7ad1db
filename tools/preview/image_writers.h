// Pictures of what the saver showed: a PNG of one frame in 32-bit colour and
// an animated GIF of 8-bit frames, each with the palette shown at the time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes width x height pixels of 0x00RRGGBB as an 8-bit RGB PNG. On failure
// answers false with a one-line reason in *error.
bool WritePng(const std::string& path, int width, int height, const std::uint32_t* pixels,
              std::string* error);

// An animated GIF written frame by frame, looping for ever.
class GifWriter {
  public:
    GifWriter() = default;
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    bool open(const std::string& path, int width, int height, std::string* error);
    // One frame of palette indices (rows top to bottom, pitch = width) with
    // its 256 colours (0x00RRGGBB) and its delay in milliseconds.
    bool addFrame(const std::uint8_t* indices, const std::uint32_t* colours, unsigned delayMs,
                  std::string* error);
    bool close(std::string* error);

  private:
    bool start(const std::uint32_t* colours, std::string* error);
    std::string path_;
    void* file_ = nullptr; // GifFileType
    int width_ = 0, height_ = 0;
    bool started_ = false;
};

// Centiseconds of a GIF frame delay for a delay in milliseconds: rounded to
// the nearest, at least 1, at most 65535.
unsigned GifDelayCentiseconds(unsigned delayMs);
