// Procedure instances, the message-filter chain and exported procedures.
// Instances are counted so that a test can see each one freed after use.
#include "platform/core/hooks.h"
#include "platform/context/context.h"
#include "platform/core/core_internal.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

struct HookState {
    std::vector<HOOKPROC> chain; // the last one installed is called first
    int instances = 0;           // procedure instances not yet freed
};
HookState& H() {
    return ContextState<HookState>();
}
std::vector<HOOKPROC>& FilterChain() {
    return H().chain;
}

} // namespace

int LiveProcInstances() {
    return H().instances;
}

} // namespace platform

using namespace platform;

DLGPROC MakeProcInstance(DLGPROC proc, HINSTANCE) {
    if (!proc) return nullptr;
    ++H().instances;
    return proc;
}

HOOKPROC MakeProcInstance(HOOKPROC proc, HINSTANCE) {
    if (!proc) return nullptr;
    ++H().instances;
    return proc;
}

void FreeProcInstance(DLGPROC proc) {
    if (proc && H().instances > 0) --H().instances;
}

void FreeProcInstance(HOOKPROC proc) {
    if (proc && H().instances > 0) --H().instances;
}

HOOKPROC SetWindowsHook(INT16 hookId, HOOKPROC proc) {
    if (hookId != WH_MSGFILTER || !proc) return nullptr;
    auto& chain = FilterChain();
    HOOKPROC previous = chain.empty() ? nullptr : chain.back();
    chain.push_back(proc);
    return previous;
}

BOOL UnhookWindowsHook(INT16 hookId, HOOKPROC proc) {
    if (hookId != WH_MSGFILTER) return FALSE;
    auto& chain = FilterChain();
    auto it = std::find(chain.begin(), chain.end(), proc);
    if (it == chain.end()) return FALSE;
    chain.erase(it);
    return TRUE;
}

LRESULT DefHookProc(INT16 code, WPARAM wParam, LPARAM lParam, HOOKPROC* next) {
    if (!next || !*next) return 0;
    // Only a filter that is still installed is called.
    auto& chain = FilterChain();
    if (std::find(chain.begin(), chain.end(), *next) == chain.end()) return 0;
    return (*next)(code, wParam, lParam);
}

BOOL CallMsgFilter(MSG* msg, INT16 code) {
    auto& chain = FilterChain();
    if (!msg || chain.empty()) return FALSE;
    HOOKPROC head = chain.back();
    return head(code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
}
