// PNG through libpng, GIF through giflib.
#include "tools/preview/image_writers.h"

#include <gif_lib.h>
#include <png.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// libpng's own handler prints its message before the program can say what
// failed; this one keeps the message for the caller's one line instead.
struct PngFailure {
    std::string message;
    int savedErrno = 0;
};

// libpng calls this when a write fails, and it must not return to the library. It stores the
// reason in the PngFailure that WritePng registered as the error pointer, then jumps back to the
// setjmp there. errno is copied first, before later calls can change it.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    failure->savedErrno = errno;
    failure->message = message ? message : "";
    png_longjmp(png, 1);
}

// Doing nothing here drops warnings, which would otherwise go to stderr through libpng's default
// handler.
void OnPngWarning(png_structp, png_const_charp) {}

} // namespace

bool WritePng(const std::string& path, int width, int height, const std::uint32_t* pixels,
              std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    PngFailure failure;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers failure of either allocation. The file is still this function's to close, since
    // libpng does not own it.
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        *error = "cannot write " + path + ": out of memory";
        return false;
    }
    // Built before setjmp, so a jump back lands where the vector already exists and the normal
    // return frees it.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    // setjmp answers 0 on the first pass. An error in a libpng call below comes back here with a
    // nonzero value, and the cleanup runs once. The reason given is the saved errno if one was
    // set, otherwise libpng's own message.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        *error = "cannot write " + path + ": " +
                 (failure.savedErrno ? std::strerror(failure.savedErrno) : failure.message);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* src = pixels + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // Takes the bytes from high to low and ignores the top one: 0x00FF8040 becomes 255,
            // 128, 64.
            row[3 * x] = static_cast<png_byte>((src[x] >> 16) & 0xFF);
            row[3 * x + 1] = static_cast<png_byte>((src[x] >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<png_byte>(src[x] & 0xFF);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a full disk may show up only here.
    if (std::fclose(f) != 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

unsigned GifDelayCentiseconds(unsigned delayMs) {
    // Adding 5 before the division rounds to the nearest: 14 ms gives 19 / 10 = 1, 15 ms gives 20
    // / 10 = 2. A delay of 4 ms gives 0 and is raised to 1 below. The upper limit is what the
    // 16-bit delay field of a GIF can hold.
    unsigned cs = (delayMs + 5) / 10;
    if (cs < 1) cs = 1;
    if (cs > 65535) cs = 65535;
    return cs;
}

namespace {

// giflib copies the entries, so the local array may go out of scope. The caller owns the map and
// frees it with GifFreeMapObject; the answer is null when memory runs out.
ColorMapObject* MakeMap(const std::uint32_t* colours) {
    GifColorType entries[256];
    for (int i = 0; i < 256; ++i) {
        entries[i].Red = static_cast<GifByteType>((colours[i] >> 16) & 0xFF);
        entries[i].Green = static_cast<GifByteType>((colours[i] >> 8) & 0xFF);
        entries[i].Blue = static_cast<GifByteType>(colours[i] & 0xFF);
    }
    return GifMakeMapObject(256, entries);
}

std::string GifError(int code) {
    // giflib answers null for a code it has no text for, and a std::string must not be built from
    // null.
    const char* text = GifErrorString(code);
    return text ? text : "unknown error";
}

} // namespace

// Finishes a file the caller left open, for instance on an early return. The reason for a failure
// is lost here, so a caller who needs it calls close first; the second close then finds nothing to
// do.
GifWriter::~GifWriter() {
    std::string ignored;
    close(&ignored);
}

bool GifWriter::open(const std::string& path, int width, int height, std::string* error) {
    // Opening the descriptor here rather than through giflib keeps errno available for the
    // message.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    int code = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &code);
    if (!gif) {
        ::close(fd);
        *error = "cannot write " + path + ": " + GifError(code);
        return false;
    }
    // Selects GIF89a, which the loop and delay extensions need. It has to come before the screen
    // description, because the version is written in the header ahead of it.
    EGifSetGifVersion(gif, true);
    file_ = gif;
    path_ = path;
    width_ = width;
    height_ = height;
    // Nothing has been written yet: the screen description waits for the first frame's colours.
    started_ = false;
    return true;
}

// The screen description carries the first frame's colours as the global
// table, and the loop extension follows it.
bool GifWriter::start(const std::uint32_t* colours, std::string* error) {
    auto* gif = static_cast<GifFileType*>(file_);
    ColorMapObject* map = MakeMap(colours);
    bool ok = map && EGifPutScreenDesc(gif, width_, height_, 8, 0, map) == GIF_OK;
    // Runs on success and failure alike; giflib keeps its own copy of the map and accepts null
    // here.
    GifFreeMapObject(map);
    if (ok) {
        static const GifByteType kLoop[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // Sub-block number 1, then a 16-bit loop count with the low byte first; a count of 0 means
        // repeat without end.
        static const GifByteType kForever[] = {1, 0, 0};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof kLoop, kLoop) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof kForever, kForever) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    if (!ok) {
        *error = "cannot write " + path_ + ": " + GifError(gif->Error);
        return false;
    }
    started_ = true;
    return true;
}

bool GifWriter::addFrame(const std::uint8_t* indices, const std::uint32_t* colours,
                         unsigned delayMs, std::string* error) {
    auto* gif = static_cast<GifFileType*>(file_);
    if (!gif) {
        *error = "no GIF open";
        return false;
    }
    // Only the first frame writes the screen description; later calls find started_ set.
    if (!started_ && !start(colours, error)) return false;
    GraphicsControlBlock gcb{};
    // Each frame covers the whole screen with no transparent colour, so nothing of the previous
    // one needs to be cleared.
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.UserInputFlag = false;
    gcb.DelayTime = static_cast<int>(GifDelayCentiseconds(delayMs));
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    std::size_t extLength = EGifGCBToExtension(&gcb, ext);
    ColorMapObject* map = MakeMap(colours);
    // The graphics control block applies to the image that follows it, so it goes before the image
    // description. The frame carries its own colour map, which lets the palette change from frame
    // to frame. The chain stops at the first failure.
    bool ok =
        map &&
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extLength), ext) == GIF_OK &&
        EGifPutImageDesc(gif, 0, 0, width_, height_, false, map) == GIF_OK;
    GifFreeMapObject(map);
    std::vector<GifPixelType> row(static_cast<std::size_t>(width_));
    for (int y = 0; ok && y < height_; ++y) {
        // EGifPutLine takes a writable pointer and may mask the pixels in place, so it gets a copy
        // and the caller's const frame stays untouched.
        std::memcpy(row.data(), indices + static_cast<std::size_t>(y) * width_, row.size());
        ok = EGifPutLine(gif, row.data(), width_) == GIF_OK;
    }
    if (!ok) {
        *error = "cannot write " + path_ + ": " + GifError(gif->Error);
        return false;
    }
    return true;
}

bool GifWriter::close(std::string* error) {
    auto* gif = static_cast<GifFileType*>(file_);
    if (!gif) return true;
    // Cleared at once, so a second close, or the destructor after it, does nothing and answers
    // true.
    file_ = nullptr;
    bool ok = true;
    if (!started_) {
        // No frame was captured: a one-frame black picture keeps the file valid.
        std::uint32_t black[256] = {};
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_, 0);
        // addFrame works on file_, so the handle is put back just for this call. The delay of 0 ms
        // becomes 1 centisecond.
        file_ = gif;
        ok = addFrame(pixels.data(), black, 0, error);
        file_ = nullptr;
    }
    int code = 0;
    // The file is closed whether or not the frame above succeeded; testing ok second keeps the
    // first error from being overwritten.
    if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
        *error = "cannot write " + path_ + ": " + GifError(code);
        ok = false;
    }
    return ok;
}
