#pragma once
// Hook tables: named slots through which a screen reaches the screens and
// commands of directories above it. The program's wiring (src/app) fills
// them; every table starts empty and can list its slots by name, so that
// the wiring can be checked slot by slot. A key or menu item whose slot is
// still empty shows a short notice instead of doing nothing.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quillon::ui {

constexpr const char* kNotAvailableYet = "Not available yet";

// One slot of a hook table: its name and whether something is plugged in.
struct HookSlot {
    std::string name;
    bool filled = false;
};
using HookSlots = std::vector<HookSlot>;

// "Not available yet" in a small box, gone on a key or after a moment.
void notAvailableYet();

// Calls the slot, or shows the notice when it is empty.
template <class... Params, class... Args>
void callHook(const std::function<void(Params...)>& slot, Args&&... args) {
    if (slot)
        slot(std::forward<Args>(args)...);
    else
        notAvailableYet();
}

// The same for a slot that answers; an empty one shows the notice and
// answers `otherwise`.
template <class R, class... Params, class... Args>
R askHook(const std::function<R(Params...)>& slot, R otherwise, Args&&... args) {
    if (slot) return slot(std::forward<Args>(args)...);
    notAvailableYet();
    return otherwise;
}

}  // namespace quillon::ui
