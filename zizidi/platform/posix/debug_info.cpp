// What the images' files say about code addresses on POSIX: their named sections (through
// elfutils' libelf) and the routine, source file and line of an address from the DWARF data
// (through libdw). A build without elfutils has a session that finds nothing.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "zizidi/platform/stack.hpp"

#if VORNMD_HAVE_LIBDW
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <gelf.h>
#include <libelf.h>
#endif

namespace vornmd::plat {

struct symbol_session {
#if VORNMD_HAVE_LIBDW
    Dwfl* dwfl;
#endif
    int unused;
};

namespace {

void copy_text(char* to, size_t capacity, const char* from) {
    if (from == nullptr) from = "";
    size_t n = std::strlen(from);
    if (n > capacity - 1) n = capacity - 1;
    std::memcpy(to, from, n);
    to[n] = '\0';
}

#if VORNMD_HAVE_LIBDW
// Images whose files were opened for their sections: kept open for the life of the process,
// so the section bytes handed out stay valid; the list never shrinks.
constexpr size_t opened_image_capacity = 64;
struct opened_image {
    char path[image_path_capacity];
    int fd;
    Elf* elf;
};
opened_image opened_images[opened_image_capacity];
size_t opened_image_count = 0;
pthread_mutex_t opened_images_lock = PTHREAD_MUTEX_INITIALIZER;

Elf* elf_of(const char* path) {
    for (size_t i = 0; i < opened_image_count; ++i)
        if (std::strcmp(opened_images[i].path, path) == 0) return opened_images[i].elf;
    if (opened_image_count == opened_image_capacity) return nullptr;
    elf_version(EV_CURRENT);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    Elf* elf = elf_begin(fd, ELF_C_READ_MMAP, nullptr);
    if (elf == nullptr || elf_kind(elf) != ELF_K_ELF) {
        if (elf) elf_end(elf);
        close(fd);
        return nullptr;
    }
    opened_image& entry = opened_images[opened_image_count++];
    copy_text(entry.path, sizeof entry.path, path);
    entry.fd = fd;
    entry.elf = elf;
    return elf;
}

// The DWARF data is read from the images themselves only. Detached debug files (a system
// library's debug package) would name the system's own frames too, but reading one takes
// about a hundred milliseconds, far more than the rest of a traceback; the program's and
// the library's frames carry their data in their images.
int no_detached_debug_files(Dwfl_Module*, void**, const char*, Dwarf_Addr, const char*,
                            const char*, GElf_Word, char**) {
    return -1;
}
const Dwfl_Callbacks process_callbacks = {
    dwfl_linux_proc_find_elf,
    no_detached_debug_files,
    nullptr,
    nullptr,
};

// A routine at the address among the children of `parent`, looking into the scopes that
// have no addresses of their own (a Fortran module, a C++ namespace), where the scope
// search does not look.
bool routine_in_scope(Dwarf_Die* parent, Dwarf_Addr address, char* to, size_t capacity,
                      int depth) {
    constexpr int deepest_scope = 8;
    Dwarf_Die child;
    if (dwarf_child(parent, &child) != 0) return false;
    do {
        int tag = dwarf_tag(&child);
        if (tag == DW_TAG_subprogram && dwarf_haspc(&child, address) == 1) {
            if (const char* name = dwarf_diename(&child)) {
                copy_text(to, capacity, name);
                return true;
            }
        } else if ((tag == DW_TAG_module || tag == DW_TAG_namespace) && depth < deepest_scope &&
                   routine_in_scope(&child, address, to, capacity, depth + 1)) {
            return true;
        }
    } while (dwarf_siblingof(&child, &child) == 0);
    return false;
}

// The compilation unit that holds the address. libdw finds it through the image's address
// ranges table; clang writes none unless asked, so without one each unit's own ranges are
// tried in turn.
Dwarf_Die* unit_at(Dwfl_Module* module, Dwarf_Addr address, Dwarf_Addr* bias) {
    if (Dwarf_Die* unit = dwfl_module_addrdie(module, address, bias)) return unit;
    Dwarf_Die* unit = nullptr;
    while ((unit = dwfl_module_nextcu(module, unit, bias)) != nullptr) {
        if (dwarf_haspc(unit, address - *bias) == 1) return unit;
    }
    return nullptr;
}

// The name of the innermost routine (or inlined routine) at the address.
bool routine_name(Dwarf_Die* unit, Dwarf_Addr address, char* to, size_t capacity) {
    Dwarf_Die* scopes = nullptr;
    int n = dwarf_getscopes(unit, address, &scopes);
    bool found = false;
    for (int i = 0; i < n && !found; ++i) {
        int tag = dwarf_tag(&scopes[i]);
        if (tag != DW_TAG_subprogram && tag != DW_TAG_inlined_subroutine) continue;
        if (const char* name = dwarf_diename(&scopes[i])) {
            copy_text(to, capacity, name);
            found = true;
        }
    }
    std::free(scopes);
    return found || routine_in_scope(unit, address, to, capacity, 0);
}
#endif

}  // namespace

symbol_session* begin_symbols() {
    symbol_session* session = static_cast<symbol_session*>(std::calloc(1, sizeof(symbol_session)));
    if (session == nullptr) return nullptr;
#if VORNMD_HAVE_LIBDW
    session->dwfl = dwfl_begin(&process_callbacks);
    if (session->dwfl != nullptr) {
        if (dwfl_linux_proc_report(session->dwfl, getpid()) != 0 ||
            dwfl_report_end(session->dwfl, nullptr, nullptr) != 0) {
            dwfl_end(session->dwfl);
            session->dwfl = nullptr;
        }
    }
#endif
    return session;
}

void end_symbols(symbol_session* session) {
    if (session == nullptr) return;
#if VORNMD_HAVE_LIBDW
    if (session->dwfl) dwfl_end(session->dwfl);
#endif
    std::free(session);
}

bool image_section(const image_info& image, const char* name, const uint8_t** data,
                   size_t* size) {
#if VORNMD_HAVE_LIBDW
    pthread_mutex_lock(&opened_images_lock);
    bool found = false;
    if (Elf* elf = elf_of(image.path)) {
        size_t names = 0;
        if (elf_getshdrstrndx(elf, &names) == 0) {
            for (Elf_Scn* section = elf_nextscn(elf, nullptr); section && !found;
                 section = elf_nextscn(elf, section)) {
                GElf_Shdr header;
                if (gelf_getshdr(section, &header) == nullptr || header.sh_type == SHT_NOBITS)
                    continue;
                const char* section_name = elf_strptr(elf, names, header.sh_name);
                if (section_name == nullptr || std::strcmp(section_name, name) != 0) continue;
                if (header.sh_flags & SHF_ALLOC) {
                    // Loaded with the image: its bytes as the program sees them.
                    *data = reinterpret_cast<const uint8_t*>(image.base + header.sh_addr);
                    *size = static_cast<size_t>(header.sh_size);
                    found = true;
                } else if (Elf_Data* bytes = elf_rawdata(section, nullptr)) {
                    *data = static_cast<const uint8_t*>(bytes->d_buf);
                    *size = bytes->d_size;
                    found = bytes->d_buf != nullptr;
                }
            }
        }
    }
    pthread_mutex_unlock(&opened_images_lock);
    return found;
#else
    (void)image;
    (void)name;
    (void)data;
    (void)size;
    return false;
#endif
}

bool debug_source_line(symbol_session* session, uintptr_t address, source_line* out) {
    out->routine[0] = '\0';
    out->file[0] = '\0';
    out->line = 0;
#if VORNMD_HAVE_LIBDW
    if (session == nullptr || session->dwfl == nullptr) return false;
    Dwfl_Module* module = dwfl_addrmodule(session->dwfl, address);
    if (module == nullptr) return false;
    bool found = false;
    Dwarf_Addr bias = 0;
    if (Dwarf_Die* unit = unit_at(module, address, &bias)) {
        found = routine_name(unit, address - bias, out->routine, sizeof out->routine);
        if (Dwarf_Line* line = dwarf_getsrc_die(unit, address - bias)) {
            int number = 0;
            const char* file = dwarf_linesrc(line, nullptr, nullptr);
            if (file != nullptr && dwarf_lineno(line, &number) == 0) {
                copy_text(out->file, sizeof out->file, file);
                out->line = number;
                found = true;
            }
        }
    }
    return found;
#else
    (void)session;
    (void)address;
    return false;
#endif
}

}  // namespace vornmd::plat
