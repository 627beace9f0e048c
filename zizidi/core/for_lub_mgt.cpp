// The unit table: finding, creating, locking, iterating and releasing unit blocks, the
// per-thread stack of internal-file blocks and the statement-start hook.
//
// Lock order and ownership:
// - A unit bucket (slots 105..625) is locked before the lock of a block in its chain, and
//   only for the lookup: it is never held while a thread waits for a block's lock. A
//   waiter counts itself in the block's unit_waiters under the bucket lock, so a CLOSE
//   that removes the block meanwhile leaves it to the last waiter to free.
// - The file-table bucket is taken alone, while the unit is already owned; no other table
//   lock is taken under it.
// - The busy and owner words of a slot or block are read without a lock for the recursion
//   test and are written only by the thread that holds the lock.
#include "zizidi/core/for_lub_mgt.hpp"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/core/table_lock.hpp"
#include "zizidi/diag/for_diags.hpp"

namespace vornmd {

void init_file_table();
void close_file_table_mutexes();

namespace {

unit_slot lub_table[unit_table_slots];
once_control tables_once = {0, 0};
once_control close_once = {0, 0};

constexpr int32_t lowest_unit = -5;
constexpr int32_t internal_unit = -5;
constexpr int32_t first_bucket_unit = 100;
constexpr uint32_t no_owner = 0xFFFFFFFFu;

void init_tables() {
    for (int s = 0; s < unit_direct_slots; ++s) {
        lub_table[s].slot_mutex = plat::no_handle;
        lub_table[s].slot_lock = 0;
        lub_table[s].owner_thread = no_owner;
        lub_table[s].busy = 0;
    }
    for (int s = unit_direct_slots; s < unit_table_slots; ++s) {
        lub_table[s].slot_mutex = plat::no_handle;
        lub_table[s].slot_lock = 0;
    }
    init_file_table();
}

// An external unit of a direct slot (-4..99), tested with one unsigned comparison.
constexpr bool is_direct_unit(int32_t unit) {
    return static_cast<uint32_t>(unit) - static_cast<uint32_t>(internal_unit + 1) <
           static_cast<uint32_t>(first_bucket_unit - (internal_unit + 1));
}
static_assert(is_direct_unit(-4) && is_direct_unit(99) && !is_direct_unit(-5) &&
              !is_direct_unit(100) && !is_direct_unit(INT32_MAX) && !is_direct_unit(INT32_MIN));

int bucket_of(int32_t unit) {
    return unit_direct_slots + static_cast<int>((static_cast<int64_t>(unit) + 5) % unit_buckets);
}

lub* new_block(int32_t unit) {
    auto* block = static_cast<lub*>(std::calloc(1, sizeof(lub)));
    if (block == nullptr) return nullptr;
    block->unit_owner = no_owner;
    block->unit_number = unit;
    return block;
}

lub* slot_block(int s) { return static_cast<lub*>(__atomic_load_n(&lub_table[s].entry, __ATOMIC_ACQUIRE)); }
void set_slot_block(int s, lub* block) { __atomic_store_n(&lub_table[s].entry, static_cast<void*>(block), __ATOMIC_RELEASE); }

// A unit bucket's lock (table_lock.hpp's bucket_hold).
for_status hold_bucket(unit_slot* bucket, bucket_hold* hold) {
    return hold_bucket(&bucket->slot_mutex, &bucket->slot_lock, hold);
}

lub* bucket_head(unit_slot* bucket) { return static_cast<lub*>(bucket->entry); }

// The link that points at the first block whose unit number is not below `unit`.
lub** chain_position(unit_slot* bucket, int32_t unit) {
    auto** link = reinterpret_cast<lub**>(&bucket->entry);
    while (*link != nullptr && (*link)->unit_number < unit) link = &(*link)->chain_next;
    return link;
}

void destroy_block(lub* block) {
    plat::mutex_close(block->unit_mutex);
    std::free(block);
}

void link_frame(lub* block, for_word* frame) {
    block->statement_frame = frame;
    if (frame != nullptr) frame[1] = reinterpret_cast<for_word>(block);
}

void unlink_frame(lub* block) {
    if (block->statement_frame != nullptr) block->statement_frame[1] = 0;
    block->statement_frame = nullptr;
}

// Steps 6 and 7 of acquiring a unit: the frame linked, the REWIND mark kept, set or
// cleared, the statement kind recorded.
inline void begin_statement_on(lub* block, for_word* frame, uint8_t kind) {
    link_frame(block, frame);
    if (kind == statement_kind::rewind)
        block->device_flags |= device_flag::last_was_rewind;
    else if (kind != statement_kind::inquire && kind != statement_kind::eof)
        block->device_flags &= ~device_flag::last_was_rewind;
    block->statement_kind = kind;
}

// The statement-start hook acts only on a pending record or the console device.
inline bool start_hook_has_work(const lub* block) {
    const file_node* node = block->node;
    return (node != nullptr && node->record_pending) ||
           (block->device_flags & device_flag::console_con);
}

// Internal-file blocks. In threaded mode the stack is the calling thread's own, and each
// push or pop is a single pointer store ordered by signal fences: a signal handler that
// runs on this thread in the middle sees the stack either before or after the change, so
// SIGINT and SIGABRT are left alone. In the asynchronous mode the stack is shared by the
// process, and they are ignored while it changes. Threaded mode also keeps one spare block
// per thread, so an internal statement does not allocate.
// A reused block reads as a new one wherever an internal statement may read before it
// writes, so only those parts are cleared:
// - of the unit block, everything from chain_next on except the record input layer's
//   read-ahead words, the direct-read target and the unformatted state. Internal
//   statements never reach the layers that write those (records come from the work copy),
//   so they keep the zeros of the block's allocation; nor do they use the lock words at
//   the block's head, since an internal block is never in the unit table.
// - of the statement block, everything except its work-copy areas (the formatted staging
//   copy, the list-directed output records and input copy) and the character-constant
//   scratch area. A statement fills a work copy from the internal file before it reads it
//   and reads no further than it filled; list-directed input writes a constant before it
//   reads it.
// The span is cleared by 16-byte stores rather than one memset, which compilers turn into
// a string instruction whose start-up costs more than these few stores.
template <size_t From, size_t To>
inline void clear_span(void* block) {
    static_assert(From <= To);
    char* at = static_cast<char*>(block) + From;
    constexpr size_t wide = (To - From) / 16;
    typedef uint64_t pair [[gnu::vector_size(16), gnu::aligned(1), gnu::may_alias]];
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((*reinterpret_cast<pair*>(at + 16 * I) = pair{0, 0}), ...);
    }(std::make_index_sequence<wide>{});
    if constexpr ((To - From) % 16 != 0) std::memset(at + 16 * wide, 0, (To - From) % 16);
}

constexpr size_t unformatted_end = offsetof(lub, unformatted) + sizeof(lub::unformatted_state);

inline void clear_for_reuse(lub* block) {
    clear_span<offsetof(lub, chain_next), offsetof(lub, readahead_end)>(block);
    clear_span<unformatted_end, sizeof(lub)>(block);  // fields added after the unformatted state
}

constexpr size_t formatted_staging = offsetof(stmt_block, formatted) + offsetof(formatted_statement_state, inline_staging);
constexpr size_t list_output_records = offsetof(stmt_block, list_output) + offsetof(list_output_state, inline_records);
constexpr size_t list_input_staging = offsetof(stmt_block, list_input) + offsetof(list_input_state, internal_staging);
constexpr size_t list_input_constant = offsetof(stmt_block, list_input) + offsetof(list_input_state, constant);

inline void clear_for_reuse(stmt_block* block) {
    clear_span<0, formatted_staging>(block);
    clear_span<formatted_staging + fmt_inline_staging_bytes, list_output_records>(block);
    clear_span<list_output_records + list_inline_staging_bytes, list_input_staging>(block);
    clear_span<list_input_staging + list_input_staging_bytes, list_input_constant>(block);
}

template <class T>
T* take_spare(T** spare, size_t bytes) {
    T* block = *spare;
    if (block == nullptr) return static_cast<T*>(std::calloc(1, bytes));
    *spare = nullptr;
    clear_for_reuse(block);
    return block;
}

template <class T>
void keep_spare(T** spare, T* block) {
    if (*spare == nullptr) *spare = block;
    else std::free(block);
}

[[gnu::noinline]] for_status acquire_internal(lub** out, for_word* frame, uint8_t kind) {
    const int32_t mode = reentrancy_mode();
    thread_state* state = nullptr;
    if (for_status status = get_thread_state(&state); status != 0) return status;
    // A signal handler's statement may interrupt this one only in the asynchronous mode, so
    // only there could it take the spare blocks from under it. Short way: the spares; the
    // general build allocates fresh blocks, which every reused block must read like.
    const bool reuse = fast_paths && mode != reentrancy::asynchronous;
    lub* block = reuse ? take_spare(&state->spare_internal, sizeof(lub))
                       : static_cast<lub*>(std::calloc(1, sizeof(lub)));
    stmt_block* statement = reuse ? take_spare(&state->spare_statement, stmt_block_size)
                                  : static_cast<stmt_block*>(std::calloc(1, stmt_block_size));
    if (block == nullptr || statement == nullptr) {
        std::free(block);
        std::free(statement);
        return cond::no_memory;
    }
    block->unit_owner = no_owner;
    block->unit_number = internal_unit;
    statement->owner = block;
    block->statement_block = statement;
    block->list_state = statement;
    block->chain_next = state->internal_stack;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (mode == reentrancy::asynchronous) {
        block_signals(&state->saved_signals);
        state->internal_stack = block;
        restore_signals(&state->saved_signals);
    } else {
        state->internal_stack = block;
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    begin_statement_on(block, frame, kind);
    *out = block;
    return 0;
}

// A direct slot that is locked but has no block: makes one, or lets the slot go.
[[gnu::noinline]] for_status fill_empty_slot(int32_t unit, bool create, int32_t mode, lub** block) {
    unit_slot* slot = &lub_table[unit + 5];
    lub* made = create ? new_block(unit) : nullptr;
    if (made == nullptr) {
        mark_free(&slot->busy);
        drop_entry_lock(&slot->slot_mutex, &slot->slot_lock, mode);
        *block = nullptr;
        return create ? cond::no_memory : 0;
    }
    set_slot_block(unit + 5, made);
    *block = made;
    return 0;
}

// Locks a direct slot for the caller; finds or (when allowed) creates its block.
inline for_status acquire_direct(int32_t unit, bool create, lub** block, bool* existed) {
    unit_slot* slot = &lub_table[unit + 5];
    const uint32_t me = plat::current_thread_id();
    if (held_by_caller(&slot->owner_thread, &slot->busy, me)) return cond::recursive_io;
    const int32_t mode = reentrancy_mode();
    if (for_status status = take_entry_lock(&slot->slot_mutex, &slot->slot_lock, mode); status != 0)
        return status;
    mark_held(&slot->owner_thread, &slot->busy, me);
    lub* found = slot_block(unit + 5);
    *existed = found != nullptr;
    if (found == nullptr) return fill_empty_slot(unit, create, mode, block);
    *block = found;
    return 0;
}

// Finds or (when allowed) creates a bucket unit's block and locks it for the caller.
[[gnu::noinline]] for_status acquire_bucketed(int32_t unit, bool create, lub** out, bool* existed) {
    unit_slot* bucket = &lub_table[bucket_of(unit)];
    uint32_t me = plat::current_thread_id();
    for (;;) {
        bucket_hold hold;
        if (for_status status = hold_bucket(bucket, &hold); status != 0) return status;
        lub** link = chain_position(bucket, unit);
        lub* block = *link;
        bool found = block != nullptr && block->unit_number == unit;
        if (!found) {
            if (!create) {
                let_go_bucket(&hold);
                *out = nullptr;
                *existed = false;
                return 0;
            }
            block = new_block(unit);
            if (block == nullptr) {
                let_go_bucket(&hold);
                return cond::no_memory;
            }
            block->chain_next = *link;
            *link = block;
        }
        *existed = found;
        if (held_by_caller(&block->unit_owner, &block->unit_busy, me)) {
            let_go_bucket(&hold);
            return cond::recursive_io;
        }
        if (hold.mode != reentrancy::threaded) {
            // Without mutexes nobody waits: the block's lock word is taken or it is contention.
            for_status status = take_entry_lock(&block->unit_mutex, &block->unit_lock, hold.mode);
            if (status == 0) mark_held(&block->unit_owner, &block->unit_busy, me);
            let_go_bucket(&hold);
            if (status != 0) return status;
            *out = block;
            return 0;
        }
        if (for_status status = ensure_entry_mutex(&block->unit_mutex, &block->unit_lock); status != 0) {
            let_go_bucket(&hold);
            return status;
        }
        __atomic_add_fetch(&block->unit_waiters, 1, __ATOMIC_RELAXED);
        let_go_bucket(&hold);

        plat::handle mutex = __atomic_load_n(&block->unit_mutex, __ATOMIC_ACQUIRE);
        plat::mutex_wait(mutex);
        if (block->unit_disposed) {
            // The owner removed the block while this thread waited: start over.
            plat::mutex_release(mutex);
            if (__atomic_sub_fetch(&block->unit_waiters, 1, __ATOMIC_ACQ_REL) == 0) destroy_block(block);
            continue;
        }
        for_status status = global_lock_acquire(&block->unit_lock);
        __atomic_sub_fetch(&block->unit_waiters, 1, __ATOMIC_ACQ_REL);
        if (status != 0) {
            plat::mutex_release(mutex);
            return status;
        }
        mark_held(&block->unit_owner, &block->unit_busy, me);
        *out = block;
        return 0;
    }
}

// Runs the statement-start hook for a block just acquired; on failure lets the unit go.
[[gnu::noinline]] for_status run_start_hook(int32_t unit, lub* block, uint8_t kind) {
    for_status status = statement_start_hook(block, kind);
    if (status != 0) release_unit(unit, false);
    return status;
}

// Steps 6 to 8 of acquiring a unit that the caller now holds.
inline for_status finish_acquire(int32_t unit, lub* block, bool existed, for_word* frame, uint8_t kind) {
    begin_statement_on(block, frame, kind);
    // Short way: the hook acts only on a pending record or the console device, which a new
    // block has neither of. Reference: statement_start_hook.
    if (fast_paths && (!existed || !start_hook_has_work(block))) return 0;
    return run_start_hook(unit, block, kind);
}

// A unit of a direct slot (-4..99), the tables being ready.
inline for_status acquire_in_slot(int32_t unit, lub** out, for_word* frame, uint8_t kind, bool create) {
    lub* block = nullptr;
    bool existed = false;
    for_status status = acquire_direct(unit, create, &block, &existed);
    if (status != 0 || block == nullptr) return status;
    status = finish_acquire(unit, block, existed, frame, kind);
    if (status == 0) *out = block;
    return status;
}

// The rest of acquire_slot_quickly once the slot's mutex is taken but its lock word was
// not free: the other attempts at the word, then the steps after the lock.
[[gnu::noinline]] for_status acquire_after_word_miss(int32_t unit, lub** out, for_word* frame,
                                                     uint8_t kind, plat::handle held) {
    unit_slot* slot = &lub_table[unit + 5];
    if (global_lock_acquire_after_miss(&slot->slot_lock) != 0) {
        plat::mutex_release(held);
        return cond::contention;
    }
    mark_held(&slot->owner_thread, &slot->busy, plat::current_thread_id());
    lub* found = slot_block(unit + 5);
    const bool existed = found != nullptr;
    if (found == nullptr) {
        if (for_status status = fill_empty_slot(unit, true, reentrancy::threaded, &found);
            status != 0 || found == nullptr)
            return status;
    }
    const for_status status = finish_acquire(unit, found, existed, frame, kind);
    if (status == 0) *out = found;
    return status;
}

// The slot acquire_slot_quickly locked has no block: one is made, as the whole way does.
[[gnu::noinline]] for_status acquire_empty_locked_slot(int32_t unit, lub** out, for_word* frame,
                                                       uint8_t kind) {
    lub* made = nullptr;
    if (for_status status = fill_empty_slot(unit, true, reentrancy::threaded, &made); status != 0)
        return status;
    const for_status status = finish_acquire(unit, made, false, frame, kind);
    if (status == 0) *out = made;
    return status;
}

// The statement-start hook of a block acquire_slot_quickly holds; the block is handed out
// when the hook succeeds.
[[gnu::noinline]] for_status run_start_hook_then_give(int32_t unit, lub* block, uint8_t kind,
                                                      lub** out) {
    const for_status status = run_start_hook(unit, block, kind);
    if (status == 0) *out = block;
    return status;
}

// A unit of a direct slot in threaded mode whose mutex exists and is free, whose lock
// word is free and whose block exists: locked and handed out without a call. Whatever
// else it meets goes on the whole way, from where this left off.
[[gnu::noinline]] for_status acquire_slot_quickly(int32_t unit, lub** out, for_word* frame,
                                                  uint8_t kind) {
    unit_slot* slot = &lub_table[unit + 5];
    const uint32_t me = plat::current_thread_id_if_known();
    const plat::handle held = __atomic_load_n(&slot->slot_mutex, __ATOMIC_ACQUIRE);
    // Nothing is changed before the mutex is taken, so the whole way can start afresh.
    if (me == 0 || reentrancy_mode() != reentrancy::threaded ||
        held_by_caller(&slot->owner_thread, &slot->busy, me) || !plat::mutex_take_if_free(held, me))
        return acquire_in_slot(unit, out, frame, kind, true);
    if (__atomic_exchange_n(&slot->slot_lock, 1, __ATOMIC_SEQ_CST) != 0)
        return acquire_after_word_miss(unit, out, frame, kind, held);
    mark_held(&slot->owner_thread, &slot->busy, me);
    lub* block = slot_block(unit + 5);
    if (block == nullptr) return acquire_empty_locked_slot(unit, out, frame, kind);
    begin_statement_on(block, frame, kind);
    if (start_hook_has_work(block)) return run_start_hook_then_give(unit, block, kind, out);
    *out = block;
    return 0;
}

[[gnu::noinline]] for_status acquire(int32_t unit, lub** out, for_word* frame, uint8_t kind, bool create) {
    *out = nullptr;
    ensure_unit_tables();
    if (unit < lowest_unit) return cond::invalid_unit;
    if (unit == internal_unit) return acquire_internal(out, frame, kind);
    if (unit < first_bucket_unit) return acquire_in_slot(unit, out, frame, kind, create);
    lub* block = nullptr;
    bool existed = false;
    for_status status = acquire_bucketed(unit, create, &block, &existed);
    if (status != 0 || block == nullptr) return status;
    status = finish_acquire(unit, block, existed, frame, kind);
    if (status == 0) *out = block;
    return status;
}

[[gnu::noinline]] for_status release_internal() {
    const int32_t mode = reentrancy_mode();
    thread_state* state = nullptr;
    if (for_status status = get_thread_state(&state); status != 0) return status;
    lub* block = state->internal_stack;
    if (block == nullptr) return 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (mode == reentrancy::asynchronous) {
        block_signals(&state->saved_signals);
        state->internal_stack = block->chain_next;
        restore_signals(&state->saved_signals);
    } else {
        state->internal_stack = block->chain_next;
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    unlink_frame(block);
    stmt_block* statement = block->statement_block;
    if (statement != nullptr && (statement->flags & stmt_block_allocated_buffer))
        std::free(statement->allocated_buffer);
    if (fast_paths && mode != reentrancy::asynchronous) {
        if (statement != nullptr) keep_spare(&state->spare_statement, statement);
        keep_spare(&state->spare_internal, block);
    } else {
        std::free(statement);
        std::free(block);
    }
    return 0;
}

[[gnu::noinline]] for_status release_bucketed(int32_t unit, bool dispose) {
    unit_slot* bucket = &lub_table[bucket_of(unit)];
    uint32_t me = plat::current_thread_id();
    bucket_hold hold;
    if (for_status status = hold_bucket(bucket, &hold); status != 0) return status;
    lub** link = chain_position(bucket, unit);
    lub* block = *link;
    // Only the holder releases: after a removal, the block found may be a fresh one that
    // another thread now holds.
    if (block == nullptr || block->unit_number != unit ||
        !held_by_caller(&block->unit_owner, &block->unit_busy, me)) {
        let_go_bucket(&hold);
        return 0;
    }
    int32_t waiters = 0;
    if (dispose) {
        *link = block->chain_next;
        waiters = __atomic_load_n(&block->unit_waiters, __ATOMIC_ACQUIRE);
        if (waiters != 0) block->unit_disposed = 1;
    }
    let_go_bucket(&hold);
    unlink_frame(block);
    mark_free(&block->unit_busy);
    int32_t mode = reentrancy_mode();
    drop_entry_lock(&block->unit_mutex, &block->unit_lock, mode);
    if (dispose && waiters == 0) destroy_block(block);
    return 0;
}

inline for_status release_direct(int32_t unit, bool dispose) {
    int s = unit + 5;
    unit_slot* slot = &lub_table[s];
    lub* block = slot_block(s);
    if (block == nullptr) return 0;
    if (!held_by_caller(&slot->owner_thread, &slot->busy, plat::current_thread_id())) return 0;
    if (dispose) set_slot_block(s, nullptr);
    unlink_frame(block);
    mark_free(&slot->busy);
    drop_entry_lock(&slot->slot_mutex, &slot->slot_lock, reentrancy_mode());
    if (dispose) std::free(block);
    return 0;
}

// The unit number that follows `after` in table order among the existing blocks of the
// buckets, starting at bucket index `from`; false when there is none.
bool next_bucketed_unit(int from, bool have_after, int32_t after, int32_t* unit) {
    for (int b = from; b < unit_table_slots; ++b) {
        unit_slot* bucket = &lub_table[b];
        if (__atomic_load_n(&bucket->entry, __ATOMIC_ACQUIRE) == nullptr) continue;
        bucket_hold hold;
        if (hold_bucket(bucket, &hold) != 0) continue;
        for (lub* block = bucket_head(bucket); block != nullptr; block = block->chain_next) {
            if (have_after && b == bucket_of(after) && block->unit_number <= after) continue;
            *unit = block->unit_number;
            let_go_bucket(&hold);
            return true;
        }
        let_go_bucket(&hold);
    }
    return false;
}

}  // namespace

void ensure_unit_tables() {
    // After the first statement the tables are ready: one load, no call.
    if (__atomic_load_n(&tables_once.done, __ATOMIC_ACQUIRE) != 0) return;
    run_once(&tables_once, init_tables);
}

for_status acquire_unit(int32_t unit, lub** out, for_word* frame, uint8_t kind) {
    // Short way: once the tables are ready, a unit of a direct slot goes straight to its
    // slot (acquire_slot_quickly) and the internal unit straight to the thread's stack.
    // Reference: acquire, which takes every unit.
    if (fast_paths && __atomic_load_n(&tables_once.done, __ATOMIC_ACQUIRE) != 0) {
        if (is_direct_unit(unit)) {
            *out = nullptr;
            return acquire_slot_quickly(unit, out, frame, kind);
        }
        if (unit == internal_unit) {
            *out = nullptr;
            return acquire_internal(out, frame, kind);
        }
    }
    return acquire(unit, out, frame, kind, true);
}

namespace {

[[gnu::noinline]] for_status release_any(int32_t unit, bool dispose) {
    if (unit < lowest_unit) {
        for__internal_error("for_lub_mgt", __LINE__);
        return cond::internal_error;
    }
    if (unit == internal_unit) return release_internal();
    return unit < first_bucket_unit ? release_direct(unit, dispose) : release_bucketed(unit, dispose);
}

}  // namespace

for_status release_unit(int32_t unit, bool dispose) {
    // Short way: the end of a statement on a unit of a direct slot or an internal file.
    // Reference: release_any, which releases every unit.
    if (fast_paths) {
        if (!dispose && is_direct_unit(unit)) return release_direct(unit, false);
        if (unit == internal_unit) return release_internal();
    }
    return release_any(unit, dispose);
}

for_status remove_unit(int32_t unit) {
    lub* block = nullptr;
    for_status status = acquire_unit(unit, &block, nullptr, statement_kind::remove);
    // Error 40 means the calling statement itself owns the unit (CLOSE does): remove it too.
    if (status != 0 && status != cond::recursive_io) return status;
    return release_unit(unit, true);
}

for_status next_unit(lub** out, int32_t* cursor, uint8_t kind) {
    *out = nullptr;
    ensure_unit_tables();
    int32_t position = *cursor;
    for (;;) {
        int32_t unit;
        // The cursor is unit + 5 of the last block returned, computed with wrap-around, so
        // units near the top of the range come back negative (below -1).
        if (position >= -1 && position < unit_direct_slots) {
            int s = position < 1 ? 1 : position + 1;
            while (s < unit_direct_slots && slot_block(s) == nullptr) ++s;
            if (s < unit_direct_slots) {
                unit = s - 5;
            } else if (!next_bucketed_unit(unit_direct_slots, false, 0, &unit)) {
                *cursor = -1;
                return 0;
            }
        } else {
            int32_t after = static_cast<int32_t>(static_cast<uint32_t>(position) - 5u);
            if (!next_bucketed_unit(bucket_of(after), true, after, &unit)) {
                *cursor = -1;
                return 0;
            }
        }
        position = static_cast<int32_t>(static_cast<uint32_t>(unit) + 5u);
        lub* block = nullptr;
        for_status status = acquire(unit, &block, nullptr, kind, false);
        *cursor = position;
        if (status != 0) return status;
        if (block == nullptr) continue;  // removed meanwhile
        *out = block;
        return 0;
    }
}

lub* find_unit(int32_t unit) {
    ensure_unit_tables();
    if (unit < -4) return nullptr;
    if (unit < first_bucket_unit) return slot_block(unit + 5);
    unit_slot* bucket = &lub_table[bucket_of(unit)];
    bucket_hold hold;
    if (hold_bucket(bucket, &hold) != 0) return nullptr;
    lub* block = *chain_position(bucket, unit);
    if (block != nullptr && block->unit_number != unit) block = nullptr;
    let_go_bucket(&hold);
    return block;
}

namespace {

// Kinds that no statement can be acquired with.
constexpr bool is_impossible_kind(uint8_t kind) {
    return kind == statement_kind::unassigned_5 ||
           (kind >= statement_kind::unassigned_range_first &&
            kind <= statement_kind::unassigned_range_last);
}

// Kinds that leave a record pending on the unit's file as it is: they only look at the
// unit, or take it away with nothing to write.
constexpr bool leaves_pending_record(uint8_t kind) {
    switch (kind) {
    case statement_kind::inquire: case statement_kind::remove: case statement_kind::gerror:
    case statement_kind::unassigned_26: case statement_kind::unassigned_27:
    case statement_kind::unassigned_29: case statement_kind::unassigned_36:
        return true;
    default:
        return false;
    }
}

// The direction of a statement on the bidirectional console "CON".
enum class console_direction { output, input, leave_console, keep, impossible };

constexpr console_direction console_direction_of(uint8_t kind) {
    switch (kind) {
    case statement_kind::write: case statement_kind::endfile: case statement_kind::remove:
    case statement_kind::pause: case statement_kind::unassigned_30: case statement_kind::stop:
    case statement_kind::write_seq_fmt:
        return console_direction::output;
    case statement_kind::inquire: case statement_kind::read: case statement_kind::getc:
        return console_direction::input;
    case statement_kind::open:
        return console_direction::leave_console;
    // Closing, and the portability routines that position the unit or ask for its handle or
    // position, keep the direction the last statement chose.
    case statement_kind::close: case statement_kind::fseek: case statement_kind::handle_query:
    case statement_kind::ftell:
    // The positioning and record-access statements move no data: the handle stays, and
    // the statement itself refuses a console.
    case statement_kind::rewind: case statement_kind::backspace: case statement_kind::eof:
    case statement_kind::delete_record: case statement_kind::define_file:
    case statement_kind::find: case statement_kind::rewrite: case statement_kind::unlock:
        return console_direction::keep;
    default:
        return console_direction::impossible;
    }
}

}  // namespace

for_status statement_start_hook(lub* unit, uint8_t kind) {
    file_node* node = unit->node;
    if ((unit->open_flags & open_flag::formatted) && node != nullptr && node->record_pending) {
        if (is_impossible_kind(kind)) {
            for__internal_error("for_lub_mgt", __LINE__);
            return cond::internal_error;
        }
        // The pending writer's own next formatted WRITE continues the record.
        const bool continues =
            kind == statement_kind::write_seq_fmt && node->pending_writer == unit;
        if (!leaves_pending_record(kind) && !continues) {
            if (for_status status = complete_pending_record(node); status != 0) return status;
        }
    }
    if (unit->device_flags & device_flag::console_con) {
        // "CON" is both directions: each statement takes the handle its direction needs.
        switch (console_direction_of(kind)) {
        case console_direction::output:
            unit->os_handle = plat::std_handle(plat::std_stream::output);
            unit->std_output = 1;
            break;
        case console_direction::input:
            unit->os_handle = plat::std_handle(plat::std_stream::input);
            unit->std_output = 0;
            break;
        case console_direction::leave_console:
            unit->device_flags &= ~device_flag::console_con;
            break;
        case console_direction::keep:
            break;
        case console_direction::impossible:
            for__internal_error("for_lub_mgt", __LINE__);
            return cond::internal_error;
        }
    }
    return 0;
}

void close_table_mutexes() {
    run_once(&close_once, [] {
        if (reentrancy_mode() != reentrancy::threaded) return;
        for (int s = 0; s < unit_table_slots; ++s) {
            unit_slot* slot = &lub_table[s];
            // A slot still held by a running statement keeps its mutex: destroying a held
            // mutex would break that statement's release.
            if (__atomic_load_n(&slot->slot_lock, __ATOMIC_ACQUIRE) != 0) continue;
            plat::mutex_close(__atomic_exchange_n(&slot->slot_mutex, plat::no_handle, __ATOMIC_ACQ_REL));
            if (s < unit_direct_slots) {
                slot->owner_thread = no_owner;
                slot->busy = 0;
            }
        }
        close_file_table_mutexes();
    });
}

}  // namespace vornmd
