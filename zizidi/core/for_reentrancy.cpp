// The reentrancy mode, per-thread blocks, signal blocking, the global-resource lock
// discipline and one-time initialization.
#include "zizidi/core/for_reentrancy.hpp"

#include "vornmd/vornmd.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "zizidi/diag/for_diags.hpp"

namespace vornmd {

std::atomic<int32_t> detail::current_reentrancy_mode{reentrancy::threaded};

namespace {

// The process block: used directly in modes 0 and 1, the template of every thread's copy
// in mode 2.
thread_state process_block = {nullptr, {2147483562u, 2147483398u}, {0, 0, 0, 0, 0}, {0, 0, 0, {}},
                              {nullptr, nullptr}, nullptr, nullptr};

once_control thread_slot_once = {0, 0};
uint32_t thread_slot = plat::tls_out_of_indexes;

void free_thread_block(void* block) {
    auto* state = static_cast<thread_state*>(block);
    // Runs on the thread the block belongs to (its exit, or its detach).
    if (detail::calling_thread_state == state) detail::calling_thread_state = nullptr;
    std::free(state->spare_internal);
    std::free(state->spare_statement);
    std::free(block);
}

void allocate_thread_slot() {
    thread_slot = plat::tls_alloc();
    if (thread_slot != plat::tls_out_of_indexes) plat::tls_on_thread_exit(thread_slot, free_thread_block);
}

exception_context* context_record = nullptr;

}  // namespace

int32_t set_reentrancy_mode(int32_t mode) { return detail::current_reentrancy_mode.exchange(mode); }

thread_state* process_thread_state() { return &process_block; }

for_status detail::find_thread_state(thread_state** out) {
    if (reentrancy_mode() != reentrancy::threaded) {
        *out = &process_block;
        return 0;
    }
    run_once(&thread_slot_once, allocate_thread_slot);
    if (thread_slot == plat::tls_out_of_indexes) {
        *out = nullptr;
        return cond::no_memory;
    }
    auto* block = static_cast<thread_state*>(plat::tls_get(thread_slot));
    if (block == nullptr) {
        block = static_cast<thread_state*>(std::malloc(sizeof(thread_state)));
        if (block == nullptr || !plat::tls_set(thread_slot, block)) {
            std::free(block);
            *out = nullptr;
            return cond::no_memory;
        }
        // The copy starts from the process block as it is now; the internal-file stack and
        // the saved handlers belong to the statements of other threads, never to this one.
        std::memcpy(block, &process_block, sizeof(thread_state));
        block->internal_stack = nullptr;
        block->saved_signals = {nullptr, nullptr};
        block->spare_internal = nullptr;
        block->spare_statement = nullptr;
    }
    detail::calling_thread_state = block;
    *out = block;
    return 0;
}

for_status get_thread_state_for_change(thread_state** out) {
    for_status status = get_thread_state(out);
    if (status != 0) return status;
    if (reentrancy_mode() != reentrancy::none) block_signals(&(*out)->saved_signals);
    return 0;
}

void free_calling_thread_state() {
    if (thread_slot == plat::tls_out_of_indexes) return;
    void* block = plat::tls_get(thread_slot);
    if (block != nullptr) {
        plat::tls_set(thread_slot, nullptr);
        free_thread_block(block);
    }
}

void block_signals(plat::signal_save* save) { plat::ignore_interrupt_signals(save); }
void restore_signals(const plat::signal_save* save) { plat::restore_interrupt_signals(save); }

for_status global_lock_acquire_after_miss(volatile int32_t* lock_word) {
    // Up to 1,439,999 attempts in all (the first was made inline); after every hundredth a
    // yield, and from the 720,000th on a quarter-second sleep, so a waiter gives up after
    // about half an hour.
    for (int32_t attempt = 2; attempt <= 1439999; ++attempt) {
        if (plat::atomic_exchange(lock_word, 1) == 0) return 0;
        if (attempt % 100 == 0) plat::sleep_ms(attempt < 720000 ? 0 : 250);
    }
    return cond::contention;
}

void run_once(once_control* control, void (*initializer)()) {
    if (__atomic_load_n(&control->done, __ATOMIC_ACQUIRE) != 0) return;
    if (global_lock_acquire(&control->lock) != 0) {
        int32_t status = static_cast<int32_t>(cond::contention);
        for_exit(&status);
    }
    if (__atomic_load_n(&control->done, __ATOMIC_RELAXED) == 0) {
        int32_t mode = reentrancy_mode();
        plat::signal_save save;
        if (mode != reentrancy::none) block_signals(&save);
        initializer();
        if (mode != reentrancy::none) restore_signals(&save);
        __atomic_store_n(&control->done, 1, __ATOMIC_RELEASE);
    }
    global_lock_release(&control->lock);
}

exception_context* exception_context_record() { return context_record; }

void allocate_exception_context() {
    if (context_record == nullptr)
        context_record = static_cast<exception_context*>(std::calloc(1, sizeof(exception_context)));
}

void release_exception_context() {
    std::free(context_record);
    context_record = nullptr;
}

}  // namespace vornmd
