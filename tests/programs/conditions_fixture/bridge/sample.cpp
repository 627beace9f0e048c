// The bridge is checked too.
constexpr for_status unsupported_condition = 0xC0000198u;  // caught
