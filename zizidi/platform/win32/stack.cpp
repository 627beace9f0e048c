// Stack walks on Windows through imagehlp.dll's StackWalk, loaded at run time, with the
// frame-pointer-omission records of each module's debug directory; the images of code
// addresses and their sections; the registers of an exception's context.
#include <windows.h>
#include <imagehlp.h>

#include <cstdlib>
#include <cstring>

#include "zizidi/platform/pe_image.hpp"
#include "zizidi/platform/stack.hpp"

static_assert(sizeof(vornmd::plat::exception_record) == sizeof(EXCEPTION_RECORD));
static_assert(sizeof(vornmd::plat::exception_pointers) == sizeof(EXCEPTION_POINTERS));

namespace vornmd::plat {

namespace {

using stack_walk_fn = BOOL(WINAPI*)(DWORD, HANDLE, HANDLE, LPSTACKFRAME, PVOID,
                                    PREAD_PROCESS_MEMORY_ROUTINE, PFUNCTION_TABLE_ACCESS_ROUTINE,
                                    PGET_MODULE_BASE_ROUTINE, PTRANSLATE_ADDRESS_ROUTINE);
using sym_initialize_fn = BOOL(WINAPI*)(HANDLE, PCSTR, BOOL);
using sym_cleanup_fn = BOOL(WINAPI*)(HANDLE);
using sym_function_table_access_fn = PVOID(WINAPI*)(HANDLE, DWORD);
using api_version_ex_fn = LPAPI_VERSION(WINAPI*)(LPAPI_VERSION);

// The session's routines; the walk's callbacks reach them here.
sym_function_table_access_fn system_function_table_access = nullptr;
// Set by the memory callback when a read of the stack failed: the walk ended abnormally.
volatile LONG read_failed = 0;

template <typename F>
F routine(HMODULE library, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

BOOL CALLBACK read_memory(HANDLE, DWORD address, PVOID buffer, DWORD size, PDWORD done) {
    SIZE_T copied = 0;
    // The stack is read through the system, so a damaged frame fails here instead of
    // faulting inside the walk.
    if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(address), buffer,
                           size, &copied)) {
        InterlockedExchange(&read_failed, 1);
        if (done) *done = 0;
        return FALSE;
    }
    if (done) *done = static_cast<DWORD>(copied);
    return TRUE;
}

DWORD CALLBACK module_base(HANDLE, DWORD address) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &info, sizeof info) == 0) return 0;
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(info.AllocationBase));
}

// Files of modules whose frame-pointer-omission table is not loaded, mapped read-only on
// first need and kept mapped; the list never shrinks.
constexpr size_t mapped_file_capacity = 32;
struct mapped_file {
    uintptr_t module;
    const uint8_t* view;
    size_t size;
};
mapped_file mapped_files[mapped_file_capacity];
size_t mapped_file_count = 0;

const uint8_t* module_file(uintptr_t module, size_t* size) {
    for (size_t i = 0; i < mapped_file_count; ++i)
        if (mapped_files[i].module == module) {
            *size = mapped_files[i].size;
            return mapped_files[i].view;
        }
    if (mapped_file_count == mapped_file_capacity) return nullptr;
    char path[image_path_capacity];
    DWORD n = GetModuleFileNameA(reinterpret_cast<HMODULE>(module), path, sizeof path);
    if (n == 0 || n >= sizeof path) return nullptr;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    DWORD file_size = GetFileSize(file, nullptr);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);
    if (mapping == nullptr) return nullptr;
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);
    if (view == nullptr) return nullptr;
    mapped_files[mapped_file_count++] = {module, static_cast<const uint8_t*>(view), file_size};
    *size = file_size;
    return static_cast<const uint8_t*>(view);
}

pe::view loaded_image(uintptr_t module) {
    // The headers lie in the image's first page; they give the whole image's size.
    pe::view head{reinterpret_cast<const uint8_t*>(module), 4096};
    return {head.base, pe::image_size(head)};
}

PVOID CALLBACK function_table_access(HANDLE process, DWORD address) {
    if (system_function_table_access != nullptr)
        if (PVOID entry = system_function_table_access(process, address)) return entry;
    const uintptr_t module = module_base(process, address);
    if (module == 0) return nullptr;
    pe::view image = loaded_image(module);
    pe::fpo_table_place place;
    if (image.size == 0 || !pe::find_fpo_table(image, &place)) return nullptr;
    const pe::fpo_record* table = nullptr;
    if (place.mapped != 0 &&
        place.mapped + static_cast<size_t>(place.count) * sizeof(pe::fpo_record) <= image.size) {
        table = reinterpret_cast<const pe::fpo_record*>(image.base + place.mapped);
    } else {
        size_t file_size = 0;
        const uint8_t* file = module_file(module, &file_size);
        const size_t table_size = static_cast<size_t>(place.count) * sizeof(pe::fpo_record);
        if (file == nullptr || place.file_offset > file_size ||
            table_size > file_size - place.file_offset)
            return nullptr;
        table = reinterpret_cast<const pe::fpo_record*>(file + place.file_offset);
    }
    return const_cast<pe::fpo_record*>(
        pe::find_fpo_record(table, place.count, static_cast<uint32_t>(address - module)));
}

frame_address from(const ADDRESS& a) {
    return {static_cast<uintptr_t>(a.Offset), a.Segment, static_cast<address_mode>(a.Mode)};
}

}  // namespace

struct symbol_session {
    HMODULE imagehlp;
    stack_walk_fn stack_walk;
    sym_cleanup_fn cleanup;
    HANDLE process;
};

symbol_session* begin_symbols() {
    HMODULE library = LoadLibraryA("imagehlp.dll");
    if (library == nullptr) return nullptr;
    auto walk = routine<stack_walk_fn>(library, "StackWalk");
    auto initialize = routine<sym_initialize_fn>(library, "SymInitialize");
    auto cleanup = routine<sym_cleanup_fn>(library, "SymCleanup");
    auto table_access = routine<sym_function_table_access_fn>(library, "SymFunctionTableAccess");
    auto version = routine<api_version_ex_fn>(library, "ImagehlpApiVersionEx");
    symbol_session* session = nullptr;
    if (walk && initialize && cleanup && table_access)
        session = static_cast<symbol_session*>(std::calloc(1, sizeof(symbol_session)));
    if (session == nullptr) {
        FreeLibrary(library);
        return nullptr;
    }
    session->imagehlp = library;
    session->stack_walk = walk;
    session->cleanup = cleanup;
    session->process = GetCurrentProcess();
    system_function_table_access = table_access;
    initialize(session->process, nullptr, TRUE);
    if (version) {
        API_VERSION wanted{7, 0, API_VERSION_NUMBER, 0};
        version(&wanted);
    }
    return session;
}

void end_symbols(symbol_session* session) {
    if (session == nullptr) return;
    session->cleanup(session->process);
    system_function_table_access = nullptr;
    FreeLibrary(session->imagehlp);
    std::free(session);
}

bool walk_stack(symbol_session* session, const exception_pointers* pointers,
                const void* first_pc, stack_walk* walk) {
    walk->count = 0;
    walk->ending = walk_ending::end_of_stack;
    if (session == nullptr) return false;
    // StackWalk changes the context it is given: it works on a copy.
    static CONTEXT context;
    const bool from_exception = pointers != nullptr && pointers->context != nullptr;
    if (from_exception) std::memcpy(&context, pointers->context, sizeof context);
    else {
        std::memset(&context, 0, sizeof context);
        context.ContextFlags = CONTEXT_FULL;
        RtlCaptureContext(&context);
    }
    STACKFRAME frame;
    std::memset(&frame, 0, sizeof frame);
    frame.AddrPC.Offset = context.Eip;
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrFrame.Offset = context.Ebp;
    frame.AddrFrame.Mode = AddrModeFlat;
    frame.AddrStack.Offset = context.Esp;
    frame.AddrStack.Mode = AddrModeFlat;
    if (from_exception) {
        frame.AddrPC.Segment = static_cast<WORD>(context.SegCs);
        frame.AddrFrame.Segment = static_cast<WORD>(context.SegSs);
        frame.AddrStack.Segment = static_cast<WORD>(context.SegSs);
    }

    InterlockedExchange(&read_failed, 0);
    bool skipping = !from_exception && first_pc != nullptr;
    size_t skipped = 0;
    // Frames above the first wanted one are few; a walk that never meets it keeps them all.
    static stack_frame above[max_walked_frames];
    for (;;) {
        if (!session->stack_walk(IMAGE_FILE_MACHINE_I386, session->process, GetCurrentThread(),
                                 &frame, &context, read_memory, function_table_access,
                                 module_base, nullptr)) {
            walk->ending = read_failed ? walk_ending::abnormal : walk_ending::walk_failed;
            break;
        }
        stack_frame taken;
        taken.pc = from(frame.AddrPC);
        taken.return_address = from(frame.AddrReturn);
        taken.frame = from(frame.AddrFrame);
        taken.stack = from(frame.AddrStack);
        for (int i = 0; i < 4; ++i) taken.params[i] = frame.Params[i];
        taken.pc_is_return_address = !(from_exception && walk->count == 0);
        if (skipping) {
            if (taken.pc.offset == reinterpret_cast<uintptr_t>(first_pc)) {
                skipping = false;
            } else if (skipped < max_walked_frames) {
                above[skipped++] = taken;
                if (frame.AddrReturn.Offset == 0) break;
                continue;
            } else {
                skipping = false;
            }
        }
        if (walk->count == max_walked_frames) {
            walk->ending = walk_ending::more_frames;
            break;
        }
        walk->frames[walk->count++] = taken;
        if (frame.AddrReturn.Offset == 0) break;
    }
    if (skipping) {
        // The first wanted frame never came: the frames above it are all there is.
        std::memcpy(walk->frames, above, skipped * sizeof(stack_frame));
        walk->count = skipped;
    }
    return walk->count > 0;
}

bool image_of(uintptr_t address, image_info* out) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &info, sizeof info) == 0) return false;
    HMODULE module = static_cast<HMODULE>(info.AllocationBase);
    if (module == nullptr) return false;
    DWORD n = GetModuleFileNameA(module, out->path, image_path_capacity);
    if (n == 0 || n >= image_path_capacity) return false;
    out->base = reinterpret_cast<uintptr_t>(module);
    return true;
}

bool image_section(const image_info& image, const char* name, const uint8_t** data,
                   size_t* size) {
    pe::view loaded = loaded_image(image.base);
    uint32_t address = 0, length = 0;
    if (loaded.size == 0 || !pe::find_section(loaded, name, &address, &length)) return false;
    *data = loaded.base + address;
    *size = length;
    return true;
}

bool debug_source_line(symbol_session*, uintptr_t, source_line* out) {
    // Windows images carry no DWARF lookup here: their frames are correlated through the
    // compiler's ".trace" section alone.
    out->routine[0] = '\0';
    out->file[0] = '\0';
    out->line = 0;
    return false;
}

bool read_exception_registers(const exception_pointers* pointers, exception_registers* out) {
    std::memset(out, 0, sizeof *out);
    if (pointers == nullptr || pointers->context == nullptr) return false;
    const CONTEXT& c = *static_cast<const CONTEXT*>(pointers->context);
    auto holds = [&](DWORD group) { return (c.ContextFlags & group) == group; };
    out->has_control = holds(CONTEXT_CONTROL);
    out->has_integer = holds(CONTEXT_INTEGER);
    out->has_segments = holds(CONTEXT_SEGMENTS);
    out->has_float = holds(CONTEXT_FLOATING_POINT);
    out->eflags = c.EFlags;
    out->cs = c.SegCs;
    out->eip = c.Eip;
    out->ss = c.SegSs;
    out->esp = c.Esp;
    out->ebp = c.Ebp;
    out->eax = c.Eax;
    out->ebx = c.Ebx;
    out->ecx = c.Ecx;
    out->edx = c.Edx;
    out->esi = c.Esi;
    out->edi = c.Edi;
    out->ds = c.SegDs;
    out->es = c.SegEs;
    out->fs = c.SegFs;
    out->gs = c.SegGs;
    out->control_word = c.FloatSave.ControlWord;
    out->status_word = c.FloatSave.StatusWord;
    out->tag_word = c.FloatSave.TagWord;
    out->error_offset = c.FloatSave.ErrorOffset;
    out->error_selector = c.FloatSave.ErrorSelector;
    out->data_offset = c.FloatSave.DataOffset;
    out->data_selector = c.FloatSave.DataSelector;
    out->cr0_npx_state = c.FloatSave.Cr0NpxState;
    std::memcpy(out->register_area, c.FloatSave.RegisterArea, sizeof out->register_area);
    return true;
}

}  // namespace vornmd::plat
