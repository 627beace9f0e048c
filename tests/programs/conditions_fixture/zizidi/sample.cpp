// Lines the condition check must report (marked "caught") and lines it must let pass.
for_status caught_forms(lub* u, for_status st, int index) {
    if (index == 0) return severe_condition(43);  // caught
    if (index == 1) return severe_condition( 43 );  // caught
    remember(&first, make_condition(severity::info, 5));  // caught
    remember(&first, make_condition(3, 24));  // caught
    constexpr for_status syntax_error = 0xC000003Eu;  // caught
    constexpr for_status syntax_diagnostic = 0x4000003A;  // caught
    constexpr for_status kinds[] = {0x80000193u, 0x00000190u};  // caught
    constexpr for_status separated = 0xC000'0018;  // caught
    if (condition_number(st) == 63) return st;  // caught
    if (condition_number(static_cast<for_status>(st)) != 24) return st;  // caught
    if (index == 2) return open_error(u, 48, cond::illegal_status_value);  // caught
    if (index == 3) return open_error(u, cond::invalid_argument, 570);  // caught
    for__signal(41, 0);  // caught
    if (index == 4) return for__error_before_unit(32, flags, number);  // caught
    if (index == 5) return for__io_error(io_action::release, 24, st, u);  // caught
    if (index == 6) return for__io_error(io_action::release, st, 24, u);  // caught
    return 0;
}

for_status passing_forms(lub* u, for_status st, int index) {
    // Index n is error 540 + n: severe_condition(540 + n) written from its named base.
    if (index >= 0) return severe_condition(error_number::subscript_expression_out_of_range + index);
    /* severe_condition(43) */ if (index == -1) return cond::file_name_error;
    constexpr uint32_t debug_exception_code = 0xC0000025u;  // not a condition
    uint32_t chunk = length > 0x40000000u ? 0x40000000u : length;
    constexpr uint32_t read = 0x80000000u, write = 0x40000000u;
    constexpr uint64_t powers[] = {0xC800000000000000ULL, 0x4000000000000000ULL};
    for__signal(cond::end_of_file, 2, u->unit_number, name);
    const char* prefix = severity_prefix(make_condition(severity_bits, static_cast<uint16_t>(n)));
    if (condition_number(st) == error_number::output_conversion) return st;
    return open_error(u, cond::invalid_argument, cond::illegal_status_value);
}
