// The message box of a windowed program's diagnostics: MessageBoxA loaded from user32.dll.
#include <windows.h>

#include "zizidi/platform/message_box.hpp"
#include "zizidi/platform/pe_image.hpp"

namespace vornmd::plat {

bool main_program_is_windowed() {
    const uint8_t* image = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
    if (image == nullptr) return false;
    return pe::is_windowed(pe::view{image, 4096});
}

bool show_message_box(const char* text, const char* caption) {
    using message_box_fn = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
    // No owner, the stop icon, task-modal, set to the foreground.
    constexpr UINT style = MB_ICONSTOP | MB_TASKMODAL | MB_SETFOREGROUND;
    static_assert(style == 0x12010);
    HMODULE user32 = LoadLibraryA("user32.dll");
    if (user32 == nullptr) return false;
    auto box = reinterpret_cast<message_box_fn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "MessageBoxA")));
    bool shown = box != nullptr && box(nullptr, text, caption, style) != 0;
    FreeLibrary(user32);
    return shown;
}

}  // namespace vornmd::plat
