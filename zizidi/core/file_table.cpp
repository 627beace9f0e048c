// The table of open files: one node per distinct connected file name, shared by every unit
// connected to it, with all console units under the one name "CONOUT$".
#include <cstdlib>
#include <cstring>

#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/core/table_lock.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/platform/ascii_case.hpp"

namespace vornmd {

namespace {

// Open files are kept in an array of buckets, each a doubly linked list sorted by name under its
// own lock. file_table_key turns a unit into a name, file_name_bucket picks the bucket, and
// register_file finds or inserts the node, counts the unit in and stores the node in it.
// unregister_file undoes this and frees the node when its count reaches zero. init_file_table has
// to run before units are registered, as it drops the lists without freeing them.
struct file_bucket {
    file_node* head;
    plat::handle mutex;
    volatile int32_t lock;
    plat::signal_save saved_signals;
};

file_bucket file_table[file_table_buckets];

constexpr const char console_key[] = "CONOUT$";

uint32_t little_endian_word(const unsigned char* p) {
    // The bytes are widened before shifting, so a high fourth byte cannot overflow an int, and the
    // result is the same on any byte order.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Reads up to 8 bytes as two little-endian words; missing bytes count as zero.
void two_words(const unsigned char* p, size_t available, uint32_t* low, uint32_t* high) {
    // The zeroed copy keeps a short name from being read past its end: "ab" gives low 0x6261 and
    // high 0.
    unsigned char bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(bytes, p, available < 8 ? available : 8);
    *low = little_endian_word(bytes);
    *high = little_endian_word(bytes + 4);
}

// A file-table bucket's lock (table_lock.hpp's bucket_hold).
for_status hold_file_bucket(file_bucket* bucket, bucket_hold* hold) {
    return hold_bucket(&bucket->mutex, &bucket->lock, hold);
}

}  // namespace

// Mixes at most 16 bytes of the name. With 20 characters, 4 are skipped and bytes 4 to 11 are
// combined with 12 to 19; with 40, bytes 8 to 15 with 32 to 39. From 9 to 15 characters the two
// groups overlap. Different names may share a bucket, since the list compares whole names.
uint32_t file_name_bucket(const char* key) {
    const auto* p = reinterpret_cast<const unsigned char*>(key);
    size_t n = std::strlen(key);
    if (n >= 17) {
        size_t skip = n - 16 < 8 ? n - 16 : 8;
        p += skip;
        n -= skip;
    }
    uint32_t low, high;
    two_words(p, n, &low, &high);
    if (n >= 9) {
        uint32_t last_low, last_high;
        two_words(p + n - 8, 8, &last_low, &last_high);
        low ^= last_low;
        high ^= last_high;
    }
    int32_t mixed = static_cast<int32_t>(low ^ high);
    int32_t remainder = mixed % static_cast<int32_t>(file_table_buckets);
    // The remainder takes the sign of the mixed value, so -3 becomes bucket 3. Negating after the
    // division also avoids overflow on the smallest int32_t.
    return static_cast<uint32_t>(remainder < 0 ? -remainder : remainder);
}

// The result points into the unit or at the constant and is not a copy. "CONIN$" counts as the
// console only while its handle is a character device; redirected input keeps its own name.
const char* file_table_key(const lub* unit) {
    const char* name = unit->file_name;
    if (name == nullptr) return nullptr;
    if (unit->device_class == device_class::fmt_seq_device && ascii::equal_nocase(name, "CON"))
        return console_key;
    if (std::strcmp(name, "CONIN$") == 0 && plat::get_file_type(unit->os_handle) == plat::file_type::character)
        return console_key;
    return name;
}

void init_file_table() {
    for (file_bucket& bucket : file_table) {
        bucket.head = nullptr;
        bucket.mutex = plat::no_handle;
        bucket.lock = 0;
    }
}

for_status register_file(lub* unit) {
    const char* key = file_table_key(unit);
    if (key == nullptr) return 0;
    uint32_t index = file_name_bucket(key);
    file_bucket* bucket = &file_table[index];
    bucket_hold hold;
    if (for_status status = hold_file_bucket(bucket, &hold); status != 0) return status;
    // link is the pointer an insertion would rewrite, either the head or some node's next, so both
    // cases share one path. Adding B between A and C stops with link at A's next, previous at A
    // and node at C.
    file_node** link = &bucket->head;
    file_node* previous = nullptr;
    while (*link != nullptr && std::strcmp((*link)->name, key) < 0) {
        previous = *link;
        link = &(*link)->next;
    }
    file_node* node = *link;
    if (node == nullptr || std::strcmp(node->name, key) != 0) {
        auto* fresh = static_cast<file_node*>(std::calloc(1, sizeof(file_node)));
        size_t length = std::strlen(key);
        char* copy = static_cast<char*>(std::malloc(length + 1));
        // Nothing is linked until both allocations have succeeded, so a failure leaves the list as
        // it was.
        if (fresh == nullptr || copy == nullptr) {
            std::free(fresh);
            std::free(copy);
            let_go_bucket(&hold);
            return cond::no_memory;
        }
        std::memcpy(copy, key, length + 1);
        fresh->name = copy;
        // unregister_file finds the bucket from this index and does not hash the name again.
        fresh->bucket = index;
        fresh->prev = previous;
        fresh->next = node;
        if (node != nullptr) node->prev = fresh;
        *link = fresh;
        node = fresh;
    }
    // Each call counts once, so a unit has to be unregistered before it is registered again.
    node->ref_count += 1;
    unit->node = node;
    let_go_bucket(&hold);
    return 0;
}

void unregister_file(lub* unit) {
    file_node* node = unit->node;
    if (node == nullptr) return;
    file_bucket* bucket = &file_table[node->bucket];
    bucket_hold hold;
    // Without the lock the node stays (leaked rather than freed under another thread).
    if (hold_file_bucket(bucket, &hold) != 0) return;
    // Other units may still share the node, so it must not go on pointing at a unit that has left.
    if (node->pending_writer == unit) {
        node->pending_writer = nullptr;
        node->record_pending = 0;
    }
    if (node->last_writer == unit) node->last_writer = nullptr;
    if (node->ref_count > 0) node->ref_count -= 1;
    if (node->ref_count == 0) {
        // A node without a predecessor is the first, so the bucket's head moves on instead.
        if (node->prev != nullptr)
            node->prev->next = node->next;
        else
            bucket->head = node->next;
        if (node->next != nullptr) node->next->prev = node->prev;
        std::free(node->name);
        std::free(node);
    }
    // Clearing this makes a second call for the same unit do nothing.
    unit->node = nullptr;
    let_go_bucket(&hold);
}

void close_file_table_mutexes() {
    for (file_bucket& bucket : file_table) {
        // A bucket whose lock is held keeps its mutex. For the others, the exchange takes the
        // handle out before closing it, so a repeated call cannot close the same handle twice.
        if (__atomic_load_n(&bucket.lock, __ATOMIC_ACQUIRE) != 0) continue;
        plat::mutex_close(__atomic_exchange_n(&bucket.mutex, plat::no_handle, __ATOMIC_ACQ_REL));
    }
}

}  // namespace vornmd
