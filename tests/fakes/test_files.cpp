/*
 * Narrows gtest's filter to the cases defined in the source files named on the command line. It
 * walks every registered case, keeps those whose file is named and whose full name passes the
 * filter already given, and writes the kept names back as the new filter. The helpers repeat
 * gtest's filter matching, because the given filter is replaced and has to be applied here first.
 */
#include "fakes/test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::testing_support {

namespace {

std::vector<std::string> splitOn(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further separator the end is the text's size, so the last part is taken and
        // start then passes the loop's limit. Empty parts are dropped: "a::b" gives "a" and "b".
        const size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// gtest's own pattern rule: '*' any run of characters, '?' one character.
bool globMatches(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the latest '*' takes one more character and matching resumes after it.
            // For "*b" on "aab" the star grows over both 'a's before 'b' fits. Going back to the
            // latest star is enough; earlier ones never need to grow.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool anyMatches(const std::vector<std::string>& patterns, std::string_view name) {
    for (const auto& pattern : patterns)
        if (globMatches(pattern, name)) return true;
    return false;
}

// "positive:patterns-negative:patterns", as --gtest_filter reads it.
bool filterKeeps(const std::string& filter, const std::string& name) {
    // Without a dash, substr takes the whole filter. "-Slow.*" has an empty positive part, which
    // stands for "*": everything except the Slow suite.
    const size_t dash = filter.find('-');
    const std::string positive = filter.substr(0, dash);
    const auto keep = splitOn(positive.empty() ? std::string("*") : positive, ':');
    const auto drop = dash == std::string::npos ? std::vector<std::string>{}
                                                : splitOn(filter.substr(dash + 1), ':');
    return anyMatches(keep, name) && !anyMatches(drop, name);
}

bool fileIsNamed(std::string_view file, const std::vector<std::string>& named) {
    for (const auto& path : named) {
        if (file == path) return true;
        // The match must begin right after a '/', so "db/a_test.cpp" fits "/src/db/a_test.cpp" but
        // not "/src/mydb/a_test.cpp".
        if (file.size() > path.size() && file.substr(file.size() - path.size()) == path &&
            file[file.size() - path.size() - 1] == '/')
            return true;
    }
    return false;
}

}  // namespace

bool keepCasesOfNamedFiles(int argc, char** argv) {
    const std::string_view option = "--test-files=";
    std::vector<std::string> named;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // When the option is repeated, the last one replaces the earlier list.
        if (arg.substr(0, option.size()) == option) named = splitOn(arg.substr(option.size()), ',');
    }
    if (named.empty()) return true;
    const std::string given = GTEST_FLAG_GET(filter);
    std::string kept;
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit->total_test_suite_count(); ++s) {
        const auto* suite = unit->GetTestSuite(s);
        for (int t = 0; t < suite->total_test_count(); ++t) {
            const auto* info = suite->GetTestInfo(t);
            const std::string name = std::string(info->test_suite_name()) + "." + info->name();
            if (!fileIsNamed(info->file(), named) || !filterKeeps(given, name)) continue;
            if (!kept.empty()) kept += ':';
            kept += name;
        }
    }
    if (kept.empty()) {
        // Nothing of these files runs: a filter that keeps none of them is the caller's choice,
        // files that hold no case are a fault of the test's list.
        GTEST_FLAG_SET(filter, "-*");
        // "*" is gtest's default, so any other value means the caller chose a filter, and running
        // nothing then counts as success.
        if (given != "*") return true;
        std::fprintf(stderr, "%s: no test case is defined in", argv[0]);
        for (const auto& path : named) std::fprintf(stderr, " %s", path.c_str());
        std::fprintf(stderr, "\n");
        return false;
    }
    GTEST_FLAG_SET(filter, kept);
    return true;
}

}  // namespace orvanta::testing_support
