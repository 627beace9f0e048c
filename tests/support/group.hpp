// NAMELIST groups as compiled code passes them: the group name, each variable's name and
// item, structures with their components, so a test reads like the NAMELIST statement.
//   // NAMELIST /GRP/ I, A
//   Group g("GRP");
//   g.var("I").i4(&i);
//   g.var("A").array(a);
//   g.end();
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "support/items.hpp"

namespace vornmd::test {

class Group : public Items {
public:
    explicit Group(const char* name) { chars(name, static_cast<int32_t>(std::strlen(name))); }

    // The variable's name item; the item that follows (i4, array, chars...) is the variable.
    Items& var(const char* name) {
        count(2);
        return chars(name, static_cast<int32_t>(std::strlen(name)));
    }
    // A variable of derived type with `rank` dimensions; its components follow (var, or
    // nested structures) up to end_structure(). A component of an array of structures is
    // described in every element: its own dimensions, then the structure's.
    Group& structure(const char* name, int32_t rank = 0) {
        count(2);
        chars(name, static_cast<int32_t>(std::strlen(name)));
        open_.push_back({addr_size() + 1, 1});
        two_word(static_cast<for_word>(rank), 0);
        return *this;
    }
    Group& end_structure() {
        marker();
        open_item& s = open_.back();
        s.items += 1;
        addr_mutable()[s.word] = static_cast<for_word>(s.items);
        open_.pop_back();
        count(1);
        return *this;
    }

private:
    // A structure still open: where its item count goes and the items so far.
    struct open_item {
        size_t word;
        int32_t items;
    };
    // Items added inside every open structure.
    void count(int32_t n) {
        for (open_item& s : open_) s.items += n;
    }
    std::vector<open_item> open_;
};

}  // namespace vornmd::test
