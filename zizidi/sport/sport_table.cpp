// The table of connected serial ports: a slot for each of ports 0..255 and a second table of
// port numbers and records for the ports above, both under one process-wide lock.
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/sport/sport_port.hpp"

namespace vornmd::sport {

namespace {

struct extra_slot {
    int32_t port;
    sport_port* record;  // null in a released slot, which a new port reuses
};

// Static storage starts cleared, so the tables need no start-up step; the lock is a lock
// word of the global-resource discipline, held only while a table is looked at or changed.
sport_port* direct_table[direct_ports];
extra_slot extra_table[extra_ports];
int32_t extra_used;  // slots of extra_table ever used
volatile int32_t table_lock;

class table_guard {
public:
    table_guard() : held_(global_lock_acquire(&table_lock) == 0) {}
    ~table_guard() {
        if (held_) global_lock_release(&table_lock);
    }
    table_guard(const table_guard&) = delete;
    table_guard& operator=(const table_guard&) = delete;
    bool held() const { return held_; }

private:
    bool held_;
};

// The record of a port, whoever connected it (with the lock held).
sport_port* lookup(int32_t port) {
    if (port < 0) return nullptr;
    if (port < direct_ports) return direct_table[port];
    for (int32_t i = 0; i < extra_used; ++i)
        if (extra_table[i].record != nullptr && extra_table[i].port == port)
            return extra_table[i].record;
    return nullptr;
}

// A slot of the second table for a new port, or -1 when it is full (with the lock held).
int32_t free_extra_slot() {
    for (int32_t i = 0; i < extra_used; ++i)
        if (extra_table[i].record == nullptr) return i;
    return extra_used < extra_ports ? extra_used : -1;
}

}  // namespace

bool port_connected(int32_t port) {
    table_guard guard;
    return guard.held() && lookup(port) != nullptr;
}

bool table_has_room(int32_t port) {
    if (port < direct_ports) return true;
    table_guard guard;
    return guard.held() && free_extra_slot() >= 0;
}

uint32_t register_port(sport_port* record) {
    table_guard guard;
    if (!guard.held()) return plat::win_error::not_enough_memory;
    const int32_t port = record->port_number;
    if (port < 0 || lookup(port) != nullptr) return plat::win_error::invalid_parameter;
    if (port < direct_ports) {
        direct_table[port] = record;
        return 0;
    }
    const int32_t slot = free_extra_slot();
    if (slot < 0) return plat::win_error::not_enough_memory;
    extra_table[slot].port = port;
    extra_table[slot].record = record;
    if (slot == extra_used) ++extra_used;
    return 0;
}

void forget_port(sport_port* record) {
    table_guard guard;
    const int32_t port = record->port_number;
    if (port >= 0 && port < direct_ports) {
        if (direct_table[port] == record) direct_table[port] = nullptr;
        return;
    }
    for (int32_t i = 0; i < extra_used; ++i)
        if (extra_table[i].record == record) extra_table[i].record = nullptr;
}

sport_port* find_own_port(const int32_t* port) {
    if (port == nullptr) return nullptr;
    const uint32_t me = plat::current_thread_id();
    table_guard guard;
    if (!guard.held()) return nullptr;
    sport_port* record = lookup(*port);
    return record != nullptr && record->owner_thread == me ? record : nullptr;
}

}  // namespace vornmd::sport
