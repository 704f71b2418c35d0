// The command line checks every benchmark program makes before it starts work: "--help"
// (or "-h") prints the usage to standard output and ends the program with status 0, and an
// option the program does not know ends it with status 2, so that a mistyped option is
// never taken for a file or folder name.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace perlido::bench {

// usage: the whole usage text, ending in a line break. valueOptions: the options the
// program knows, each followed by one value. A word starting with "-" and a digit or a point
// is a value (a negative number), not an option.
inline void checkOptions(int argc, char** argv, const char* usage, std::initializer_list<const char*> valueOptions = {})
{
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
            std::fputs(usage, stdout);
            std::exit(0);
        }
    }
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (word[0] != '-' || word[1] == '\0' || (word[1] >= '0' && word[1] <= '9') || word[1] == '.') continue;
        bool known = false;
        for (const char* option : valueOptions) {
            if (std::strcmp(word, option) == 0) known = true;
        }
        if (!known) {
            std::fprintf(stderr, "unknown option %s\n%s", word, usage);
            std::exit(2);
        }
        ++i;  // its value
    }
}

// The usage on standard error, status 2: wrong number or kind of arguments.
[[noreturn]] inline void usageError(const char* usage)
{
    std::fputs(usage, stderr);
    std::exit(2);
}

}  // namespace perlido::bench
