// INQUIRE by unit and by file: every specifier's answer in each state of a unit or file
// (the table below), results cut or blank-padded to the variable, logical values, and the
// errors of the statement.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "io/positioning_support.hpp"
#include "support/tempdir.hpp"
#include "transfer/unformatted_support.hpp"

namespace vornmd {
namespace {

using namespace test;

// One row ties an INQUIRE keyword to its answer: inquire_all puts code into the keyword list and
// files the result under name, the same key the expected-answer strings use. text picks the result
// variable, a character buffer when true and an integer when false.
struct Specifier {
    const char* name;
    int code;
    bool text;
};
// EveryStateEverySpecifier walks these rows and insists on an expected answer for each, so a new
// row also needs a NAME=value word in the base strings or in every state's changes. NUMBER is
// absent from unconnected, and NAME from text_file and unformatted_file, so the states built on
// those must supply it.
const Specifier specifiers[] = {
    {"ACCESS", open_key::access, true},         {"BLANK", open_key::blank, true},
    {"CARRIAGECONTROL", open_key::carriage_control, true},
    {"FORM", open_key::form, true},             {"ORGANIZATION", open_key::organization, true},
    {"RECL", open_key::recl, false},            {"RECORDTYPE", open_key::record_type, true},
    {"EXIST", open_key::exist, false},          {"NAMED", open_key::named, false},
    {"NEXTREC", open_key::nextrec, false},      {"NUMBER", open_key::number, false},
    {"OPENED", open_key::opened, false},        {"DIRECT", open_key::direct, true},
    {"FORMATTED", open_key::formatted, true},   {"KEYED", open_key::keyed, true},
    {"NAME", open_key::name, true},             {"SEQUENTIAL", open_key::sequential, true},
    {"UNFORMATTED", open_key::unformatted, true}, {"BLOCKSIZE", open_key::block_size, false},
    {"CONVERT", open_key::convert, true},       {"ACTION", open_key::action, true},
    {"DELIM", open_key::delim, true},           {"PAD", open_key::pad, true},
    {"POSITION", open_key::position, true},     {"READ", open_key::read, true},
    {"READWRITE", open_key::readwrite, true},   {"WRITE", open_key::write, true},
    {"MODE", open_key::mode, true},             {"SHARE", open_key::share, true},
    {"BINARY", open_key::binary, true},         {"BUFFERED", open_key::buffering, true},
};

// INQUIRE (UNIT=unit or FILE=file, <every specifier>): each answer as text, character
// results without their trailing blanks. The statement's status in *status.
std::map<std::string, std::string> inquire_all(int32_t unit, const std::string* file,
                                               uint32_t flags, int* status) {
    // The same index i selects the row, its text buffer and its number, so the loop that asks and
    // the loop that collects must walk the rows in the same order.
    constexpr size_t count = sizeof specifiers / sizeof specifiers[0];
    char texts[count][300];
    int32_t numbers[count];
    int64_t nextrec = -7;
    Keys k;
    // FILE= goes in ahead of the result keywords, and only for an inquiry by file. The unit
    // argument is then ignored and -1 is passed in its place.
    if (file != nullptr) k.key(open_key::file).chars(file->data(), static_cast<int32_t>(file->size()));
    for (size_t i = 0; i < count; ++i) {
        // The '#' filling and the -7 are marks that no expected answer contains. A keyword the
        // statement skips, or a text not blank-padded to all 300 characters, therefore shows up as
        // a mismatch instead of passing on leftover memory.
        std::memset(texts[i], '#', sizeof texts[i]);
        numbers[i] = -7;
        k.key(static_cast<int8_t>(specifiers[i].code));
        if (specifiers[i].text) k.chars(texts[i]);
        else if (specifiers[i].code == open_key::nextrec) k.i8(&nextrec);  // any integer kind
        else k.i4(&numbers[i]);
    }
    k.end();
    *status = for_inquire(k.frame(), file != nullptr ? -1 : unit, flags, k.desc(), k.addr());
    std::map<std::string, std::string> answers;
    for (size_t i = 0; i < count; ++i) {
        if (specifiers[i].text) {
            std::string t(texts[i], sizeof texts[i]);
            // An all-blank result gives npos from find_last_not_of, and npos + 1 wraps to 0, so
            // the whole string is erased. That yields the empty value which "NAME=" stands for in
            // the unconnected answers.
            t.erase(t.find_last_not_of(' ') + 1);
            answers[specifiers[i].name] = t;
        } else {
            // The NEXTREC row was given the 64-bit variable, so its slot in numbers still holds -7
            // and must not be read.
            const int64_t v = specifiers[i].code == open_key::nextrec ? nextrec : numbers[i];
            answers[specifiers[i].name] = std::to_string(v);
        }
    }
    return answers;
}

// "NAME=value ..." as a map; a value "<dir>/x" is the full name of x in the test's
// directory.
std::map<std::string, std::string> expected_answers(const std::string& words, const TempDir& dir) {
    // Words are split at white space, so no value here can contain a blank. A name given twice
    // keeps its last value.
    std::map<std::string, std::string> answers;
    std::istringstream in(words);
    std::string word;
    while (in >> word) {
        // For "NAME=<dir>/a.txt" eq is 4 and the value is "<dir>/a.txt"; dropping its first six
        // characters leaves "a.txt" for dir.path. "NAME=" gives an empty value, and "<scratch>"
        // passes through for the test to handle. Each word needs its '=' sign.
        const size_t eq = word.find('=');
        std::string value = word.substr(eq + 1);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        if (value.rfind("<dir>/", 0) == 0) value = dir.path(value.substr(6));
        answers[word.substr(0, eq)] = value;
    }
    return answers;
}

// Answers of a unit or file nobody has connected; the states below differ from it where
// they say so.
constexpr char unconnected[] =
    "ACCESS=UNKNOWN BLANK=UNKNOWN CARRIAGECONTROL=UNKNOWN FORM=UNKNOWN ORGANIZATION=UNKNOWN "
    "RECL=0 RECORDTYPE=UNKNOWN EXIST=-1 NAMED=0 NEXTREC=0 OPENED=0 DIRECT=UNKNOWN "
    "FORMATTED=UNKNOWN KEYED=UNKNOWN NAME= SEQUENTIAL=UNKNOWN UNFORMATTED=UNKNOWN BLOCKSIZE=0 "
    "CONVERT=UNKNOWN ACTION=UNDEFINED DELIM=UNDEFINED PAD=YES POSITION=UNDEFINED READ=UNKNOWN "
    "READWRITE=UNKNOWN WRITE=UNKNOWN MODE=UNKNOWN SHARE=UNKNOWN BINARY=UNKNOWN BUFFERED=UNKNOWN";
// Answers of a formatted sequential file as OPEN connects it by default.
constexpr char text_file[] =
    "ACCESS=SEQUENTIAL BLANK=NULL CARRIAGECONTROL=LIST FORM=FORMATTED ORGANIZATION=SEQUENTIAL "
    "RECL=132 RECORDTYPE=STREAM_LF EXIST=-1 NAMED=-1 NEXTREC=0 NUMBER=10 OPENED=-1 DIRECT=NO "
    "FORMATTED=YES KEYED=NO SEQUENTIAL=YES UNFORMATTED=NO BLOCKSIZE=8192 CONVERT=NATIVE "
    "ACTION=READWRITE DELIM=NONE PAD=NO POSITION=ASIS READ=YES READWRITE=YES WRITE=YES "
    "MODE=READWRITE SHARE=DENYWR BINARY=NO BUFFERED=NO";
// Answers of an unformatted sequential VARIABLE file.
constexpr char unformatted_file[] =
    "ACCESS=SEQUENTIAL BLANK=UNKNOWN CARRIAGECONTROL=NONE FORM=UNFORMATTED "
    "ORGANIZATION=SEQUENTIAL RECL=510 RECORDTYPE=VARIABLE EXIST=-1 NAMED=-1 NEXTREC=0 "
    "NUMBER=10 OPENED=-1 DIRECT=NO FORMATTED=NO KEYED=NO SEQUENTIAL=YES UNFORMATTED=YES "
    "BLOCKSIZE=8192 CONVERT=NATIVE ACTION=READWRITE DELIM=UNDEFINED PAD=NO POSITION=ASIS "
    "READ=YES READWRITE=YES WRITE=YES MODE=READWRITE SHARE=DENYWR BINARY=NO BUFFERED=NO";

// OPEN (10, FILE=<dir>/name, <specifiers>) with the connecting statement's flags.
void open_with(const TempDir& dir, const char* name,
               std::vector<std::pair<int, const char*>> words, int32_t recl = 0,
               uint32_t flags = 0, int32_t block = 0) {
    // words is moved into the layout here, so the loop below has to read l.words; the parameter no
    // longer holds the list.
    Layout l{"", std::move(words), recl, flags, true, block};
    l.formatted = true;
    // Without a FORM= word the layout stays formatted. With one, only the exact text FORMATTED
    // keeps it so: both UNFORMATTED and BINARY turn it off.
    for (const auto& w : l.words)
        if (w.first == open_key::form) l.formatted = std::string(w.second) == "FORMATTED";
    // A failed ASSERT returns from this helper only. The caller carries on with unit 10
    // unconnected, and its own checks then fail as well.
    ASSERT_EQ(0, open_layout(10, dir.path(name), l));
}

// A state is first built by set_up and then asked about by unit or by file. Its expected answers
// are base with the words of changes laid over it, so changes needs only what differs, plus
// whatever name base leaves out.
struct State {
    const char* name;
    std::function<void(const TempDir&)> set_up;  // makes the state (connects unit 10 or not)
    // Has no effect when file is set, which is why the by-file states simply put 0 here.
    int32_t unit;                                // INQUIRE (UNIT=unit), or
    const char* file;                            // INQUIRE (FILE=<dir>/file) when not null
    uint32_t flags;                              // the INQUIRE statement's flags
    const char* base;                            // answers
    const char* changes;                         // answers that differ from base
};

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. The set_up functions capture nothing and get the directory of the current run as
// their argument.
const std::vector<State>& states() {
    static const std::vector<State> all = {
        {"a unit never used", [](const TempDir&) {}, 200, nullptr, FOR_SF_ERR_HANDLED,
         unconnected, "NUMBER=200"},
        {"a unit never used, newer rules and compatibility words asked for",
         [](const TempDir&) {}, 201, nullptr,
         FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES | FOR_SF_COMPAT, unconnected,
         "ACCESS=UNDEFINED BLANK=UNDEFINED FORM=UNDEFINED EXIST=1 NUMBER=-1 NAME=UNKNOWN"},
        {"an invalid unit number", [](const TempDir&) {}, -9, nullptr, FOR_SF_ERR_HANDLED,
         unconnected, "EXIST=0 NUMBER=-9 BUFFERED=NO"},
        {"a file that exists, not connected",
         [](const TempDir& d) { ASSERT_TRUE(write_file(d.path("here.txt"), "x")); }, 0,
         "here.txt", FOR_SF_ERR_HANDLED, unconnected,
         "NAMED=-1 NUMBER=0 NAME=<dir>/here.txt BUFFERED=NO"},
        {"a file that does not exist", [](const TempDir&) {}, 0, "none.txt", FOR_SF_ERR_HANDLED,
         unconnected, "EXIST=0 NAMED=-1 NUMBER=0 NAME=<dir>/none.txt BUFFERED=NO"},
        {"a file that does not exist, newer rules and compatibility words asked for",
         [](const TempDir&) {}, 0, "none.txt",
         FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES | FOR_SF_COMPAT, unconnected,
         "ACCESS=UNDEFINED BLANK=UNDEFINED CARRIAGECONTROL=UNDEFINED FORM=UNDEFINED EXIST=0 "
         "NAMED=1 NUMBER=-1 NAME=UNKNOWN BUFFERED=NO"},
        {"a text file", [](const TempDir& d) { open_with(d, "a.txt", {}); }, 10, nullptr,
         FOR_SF_ERR_HANDLED, text_file, "NAME=<dir>/a.txt"},
        {"a text file asked for by name in other letters, STREAM_CR, FORTRAN control, "
         "DELIM='QUOTE', PAD='YES' under the newer rules, SHARE='DENYNONE'",
         [](const TempDir& d) {
             // The file is connected as Mixed.txt and asked for as MIXED.TXT. The answers have to
             // come from the connected unit, and NAME= returns the spelling used in the OPEN. The
             // newer rules apply to the OPEN alone; the INQUIRE runs with plain flags.
             open_with(d, "Mixed.txt", {{open_key::record_type, "STREAM_CR"},
                                        {open_key::carriage_control, "FORTRAN"},
                                        {open_key::delim, "QUOTE"}, {open_key::pad, "YES"},
                                        {open_key::share, "DENYNONE"}}, 0, FOR_SF_NEWER_RULES);
         },
         0, "MIXED.TXT", FOR_SF_ERR_HANDLED, text_file,
         "RECORDTYPE=STREAM_CR CARRIAGECONTROL=FORTRAN DELIM=QUOTE PAD=YES SHARE=DENYNONE "
         "NAME=<dir>/Mixed.txt"},
        {"a scratch file", [](const TempDir& d) { open_with(d, "", {{open_key::status, "SCRATCH"}}); },
         10, nullptr, FOR_SF_ERR_HANDLED, text_file, "NAMED=0 NAME=<scratch>"},
        {"unformatted, CONVERT='BIG_ENDIAN', ACTION='READ'",
         [](const TempDir& d) {
             // The unit is opened for reading only, so an empty file is put in place for it first.
             // READWRITE=NO and WRITE=NO in the answers follow from the same ACTION='READ'.
             ASSERT_TRUE(write_file(d.path("u.dat"), ""));
             open_with(d, "u.dat", {{open_key::form, "UNFORMATTED"},
                                    {open_key::convert, "BIG_ENDIAN"}, {open_key::action, "READ"}});
         },
         10, nullptr, FOR_SF_ERR_HANDLED, unformatted_file,
         "NAME=<dir>/u.dat CONVERT=BIG_ENDIAN ACTION=READ MODE=READ READWRITE=NO WRITE=NO"},
        {"SEGMENTED, BUFFERED='YES', BLOCKSIZE=1000, one record written, REWIND",
         [](const TempDir& d) {
             // The last argument asks for a block size of 1000, and the expected answer is 1024:
             // INQUIRE reports the size in use, not the size requested.
             open_with(d, "s.dat", {{open_key::form, "UNFORMATTED"},
                                    {open_key::record_type, "SEGMENTED"},
                                    {open_key::buffering, "YES"}}, 0, 0, 1000);
             ASSERT_EQ(0, put_record(10, {"", {}, 0, 0, false}, "r"));
             // The REWIND after the write is what turns POSITION from the base answer ASIS into
             // REWIND.
             ASSERT_EQ(0, rewind(10));
         },
         10, nullptr, FOR_SF_ERR_HANDLED, unformatted_file,
         "NAME=<dir>/s.dat RECORDTYPE=SEGMENTED BLOCKSIZE=1024 BUFFERED=YES POSITION=REWIND"},
        {"direct, RECL=2, SHARE='DENYRW', record 2 written",
         [](const TempDir& d) {
             open_with(d, "d.dat", {{open_key::form, "UNFORMATTED"}, {open_key::access, "DIRECT"},
                                    {open_key::share, "DENYRW"}}, 2);
             int32_t n = 5;
             Items it;
             it.i4(&n).end();
             // Writing record 2 leaves the unit at the record after it, hence NEXTREC=3. There is
             // no REWIND here, so POSITION is UNDEFINED, unlike in the formatted direct state
             // below.
             ASSERT_EQ(0, write_dir(10, it, 2));
         },
         10, nullptr, FOR_SF_ERR_HANDLED, unformatted_file,
         "NAME=<dir>/d.dat ACCESS=DIRECT RECL=2 RECORDTYPE=FIXED NEXTREC=3 DIRECT=YES "
         "SEQUENTIAL=NO POSITION=UNDEFINED SHARE=DENYRW"},
        {"formatted direct, RECL=10, BLANK='ZERO', DELIM='APOSTROPHE', after REWIND",
         [](const TempDir& d) {
             open_with(d, "f.dat", {{open_key::access, "DIRECT"}, {open_key::blank, "ZERO"},
                                    {open_key::delim, "APOSTROPHE"}}, 10);
             // REWIND on a direct file shows in two answers: NEXTREC is 1 and POSITION is REWIND.
             ASSERT_EQ(0, rewind(10));
         },
         10, nullptr, FOR_SF_ERR_HANDLED, text_file,
         "NAME=<dir>/f.dat ACCESS=DIRECT BLANK=ZERO CARRIAGECONTROL=NONE RECL=10 "
         "RECORDTYPE=FIXED NEXTREC=1 DIRECT=YES SEQUENTIAL=NO DELIM=APOSTROPHE POSITION=REWIND"},
        {"formatted direct, RECL=10, compatibility mode",
         [](const TempDir& d) { open_with(d, "c.dat", {{open_key::access, "DIRECT"}}, 10, FOR_SF_COMPAT); },
         10, nullptr, FOR_SF_ERR_HANDLED, text_file,
         "NAME=<dir>/c.dat ACCESS=DIRECT RECL=10 RECORDTYPE=FIXED EXIST=1 NAMED=1 NEXTREC=1 "
         "OPENED=1 DIRECT=YES BLOCKSIZE=1024 POSITION=UNDEFINED SHARE=DENYNONE"},
        {"BINARY, ACTION='WRITE', POSITION='APPEND'",
         [](const TempDir& d) {
             // The file gets three bytes beforehand, so POSITION='APPEND' has existing data to
             // stand behind.
             ASSERT_TRUE(write_file(d.path("b.bin"), "xyz"));
             open_with(d, "b.bin", {{open_key::form, "BINARY"}, {open_key::action, "WRITE"},
                                    {open_key::position, "APPEND"}});
         },
         10, nullptr, FOR_SF_ERR_HANDLED, unformatted_file,
         "NAME=<dir>/b.bin FORM=BINARY RECL=65536 RECORDTYPE=STREAM FORMATTED=NO UNFORMATTED=NO "
         "ACTION=WRITE MODE=WRITE READ=NO READWRITE=NO POSITION=APPEND BINARY=YES"},
        {"the blocked layout, SHARE='COMPAT'",
         [](const TempDir& d) {
             // No RECORDTYPE= or RECL= is given. The flag on the OPEN selects the layout, and the
             // answers STREAM and 65536 replace the VARIABLE and 510 of the base.
             open_with(d, "k.dat", {{open_key::form, "UNFORMATTED"}, {open_key::share, "COMPAT"}},
                       0, FOR_SF_COMPAT_WIDTHS);
         },
         10, nullptr, FOR_SF_ERR_HANDLED, unformatted_file,
         "NAME=<dir>/k.dat RECL=65536 RECORDTYPE=STREAM SHARE=COMPAT"},
        {"described by DEFINE FILE, not yet connected",
         [](const TempDir&) {
             for_word frame[FOR_FRAME_WORDS] = {};
             // The associated variable is handed over by address and the unit outlives this
             // function, so it is static: a local would be gone by the time the INQUIRE and the
             // close run.
             static int32_t v = 0;
             // The record size of 10 counts two-byte words, so RECL comes back as 20. The unit
             // already answers for form, direct access and next record, while the other answers,
             // OPENED=0 among them, stay those of an unconnected unit.
             ASSERT_EQ(0, for_define_file(frame, 10, FOR_SF_ERR_HANDLED, 5, 10, &v, FOR_TYPE_INT4));
         },
         10, nullptr, FOR_SF_ERR_HANDLED, unconnected,
         "NUMBER=10 FORM=UNFORMATTED RECL=20 NEXTREC=1 DIRECT=YES FORMATTED=NO KEYED=NO "
         "UNFORMATTED=YES"},
    };
    return all;
}

// Every state, every specifier: the answer the table gives.
TEST(Inquire, EveryStateEverySpecifier) {
    for (const State& s : states()) {
        SCOPED_TRACE(s.name);
        // Each state gets its own directory, so files left by one state cannot alter the EXIST or
        // NAME answers of the next. It must exist before set_up runs and outlast the close at the
        // end of the pass.
        TempDir dir;
        s.set_up(dir);
        std::map<std::string, std::string> expected = expected_answers(s.base, dir);
        // Assignment replaces the base answer where the name is already there and adds it where it
        // is not, as with NUMBER=200 over unconnected.
        for (const auto& [key, value] : expected_answers(s.changes, dir)) expected[key] = value;
        const std::string file = s.file != nullptr ? dir.path(s.file) : std::string();
        int status = -1;
        std::map<std::string, std::string> got =
            inquire_all(s.unit, s.file != nullptr ? &file : nullptr, s.flags, &status);
        EXPECT_EQ(0, status);
        // The name of a scratch file is not known beforehand. Only the presence of "FOR" in it is
        // checked; the answer is then copied into expected so that the common comparison below
        // passes for NAME.
        if (expected["NAME"] == "<scratch>") {
            EXPECT_NE(std::string::npos, got["NAME"].find("FOR")) << got["NAME"];
            expected["NAME"] = got["NAME"];
        }
        // The loop follows the specifier table, not the map, so a word in changes whose name is in
        // no row is never compared.
        for (const Specifier& specifier : specifiers) {
            ASSERT_EQ(1u, expected.count(specifier.name)) << specifier.name << " has no expected answer";
            EXPECT_EQ(expected[specifier.name], got[specifier.name]) << specifier.name;
        }
        // Runs for the states that never connected unit 10 too, so its result is not checked.
        // Without it the next state would find the unit still connected.
        close_plain(10);
    }
}

// One text result: ACCESS= into a CHARACTER*3 variable is cut, into CHARACTER*12 padded.
TEST(Inquire, TextResultsCutOrPaddedToTheVariable) {
    TempDir dir;
    open_with(dir, "t.txt", {});
    // Neither array has room for a terminating zero and none is stored, so the checks below build
    // their strings with explicit lengths.
    char three[3], twelve[12];
    Keys k;
    k.key(open_key::access).chars(three).key(open_key::form).chars(twelve).end();
    ASSERT_EQ(0, for_inquire(k.frame(), 10, FOR_SF_ERR_HANDLED, k.desc(), k.addr()));
    EXPECT_EQ("SEQ", std::string(three, 3));
    EXPECT_EQ("FORMATTED   ", std::string(twelve, 12));
    close_plain(10);
}

// Integer and logical results of every kind: EXIST= into LOGICAL*1, *2 and *8, NEXTREC=
// into INTEGER*2 (cut to the variable), NUMBER= into INTEGER*8.
TEST(Inquire, ResultsOfEveryIntegerKind) {
    TempDir dir;
    open_with(dir, "d.dat", {{open_key::form, "UNFORMATTED"}, {open_key::access, "DIRECT"}}, 1);
    for_word frame[FOR_FRAME_WORDS] = {};
    // Positions the unit at record 70000 without any such record having been written; the number
    // is chosen to overflow a 16-bit NEXTREC variable.
    ASSERT_EQ(0, for_find(frame, 10, FOR_SF_ERR_HANDLED, 70000));
    // The starting value 5 is none of the expected results, so a variable left untouched fails. It
    // also catches a store of the wrong width: writing only the low four bytes of e8 would give
    // 4294967295 instead of -1.
    int8_t e1 = 5;
    int16_t e2 = 5, next = 5;
    int64_t e8 = 5, number = 5;
    Keys k;
    // Three different logical specifiers, EXIST, OPENED and NAMED, are used, one for each width;
    // all are true for the connected file.
    k.key(open_key::exist).l1(&e1).key(open_key::opened).l2(&e2).key(open_key::named).l8(&e8);
    k.key(open_key::nextrec).i2(&next).key(open_key::number).i8(&number).end();
    ASSERT_EQ(0, for_inquire(k.frame(), 10, FOR_SF_ERR_HANDLED, k.desc(), k.addr()));
    EXPECT_EQ(-1, e1);
    EXPECT_EQ(-1, e2);
    EXPECT_EQ(-1, e8);
    // Cutting to 16 bits keeps 70000 - 65536 = 4464. The statement still returns 0, so an
    // overflowing result is not an error.
    EXPECT_EQ(static_cast<int16_t>(70000), next);
    EXPECT_EQ(10, number);
    close_plain(10);
}

// INQUIRE (FILE='') and a blank FILE= ask about no file: EXIST false, no error.
TEST(Inquire, EmptyFileName) {
    for (const char* name : {"", "   "}) {
        // Starts at 5 so that the expected 0 proves a false answer was really stored.
        int32_t exist = 5;
        Keys k;
        k.key(open_key::file).chars(name, static_cast<int32_t>(std::strlen(name)));
        k.key(open_key::exist).l4(&exist).end();
        EXPECT_EQ(0, for_inquire(k.frame(), -1, FOR_SF_ERR_HANDLED, k.desc(), k.addr()));
        EXPECT_EQ(0, exist);
    }
}

// INQUIRE changes nothing the unit's next statements see: POSITION='REWIND' survives it,
// and so does the end-of-file state (BACKSPACE still only leaves it, and the WRITE after
// it adds a record).
TEST(Inquire, LeavesTheUnitAsItWas) {
    TempDir dir;
    const std::string path = dir.path("keep.txt");
    ASSERT_TRUE(write_file(path, "one\r\n"));
    const Layout l{"text", {}, 0, FOR_SF_NEWER_RULES};
    ASSERT_EQ(0, open_layout(10, path, l));
    ASSERT_EQ(0, rewind(10));
    // The second pass is the real check: it would see another position if the first INQUIRE had
    // disturbed the one REWIND left.
    for (int i = 0; i < 2; ++i) {
        char position[8];
        Keys k;
        k.key(open_key::position).chars(position).end();
        ASSERT_EQ(0, for_inquire(k.frame(), 10, FOR_SF_ERR_HANDLED, k.desc(), k.addr()));
        EXPECT_EQ("REWIND  ", std::string(position, 8));
    }
    std::string got;
    ASSERT_EQ(0, get_record(10, l, 0, &got));
    // The file holds one record, so this second read returns -1 and puts the unit in the
    // end-of-file state that the next INQUIRE must preserve.
    ASSERT_EQ(-1, get_record(10, l, 0, &got));
    // The name itself is not checked; the statement is there only to run between the end of file
    // and the BACKSPACE.
    char name[4];
    Keys k;
    k.key(open_key::name).chars(name).end();
    ASSERT_EQ(0, for_inquire(k.frame(), 10, FOR_SF_ERR_HANDLED, k.desc(), k.addr()));
    // Had the INQUIRE dropped the end-of-file state, this BACKSPACE would step back over "one",
    // and the WRITE would replace that record instead of following it.
    ASSERT_EQ(0, backspace(10));
    ASSERT_EQ(0, put_record(10, l, "two"));
    ASSERT_EQ(0, close_plain(10));
    EXPECT_EQ("one\r\ntwo\r\n", read_file(path));
}

// INQUIRE by file waits for a unit that another thread's statement holds, and then finds
// it connected to the file (it does not pass a busy unit over).
TEST(Inquire, ByFileWaitsForAUnitInUse) {
    TempDir dir;
    const std::string path = dir.path("busy.txt");
    open_with(dir, "busy.txt", {});
    lub* held = nullptr;
    // Takes the unit on this thread as a WRITE in progress would, before the asker starts, so the
    // asker cannot get to the unit first.
    ASSERT_EQ(0u, acquire_unit(10, &held, nullptr, statement_kind::write));
    std::atomic<bool> released{false}, answered_while_held{false};
    int32_t number = -7;
    std::thread asker([&] {
        Keys k;
        k.key(open_key::file).chars(path.data(), static_cast<int32_t>(path.size()));
        k.key(open_key::number).i4(&number).end();
        EXPECT_EQ(0, for_inquire(k.frame(), -1, FOR_SF_ERR_HANDLED, k.desc(), k.addr()));
        // Reads the flag only once the INQUIRE has returned: if released is still false, the
        // statement answered without waiting for the unit.
        answered_while_held = !released.load();
    });
    // Gives the asker time to reach the held unit. If it starts later than this it merely finds
    // the unit free, which cannot make the test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Must be set before the unit is released. In the other order the asker could finish between
    // the two steps, see false and be reported as not having waited.
    released = true;
    ASSERT_EQ(0u, release_unit(10, false));
    // number is a plain integer written by the other thread, so it may be read only after the
    // join.
    asker.join();
    EXPECT_FALSE(answered_while_held.load());
    EXPECT_EQ(10, number);
    close_plain(10);
}

// NAME= of the pre-connected units and of a device: the name each was connected to.
TEST(Inquire, NamesOfStandardUnitsAndDevices) {
    // Units 5 and 6 are the process's own standard input and output, so the statements run in a
    // child whose input is supplied and whose output is captured.
    child_result r = run_child([] {
        std::string got;
        // The READ and the WRITE make units 5 and 6 connected before they are asked about. The
        // record written here is also the "out" line at the head of the expected output.
        ASSERT_EQ(0, get_record(5, {"", {}}, 0, &got));
        ASSERT_EQ(0, put_record(6, {"", {}}, "out"));
        Keys nul;
        file_key(nul, "NUL").end();
        ASSERT_EQ(0, open_stmt(10, nul));
        for (int32_t unit : {5, 6, 10}) {
            char name[12];
            int32_t named = 0;
            Keys k;
            k.key(open_key::name).chars(name).key(open_key::named).l4(&named).end();
            ASSERT_EQ(0, for_inquire(k.frame(), unit, FOR_SF_ERR_HANDLED, k.desc(), k.addr()));
            // The name is blank-padded with no terminating zero, so the precision of 12 keeps
            // printf inside the array. CONIN$ therefore prints with six blanks of padding and one
            // separator before -1.
            std::printf("%d %.12s %d\n", unit, name, named);
        }
    }, [] {
        child_options o = clean_child();
        // Without this line the READ on unit 5 would meet the end of its input.
        o.stdin_data = "line\n";
        return o;
    }());
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("out\r\n5 CONIN$       -1\n6 CONOUT$      -1\n10 NUL          -1\n", r.out);
}

// Errors: IOFOCUS= of a connected unit (562), a keyword this statement does not know or a
// result variable of the wrong kind (48), a DELIM= or carriage control the table has no
// word for (48). An unconnected unit's IOFOCUS= is false.
TEST(Inquire, ErrorsThroughIostat) {
    TempDir dir;
    open_with(dir, "e.txt", {});
    int32_t focus = 5;
    Keys iofocus;
    iofocus.key(open_key::iofocus).l4(&focus).end();
    EXPECT_EQ(error_number::iofocus_non_window,
              for_inquire(iofocus.frame(), 10, FOR_SF_ERR_HANDLED, iofocus.desc(), iofocus.addr()));
    // The same keyword list serves again with unit 202, which nothing has connected; now the
    // statement succeeds and replaces the 5 in focus with 0.
    EXPECT_EQ(0, for_inquire(iofocus.frame(), 202, FOR_SF_ERR_HANDLED, iofocus.desc(), iofocus.addr()));
    EXPECT_EQ(0, focus);

    int32_t n = 0;
    char text[8];
    Keys unknown, wrong_kind;
    // 99 is a code the statement does not know, while ACCESS= is known but has a character result
    // and is given an integer variable. Both end in the same error number.
    unknown.key(99).i4(&n).end();
    wrong_kind.key(open_key::access).i4(&n).end();
    for (Keys* k : {&unknown, &wrong_kind})
        EXPECT_EQ(error_number::invalid_argument,
                  for_inquire(k->frame(), 10, FOR_SF_ERR_HANDLED, k->desc(), k->addr()));

    // No OPEN in this test yields such values, so they are planted directly in the control block
    // of the connected unit.
    lub* u = find_unit(10);
    for (auto [code, field, bad] : {std::tuple{open_key::delim, &u->delim_char, uint8_t{'x'}},
                                    std::tuple{open_key::carriage_control, &u->carriage_control, uint8_t{7}}}) {
        // The true value is put back after each pass because the WRITE and the close at the end
        // still use this unit.
        const uint8_t kept = *field;
        *field = bad;
        Keys k;
        k.key(static_cast<int8_t>(code)).chars(text).end();
        EXPECT_EQ(error_number::invalid_argument,
                  for_inquire(k.frame(), 10, FOR_SF_ERR_HANDLED, k.desc(), k.addr()));
        *field = kept;
    }
    // Succeeds only if every failed INQUIRE above gave the unit back on its error path.
    EXPECT_EQ(0, put_record(10, {"", {}}, "unit released after each error"));
    close_plain(10);
}

// Without IOSTAT= the errors are shown and end the program; a result variable whose type
// code holds no integer is an internal consistency failure naming the module that stores it.
TEST(Inquire, ErrorsWithoutIostatEndTheProgram) {
    // The child must exit with status, which equals the number in the message, and its error
    // output must contain message. The internal failures end at "line " so that the source line
    // number is not fixed by the test.
    struct Case {
        int code;
        const char* message;
        int status;
    };
    const Case cases[] = {
        {99, "zizidi: severe (48): invalid argument to DEDIDUD Ure-Razu Zaruzir", 48},
        {open_key::number, "zizidi: severe (8): internal consistency check failure, file for_inquire, line ", 8},
        {open_key::exist, "zizidi: severe (8): internal consistency check failure, file for_common_inquire, line ", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        child_result r = run_child([&c] {
            // A real variable fits none of the three keywords. NUMBER and EXIST are both given it
            // because their results are stored by different modules, each of which names itself in
            // the message.
            float x = 0;
            Keys k;
            k.key(static_cast<int8_t>(c.code)).r4(&x).end();
            // Flags of 0 leave out FOR_SF_ERR_HANDLED, so the error is not returned but ends the
            // child inside this call.
            for_inquire(k.frame(), 44, 0, k.desc(), k.addr());
            // If the call did return, this text would reach the child's output, which is required
            // to be empty.
            std::printf("not reached\n");
        }, clean_child());
        EXPECT_EQ(c.status, r.exit_code);
        EXPECT_EQ("", r.out);
        EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
    }
}

}  // namespace
}  // namespace vornmd
