// The installed backend and the choice of backend at start.
#include "platform/backend/backend.h"

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Keeps the process's one backend in a function-local static, created on first use, which
// installing, fetching and testing for a backend all share. Fetching while the slot is empty fills
// it with the do-nothing backend, so HasBackend answers true from then on. The screen size is
// worked out anew at each call from the backend's own output list.
std::unique_ptr<Backend>& Installed() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

// Without a backend the core still answers every call; this one has a
// screen of nothing and a clock that does not move.
class NullBackend : public Backend {
  public:
    std::vector<BackendOutput> outputs() const override {
        BackendOutput o;
        o.id = 1;
        o.width = 640;
        o.height = 480;
        o.primary = true;
        // One entry, since outputs() may never be empty.
        return {o};
    }
    std::uint32_t ticks() override { return 0; }
    int createWindow(const BackendWindowSpec&) override { return 0; }
    void destroyWindow(int) override {}
    void moveWindow(int, int, int, int, int) override {}
    void setTitle(int, const std::string&) override {}
    void showWindow(int, bool) override {}
    void raiseWindow(int) override {}
    void grabInput(int, bool) override {}
    void present(int, const std::uint8_t*, int, int, int, const std::uint32_t*) override {}
    void getCursorPos(int* x, int* y) override { *x = *y = 0; }
    void setCursorPos(int, int) override {}
    void showCursor(bool) override {}
    bool pollEvent(BackendEvent*) override { return false; }
    // Returns at once even when told to wait forever, as no event could end the wait.
    void waitEvent(std::uint32_t, bool) override {}
};

} // namespace

BackendOutput PrimaryOutput(const std::vector<BackendOutput>& outputs) {
    for (const BackendOutput& o : outputs)
        if (o.primary) return o;
    if (!outputs.empty()) return outputs.front();
    // An empty list gives the defaults: id 0, 1 x 1 pixel.
    return BackendOutput{};
}

int Backend::screenWidth() const {
    return PrimaryOutput(outputs()).width;
}

int Backend::screenHeight() const {
    return PrimaryOutput(outputs()).height;
}

Backend& CurrentBackend() {
    auto& b = Installed();
    if (!b) b = std::make_unique<NullBackend>();
    return *b;
}

void InstallBackend(std::unique_ptr<Backend> backend) {
    // Destroys the backend held before, so references from CurrentBackend end here.
    Installed() = std::move(backend);
}

bool HasBackend() {
    return Installed() != nullptr;
}

} // namespace platform
