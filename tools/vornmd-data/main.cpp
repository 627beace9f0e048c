// vornmd-data: inspects and converts unformatted Fortran data files of every record layout and
// numeric format the run-time library reads and writes, through the library's own statements.
#include <CLI/CLI.hpp>

#include "commands.hpp"
#include "statements.hpp"

using namespace vornmd_data;

int main(int argc, char** argv) {
    forget_environment_conversions();
    CLI::App app{"Inspect and convert unformatted Fortran data files (record layouts and numeric formats)",
                 "vornmd-data"};
    // Exactly one subcommand must be given, which is why the code after parsing can take convert
    // for granted once info and dump are ruled out.
    app.require_subcommand(1);
    // The layout and format names come from the lookup tables, so a new row there shows up in the
    // help by itself. The item types are plain text and have to be kept in step by hand.
    app.footer("Layouts: " + layout_names() + "\nNumeric formats: " + conversion_names() +
               "\nItem types for --as: I1 I2 I4 I8 L1 L2 L4 L8 R4 R8 R16 C8 C16 C32 A (one byte),\n"
               "  each as N*T or T; a last *T fills the rest of the record (e.g. 'I4,*R8').\n"
               "Exit status: 0 success, 1 a file could not be read, written or understood, 2 a wrong command line.");

    // CLI11 keeps references to these fields and fills them during parse, so each options object
    // must outlive the parse call. capture_default_str takes the default shown in the help from
    // the field's value at that moment, so a default has to be set before its option is added.
    info_options info;
    CLI::App* info_cmd = app.add_subcommand("info", "Guess a file's layout and byte order; count its records");
    info_cmd->add_option("FILE", info.file, "the data file")->required();
    info_cmd->add_option("--recl", info.recl, "a record length in bytes, to try the fixed layout too");
    info_cmd->add_option("--first", info.first, "how many leading records' lengths to show")->capture_default_str();

    dump_options dump;
    CLI::App* dump_cmd = app.add_subcommand("dump", "Print records as hexadecimal bytes and as typed values");
    dump_cmd->add_option("FILE", dump.file, "the data file")->required();
    dump_cmd->add_option("--layout", dump.layout, "the record layout")->capture_default_str();
    dump_cmd->add_option("--convert", dump.convert, "the numeric format")->capture_default_str();
    dump_cmd->add_option("--recl", dump.recl, "the record length in bytes (fixed; stream records)");
    dump_cmd->add_option("--as", dump.as, "the item types of a record, e.g. 'I4,*R8'");
    dump_cmd->add_option("--format", dump.format, "a FORMAT for the typed values, e.g. '(I6, 3F12.4)'");
    dump_cmd->add_option("--records", dump.records, "the records a:b to show (from 1; 3:, :10, 5)");

    convert_options conv;
    CLI::App* conv_cmd = app.add_subcommand("convert", "Convert a file record by record to another layout or numeric format");
    conv_cmd->add_option("IN", conv.in, "the data file to read")->required();
    conv_cmd->add_option("OUT", conv.out, "the file to write (replaced only when the whole conversion succeeds)")->required();
    conv_cmd->add_option("--from-layout", conv.from_layout, "the layout of IN")->capture_default_str();
    conv_cmd->add_option("--to-layout", conv.to_layout, "the layout of OUT")->capture_default_str();
    conv_cmd->add_option("--from-convert", conv.from_convert, "the numeric format of IN")->capture_default_str();
    conv_cmd->add_option("--to-convert", conv.to_convert, "the numeric format of OUT")->capture_default_str();
    conv_cmd->add_option("--from-recl", conv.from_recl, "the record length of IN in bytes (fixed; stream records)");
    conv_cmd->add_option("--to-recl", conv.to_recl, "the record length of OUT in bytes (fixed)");
    conv_cmd->add_option("--as", conv.as, "the item types of a record; needed when the numeric format changes");
    conv_cmd->add_flag("--quiet", conv.quiet, "no summary and no progress bar");
    conv_cmd->add_flag("--progress", conv.progress, "a progress bar even when standard error is no terminal");

    // Both help requests derive from CLI::ParseError, so their handlers must come first, or asking
    // for help would end with the usage status. For a real error app.exit prints the message, and
    // its own code is dropped in favour of exit_usage, the status the footer promises.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return exit_usage;
    }
    // A subcommand converts to true when it was named on the command line.
    if (*info_cmd) return run_info(info);
    if (*dump_cmd) return run_dump(dump);
    return run_convert(conv);
}
