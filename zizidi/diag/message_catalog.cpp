// The message catalog: every condition value with its text, and the severity prefixes.
#include "zizidi/diag/message_catalog.hpp"

#include "zizidi/diag/for_diags.hpp"

namespace vornmd {
namespace {

constexpr uint32_t catalog_size = 386;

// Condition values in ascending unsigned order; the texts follow in the same order.
constexpr for_status catalog_conditions[] = {
#define CONDITION(name, sev, number, text) cond::name,
#include "zizidi/diag/conditions.def"
#undef CONDITION
};
static_assert(sizeof catalog_conditions / sizeof catalog_conditions[0] == catalog_size,
              "the catalog holds every condition of the table");

constexpr const char* catalog_texts[catalog_size] = {
#define CONDITION(name, sev, number, text) text "\r\n",
#include "zizidi/diag/conditions.def"
#undef CONDITION
};

constexpr bool conditions_ascending() {
    for (uint32_t i = 1; i < catalog_size; ++i)
        if (catalog_conditions[i - 1] >= catalog_conditions[i]) return false;
    return true;
}
static_assert(conditions_ascending(), "the catalog is searched in ascending order");

// Indexed by the severity with error and severe moved up by one; index 2 is the warning.
constexpr const char* severity_prefixes[5] = {
    "zizidi", "zizidi: info", "zizidi: warning", "zizidi: error", "zizidi: severe",
};
constexpr for_status warning_conditions[2] = {cond::emitted_warning,
                                              cond::emitted_warning_traceback};

}  // namespace

const char message_not_found[] = "Message not found\n";

const message_catalog& the_catalog() {
    static constexpr message_catalog catalog{catalog_size, catalog_conditions, catalog_texts};
    return catalog;
}

const char* catalog_text(for_status condition) {
    for (uint32_t i = 0; i < catalog_size; ++i)
        if (catalog_conditions[i] == condition) return catalog_texts[i];
    return nullptr;
}

const char* severity_prefix(for_status condition) {
    for (for_status warning : warning_conditions)
        if (condition == warning) return severity_prefixes[2];
    uint32_t sev = condition_severity(condition);
    return severity_prefixes[sev < severity::error ? sev : sev + 1];
}

}  // namespace vornmd
