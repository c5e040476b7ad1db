/*
 * Keeps one replaceable handler and passes lost windows to it, when one is set.
 */
#include "platform/core/window_lost.h"

namespace platform {
namespace {

WindowLostHandler g_handler = nullptr;

} // namespace

void SetWindowLostHandler(WindowLostHandler handler) {
    g_handler = handler;
}

void NotifyWindowLost(HWND window) {
    if (g_handler) g_handler(window);
}

} // namespace platform
