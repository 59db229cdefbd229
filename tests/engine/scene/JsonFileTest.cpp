// The one guarded JSON reader: nothing the library throws escapes, and every fault has a place.
#include "engine/scene/JsonFile.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crumple {
namespace {

// Feeds faulty and valid texts to JsonFile::Parse, and a pipe, a folder and a plain file to
// JsonFile::Read. Failure is a result that tests false plus a filled error, which Parse can give
// either as a JsonError or as a plain string. Read opens its path only if it is a regular file.
TEST(JsonFileTest, BadTextsAreErrorsWithTheirPlace) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected; // the start of JsonError::ToString()
    };
    // Columns count from 1. In the first text the number starts after two spaces, a quoted t, a
    // colon and a space, so at column 8. The truncated text has 11 characters, and its fault lies
    // one past them, at column 12.
    const Case cases[] = {
        {"number too large for a double", "{\n  \"t\": 1e400}",
         "line 2, column 8: not valid JSON (number overflow"},
        {"over-long literal", "[1" + std::string(400, '0') + "]",
         "line 1, column 2: not valid JSON (number overflow"},
        {"negative overflow", "[-1e999]", "line 1, column 2: not valid JSON (number overflow"},
        {"truncated", "{\"a\": [1, 2", "line 1, column 12: not valid JSON (syntax error"},
        {"empty", "", "line 1, column 1: not valid JSON (syntax error"},
        {"NaN literal", "{\"a\": NaN}", "line 1, column 7: not valid JSON (syntax error"},
        {"invalid UTF-8", "{\"a\": \"\xff\"}", "line 1, column 8: not valid JSON (syntax error"},
        {"nested too deep", std::string(300, '[') + std::string(300, ']'), "not valid JSON (nested deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JsonError error;
        EXPECT_FALSE(JsonFile::Parse(c.text, error));
        // rfind with position 0 can match only at the start, so this tests for a prefix; the
        // library's own wording after it is left open.
        EXPECT_EQ(error.ToString().rfind(c.expected, 0), 0u) << error.ToString();
    }
}

TEST(JsonFileTest, ReasonableDocumentsParse) {
    std::string error;
    // 200 levels pass where 300 are refused, and 1e308 still fits a double, whose largest value is
    // about 1.8e308.
    auto j = JsonFile::Parse(std::string(200, '[') + "1e308" + std::string(200, ']'), error);
    ASSERT_TRUE(j) << error;
    // -1.5e-320 is too small for a normal double but still has a subnormal value; only overflow is
    // an error.
    EXPECT_TRUE(JsonFile::Parse(R"({"a": -1.5e-320, "b": "\u00e9"})", error)) << error;
}

// A repeated key used to be taken silently (the last one won): it is an error with the place.
TEST(JsonFileTest, ARepeatedKeyIsAnErrorWithItsPlace) {
    struct Case {
        const char* text;
        const char* says; // empty: parses
    };
    const Case cases[] = {
        {R"({"a": 1, "a": 2})", "/a: the key \"a\" appears twice"},
        {R"({"objects": [{"n": 1}, {"x": {"k": 1, "k": 1}}]})",
         "/objects/1/x/k: the key \"k\" appears twice"},
        {R"({"a/b": {"c~": [], "c~": 0}})", "/a~1b/c~0: the key"},
        {R"({"a": {"k": 1}, "b": {"k": 1}, "c": [{"k": 1}, {"k": 1}]})", ""}, // the same key in other objects
    };
    for (const Case& c : cases) {
        std::string error;
        auto j = JsonFile::Parse(c.text, error);
        if (!*c.says) {
            EXPECT_TRUE(j) << c.text << ": " << error;
            continue;
        }
        EXPECT_FALSE(j) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    }
}

TEST(JsonFileTest, OnlyRegularFilesAreRead) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("crumple-jsonfile-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path fifo = dir / "pipe.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    // A FIFO would block the reader for ever; a folder is not a file.
    EXPECT_FALSE(JsonFile::Read(fifo.string(), error));
    EXPECT_EQ(error, "cannot be read: it is a pipe, not a regular file");
    EXPECT_FALSE(JsonFile::Read(dir.string(), error));
    std::ofstream(dir / "ok.json") << "{\"x\": 1}";
    EXPECT_TRUE(JsonFile::Read((dir / "ok.json").string(), error));
    fs::remove_all(dir);
}

} // namespace
} // namespace crumple
